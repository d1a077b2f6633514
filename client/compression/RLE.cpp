#include "client/compression/RLE.h"

#include <cstring>

namespace compression {

bool GFCompression_RLE_DecodeBuiltIn(Bytes& data) {
    const ByteView payload(data);
    std::int32_t decodedLength = 0;
    if (!ReadInt32(payload, 0, decodedLength) || payload.size() < 5) return false;
    if (decodedLength < 0 || decodedLength > RleOutputBound(std::int64_t(payload.size()))) return false;
    const std::uint8_t marker = payload[4];

    Bytes out(static_cast<std::size_t>(decodedLength), 0);
    std::uint8_t* o = out.data();
    std::size_t room = out.size();
    const std::uint8_t* in = payload.data();
    const std::size_t n = payload.size();
    std::size_t i = 5;
    while (i < n) {
        const auto* m = static_cast<const std::uint8_t*>(std::memchr(in + i, marker, n - i));
        const std::size_t literals = (m ? static_cast<std::size_t>(m - in) : n) - i;
        if (literals > room) return false;
        if (literals) std::memcpy(o, in + i, literals);
        o += literals;
        room -= literals;
        if (!m) break;
        i = static_cast<std::size_t>(m - in);
        const std::uint8_t repeated = in[i - 1];
        std::size_t j = i + 1;
        std::size_t copies = 0;
        while (j < n && in[j] == 0xFE) copies += 254, ++j;
        if (j >= n) return false; // no count byte
        const bool escapedMarker = in[j] == 0xFF;
        if (!escapedMarker) copies += std::size_t(in[j]) + 1;
        if (copies + (escapedMarker ? 1 : 0) > room) return false;
        std::memset(o, repeated, copies);
        o += copies;
        room -= copies;
        if (escapedMarker) *o++ = marker, --room;
        i = j + 1;
    }
    data = std::move(out);
    return true;
}

bool RLEStage::GFCompression_RLE_DecodeWithLibrary(Bytes& data) {
    std::int32_t decoded = 0;
    if (!library_->rleDecompressString(static_cast<std::int32_t>(data.size()), data.data(), decoded)) return false;
    // The library's count is outside input too: it must stay within what the
    // payload can produce before it sizes a buffer.
    if (decoded < 0 || decoded > RleOutputBound(std::int64_t(data.size()))) return false;
    Bytes out(static_cast<std::size_t>(decoded));
    if (decoded != 0 && !library_->getCompressionByteString(decoded, out.data())) return false;
    if (!data.empty() && decoded == 0) return false;
    data = std::move(out);
    return true;
}

bool RLEStage::Decompress(Bytes& data, std::int32_t& consumed) {
    GFCompressionHeader header;
    if (!TakeChunkPayload(data, header, consumed, sink_)) return false;
    if (present_ && library_ && present_()) return GFCompression_RLE_DecodeWithLibrary(data);
    return GFCompression_RLE_DecodeBuiltIn(data);
}

} // namespace compression
