#include "client/compression/ZLib.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace compression {

bool ZLibStage::Decompress(Bytes& data, std::int32_t& consumed) {
    GFCompressionHeader header;
    if (!TakeChunkPayload(data, header, consumed, sink_)) {
        data.clear();
        return false;
    }
    if (data.empty()) return true; // nothing to inflate: an empty block
    if (header.UncompressedSize < 0) return false;
    const std::int64_t capacity =
        std::min<std::int64_t>(header.UncompressedSize, InflateBound(std::int64_t(data.size())));
    // Left uninitialised: pages zlib never writes are never touched.
    std::unique_ptr<Bytef[]> out(new Bytef[static_cast<std::size_t>(capacity) + 1]);
    uLongf length = static_cast<uLongf>(capacity);
    const int result = uncompress(out.get(), &length, data.data(), static_cast<uLong>(data.size()));
    // Only a complete stream that fits counts: a truncated or corrupt stream,
    // or one larger than UncompressedSize, would hand on partial bytes.
    if (result != Z_OK) return false;
    if (!data.empty() && length == 0) return false;
    data.assign(out.get(), out.get() + length);
    return true;
}

} // namespace compression
