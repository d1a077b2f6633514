/*
 * Tests the pack layout functions against an in-memory file system: the start marker search within
 * a window, reading tagged records, the block reader's views, and the end of a program image taken
 * from its headers. Each test fills the single file at kPackPath through LayoutFixture and calls
 * the layout functions on it. Positions are 1-based throughout: bytes before the marker push its
 * position past them, and a record's end is the position of its closing '>'.
 */
#include "client/pack/PackLayout.h"
#include "client/pack/PackWriter.h"
#include "client/pack/StoredTexts.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/pack/ByteByByteReader.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using pack::RecordRead;

const std::string kPackPath = "C:\\P\\pack.bin";

std::string marker() { return pack::Pack_StartMarker(); }

// One memory file system holding the pack at kPackPath; tests call put again to give that path new
// bytes between cases.
struct LayoutFixture : ::testing::Test {
    fakes::MemoryFileSystem files;
    void put(const std::string& bytes) { files.addFile(kPackPath, bytes); }
    std::int32_t findStart(std::int32_t from) {
        return pack::SPackC_FindPackStart(files, kPackPath, from, marker());
    }
    RecordRead read(std::int32_t position) {
        return pack::SPackC_ReadRecord(files, kPackPath, position, pack::stored::kPackTag);
    }
};

// With before = window - len, the marker fills bytes window-len+1 through window and is found at
// window-len+1; one byte more and it sticks out. A start of 2 moves the window one byte on, so the
// window counts from the start position. Starts of 0 and -5 behave as 1.
TEST_F(LayoutFixture, MarkerMustLieWhollyInsideTheWindowFromTheStart) {
    const std::int32_t window = pack::kMarkerWindow;
    const auto len = static_cast<std::int32_t>(marker().size());
    struct Case {
        std::int32_t before; // bytes in front of the marker
        std::int32_t from;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 1, 1},
        {100, 1, 101},
        {window - len, 1, window - len + 1},         // last byte is the window's last
        {window - len + 1, 1, 0},                    // one byte sticks out
        {window - len + 1, 2, window - len + 2},     // a later start takes it in
        {100, 0, 101},                               // start raised to 1
        {100, -5, 101},
    };
    for (const auto& c : cases) {
        // The trailing "tail" keeps the marker from being the file's last bytes.
        put(std::string(static_cast<std::size_t>(c.before), 'x') + marker() + "tail");
        EXPECT_EQ(findStart(c.from), c.expected) << c.before << " " << c.from;
    }
}

TEST_F(LayoutFixture, MarkerIsFoundInAnyLetterCaseAndOnlyFromTheStartPosition) {
    std::string lower = marker();
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    put("abc" + lower + "def" + marker());
    // "abc" holds bytes 1 to 3, so the lower-case marker starts at 4.
    EXPECT_EQ(findStart(1), 4);
    // A marker in front of the start position is ignored.
    EXPECT_EQ(findStart(5), static_cast<std::int32_t>(3 + lower.size() + 3 + 1));
    // Start beyond the end is lowered to the file length: nothing there.
    EXPECT_EQ(findStart(1 << 30), 0);
}

// Hidden and system files, a directory, a missing path, a path ending in a backslash and an empty
// path all give 0 from the search and no record text; so does an empty normal file.
TEST_F(LayoutFixture, OnlyNormalFilesAreRead) {
    const std::string content = marker() + pack::PackRecord_Encode(811, "x", "");
    files.addFile("C:\\P\\hidden.bin", content, {.hidden = true});
    files.addFile("C:\\P\\system.bin", content, {.system = true});
    files.addDirectory("C:\\P\\dir.bin");
    for (const std::string path : {"C:\\P\\hidden.bin", "C:\\P\\system.bin", "C:\\P\\dir.bin", "C:\\P\\none",
                                   "C:\\P\\", ""}) {
        EXPECT_EQ(pack::SPackC_FindPackStart(files, path, 1, marker()), 0) << path;
        EXPECT_TRUE(pack::SPackC_ReadRecord(files, path, 1, pack::stored::kPackTag).recordText.empty()) << path;
    }
    files.addFile("C:\\P\\empty.bin", std::string());
    EXPECT_EQ(pack::SPackC_FindPackStart(files, "C:\\P\\empty.bin", 1, marker()), 0);
}

