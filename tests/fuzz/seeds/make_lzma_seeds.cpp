// Writes the seed corpus of fuzz_lzma: the chunks of lzma files (without
// the 25-byte file start) made by the build tool's encoder: a text in one
// chunk, in many small chunks, noise, a long run, a single byte. Built by
// hand against a native build:
//   g++ -std=c++20 -I. tests/fuzz/seeds/make_lzma_seeds.cpp -Lbuild/native/tool/encode \
//       -Lbuild/native/client/compression \
//       -lcompression_encoders -llzma_encoder -lcompression -llzma_decoder -lz -o /tmp/seeds
//   /tmp/seeds tests/fuzz/corpus/fuzz_lzma
#include "tool/encode/Encoders.h"

#include <fstream>
#include <random>
#include <string>

using compression::Bytes;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    std::mt19937 rng(1);
    Bytes text;
    const std::string words[] = {"setup", "the", "install", "folder", "\r\n", "registry", "1999"};
    while (text.size() < 200000) {
        const std::string& w = words[rng() % std::size(words)];
        text.insert(text.end(), w.begin(), w.end());
    }
    Bytes noise(12000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    struct Seed {
        const char* name;
        Bytes content;
        std::size_t maxChunk;
    };
    const Seed seeds[] = {
        {"text_one_chunk", Bytes(text.begin(), text.begin() + 30000), compression::kWindowSize},
        {"text_many_chunks", text, 8800},
        {"noise_two_chunks", noise, 9000},
        {"long_run", Bytes(50000, 'r'), compression::kWindowSize},
        {"one_byte", Bytes{'x'}, compression::kWindowSize},
    };
    for (const Seed& s : seeds) {
        const auto chunks = compression::encode::EncodeLzmaChunks(s.content, s.maxChunk);
        if (!chunks) return 1;
        std::ofstream(folder + "/" + s.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(chunks->data()), std::streamsize(chunks->size()));
    }
    return 0;
}
