// Byte fixtures written out by hand from the chunk and payload layouts.
#pragma once

#include "client/compression/Bytes.h"

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

namespace fixtures {

using compression::Bytes;

inline void Put32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Int32(std::int32_t v) {
    Bytes b;
    Put32(b, v);
    return b;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "GFCOMPRESSIONHEADER ", HeaderSize 32, CompressedSize, UncompressedSize.
inline Bytes Chunk(const Bytes& payload, std::int32_t uncompressed = 0) {
    return Concat({Text("GFCOMPRESSIONHEADER "), Int32(32), Int32(static_cast<std::int32_t>(payload.size())),
                   Int32(uncompressed), payload});
}

// A 25-byte file start: the name NUL-padded to 20 bytes, 5 unread bytes.
inline Bytes FileStart(const std::string& method) {
    Bytes b = Text(method);
    b.resize(20, 0);
    b.insert(b.end(), {'x', 'x', 'x', 'x', 'x'});
    return b;
}

// An lz77 payload whose main stream is `codes` markers, every code naming
// one dictionary entry of `entrySize` bytes 'x': a block of entrySize +
// 3 x codes bytes that decodes to entrySize x codes bytes.
inline Bytes Lz77RepeatedEntry(std::int32_t entrySize, std::int32_t codes, std::int32_t decodedLength) {
    Bytes p = Concat({Int32(decodedLength), Bytes{'#'}, Int32(codes), Bytes(static_cast<std::size_t>(codes), '#'),
                      Int32(2 * codes)});
    for (std::int32_t i = 0; i < codes; ++i) p.insert(p.end(), {1, 0});
    Put32(p, entrySize);
    p.insert(p.end(), static_cast<std::size_t>(entrySize), 'x');
    p.push_back(0); // an entry ending at the last byte would not be taken
    return p;
}

// Text-like bytes: words drawn at random, the same for the same seed.
inline Bytes Words(std::size_t size, std::uint32_t seed = 11) {
    const std::string words[] = {"setup", "the", "install", "folder", "of", "1999", "\r\n", "registry", "shortcut"};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < size) {
        const std::string& w = words[rng() % std::size(words)];
        b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(size);
    return b;
}

// Bytes no method shrinks, the same for the same seed.
inline Bytes Noise(std::size_t size, std::uint32_t seed = 5) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

} // namespace fixtures
