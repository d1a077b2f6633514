// The lzma stage: one LZMA stream runs over all the chunks of a file. Every
// chunk is one block of the stream whose range coder starts afresh and is
// flushed at the block's end, while the dictionary and the coder's state
// carry on into the next block. So a block ends exactly at its chunk's end
// and decodes to exactly its chunk's UncompressedSize, and the stream loses
// nothing at the chunk boundaries.
//
// Payload of an lzma chunk:
//   byte 0      flags: kLzmaFirst (the stream begins here), kLzmaLast (the
//               stream ends with this block); no other bits.
//   first only  1 byte: LZMA's lc/lp/pb byte, (pb * 5 + lp) * 9 + lc;
//               8 bytes: the stream's decoded size, little-endian. The
//               dictionary is the one LzmaDictionarySize gives for it.
//   then        the range-coded block (5 bytes of coder start, ..., flush).
//
// Nothing in a chunk goes unchecked: the header's HeaderSize must be 32,
// the blocks must add up to the stream's size, and a block must end with
// its coder flushed exactly at the payload's end.
#pragma once

#include "client/compression/CompressionHeader.h"

#include <memory>

namespace compression {

inline constexpr std::uint8_t kLzmaFirst = 0x01;
inline constexpr std::uint8_t kLzmaLast = 0x02;
inline constexpr std::size_t kLzmaStreamHead = 1 + 8;
// The largest dictionary: what decoding a file holds besides its read
// window (and some 28 KB of the coder's probabilities).
inline constexpr std::uint32_t kLzmaMaxDictionary = std::uint32_t(1) << 24;
// lc + lp at most 4 bounds the probabilities (the encoder's 3 + 0 fits).
inline constexpr unsigned kLzmaMaxLiteralBits = 4;

// The dictionary of a stream of `size` bytes: the smallest power of two
// that holds it, from 4 KB up to kLzmaMaxDictionary.
constexpr std::uint32_t LzmaDictionarySize(std::uint64_t size) {
    std::uint32_t dictionary = std::uint32_t(1) << 12;
    while (dictionary < size && dictionary < kLzmaMaxDictionary) dictionary <<= 1;
    return dictionary;
}

class LzmaStage final : public Stage {
public:
    explicit LzmaStage(HeaderMessageSink sink = {});
    ~LzmaStage() override;
    LzmaStage(const LzmaStage&) = delete;
    LzmaStage& operator=(const LzmaStage&) = delete;

    bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) override;
    void BeginFile() override;
    bool EndFile() override;

private:
    struct Decoder;
    bool decodeBlock(ByteView block, std::int64_t size, ByteSink& out);

    HeaderMessageSink sink_;
    std::unique_ptr<Decoder> decoder_;
    // Within a stream: a block with kLzmaLast has not come yet.
    bool open_ = false;
    std::uint64_t streamSize_ = 0;
    std::uint64_t decoded_ = 0;
};

} // namespace compression
