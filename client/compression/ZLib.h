// The zlib stage: the payload is a zlib stream for zlib's uncompress.
#pragma once

#include "client/compression/CompressionHeader.h"

namespace compression {

// Deflate cannot expand beyond 1032:1 (a 258-byte match in two bits), so a
// stream of n bytes never inflates to more than this; a larger
// UncompressedSize only sizes the buffer up to it.
inline std::int64_t InflateBound(std::int64_t compressedLength) { return 1032 * compressedLength + 1024; }

class ZLibStage final : public Stage {
public:
    explicit ZLibStage(HeaderMessageSink sink = {}) : sink_(std::move(sink)) {}
    // GFCompression_ZLib_Decompress.
    bool DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& out) override;
    bool DecodeFrom(ByteView data, std::int32_t& consumed, ByteSink& out) override;

private:
    HeaderMessageSink sink_;
};

} // namespace compression
