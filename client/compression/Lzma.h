// The lzma stage: one LZMA stream runs over all the chunks of a file. The
// first chunk carries the stream's properties; every chunk is one block of
// the stream whose range coder starts afresh and is flushed at the block's
// end, while the dictionary and the coder's state carry on into the next
// block. So a block ends exactly at its chunk's end and decodes to exactly
// its chunk's UncompressedSize, and the stream loses nothing at the chunk
// boundaries.
//
// Payload of an lzma chunk:
//   byte 0      flags: kLzmaFirst (the stream begins: 5 property bytes
//               follow, LZMA's usual lc/lp/pb byte and dictionary size),
//               kLzmaLast (the stream ends with this block); no other bits.
//   then        the range-coded block (5 bytes of coder start, ..., flush).
#pragma once

#include "client/compression/CompressionHeader.h"

#include <memory>

namespace compression {

inline constexpr std::uint8_t kLzmaFirst = 0x01;
inline constexpr std::uint8_t kLzmaLast = 0x02;
inline constexpr std::size_t kLzmaPropertiesSize = 5;
// The largest dictionary a stream may ask for: what decoding a file holds
// besides its read window (and some 28 KB of the coder's probabilities).
inline constexpr std::uint32_t kLzmaMaxDictionary = std::uint32_t(1) << 23;
// lc + lp at most 4 bounds the probabilities (the encoder's 3 + 0 fits).
inline constexpr unsigned kLzmaMaxLiteralBits = 4;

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
};

} // namespace compression
