// Each stage against blocks written by hand from the layouts, and against
// malformed blocks, which must fail cleanly.
#include "Fixtures.h"

#include "client/compression/Huffman.h"
#include "client/compression/LZ77.h"
#include "client/compression/RLE.h"
#include "client/compression/ZLib.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace fixtures;
using compression::Bytes;

namespace {

std::string Hex(const Bytes& b) {
    std::string s;
    char t[4];
    for (auto x : b) std::snprintf(t, sizeof t, "%02X ", x), s += t;
    return s;
}

bool RunStage(compression::Stage& stage, Bytes& data, std::int32_t& consumed) { return stage.Decompress(data, consumed); }

// ---------------------------------------------------------------- chunk header

TEST(ChunkHeader, ConsumedIsHeaderPlusPayloadAndTrailingBytesAreLeft) {
    compression::RLEStage rle;
    Bytes data = Concat({Chunk(Concat({Int32(1), Bytes{0x00}, Bytes{0x41}})), Text("next chunk...")});
    std::int32_t consumed = 0;
    ASSERT_TRUE(RunStage(rle, data, consumed));
    EXPECT_EQ(consumed, 32 + 6);
    EXPECT_EQ(data, Bytes{0x41});
}

TEST(ChunkHeader, WrongStringIsReportedWithTheTwentyBytesFound) {
    std::vector<std::string> shown;
    compression::RLEStage rle([&](const std::string& t) { shown.push_back(t); });
    Bytes data = Chunk(Concat({Int32(0), Bytes{0}}));
    data[0] = 'g';
    std::int32_t consumed = 0;
    EXPECT_FALSE(RunStage(rle, data, consumed));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "internal error in GFCompressionHeader_Read(): wrong compression header string:\n"
                        "'gFCOMPRESSIONHEADER ' !");
}

TEST(ChunkHeader, ShortOrOversizedChunksFailSilently) {
    std::vector<std::string> shown;
    compression::RLEStage rle([&](const std::string& t) { shown.push_back(t); });
    std::int32_t consumed = 0;
    Bytes shortOne = Text("GFCOMPRESSIONHEADER 123456789ab"); // 31 bytes
    EXPECT_FALSE(RunStage(rle, shortOne, consumed));
    Bytes tooLong = Chunk(Concat({Int32(1), Bytes{0}, Bytes{0x41}}));
    tooLong[24] = 7; // CompressedSize 7 but 6 payload bytes
    EXPECT_FALSE(RunStage(rle, tooLong, consumed));
    Bytes negative = Chunk(Concat({Int32(1), Bytes{0}, Bytes{0x41}}));
    negative[27] = 0x80;
    EXPECT_FALSE(RunStage(rle, negative, consumed));
    EXPECT_TRUE(shown.empty());
}

// ---------------------------------------------------------------- rle

struct RleCase {
    const char* name;
    Bytes runData;
    std::int32_t decodedLength;
    Bytes expected;
};

Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

