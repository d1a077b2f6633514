/*
 * Plain-function forms of the codec library's calls, backed by the built-in Huffman and rle
 * decoders. RLEDecompressString decodes into a single process-wide buffer and returns its size;
 * GetCompressionByteString then copies out of that buffer, so the two must be called in that
 * order, and each RLEDecompressString call replaces whatever the previous one kept.
 */
#include "client/compression/strcodec/StrCodec.h"

#include "client/compression/Huffman.h"
#include "client/compression/RLE.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace compression::strcodec {

namespace {
// Kept from RLEDecompressString for the next GetCompressionByteString.
Bytes& Kept() {
    static Bytes kept;
    return kept;
}
} // namespace

std::int32_t HuffmanDecompressString(const std::uint8_t* sortedTable, std::int32_t payloadLength,
                                     const std::uint8_t* payload, std::int32_t startBit,
                                     std::int32_t decodedLength, std::uint8_t* output) {
    // startBit must be a positive multiple of 8; bad arguments return -1 without touching output.
    if (!sortedTable || !payload || !output || payloadLength < 0 || decodedLength < 0 || startBit < 8 ||
        startBit % 8 != 0)
        return -1;
    auto table = std::make_unique<HuffmanCodeTable>();
    SortedOrder sorted;
    if (!ReadSortedTableImage(sortedTable, *table, sorted) ||
        !GFCompression_Huffman_DecodeBuiltIn(*table, sorted, ByteView(payload, std::size_t(payloadLength)),
                                             startBit, decodedLength, output)) {
        // A failed decode leaves decodedLength zero bytes instead of partial output.
        std::memset(output, 0, std::size_t(decodedLength));
        return -1;
    }
    return 0;
}

std::int32_t RLEDecompressString(std::int32_t payloadLength, const std::uint8_t* payload) {
    Bytes& kept = Kept();
    // Cleared first, so a failed or empty call returns 0 and leaves nothing for
    // GetCompressionByteString.
    kept.clear();
    if (!payload || payloadLength <= 0) return 0;
    Bytes data(payload, payload + payloadLength);
    if (!GFCompression_RLE_DecodeBuiltIn(data)) return 0;
    kept = std::move(data);
    return static_cast<std::int32_t>(kept.size());
}

std::int32_t GetCompressionByteString(std::int32_t count, std::uint8_t* buffer) {
    const Bytes& kept = Kept();
    if (!buffer || count <= 0) return 0;
    // Copies at most what was kept and does not consume it, so a second call copies the same bytes
    // again.
    const std::size_t n = std::min<std::size_t>(std::size_t(count), kept.size());
    std::memcpy(buffer, kept.data(), n);
    return static_cast<std::int32_t>(n);
}

} // namespace compression::strcodec
