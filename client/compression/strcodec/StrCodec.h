// Our own codec library's three functions, built from the built-in decoders;
// win32/strcodec-test exports them from a DLL of the library's name.
#pragma once

#include <cstdint>

namespace compression::strcodec {

// Fills output with decodedLength bytes; 0 on success, -1 when the block
// cannot be decoded (output is then zeroed).
std::int32_t HuffmanDecompressString(const std::uint8_t* sortedTable, std::int32_t payloadLength,
                                     const std::uint8_t* payload, std::int32_t startBit,
                                     std::int32_t decodedLength, std::uint8_t* output);
// Decodes and keeps the bytes; returns their number, 0 when nothing decoded.
std::int32_t RLEDecompressString(std::int32_t payloadLength, const std::uint8_t* payload);
// Copies up to count kept bytes into buffer; returns the number copied.
std::int32_t GetCompressionByteString(std::int32_t count, std::uint8_t* buffer);

} // namespace compression::strcodec