class RleExamples : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleExamples, DecodesAsWrittenOut) {
    const RleCase& c = GetParam();
    compression::RLEStage rle;
    Bytes data = Chunk(Concat({Int32(c.decodedLength), Bytes{0x00}, c.runData}));
    std::int32_t consumed = 0;
    ASSERT_TRUE(RunStage(rle, data, consumed));
    EXPECT_EQ(Hex(data), Hex(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Marker00, RleExamples,
    ::testing::Values(
        RleCase{"RunOfThree", {0x41, 0x00, 0x02}, 4, Repeat(0x41, 4)},
        RleCase{"ChainOfFE", {0x41, 0x00, 0xFE, 0x00}, 256, Repeat(0x41, 256)},
        RleCase{"EscapedMarker", {0x41, 0x00, 0xFF}, 2, {0x41, 0x00}},
        RleCase{"ChainThenEscape", {0x41, 0x00, 0xFE, 0xFF}, 256, Concat({Repeat(0x41, 255), Bytes{0x00}})},
        RleCase{"MarkerFieldRepeatedAtStart", {0x00, 0x03}, 4, Repeat(0x00, 4)},
        RleCase{"RunAfterRunRepeatsCountByte", {0x41, 0x00, 0x01, 0x00, 0x00}, 4, {0x41, 0x41, 0x41, 0x01}},
        RleCase{"ShortOutputIsZeroFilled", {0x41, 0x42}, 5, {0x41, 0x42, 0, 0, 0}},
        RleCase{"Empty", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RleMalformed, FailsCleanly) {
    const Bytes cases[] = {
        Concat({Int32(4), Bytes{0x00}, Bytes{0x41, 0x00, 0x05}}), // runs past DecodedLength
        Concat({Int32(9), Bytes{0x00}, Bytes{0x41, 0x00}}),       // marker with no count byte
        Concat({Int32(999), Bytes{0x00}, Bytes{0x41, 0x00, 0xFE, 0xFE}}), // FE chain with no count byte
        Concat({Int32(1), Bytes{0x00}, Bytes{0x41, 0xFF}}),       // escaped marker past DecodedLength
        Int32(0),                                                 // payload shorter than 5 bytes
        Concat({Int32(-1), Bytes{0x00}, Bytes{0x41}}),            // negative DecodedLength
        // 2 GB claimed by a few bytes: refused before any allocation.
        Concat({Int32(0x7FFFFFFF), Bytes{0x00}, Bytes{0x41, 0x00, 0x02}}),
    };
    for (const Bytes& payload : cases) {
        compression::RLEStage rle;
        Bytes data = Chunk(payload);
        std::int32_t consumed = 0;
        EXPECT_FALSE(RunStage(rle, data, consumed)) << Hex(payload);
    }
}

// ---------------------------------------------------------------- lz77

// DecodedLength, Marker, main stream, index codes, dictionary, tail bytes.
Bytes Lz77(std::int32_t decoded, std::uint8_t marker, const Bytes& main, const std::vector<std::int16_t>& codes,
           const std::vector<std::string>& dictionary, const Bytes& tail = {0xEE}) {
    Bytes p = Concat({Int32(decoded), Bytes{marker}, Int32(static_cast<std::int32_t>(main.size())), main,
                      Int32(static_cast<std::int32_t>(2 * codes.size()))});
    for (auto c : codes) p.push_back(static_cast<std::uint8_t>(c)), p.push_back(static_cast<std::uint8_t>(std::uint16_t(c) >> 8));
    for (const auto& e : dictionary) p = Concat({p, Int32(static_cast<std::int32_t>(e.size())), Text(e)});
    return Concat({p, tail});
}

std::string DecodeLz77(compression::LZ77Stage& lz, const Bytes& payload, bool* ok = nullptr) {
    Bytes data = Chunk(payload);
    std::int32_t consumed = 0;
    const bool result = lz.Decompress(data, consumed);
    if (ok) *ok = result;
    return result ? std::string(data.begin(), data.end()) : "<failed>";
}

TEST(Lz77, SubstitutesEntriesAndCodeZeroGivesTheMarker) {
    compression::LZ77Stage lz;
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("a#b#c#"), {1, 0, 2}, {"one", "two"})), "aoneb#ctwo");
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("plain text"), {}, {})), "plain text");
}

TEST(Lz77, DuplicateAndEmptyEntriesGetNoNumber) {
    compression::LZ77Stage lz;
    // Entries: "x", "", "x" (dup), "y": numbers 1 = "x", 2 = "y".
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("##"), {1, 2}, {"x", "", "x", "y"})), "xy");
    EXPECT_EQ(lz.dictionaryCount(), 2u);
    bool ok = true;
    DecodeLz77(lz, Lz77(100, '#', Text("#"), {3}, {"x", "", "x", "y"}), &ok);
    EXPECT_FALSE(ok);
}

TEST(Lz77, EntryEndingAtTheLastPayloadByteIsNotTaken) {
    compression::LZ77Stage lz;
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("#"), {1}, {"ab", "cd"}, {})), "ab");
    EXPECT_EQ(lz.dictionaryCount(), 1u);
    bool ok = true;
    DecodeLz77(lz, Lz77(100, '#', Text("#"), {2}, {"ab", "cd"}, {}), &ok);
    EXPECT_FALSE(ok);
}

TEST(Lz77, IndexLengthZeroReusesThePreviousIndexStream) {
    compression::LZ77Stage lz;
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("#"), {2}, {"a", "b"})), "b");
    // Same codes again, no index stream of its own.
    EXPECT_EQ(DecodeLz77(lz, Lz77(100, '#', Text("#"), {}, {"c", "d"})), "d");
    // A fresh stage has no stream to reuse.
    compression::LZ77Stage fresh;
    bool ok = true;
    DecodeLz77(fresh, Lz77(100, '#', Text("#"), {}, {"c", "d"}), &ok);
    EXPECT_FALSE(ok);
}

TEST(Lz77, OutputMayBeShorterThanDecodedLength) {
    compression::LZ77Stage lz;
    EXPECT_EQ(DecodeLz77(lz, Lz77(1000, '#', Text("ab#"), {1}, {"cd"})), "abcd");
}

