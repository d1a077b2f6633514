// The optional codec library, loaded on first use from the system directory
// by its full path only: a library of the same name beside the program (or
// anywhere else on the search path) is never loaded.
#pragma once

#include "shared/platform/CodecLibrary.h"

namespace win32 {

class Win32CodecLibrary final : public platform::CodecLibrary {
public:
    Win32CodecLibrary() = default;
    ~Win32CodecLibrary() override;
    Win32CodecLibrary(const Win32CodecLibrary&) = delete;
    Win32CodecLibrary& operator=(const Win32CodecLibrary&) = delete;

    bool huffmanDecompressString(const std::uint8_t* sortedTable, std::int32_t payloadLength,
                                 const std::uint8_t* payload, std::int32_t startBit,
                                 std::int32_t decodedLength, std::uint8_t* output) override;
    bool rleDecompressString(std::int32_t payloadLength, const std::uint8_t* payload,
                             std::int32_t& decodedLength) override;
    bool getCompressionByteString(std::int32_t count, std::uint8_t* buffer) override;

private:
    void* function(const char* name);

    void* module_ = nullptr;
    bool tried_ = false;
};

} // namespace win32
