#include "client/compression/ZLib.h"

#include <zlib.h>

#include <algorithm>

namespace compression {

bool ZLibStage::DecodeTo(Bytes& data, std::int32_t& consumed, ByteSink& sink) {
    const bool ok = DecodeFrom(data, consumed, sink);
    if (!ok) data.clear();
    return ok;
}

bool ZLibStage::DecodeFrom(ByteView data, std::int32_t& consumed, ByteSink& sink) {
    GFCompressionHeader header;
    ByteView payload;
    if (!ReadChunkPayload(data, header, consumed, sink_, payload)) return false;
    if (payload.empty()) return true; // nothing to inflate: an empty block
    if (header.UncompressedSize < 0) return false;
    const std::int64_t capacity =
        std::min<std::int64_t>(header.UncompressedSize, InflateBound(std::int64_t(payload.size())));

    // Inflated a piece at a time, into the sink's own room where it offers
    // one (no copy of the output), else into a piece handed on. Only a
    // complete stream that fits counts, as with a single uncompress call
    // into a buffer of `capacity` bytes: a truncated or corrupt stream, or
    // one larger than UncompressedSize, fails (its pieces already handed on
    // are discarded by the caller).
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    Bytes piece;
    stream.next_in = const_cast<Bytef*>(payload.data());
    stream.avail_in = static_cast<uInt>(payload.size());
    std::int64_t total = 0;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        std::span<std::uint8_t> out = sink.room(kPieceSize);
        const bool inPlace = !out.empty();
        if (!inPlace) {
            piece.resize(kPieceSize);
            out = piece;
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT32_MAX));
        const uInt offered = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = offered - stream.avail_out;
        total += static_cast<std::int64_t>(produced);
        if (result != Z_OK && result != Z_STREAM_END) ok = false;
        else if (total > capacity) ok = false;
        else if (produced == 0 && result == Z_OK) ok = false; // no progress: the stream is cut short
        else if (produced && !(inPlace ? sink.commit(produced) : sink.put(ByteView(out.data(), produced)))) ok = false;
    }
    inflateEnd(&stream);
    return ok && total > 0;
}

} // namespace compression