// "<<gap<" is six bytes, so rec1 starts after them and after the whole plain record at 6 +
// plain.size() + 1. The plain record carries the decoded tag, not the stored one, so the reader
// passes over it; stray '<' bytes are passed over too.
TEST_F(LayoutFixture, RecordsAreFoundAcrossGapsAndPlainTagsAreNot) {
    const std::string rec1 = pack::PackRecord_Encode(811, "a.exe", "");
    const std::string rec2 = pack::PackRecord_Encode(810, "b.txt", "3");
    const std::string plainTag = pack::Record_Decode(pack::stored::kPackTag, pack::stored::kPackKey);
    const std::string plain = "<'" + plainTag + "'|811|x|y|z>";
    const std::string bytes = "<<gap<" + plain + rec1 + rec2 + "abc";
    put(bytes);
    const auto first = read(1);
    EXPECT_EQ(first.recordText, rec1);
    EXPECT_EQ(first.recordStart, static_cast<std::int32_t>(6 + plain.size() + 1));
    EXPECT_EQ(first.recordEnd, first.recordStart + static_cast<std::int32_t>(rec1.size()) - 1);
    const auto second = read(first.recordEnd + 1);
    EXPECT_EQ(second.recordText, rec2);
    // The trailing "abc" holds no record, so the third read is empty.
    EXPECT_TRUE(read(second.recordEnd + 1).recordText.empty());
}

// The 40000-digit record's text is cut to kMaxRecordLength, but recordEnd still lies on its own
// '>', at longRecord.size(), so the next read finds the record behind it.
TEST_F(LayoutFixture, LongRecordIsCutAndWithoutCloseTheSearchEnds) {
    const std::string head = "<'" + std::string(pack::stored::kPackTag) + "'|";
    const std::string longRecord = head + std::string(40000, '1') + ">";
    put(longRecord + pack::PackRecord_Encode(811, "a", ""));
    const auto r = read(1);
    EXPECT_EQ(r.recordText.size(), pack::kMaxRecordLength);
    EXPECT_EQ(r.recordEnd, static_cast<std::int32_t>(longRecord.size()));
    EXPECT_EQ(read(r.recordEnd + 1).recordText, pack::PackRecord_Encode(811, "a", ""));

    // A record head with no closing '>' before the end gives no record at all.
    put("xx" + head + "123");
    EXPECT_TRUE(read(1).recordText.empty());
}

// Random files built from record fragments are read at every position, and at sampled positions
// once a file passes 5000 bytes. The results are compared with the byte-by-byte reader. The fixed
// seed makes each run the same.
TEST_F(LayoutFixture, BlockReaderMatchesTheByteByByteRuleEverywhere) {
    const std::string tag = pack::stored::kPackTag;
    const std::string pieces[] = {
        "<", ">", "'", "|", "<'", "<'" + tag + "'", "<'" + tag + "'|", "<'" + tag.substr(0, 20),
        pack::PackRecord_Encode(810, "x", "1"), "abcdef", std::string(70000, 'z'), "<<<<",
    };
    std::mt19937 rng(12345);
    for (int file = 0; file < 60; ++file) {
        std::string bytes;
        const int count = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < count; ++i) {
            const auto& piece = pieces[rng() % std::size(pieces)];
            // The long filler rarely, so records also straddle 64 KiB blocks.
            if (piece.size() > 1000 && rng() % 4 != 0) continue;
            bytes += piece;
        }
        put(bytes);
        const auto len = static_cast<std::int32_t>(bytes.size());
        // Positions below 1, the last byte, and past the end are always tried alongside the
        // regular ones.
        std::vector<std::int32_t> positions = {-3, 0, len, len + 7};
        for (std::int32_t p = 1; p <= len; p += (len > 5000 ? 1 + static_cast<std::int32_t>(rng() % 97) : 1))
            positions.push_back(p);
        for (std::int32_t p : positions) {
            const auto expected = packtest::readByteByByte(bytes, p, tag);
            const auto got = read(p);
            ASSERT_EQ(got.recordText, expected.recordText) << "file " << file << " position " << p;
            ASSERT_EQ(got.recordStart, expected.recordStart) << "file " << file << " position " << p;
            ASSERT_EQ(got.recordEnd, expected.recordEnd) << "file " << file << " position " << p;
        }
    }
}

