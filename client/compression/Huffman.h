// The huffman stage: a static code whose table travels in the payload.
//
// Decoding rule (it defines the output for every table, prefix-free or not):
// take bits one at a time; after each bit, with L bits taken, the first entry
// of the sorted table that has length L and those L bits wins. The table
// decoder below gives the same bytes as that rule, faster: a binary trie of
// all codes, where the first node on the path that ends a code is the
// shortest match, plus a lookup table over the first kLookupBits bits.
#pragma once

#include "client/compression/CompressionHeader.h"

#include "shared/platform/CodecLibrary.h"

#include <array>
#include <functional>

namespace compression {

struct HuffmanTreeInfo {
    std::int32_t CodeBitCount = 0;
    std::int32_t TreeByteCount = 0;
    ByteView treeData;
};

struct HuffmanCode {
    std::int32_t Length = 0;
    std::array<std::uint8_t, 256> Bits{}; // Bits[0] is the first bit of the code
};
using HuffmanCodeTable = std::array<HuffmanCode, 256>;

// The sorted table without its bits: symbol and length per position.
struct SortedEntry {
    std::uint8_t Symbol = 0;
    std::int32_t Length = 0;
};
using SortedOrder = std::array<SortedEntry, 256>;

// Layout of the sorted table's memory image, as the codec library reads it.
inline constexpr std::size_t kTableEntrySize = 2312;
inline constexpr std::size_t kTableImageSize = 256 * kTableEntrySize;
inline constexpr std::size_t kEntryLengthAt = 4, kEntryBitsAt = 8, kEntryFirstAt = 264, kEntryLastAt = 1288;

// Fails on a payload too short for its own fields or a negative CodeBitCount.
bool GFCompression_HuffmanTree_Read(HuffmanTreeInfo& info, ByteView payload);
// Fails when the code lengths do not add up to CodeBitCount.
bool GFCompression_HuffmanTree_BuildCodeTable(HuffmanCodeTable& table, const HuffmanTreeInfo& info);
// Non-zero lengths ascending, then the zero lengths; the order within a
// length is the one the selection swaps produce (it decides which of two
// equal codes wins, and it is the order the codec library sees).
void GFCompression_HuffmanTree_Sort(const HuffmanCodeTable& table, SortedOrder& sorted);
// The same from the 256 code lengths alone.
void SortCodeLengths(const std::uint8_t* lengths, SortedOrder& sorted);
// The memory image with the per-length index in the entry at position 1.
Bytes BuildSortedTableImage(const HuffmanCodeTable& table, const SortedOrder& sorted);
// Reads an image back; fails unless its lengths are sorted as above.
bool ReadSortedTableImage(const std::uint8_t* image, HuffmanCodeTable& table, SortedOrder& sorted);

class HuffmanDecoder {
public:
    static constexpr int kLookupBits = 12;
    void build(const HuffmanCodeTable& table, const SortedOrder& sorted);
    // The codes as a payload carries them: `codeBits` holds every code with
    // a non-zero length, in symbol order, packed from the most significant
    // bit down (at least as many bytes as the lengths need).
    void build(const SortedOrder& sorted, const std::uint8_t* codeBits);
    // Decodes `count` symbols from bit `firstBit` (0 = most significant bit
    // of payload byte 0). False when the data end first or no code matches.
    bool decode(ByteView payload, std::uint64_t firstBit, std::size_t count, std::uint8_t* out) const;

private:
    struct Node {
        std::int32_t child[2];
        std::int32_t symbol;
    };
    void walk(std::int32_t node, std::uint32_t prefix, int depth);
    void compose(std::uint32_t prefix, int used, std::uint32_t symbols, int count);
    bool decodeSlow(std::int32_t node, ByteView payload, std::uint64_t& bit, std::uint8_t& symbol) const;

    std::vector<Node> nodes_;
    // Indexed by the next kLookupBits bits: up to three symbols whose codes
    // lie wholly in them, as  bits used | count << 6 | symbols << 8  (first
    // symbol lowest). Count 0: no code ends within them; the trie node to go
    // on from bit by bit is in bits 8 up, 0 when no code continues that way.
    std::vector<std::uint32_t> table_;
    // The same with one symbol at most: what the entries above are made of.
    std::vector<std::uint32_t> single_;
    int shortest_ = 0; // the shortest code's length
    std::vector<std::uint32_t> last_; // the third symbols (see build)
    // Every byte coded as itself in eight bits: the data are the output.
    bool identity_ = false;
};

// Converts the library's start bit (bits numbered from 1, 8 x (k + 1) being
// the most significant bit of byte k) to a 0-based bit position.
inline std::uint64_t FirstBitOfStartBit(std::int64_t startBit) { return static_cast<std::uint64_t>(startBit - 8); }

bool GFCompression_Huffman_DecodeBuiltIn(const HuffmanCodeTable& table, const SortedOrder& sorted,
                                         ByteView payload, std::int64_t startBit, std::int32_t decodedLength,
                                         std::uint8_t* output);

// Tells whether the codec library is to be used (asked anew for every block).
using CodecLibraryPresence = std::function<bool()>;

class HuffmanStage final : public Stage {
public:
    HuffmanStage(HeaderMessageSink sink = {}, CodecLibraryPresence present = {},
                 platform::CodecLibrary* library = nullptr)
        : sink_(std::move(sink)), present_(std::move(present)), library_(library) {}
    // GFCompression_Huffman_Decompress. The output, at most eight times
    // the payload, is handed on as one piece.
    bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) override;

private:
    HeaderMessageSink sink_;
    CodecLibraryPresence present_;
    platform::CodecLibrary* library_;
    HuffmanDecoder decoder_; // its tables' memory serves block after block
};

} // namespace compression
