// Every method over a table of inputs: encode, then decode the file in place.
#include "Fixtures.h"

#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <random>

using compression::Bytes;
using fixtures::Noise;

namespace {

// Made when the test runs, not when the program starts: every test runs in
// a process of its own.
struct Input {
    const char* name;
    // A plain function pointer, so captureless lambdas in the table below convert to it.
    Bytes (*make)();
};

Bytes AllValues() {
    Bytes b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

// Words are drawn by an mt19937 with the fixed seed 7, so every call with the same size gives the
// same bytes, and a shorter text is a prefix of a longer one.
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
    // Each word adds its own space, so the loop overshoots; this cuts the last word off at exactly
    // size bytes.
    b.resize(size);
    return b;
}


Bytes MarkerHeavy() {
    // Every byte value, each also in runs, so whichever byte is the marker
    // appears in the data, next to 0xFE/0xFF and in runs of its own.
    Bytes b;
    for (int v = 0; v < 256; ++v) {
        b.push_back(static_cast<std::uint8_t>(v));
        // Run lengths are 5 + v % 300, so they span 5 (v = 0) to 260 (v = 255), taking the top
        // values past a one-byte count.
        b.insert(b.end(), 5 + v % 300, static_cast<std::uint8_t>(v));
        b.push_back(0xFE), b.push_back(0xFF);
    }
    return b;
}

Bytes RunsOfEveryLength() {
    Bytes b;
    // Lengths 1, 38, 75 and so on up to 778, 22 runs in all; the byte value is n cut to eight
    // bits, so the run of 297 is made of byte 41.
    for (int n = 1; n < 800; n += 37) b.insert(b.end(), n, static_cast<std::uint8_t>(n));
    return b;
}

// Each entry is paired with every method in kMethods, giving 8 × 10 = 80 cases.
const Input kInputs[] = {
    {"Empty", [] { return Bytes{}; }},
    {"OneByte", [] { return Bytes{0x42}; }},
    {"AllValues", AllValues},
    {"LongRun", [] { return Bytes(100000, 'r'); }},
    {"RunsOfEveryLength", RunsOfEveryLength},
    {"MarkerHeavy", MarkerHeavy},
    {"Text", [] { return Text(50000); }},
    {"Noise", [] { return Noise(20000, 3); }},
    // Larger than one read window: several chunks.
    {"MultiChunkText", [] { return Text(1100000); }},
    {"MultiChunkNoise", [] { return Noise(1050000, 5); }},
};

const char* kMethods[] = {"huffman", "rle", "rle huffman", "huffman rle", "lz77", "lz77 rle huffman", "zlib", "lzma"};

class RoundTrip : public ::testing::TestWithParam<std::tuple<const char*, Input>> {};

TEST_P(RoundTrip, FileDecodesToItsContent) {
    const auto& [method, input] = GetParam();
    const Bytes content = input.make();
    const auto file = compression::encode::CompressFile(method, content);
    ASSERT_TRUE(file);
    fakes::MemoryMachine m;
    m.files.addFile("C:\\APP\\f.dat", *file);
    compression::RandomGenerator random;
    compression::Decompressor d(m.machine(), random, nullptr);
    std::string temp;
    ASSERT_TRUE(d.GFCompression_DecompressFile("C:\\APP\\f.dat", false, temp));
    const auto out = m.files.fileBytes("C:\\APP\\f.dat");
    ASSERT_TRUE(out);
    // Sizes are printed because byte vectors of a megabyte give no readable diff.
    EXPECT_TRUE(*out == content) << "size " << out->size() << " vs " << content.size();
    EXPECT_TRUE(m.messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip, ::testing::Combine(::testing::ValuesIn(kMethods), ::testing::ValuesIn(kInputs)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                             // Test names may not hold spaces, so "rle huffman" with Empty becomes
                             // rle_huffman_Empty.
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(Encoders, EveryChunkFitsTheReadWindow) {
    for (const char* method : kMethods) {
        const Bytes noise = Noise(1100000, 9);
        const auto file = compression::encode::CompressFile(method, noise);
        ASSERT_TRUE(file);
        // The chunks follow the 25-byte file start; each has a 32-byte header whose int32 at
        // offset 24 is its payload size.
        std::size_t at = 25;
        int chunks = 0;
        while (at < file->size()) {
            std::int32_t size = 0;
            compression::ReadInt32(*file, at + 24, size);
            EXPECT_LE(32 + size, compression::kWindowSize) << method;
            at += 32 + size;
            ++chunks;
        }
        // The walk must land exactly on the file's end: no stray bytes after the last chunk.
        EXPECT_EQ(at, file->size());
        // 1,100,000 bytes of noise are more than one window, so each method must split them.
        EXPECT_GE(chunks, 2) << method;
    }
}

} // namespace
