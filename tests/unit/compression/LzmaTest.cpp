// The lzma method: one stream over a file's chunks, and every chunk byte
// checked. Damage and cuts go through the whole-file routine, as the
// install run meets them.
#include "Fixtures.h"

#include "client/compression/Compression.h"
#include "tests/fakes/MemoryMachine.h"
#include "tool/encode/Encoders.h"

#include <gtest/gtest.h>

#include <random>

using namespace fixtures;
using compression::Bytes;
using compression::ByteView;

namespace {

constexpr const char* kPath = "C:\\APP\\f.dat";



// A file of the lzma method whose chunks are at most maxChunk bytes.
Bytes LzmaFile(ByteView content, std::size_t maxChunk) {
    Bytes file = FileStart("lzma");
    const auto chunks = compression::encode::EncodeLzmaChunks(content, maxChunk);
    EXPECT_TRUE(chunks);
    if (chunks) file.insert(file.end(), chunks->begin(), chunks->end());
    return file;
}

// Where each chunk starts (the file start excluded).
std::vector<std::size_t> ChunkStarts(const Bytes& file) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 25; at < file.size();) {
        starts.push_back(at);
        std::int32_t size = 0;
        if (!compression::ReadInt32(file, std::int64_t(at) + 24, size)) break;
        at += 32 + std::size_t(size);
    }
    return starts;
}

struct Lzma : ::testing::Test {
    fakes::MemoryMachine m;
    compression::RandomGenerator random;
    compression::Decompressor decompressor{m.machine(), random, nullptr};

    Lzma() { m.files.addDirectory("C:\\APP"); }

    // Decompresses the file in place: its bytes when that succeeds.
    std::optional<Bytes> decode(const Bytes& file) {
        m.files.addFile(kPath, file);
        std::string temp;
        if (!decompressor.GFCompression_DecompressFile(kPath, false, temp)) return std::nullopt;
        return m.files.fileBytes(kPath);
    }
};

TEST_F(Lzma, MatchesReachBackIntoEarlierChunks) {
    // Noise twice: the second copy costs next to nothing only when the
    // chunks of the first are still in the dictionary.
    const Bytes once = Noise(60000, 1);
    Bytes twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    const Bytes file = LzmaFile(twice, 12000);
    EXPECT_GE(ChunkStarts(file).size(), 5u);
    EXPECT_LT(file.size(), once.size() + once.size() / 10);
    const auto decoded = decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == twice);
}

TEST_F(Lzma, ChunkSizesAreTrueAndFitTheirLimit) {
    const Bytes content = Words(400000, 3);
    for (std::size_t limit : {std::size_t(9000), std::size_t(20000), std::size_t(compression::kWindowSize)}) {
        const Bytes file = LzmaFile(content, limit);
        std::int64_t total = 0;
        for (std::size_t at : ChunkStarts(file)) {
            std::int32_t stored = 0, decoded = 0;
            compression::ReadInt32(file, std::int64_t(at) + 24, stored);
            compression::ReadInt32(file, std::int64_t(at) + 28, decoded);
            EXPECT_LE(32 + std::size_t(stored), limit);
            // Each chunk alone, after those before it, gives its size.
            total += decoded;
            Bytes head(file.begin(), file.begin() + std::ptrdiff_t(at + 32 + std::size_t(stored)));
            if (at + 32 + std::size_t(stored) < file.size()) {
                // A stream cut after this chunk is refused (it did not end) ...
                EXPECT_FALSE(decode(head)) << "limit " << limit << ", chunk at " << at;
            }
        }
        EXPECT_EQ(total, std::int64_t(content.size()));
        const auto decoded = decode(file);
        ASSERT_TRUE(decoded) << "limit " << limit;
        EXPECT_TRUE(*decoded == content);
    }
}

// Every byte of every chunk, each changed in one of its bits in turn: the
// file is refused, never decoded to other bytes.
TEST_F(Lzma, EveryDamagedByteIsRefused) {
    const Bytes content = Concat({Words(30000, 3), Noise(9000, 2), Words(5000, 3)});
    const Bytes file = LzmaFile(content, 9000);
    ASSERT_GE(ChunkStarts(file).size(), 3u);
    std::size_t accepted = 0;
    for (std::size_t i = 25; i < file.size(); ++i) {
        Bytes damaged = file;
        damaged[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
        if (decode(damaged)) {
            ++accepted;
            ADD_FAILURE() << "byte " << i << " damaged and accepted";
            if (accepted > 5) break;
        }
    }
}

TEST_F(Lzma, EveryCutIsRefused) {
    const Bytes content = Concat({Words(30000, 3), Noise(9000, 4)});
    const Bytes file = LzmaFile(content, 9000);
    ASSERT_GE(ChunkStarts(file).size(), 2u);
    for (std::size_t size = 26; size < file.size(); ++size) {
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(size));
        ASSERT_FALSE(decode(cut)) << "cut to " << size << " of " << file.size();
    }
    EXPECT_TRUE(decode(file));
}