// Markers are searched sixteen bytes at a time: in main streams of every
// length, with markers at every place, each marker is taken once, and
// marker bytes just past the main stream (the IndexLength field and the
// codes hold 00 bytes) are not; the payload may end a few bytes behind the
// main stream.
TEST(Lz77, MarkersAtEveryPlaceOfMainStreamsOfEveryLength) {
    for (const bool dictionary : {false, true})
        for (std::size_t length = 0; length <= 40; ++length)
            for (std::size_t every : {1, 2, 5, 15, 16, 17, 100}) {
                Bytes main;
                std::vector<std::int16_t> codes;
                std::string expected;
                for (std::size_t i = 0; i < length; ++i) {
                    if (i % every == every - 1) {
                        main.push_back(0x00);
                        codes.push_back(dictionary && codes.size() % 2 ? 1 : 0);
                        expected += codes.back() ? std::string("xy") : std::string(1, '\0');
                    } else {
                        main.push_back(static_cast<std::uint8_t>('a' + i % 26));
                        expected += static_cast<char>('a' + i % 26);
                    }
                }
                compression::LZ77Stage lz;
                const Bytes payload = dictionary ? Lz77(1000, 0x00, main, codes, {"xy"})
                                                 : Lz77(1000, 0x00, main, codes, {}, {});
                EXPECT_EQ(DecodeLz77(lz, payload), expected) << "length " << length << " every " << every;
            }
}

TEST(Lz77Malformed, FailsCleanly) {
    Bytes tooManyCodes = Lz77(1 << 20, '#', Bytes(16385, '#'), std::vector<std::int16_t>(16385, 0), {});
    const Bytes cases[] = {
        Lz77(100, '#', Text("#"), {2}, {"a"}),            // code past the dictionary
        Lz77(100, '#', Text("#"), {-1}, {"a"}),           // negative code
        Lz77(100, '#', Text("##"), {1}, {"a"}),           // more markers than codes
        Lz77(3, '#', Text("a#"), {1}, {"bcd"}),           // output past DecodedLength
        Lz77(-1, '#', Text("a"), {}, {}),                 // negative DecodedLength
        tooManyCodes,                                     // more than 16,384 codes
        Concat({Int32(10), Bytes{'#'}, Int32(50), Text("short")}),       // main stream past the payload
        Concat({Int32(10), Bytes{'#'}, Int32(-5), Text("abcdefghijk")}), // negative MainLength
        Concat({Int32(10), Bytes{'#'}, Int32(1), Text("a"), Int32(9), Bytes{1, 0}}), // index past the payload
        Concat({Int32(10), Bytes{'#'}, Int32(1)}),        // no IndexLength field
    };
    for (const Bytes& payload : cases) {
        compression::LZ77Stage lz;
        bool ok = true;
        DecodeLz77(lz, payload, &ok);
        EXPECT_FALSE(ok) << Hex(Bytes(payload.begin(), payload.begin() + std::min<std::size_t>(payload.size(), 24)));
    }
}

TEST(Lz77, SixteenThousandThreeHundredEightyFourCodesAreAllowed) {
    compression::LZ77Stage lz;
    const std::string out = DecodeLz77(lz, Lz77(1 << 20, '#', Bytes(16384, '#'), std::vector<std::int16_t>(16384, 1), {"ab"}));
    EXPECT_EQ(out.size(), 2u * 16384);
}

// ---------------------------------------------------------------- huffman

// Code lengths (symbol -> length), code bits as a bit string, coded data
// as a bit string ("0101..."), packed most significant bit first.
Bytes PackBits(const std::string& bits) {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    return out;
}

Bytes HuffmanPayload(std::int32_t decoded, const std::vector<std::pair<int, std::string>>& codes,
                     const std::string& data, std::int32_t bitCount = INT32_MIN) {
    Bytes lengths(256, 0);
    std::string codeBits;
    std::vector<std::pair<int, std::string>> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    for (auto& [s, c] : sorted) lengths[s] = static_cast<std::uint8_t>(c.size()), codeBits += c;
    if (bitCount == INT32_MIN) bitCount = static_cast<std::int32_t>(codeBits.size());
    return Concat({Int32(decoded), Int32(bitCount), lengths, PackBits(codeBits), PackBits(data)});
}

std::string DecodeHuffman(const Bytes& payload, bool* ok = nullptr) {
    compression::HuffmanStage h;
    Bytes data = Chunk(payload);
    std::int32_t consumed = 0;
    const bool result = h.Decompress(data, consumed);
    if (ok) *ok = result;
    return result ? std::string(data.begin(), data.end()) : "<failed>";
}

