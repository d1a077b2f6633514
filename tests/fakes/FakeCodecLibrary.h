// A codec library for native tests: forwards to functions the test gives,
// records the calls, and can be made unloadable or lack a function.
#pragma once

#include "shared/platform/CodecLibrary.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fakes {

// Each entry point first records its exported name in calls, then succeeds only when the library
// is loadable, the name is not in missing, and the matching function is set.
class FakeCodecLibrary final : public platform::CodecLibrary {
public:
    bool loadable = true;
    std::set<std::string> missing; // names of functions the library lacks
    std::vector<std::string> calls;

    std::function<std::int32_t(const std::uint8_t*, std::int32_t, const std::uint8_t*, std::int32_t,
                               std::int32_t, std::uint8_t*)>
        huffman;
    std::function<std::int32_t(std::int32_t, const std::uint8_t*)> rle;
    std::function<std::int32_t(std::int32_t, std::uint8_t*)> fetch;

    bool huffmanDecompressString(const std::uint8_t* table, std::int32_t payloadLength, const std::uint8_t* payload,
                                 std::int32_t startBit, std::int32_t decodedLength, std::uint8_t* output) override {
        if (!available("Huffman_DecompressString") || !huffman) return false;
        // Success comes from the checks alone; the test's function only fills output.
        huffman(table, payloadLength, payload, startBit, decodedLength, output);
        return true;
    }
    bool rleDecompressString(std::int32_t payloadLength, const std::uint8_t* payload,
                             std::int32_t& decodedLength) override {
        if (!available("RLE_DecompressString") || !rle) return false;
        // The test function's result becomes the decoded length handed back to the caller.
        decodedLength = rle(payloadLength, payload);
        return true;
    }
    bool getCompressionByteString(std::int32_t count, std::uint8_t* buffer) override {
        if (!available("GetCompressionByteString") || !fetch) return false;
        fetch(count, buffer);
        return true;
    }

private:
    // The name is recorded before the checks, so attempts on an unloadable library or a missing
    // function still show in calls.
    bool available(const std::string& name) {
        calls.push_back(name);
        return loadable && !missing.contains(name);
    }
};

} // namespace fakes
