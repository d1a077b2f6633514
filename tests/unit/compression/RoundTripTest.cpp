// Every method over a table of inputs: encode, then decode the file in place.
#include "Fixtures.h"

#include "client/compression/Compression.h"
#include "client/compression/encode/Encoders.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <random>

using compression::Bytes;

namespace {

struct Input {
    const char* name;
    Bytes bytes;
};

Bytes AllValues() {
    Bytes b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

Bytes Text(std::size_t size) {
    const std::string words[] = {"install", "the", "setup", "program", "directory", "file", "of", "and", "Windows",
                                 "compressed", "\r\n", ", ", "uninstall", "registry", "shortcut", "1999"};
    std::mt19937 rng(7);
    Bytes b;
    while (b.size() < size) {
        const std::string& w = words[rng() % std::size(words)];
        b.insert(b.end(), w.begin(), w.end());
        b.push_back(' ');
    }
    b.resize(size);
    return b;
}

Bytes Noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

Bytes MarkerHeavy() {
    // Every byte value, each also in runs, so whichever byte is the marker
    // appears in the data, next to 0xFE/0xFF and in runs of its own.
    Bytes b;
    for (int v = 0; v < 256; ++v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.insert(b.end(), 5 + v % 300, static_cast<std::uint8_t>(v));
        b.push_back(0xFE), b.push_back(0xFF);
    }
    return b;
}

std::vector<Input> Inputs() {
    return {
        {"Empty", {}},
        {"OneByte", {0x42}},
        {"AllValues", AllValues()},
        {"LongRun", Bytes(100000, 'r')},
        {"RunsOfEveryLength", [] {
             Bytes b;
             for (int n = 1; n < 800; n += 37) b.insert(b.end(), n, static_cast<std::uint8_t>(n));
             return b;
         }()},
        {"MarkerHeavy", MarkerHeavy()},
        {"Text", Text(50000)},
        {"Noise", Noise(20000, 3)},
        // Larger than one read window: several chunks.
        {"MultiChunkText", Text(2500000)},
        {"MultiChunkNoise", Noise(1200000, 5)},
    };
}

const char* kMethods[] = {"huffman", "rle", "rle huffman", "huffman rle", "lz77", "lz77 rle huffman", "zlib"};

class RoundTrip : public ::testing::TestWithParam<std::tuple<const char*, Input>> {};

TEST_P(RoundTrip, FileDecodesToItsContent) {
    const auto& [method, input] = GetParam();
    const auto file = compression::encode::CompressFile(method, input.bytes);
    ASSERT_TRUE(file);
    fakes::MemoryMachine m;
    m.files.addFile("C:\\APP\\f.dat", *file);
    client::RandomGenerator random;
    compression::Decompressor d(m.machine(), random, nullptr);
    std::string temp;
    ASSERT_TRUE(d.GFCompression_DecompressFile("C:\\APP\\f.dat", false, temp));
    const auto out = m.files.fileBytes("C:\\APP\\f.dat");
    ASSERT_TRUE(out);
    EXPECT_TRUE(*out == input.bytes) << "size " << out->size() << " vs " << input.bytes.size();
    EXPECT_TRUE(m.messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip, ::testing::Combine(::testing::ValuesIn(kMethods), ::testing::ValuesIn(Inputs())),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(Encoders, EveryChunkFitsTheReadWindow) {
    for (const char* method : kMethods) {
        const Bytes noise = Noise(2200000, 9);
        const auto file = compression::encode::CompressFile(method, noise);
        ASSERT_TRUE(file);
        std::size_t at = 25;
        int chunks = 0;
        while (at < file->size()) {
            std::int32_t size = 0;
            compression::ReadInt32(*file, at + 24, size);
            EXPECT_LE(32 + size, compression::kWindowSize) << method;
            at += 32 + size;
            ++chunks;
        }
        EXPECT_EQ(at, file->size());
        EXPECT_GE(chunks, 3) << method;
    }
}

} // namespace
