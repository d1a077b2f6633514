// A codec library of our own for the tests: the three functions over the
// built-in decoders. STRCODEC_PLANTED builds a look-alike whose output is
// wrong, to show it is never the one loaded; STRCODEC_INCOMPLETE leaves out
// GetCompressionByteString.
#include "client/compression/strcodec/StrCodec.h"

#include <windows.h>

#include <cstring>

extern "C" {

__declspec(dllexport) std::int32_t WINAPI Huffman_DecompressString(const void* table, std::int32_t payloadLength,
                                                                   const void* payload, std::int32_t startBit,
                                                                   std::int32_t decodedLength, void* output) {
#ifdef STRCODEC_PLANTED
    (void)table, (void)payloadLength, (void)payload, (void)startBit;
    std::memset(output, 'X', static_cast<std::size_t>(decodedLength));
    return 0;
#else
    return compression::strcodec::HuffmanDecompressString(static_cast<const std::uint8_t*>(table), payloadLength,
                                                          static_cast<const std::uint8_t*>(payload), startBit,
                                                          decodedLength, static_cast<std::uint8_t*>(output));
#endif
}

__declspec(dllexport) std::int32_t WINAPI RLE_DecompressString(std::int32_t payloadLength, const void* payload) {
    return compression::strcodec::RLEDecompressString(payloadLength, static_cast<const std::uint8_t*>(payload));
}

#ifndef STRCODEC_INCOMPLETE
__declspec(dllexport) std::int32_t WINAPI GetCompressionByteString(std::int32_t count, void* buffer) {
#ifdef STRCODEC_PLANTED
    std::memset(buffer, 'X', static_cast<std::size_t>(count));
    return count;
#else
    return compression::strcodec::GetCompressionByteString(count, static_cast<std::uint8_t*>(buffer));
#endif
}
#endif

} // extern "C"