// Chunks written out by hand around one sound block.
TEST_F(Lzma, MalformedStreamsAreRefused) {
    const Bytes content = Words(3000, 3);
    const Bytes sound = LzmaFile(content, compression::kWindowSize);
    ASSERT_EQ(ChunkStarts(sound).size(), 1u);
    const Bytes payload(sound.begin() + 25 + 32, sound.end());
    const auto size = std::int32_t(content.size());
    // The same block as the continuation of no stream, and with a stream
    // head claiming other sizes or literal bits beyond the bound.
    Bytes continuation = payload;
    continuation[0] = compression::kLzmaLast;
    continuation.erase(continuation.begin() + 1, continuation.begin() + 1 + compression::kLzmaStreamHead);
    auto withHead = [&](std::uint8_t flags, std::uint8_t properties, std::uint64_t streamSize) {
        Bytes p = payload;
        p[0] = flags;
        p[1] = properties;
        for (int i = 0; i < 8; ++i) p[2 + i] = static_cast<std::uint8_t>(streamSize >> (8 * i));
        return p;
    };
    auto withHeaderSize = [&](std::int32_t headerSize) {
        Bytes f = sound;
        for (int i = 0; i < 4; ++i) f[25 + 20 + i] = static_cast<std::uint8_t>(headerSize >> (8 * i));
        return f;
    };
    const std::uint8_t lc3 = payload[1];
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"a continuation with no stream before it", Concat({FileStart("lzma"), Chunk(continuation, size)})},
        {"an unknown flag", Concat({FileStart("lzma"), Chunk(withHead(0x07, lc3, content.size()), size)})},
        {"a stream that never ends", Concat({FileStart("lzma"), Chunk(withHead(0x01, lc3, content.size()), size)})},
        {"a stream larger than its blocks", Concat({FileStart("lzma"), Chunk(withHead(0x03, lc3, content.size() + 1), size)})},
        {"a block larger than its stream",
         Concat({FileStart("lzma"), Chunk(withHead(0x03, lc3, content.size() - 1), size)})},
        {"lc 8 (beyond the bound)", Concat({FileStart("lzma"), Chunk(withHead(0x03, 8, content.size()), size)})},
        {"an impossible properties byte", Concat({FileStart("lzma"), Chunk(withHead(0x03, 225, content.size()), size)})},
        {"a second stream begun before the first ended",
         Concat({FileStart("lzma"), Chunk(withHead(0x01, lc3, 2 * content.size()), size), Chunk(payload, size)})},
        {"uncompressed size one less", Concat({FileStart("lzma"), Chunk(payload, size - 1)})},
        {"uncompressed size one more", Concat({FileStart("lzma"), Chunk(payload, size + 1)})},
        {"uncompressed size 0", Concat({FileStart("lzma"), Chunk(payload, 0)})},
        {"a byte after the block", Concat({FileStart("lzma"), Chunk(Concat({payload, Bytes{0}}), size)})},
        {"HeaderSize 33", withHeaderSize(33)},
        {"an empty payload", Concat({FileStart("lzma"), Chunk(Bytes{}, 0)})},
        {"the flags alone", Concat({FileStart("lzma"), Chunk(Bytes{0x03}, size)})},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode(c.file)) << c.name;
    EXPECT_TRUE(m.messages.shown.empty());
    // A wrong header string is shown as for every method, whatever else is
    // wrong in the header.
    Bytes wrongString = withHeaderSize(33);
    wrongString[25 + 19] = 'X';
    EXPECT_FALSE(decode(wrongString));
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_NE(m.messages.shown[0].text.find("wrong compression header string"), std::string::npos);
    m.messages.shown.clear();
    // The hand-made chunks are right where they should be: the sound ones
    // decode.
    EXPECT_TRUE(decode(Concat({FileStart("lzma"), Chunk(payload, size)})));
    EXPECT_TRUE(decode(Concat({FileStart("lzma"), Chunk(payload, size), Chunk(payload, size)})))
        << "two whole streams one after the other";
}

TEST_F(Lzma, AnEmptyFileHasNoChunks) {
    const auto file = compression::encode::CompressFile("lzma", Bytes{});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 25u);
    const auto decoded = decode(*file);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->empty());
}

// The decoder holds one dictionary of at most 16 MiB: a larger input is
// coded with that dictionary, and matches further back are not used.
TEST_F(Lzma, TheDictionaryStaysWithinItsBound) {
    EXPECT_EQ(compression::LzmaDictionarySize(0), 4096u);
    EXPECT_EQ(compression::LzmaDictionarySize(4097), 8192u);
    EXPECT_EQ(compression::LzmaDictionarySize(std::uint64_t(1) << 40), compression::kLzmaMaxDictionary);
    // A megabyte of noise, a dictionary's worth of zeros, the noise again:
    // beyond the dictionary, so the copy is coded again instead of matched.
    const Bytes noise = Noise(1 << 20, 8);
    const Bytes content = Concat({noise, Bytes(compression::kLzmaMaxDictionary, 0), noise});
    const Bytes file = LzmaFile(content, compression::kWindowSize);
    EXPECT_GT(file.size(), 2 * noise.size());
    const auto decoded = decode(file);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == content);
}

} // namespace