// Walking a pack through the reader's buffer (as file data are copied out)
// yields every byte once, in order, from any start and with any largest
// piece, mixed with record searches that move the buffer elsewhere; past
// the end there is nothing.
TEST_F(LayoutFixture, ViewsWalkThePacksBytesWhereverTheBufferLies) {
    std::mt19937 rng(99);
    // Three largest blocks plus 12345 bytes, so walks cross several block boundaries; the random
    // fill keeps any misplaced piece from matching by chance.
    std::string bytes(3 * pack::PackReader::kMaxBlock + 12345, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    put(bytes);
    const auto size = static_cast<std::int64_t>(bytes.size());
    struct Case {
        std::int64_t from;
        std::size_t most;
        bool searchBetween; // a byte lookup elsewhere between pieces
    };
    // The cases start at the first byte, in the middle with searches between pieces, in the last
    // 100 bytes, on the last byte alone, and three bytes before the first block boundary. Pieces
    // range from 7 bytes to more than a block.
    const Case cases[] = {
        {1, SIZE_MAX, false},
        {1, 7, false},
        {5000, 128000, true},
        {size - 100, SIZE_MAX, false},
        {size, 1, true},
        {static_cast<std::int64_t>(pack::PackReader::kMaxBlock) - 3, 1000000, true},
    };
    for (const Case& c : cases) {
        auto reader = pack::PackReader::open(files, kPackPath);
        ASSERT_TRUE(reader);
        std::string walked;
        // Each view must be non-empty while pos is within the file and at most `most` bytes long.
        // With searchBetween, reading byte 1 moves the buffer back to the file's start before the
        // next view.
        for (std::int64_t pos = c.from; pos <= size;) {
            const auto piece = reader->view(pos, c.most);
            ASSERT_FALSE(piece.empty()) << "from " << c.from << " at " << pos;
            ASSERT_LE(piece.size(), c.most);
            walked.append(piece.begin(), piece.end());
            pos += static_cast<std::int64_t>(piece.size());
            if (c.searchBetween) ASSERT_EQ(reader->at(1), static_cast<unsigned char>(bytes[0]));
        }
        // from is 1-based, so the walked bytes must equal the file from index from - 1 to its end.
        EXPECT_TRUE(walked == bytes.substr(static_cast<std::size_t>(c.from - 1))) << "from " << c.from;
        // A view past the end, at position 0, or of at most zero bytes is empty.
        EXPECT_TRUE(reader->view(size + 1, 10).empty());
        EXPECT_TRUE(reader->view(0, 10).empty());
        EXPECT_TRUE(reader->view(1, 0).empty());
    }
}

} // namespace

namespace {

// A minimal program image: headers and two sections whose raw data ends at
// imageSize; optionally a COFF symbol table and string table behind them.
std::string programImage(std::uint32_t imageSize, bool withSymbols = false) {
    // The DOS header points at offset 0x80, where the PE signature, a count of two sections and an
    // optional header of 0xE0 bytes follow. The section table starts at 0x80 + 24 + 0xE0. The
    // first section's raw data lie at 0x400 to 0x1400, and the second's start at 0x1400 and run to
    // imageSize. With symbols, that end is imageSize - 0x100 instead.
    std::string b(imageSize, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'M';
    b[1] = 'Z';
    put(0x3C, 0x80, 4);
    b.replace(0x80, 4, std::string("PE\0\0", 4));
    put(0x80 + 6, 2, 2);    // sections
    put(0x80 + 20, 0xE0, 2); // optional header size
    const std::size_t table = 0x80 + 24 + 0xE0;
    put(table + 16, 0x1000, 4);
    put(table + 20, 0x400, 4);
    put(table + 40 + 16, imageSize - 0x1400 - (withSymbols ? 0x100 : 0), 4);
    put(table + 40 + 20, 0x1400, 4);
    // Four 18-byte symbols take 72 bytes; the string table's size field, 0x100 - 72, makes symbols
    // plus strings end exactly at imageSize.
    if (withSymbols) {
        const std::uint32_t symbols = imageSize - 0x100;
        put(0x80 + 12, symbols, 4);
        put(0x80 + 16, 4, 4);           // 4 symbols of 18 bytes
        put(symbols + 72, 0x100 - 72, 4); // the string table's size
    }
    return b;
}

TEST_F(LayoutFixture, ProgramImageEndComesFromTheHeaders) {
    put(programImage(400000) + "appended");
    // For 400000 the second section holds 400000 - 0x1400 = 394880 bytes and so ends at 400000;
    // the appended bytes are not counted.
    EXPECT_EQ(pack::Pack_ProgramImageEnd(files, kPackPath), 400000);
    put(programImage(300000, true) + "appended");
    EXPECT_EQ(pack::Pack_ProgramImageEnd(files, kPackPath), 300000);
    // Not a program, or headers that point past the end.
    put("just a pack file");
    EXPECT_EQ(pack::Pack_ProgramImageEnd(files, kPackPath), 0);
    // 0x100 bytes end before the section table at 0x178, so the headers point past the file's end
    // and the result is 0.
    put(programImage(400000).substr(0, 0x100));
    EXPECT_EQ(pack::Pack_ProgramImageEnd(files, kPackPath), 0);
}

} // namespace
