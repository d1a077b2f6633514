#include "win32/platform/Win32CodecLibrary.h"

#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Trace.h"

#include <windows.h>

#include <string>

namespace win32 {

namespace {

constexpr char kLibraryName[] = "strcodec.dll";

using HuffmanFn = std::int32_t(WINAPI*)(const void*, std::int32_t, const void*, std::int32_t, std::int32_t, void*);
using RleFn = std::int32_t(WINAPI*)(std::int32_t, const void*);
using FetchFn = std::int32_t(WINAPI*)(std::int32_t, void*);

} // namespace

Win32CodecLibrary::~Win32CodecLibrary() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

// Asked for only once the library's file was found, so a library that does
// not load or lacks the function is a failure.
void* Win32CodecLibrary::function(const char* name) {
    if (!tried_) {
        tried_ = true;
        module_ = LoadSystemLibrary(L"strcodec.dll");
        if (!module_) traceLastError("LoadLibraryExW", kLibraryName);
    }
    if (!module_) return nullptr;
    void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
    if (!found) traceLastError("GetProcAddress", std::string(kLibraryName) + " " + name);
    return found;
}

bool Win32CodecLibrary::huffmanDecompressString(const std::uint8_t* sortedTable, std::int32_t payloadLength,
                                                const std::uint8_t* payload, std::int32_t startBit,
                                                std::int32_t decodedLength, std::uint8_t* output) {
    auto fn = reinterpret_cast<HuffmanFn>(function("Huffman_DecompressString"));
    if (!fn) return false;
    fn(sortedTable, payloadLength, payload, startBit, decodedLength, output);
    return true;
}

bool Win32CodecLibrary::rleDecompressString(std::int32_t payloadLength, const std::uint8_t* payload,
                                            std::int32_t& decodedLength) {
    auto fn = reinterpret_cast<RleFn>(function("RLE_DecompressString"));
    if (!fn) return false;
    decodedLength = fn(payloadLength, payload);
    return true;
}

bool Win32CodecLibrary::getCompressionByteString(std::int32_t count, std::uint8_t* buffer) {
    auto fn = reinterpret_cast<FetchFn>(function("GetCompressionByteString"));
    if (!fn) return false;
    fn(count, buffer);
    return true;
}

} // namespace win32