TEST(Huffman, CodeBitCount13PutsTheCodedDataAtOffset266) {
    // 'a' 0, 'b' 10, 'c' 110, 'd' 1110, 'e' 1111 = 1+2+3+4+4 = 14 bits: use
    // 'a' 0, 'b' 10, 'c' 110, 'd' 1110, 'e' 111 (not prefix-free) -> 13 bits.
    const Bytes payload = HuffmanPayload(5, {{'a', "0"}, {'b', "10"}, {'c', "110"}, {'d', "1110"}, {'e', "111"}},
                                         "0" "10" "110" "111" "0");
    ASSERT_EQ(payload.size(), 266u + 2);
    // 'd' can never win: "111" (length 3) matches first.
    EXPECT_EQ(DecodeHuffman(payload), "abcea");
    compression::HuffmanTreeInfo info;
    ASSERT_TRUE(compression::GFCompression_HuffmanTree_Read(info, payload));
    EXPECT_EQ(info.CodeBitCount, 13);
    EXPECT_EQ(info.TreeByteCount, 258);
    EXPECT_EQ(8 * (info.TreeByteCount + 9), 2136);
}

TEST(Huffman, OneSymbolCodeDecodesOneBitEach) {
    EXPECT_EQ(DecodeHuffman(HuffmanPayload(10, {{'z', "1"}}, "1111111111")), "zzzzzzzzzz");
}

TEST(Huffman, EqualCodesFirstInSortedOrderWins) {
    // Both 'p' and 'q' have code 01; the sort puts one first.
    compression::HuffmanCodeTable table{};
    table['p'].Length = 2, table['p'].Bits = {0, 1};
    table['q'].Length = 2, table['q'].Bits = {0, 1};
    compression::SortedOrder sorted;
    compression::GFCompression_HuffmanTree_Sort(table, sorted);
    const char winner = sorted[0].Symbol;
    EXPECT_EQ(DecodeHuffman(HuffmanPayload(2, {{'p', "01"}, {'q', "01"}}, "0101")), std::string(2, winner));
}

TEST(Huffman, LongCodesBeyondTheLookupTable) {
    const std::string longA(40, '1'), longB = std::string(39, '1') + "0";
    EXPECT_EQ(DecodeHuffman(HuffmanPayload(3, {{'A', longA}, {'B', longB}, {'c', "0"}}, longB + "0" + longA)),
              "BcA");
}

TEST(HuffmanMalformed, FailsCleanly) {
    const std::vector<std::pair<int, std::string>> ab = {{'a', "0"}, {'b', "1"}};
    Bytes noMatch = HuffmanPayload(1, {{'a', "00"}}, "11");
    Bytes shortTree = HuffmanPayload(2, ab, "01");
    shortTree.resize(200);
    const Bytes cases[] = {
        HuffmanPayload(5, {{'a', "00"}, {'b', "01"}}, "0001"), // data end before DecodedLength symbols
        noMatch,                                      // no code matches
        HuffmanPayload(2, ab, "01", 5),               // lengths add up to 2, CodeBitCount says 5
        HuffmanPayload(2, ab, "01", -8),              // negative CodeBitCount
        shortTree,                                    // payload shorter than its tree
        Concat({Int32(1), Int32(0)}),                 // no code lengths at all
        HuffmanPayload(-1, ab, "01"),                 // negative DecodedLength
        HuffmanPayload(0x7FFFFFFF, ab, "0101"),       // 2 GB claimed by one byte of data
        HuffmanPayload(2, {}, "0101"),                // no codes at all
    };
    int index = 0;
    for (const Bytes& payload : cases) {
        bool ok = true;
        DecodeHuffman(payload, &ok);
        EXPECT_FALSE(ok) << "case " << index;
        ++index;
    }
}

// ---------------------------------------------------------------- zlib

Bytes Deflate(const std::string& text) {
    uLongf size = compressBound(text.size());
    Bytes out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

TEST(ZLib, InflatesToExactlyUncompressedSize) {
    const std::string text(5000, 'q');
    compression::ZLibStage z;
    Bytes data = Chunk(Deflate(text), 5000);
    std::int32_t consumed = 0;
    ASSERT_TRUE(z.Decompress(data, consumed));
    EXPECT_EQ(std::string(data.begin(), data.end()), text);
}

TEST(ZLibMalformed, FailsCleanly) {
    const Bytes good = Deflate("hello hello hello");
    Bytes corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x55;
    const std::pair<Bytes, std::int32_t> cases[] = {
        {good, 5},                                         // larger than UncompressedSize: would be cut
        {Bytes(good.begin(), good.end() - 6), 100},       // stream cut short
        {corrupt, 100},                                    // corrupt
        {good, -1},                                        // negative size
        {Text("not a zlib stream"), 0x7FFFFFFF},           // 2 GB buffer never allocated
    };
    for (const auto& [payload, size] : cases) {
        compression::ZLibStage z;
        Bytes data = Chunk(payload, size);
        std::int32_t consumed = 0;
        EXPECT_FALSE(z.Decompress(data, consumed)) << size;
    }
}

} // namespace
