// The lz77 stage: a main byte stream in which a marker byte stands for a
// dictionary string chosen by a separate stream of 16-bit codes.
#pragma once

#include "client/compression/CompressionHeader.h"


namespace compression {

class LZ77Stage final : public Stage {
public:
    static constexpr std::int32_t kMaxEntries = 32766;
    static constexpr std::int32_t kMaxCodes = 16384;

    explicit LZ77Stage(HeaderMessageSink sink = {}) : sink_(std::move(sink)) {}

    // GFCompression_LZ77_Decompress.
    bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) override;

    void GFCompression_LZ77_DictionaryReset();
    // Skips empty entries, duplicates and entries beyond the 32,766th.
    void GFCompression_LZ77_DictionaryAdd(ByteView bytes);

    std::size_t dictionaryCount() const { return entries_.size(); }
    ByteView dictionaryEntry(std::size_t number) const { return entries_.at(number - 1); }

private:
    // The payload is `size` bytes of data from `from` on.
    bool decodePayload(Bytes& data, std::size_t from, std::size_t size, ByteSink& sink);
    bool isKnown(ByteView bytes, std::uint64_t hash) const;

    HeaderMessageSink sink_;
    // Persists between blocks: a block with IndexLength 0 reuses it.
    Bytes indexStream_;
    // The current block's chunk; the dictionary entries point into it
    // (emptied at the start of every block, so they never outlive it).
    Bytes block_;
    std::vector<ByteView> entries_;
    // Open-addressing set of entry numbers (0 = empty) for the duplicate test.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> usedSlots_;
    Bytes piece_; // the output gathered before it is handed on

};

} // namespace compression
