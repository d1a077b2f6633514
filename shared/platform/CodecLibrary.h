// The optional codec library of the system directory ("strcodec.dll").
// Whether the file is there is asked of the file system; this interface only
// loads it (on first use, from the system directory by its full path, never
// through the ordinary library search) and calls its three functions.
// Each call returns false when the library cannot be loaded or lacks the
// function: a run-time failure for the caller.
#pragma once

#include <cstdint>

namespace platform {

class CodecLibrary {
public:
    virtual ~CodecLibrary() = default;
    // Huffman_DecompressString(table, payloadLength, payload, startBit,
    // decodedLength, output); its result is not used.
    virtual bool huffmanDecompressString(const std::uint8_t* sortedTable, std::int32_t payloadLength,
                                         const std::uint8_t* payload, std::int32_t startBit,
                                         std::int32_t decodedLength, std::uint8_t* output) = 0;
    // RLE_DecompressString(length, payload) -> number of decoded bytes kept
    // by the library for the next call.
    virtual bool rleDecompressString(std::int32_t payloadLength, const std::uint8_t* payload,
                                     std::int32_t& decodedLength) = 0;
    // GetCompressionByteString(count, buffer): copies the kept bytes.
    virtual bool getCompressionByteString(std::int32_t count, std::uint8_t* buffer) = 0;
};

} // namespace platform
