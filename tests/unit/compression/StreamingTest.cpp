// Decoded bytes leave every stage, and every stage of a chain, in pieces:
// a small block that decodes to gigabytes is never held in memory, and an
// output past the format's 32-bit sizes fails.
#include "Fixtures.h"

#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace fixtures;
using compression::Bytes;
using compression::ByteView;

namespace {

// Counts what arrives without keeping it.
struct CountingSink final : compression::ByteSink {
    std::uint64_t total = 0;
    std::size_t largest = 0;
    std::uint64_t mixed = 0; // pieces that are not all 'x'
    bool put(ByteView bytes) override {
        total += bytes.size();
        largest = std::max(largest, bytes.size());
        // Each byte equals the next and the first is 'x' (memcmp: fast in
        // an unoptimised test build too).
        if (!bytes.empty() && (bytes[0] != 'x' || std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) != 0))
            ++mixed;
        return true;
    }
};

struct Chains : ::testing::Test {
    fakes::MemoryMachine m;
    compression::RandomGenerator random;
    compression::Decompressor decompressor{m.machine(), random, nullptr};

    bool decode(const std::vector<compression::StageKind>& stages, Bytes chunk, CountingSink& sink) {
        std::int32_t consumed = 0;
        return decompressor.DecodeChunkTo(stages, chunk, consumed, sink);
    }
};

TEST_F(Chains, Lz77HandsOnRepeatedEntriesInPiecesTheSizeOfTheEntry) {
    // 64 KB of block that decodes to 1 GB.
    const std::int32_t entry = 64 * 1024, codes = 16384;
    CountingSink sink;
    ASSERT_TRUE(decode({compression::StageKind::LZ77},
                       Chunk(Lz77RepeatedEntry(entry, codes, INT32_MAX)), sink));
    EXPECT_EQ(sink.total, std::uint64_t(entry) * codes);
    EXPECT_EQ(sink.mixed, 0u);
    EXPECT_LE(sink.largest, std::max<std::size_t>(compression::kPieceSize, entry));
}

TEST_F(Chains, OutputPastTheLargest32BitSizeFailsCleanly) {
    // 16,384 codes of a 128 KB entry: 2^31 bytes, one more than the largest
    // DecodedLength. The block fails when the last entry would pass it.
    CountingSink sink;
    EXPECT_FALSE(decode({compression::StageKind::LZ77},
                        Chunk(Lz77RepeatedEntry(128 * 1024, 16384, INT32_MAX)), sink));
    EXPECT_EQ(sink.total, std::uint64_t(INT32_MAX) + 1 - 128 * 1024);
    EXPECT_LE(sink.largest, std::size_t(128 * 1024));
}

TEST_F(Chains, RleAfterHuffmanDecodesAsTheBytesArrive) {
    // An rle payload of long 0xFE chains: 254 bytes per payload byte, the
    // whole handed to rle by huffman.
    const std::size_t chains = 200000;
    Bytes rle = Concat({Int32(0), Bytes{0xAB}, Text("x"), Bytes{0xAB}});
    rle.insert(rle.end(), chains, 0xFE);
    rle.push_back(0x00);
    const std::int64_t decoded = 1 + 254 * std::int64_t(chains) + 1;
    const Bytes prefix = Int32(static_cast<std::int32_t>(decoded));
    std::copy(prefix.begin(), prefix.end(), rle.begin());
    const auto chunk = compression::encode::EncodeStageChunk(compression::StageKind::Huffman, Chunk(rle));
    ASSERT_TRUE(chunk);

    CountingSink sink;
    ASSERT_TRUE(decode({compression::StageKind::Huffman, compression::StageKind::RLE}, *chunk, sink));
    EXPECT_EQ(sink.total, std::uint64_t(decoded));
    EXPECT_EQ(sink.mixed, 0u);
    EXPECT_LE(sink.largest, compression::kPieceSize);
}

TEST_F(Chains, ThreeStagesGiveTheSameBytesAsTheWholeBufferDecoders) {
    Bytes content;
    for (int i = 0; i < 300000; ++i) content.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 'a' : (i / 977) % 251));
    for (const char* method : {"lz77 rle huffman", "huffman rle", "zlib", "lz77"}) {
        const auto stages = *compression::StagesOfMethod(method);
        const auto chunk = compression::encode::EncodeMethodChunk(stages, content);
        ASSERT_TRUE(chunk) << method;
        Bytes pieces;
        compression::CollectingSink collect(pieces);
        std::int32_t consumed = 0;
        Bytes input = *chunk;
        ASSERT_TRUE(decompressor.DecodeChunkTo(stages, input, consumed, collect)) << method;
        EXPECT_EQ(pieces, content) << method;
        EXPECT_EQ(consumed, static_cast<std::int32_t>(chunk->size())) << method;
    }
}

TEST_F(Chains, ALaterStageThatGetsTooFewBytesFails) {
    // The rle chunk inside the huffman output claims more payload than it has.
    Bytes rle = Chunk(Concat({Int32(3), Bytes{0}, Text("abc")}));
    rle[24] = 200; // CompressedSize
    const auto chunk = compression::encode::EncodeStageChunk(compression::StageKind::Huffman, rle);
    ASSERT_TRUE(chunk);
    CountingSink sink;
    EXPECT_FALSE(decode({compression::StageKind::Huffman, compression::StageKind::RLE}, *chunk, sink));
}

} // namespace
