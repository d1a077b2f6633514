// The checksum, the check records a pack carries, the check of a whole pack
// before anything is written, and the extractor's check of each file it
// wrote.
#include "client/pack/PackChecks.h"
#include "client/pack/StoredTexts.h"
#include "shared/base/Crc32c.h"
#include "tests/unit/pack/ExtractorFixture.h"

#include <map>

namespace {

using namespace packtest;
using pack::PackState;

// ---------------------------------------------------------------- checksum

std::uint32_t bitByBit(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32c, KnownAnswersAndEveryLengthAndSplitAgreeWithTheBitByBitRule) {
    const std::vector<std::uint8_t> digits = bytesOf("123456789");
    EXPECT_EQ(shared::crc32c(digits), 0xE3069283u);
    EXPECT_EQ(shared::crc32c({}), 0u);
    std::vector<std::uint8_t> v(32, 0);
    EXPECT_EQ(shared::crc32c(v), 0x8A9136AAu);
    std::fill(v.begin(), v.end(), 0xFF);
    EXPECT_EQ(shared::crc32c(v), 0x62A8AB43u);
    for (std::size_t i = 0; i < 32; ++i) v[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(shared::crc32c(v), 0x46DD794Eu);

    // Lengths around the eight-byte steps, at every alignment, in pieces.
    const std::vector<std::uint8_t> data = pattern(300, 11);
    for (std::size_t offset = 0; offset < 8; ++offset)
        for (std::size_t length = 0; offset + length <= 80; ++length) {
            const std::span<const std::uint8_t> part(data.data() + offset, length);
            ASSERT_EQ(shared::crc32c(part), bitByBit(part)) << offset << " " << length;
            for (std::size_t cut = 0; cut <= length; cut += 3)
                ASSERT_EQ(shared::crc32c(part.subspan(cut), shared::crc32c(part.first(cut))), bitByBit(part));
        }
    EXPECT_EQ(shared::crc32c(data), bitByBit(data));
    // The tables give what the processor's instruction gives, where it is used.
    for (std::size_t length = 0; length <= 80; ++length)
        ASSERT_EQ(~shared::crc32c_detail::byTables(data.data() + 3, length, ~0u),
                  bitByBit(std::span<const std::uint8_t>(data.data() + 3, length)))
            << length;
}

TEST(Crc32c, ChecksumTextsAreEightUpperCaseHexDigits) {
    EXPECT_EQ(pack::Checksum_Text(0xE3069283u), "E3069283");
    EXPECT_EQ(pack::Checksum_Text(0x0000000Au), "0000000A");
    EXPECT_EQ(pack::Checksum_Parse("E3069283"), 0xE3069283u);
    for (const char* bad : {"", "e3069283", "E306928", "E30692830", "E306928G", " E306928"})
        EXPECT_FALSE(pack::Checksum_Parse(bad)) << bad;
}

// ---------------------------------------------------------------- the whole pack

struct PackChecksFixture : ExtractorFixture {
    const std::vector<std::uint8_t> image = programImage(4096);
    const std::vector<std::uint8_t> fileA = pattern(300, 2);
    const std::vector<std::uint8_t> fileC = pattern(700, 3);

    // The same commands, with or without check records.
    // A pack without check records is one made before they existed, and
    // so before texts became UTF-8: it has no UTF-8 mark either.
    pack::PackWriter writer(pack::PackChecks checks) const {
        pack::PackWriter w(checks, checks == pack::PackChecks::None ? shared::TextForm::CodePage1252
                                                                    : shared::TextForm::Utf8);
        w.writeFile("%userdir%\\a.bin", fileA);
        w.runProgram("notepad.exe");
        w.writeFile("%userdir%\\sub\\empty.txt", {});
        w.writeFile("%userdir%\\c.bin", fileC);
        return w;
    }
    std::vector<std::uint8_t> setupFile(const std::vector<std::uint8_t>& pack) const {
        std::vector<std::uint8_t> bytes = image;
        bytes.insert(bytes.end(), pack.begin(), pack.end());
        return bytes;
    }
    pack::PackVerdict verify(const std::vector<std::uint8_t>& bytes) {
        m.files.addFile(exe, bytes);
        return pack::Pack_Verify(m.files, exe);
    }
    static std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t length) {
        bytes.resize(length);
        return bytes;
    }
    static std::size_t find(const std::vector<std::uint8_t>& bytes, const std::string& text, std::size_t from = 0) {
        const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), text.begin(), text.end());
        return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
    }
};

TEST_F(PackChecksFixture, ACheckedPackIsWholeAndEveryChangedByteOrCutIsFound) {
    const std::vector<std::uint8_t> whole = setupFile(writer(pack::PackChecks::Crc32c).sealed());
    const auto verdict = verify(whole);
    ASSERT_EQ(verdict.state, PackState::Whole) << verdict.problem;
    EXPECT_TRUE(verdict.checked);
    EXPECT_EQ(verdict.markerAt, static_cast<std::int64_t>(image.size()) + 1);
    EXPECT_EQ(verdict.checkedBytes, static_cast<std::int64_t>(whole.size() - image.size()));
    EXPECT_EQ(verdict.fileChecks, 3);

    // Every byte of the pack (marker, records, data), changed in a low, a
    // letter-case and a high bit.
    for (std::size_t at = image.size(); at < whole.size(); ++at)
        for (const std::uint8_t mask : {0x01, 0x20, 0x80}) {
            std::vector<std::uint8_t> bytes = whole;
            bytes[at] ^= mask;
            ASSERT_EQ(verify(bytes).state, PackState::Damaged) << "byte " << at << " ^ " << int(mask);
        }
    // Cut at every length that leaves some of the pack.
    for (std::size_t length = image.size() + 1; length < whole.size(); ++length)
        ASSERT_EQ(verify(cut(whole, length)).state, PackState::Damaged) << "cut at " << length;
    // Cut right behind the program: a setup program without a pack, which
    // nothing tells apart from one built so.
    EXPECT_EQ(verify(image).state, PackState::NoPack);
}

TEST_F(PackChecksFixture, WhatTheCheckReportsForEachKindOfDamage) {
    const std::vector<std::uint8_t> whole = setupFile(writer(pack::PackChecks::Crc32c).sealed());
    const std::size_t marker = image.size();
    const std::size_t packCheck = marker + pack::Pack_StartMarker().size();
    const std::size_t fileCheck = find(whole, "<", packCheck + 1);
    const std::size_t writeFile = find(whole, "<", fileCheck + 1);
    const std::size_t dataA = find(whole, ">", writeFile) + 1;
    auto changed = [&](std::size_t at) {
        std::vector<std::uint8_t> bytes = whole;
        bytes[at] ^= 0x01;
        return bytes;
    };
    std::vector<std::uint8_t> appended = whole;
    const std::string runRecord = pack::PackRecord_Encode(811, "added.exe", "");
    appended.insert(appended.end(), runRecord.begin(), runRecord.end());
    std::vector<std::uint8_t> trailing = whole;
    trailing.insert(trailing.end(), 5000, 0x5A); // e.g. a signature block

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PackState state;
        const char* problem;
    } cases[] = {
        {"a byte of file data", changed(dataA + 150), PackState::Damaged, "do not match its checksum"},
        {"a byte of a WriteFile record", changed(writeFile + 40), PackState::Damaged, "do not match its checksum"},
        {"a byte of a FileCheck record", changed(fileCheck + 40), PackState::Damaged, "do not match its checksum"},
        {"a byte of the PackCheck's count", changed(packCheck + 60), PackState::Damaged, ""},
        {"the PackCheck's '<'", changed(packCheck), PackState::Damaged, "check record is missing or damaged"},
        {"a letter of the marker", changed(marker + 10), PackState::Damaged, ""},
        {"cut inside the marker", cut(whole, marker + 30), PackState::Damaged, "no pack start marker"},
        {"cut right behind the marker", cut(whole, packCheck), PackState::Damaged, "holds no record"},
        {"cut inside the PackCheck", cut(whole, packCheck + 20), PackState::Damaged, "ends inside a record"},
        {"cut right behind the PackCheck", cut(whole, fileCheck), PackState::Damaged, "bytes are missing"},
        {"cut inside file data", cut(whole, dataA + 100), PackState::Damaged, "bytes are missing"},
        {"cut one byte short", cut(whole, whole.size() - 1), PackState::Damaged, "1 bytes are missing"},
        {"a record added behind the pack", appended, PackState::Damaged, "behind the checked bytes"},
        {"bytes without records behind the pack", trailing, PackState::Whole, ""},
    };
    for (const auto& c : cases) {
        const auto verdict = verify(c.bytes);
        EXPECT_EQ(verdict.state, c.state) << c.name << ": " << verdict.problem;
        EXPECT_NE(verdict.problem.find(c.problem), std::string::npos) << c.name << ": " << verdict.problem;
    }
}

TEST_F(PackChecksFixture, APackWithoutCheckRecordsIsTakenUnlessItVisiblyEndsInsideARecordOrData) {
    const std::vector<std::uint8_t> old = setupFile(writer(pack::PackChecks::None).bytes());
    const auto verdict = verify(old);
    EXPECT_EQ(verdict.state, PackState::Unchecked) << verdict.problem;
    EXPECT_FALSE(verdict.checked);

    const std::size_t firstRecord = image.size() + pack::Pack_StartMarker().size();
    const std::size_t dataA = find(old, ">", firstRecord) + 1;
    const std::size_t runRecord = dataA + fileA.size();
    std::vector<std::uint8_t> junk = image;
    junk.insert(junk.end(), {'j', 'u', 'n', 'k'});
    std::vector<std::uint8_t> ownFile = writer(pack::PackChecks::None).bytes();
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PackState state;
    } cases[] = {
        {"cut inside file data", cut(old, dataA + 10), PackState::Damaged},
        {"cut inside a record", cut(old, runRecord + 20), PackState::Damaged},
        {"cut right behind a record's '<'", cut(old, runRecord + 1), PackState::Damaged},
        // Between two records nothing shows that more was meant to follow.
        {"cut between records", cut(old, runRecord), PackState::Unchecked},
        {"a changed byte of file data", [&] { auto b = old; b[dataA + 5] ^= 1; return b; }(), PackState::Unchecked},
        {"bytes behind a program but no marker", junk, PackState::Damaged},
        {"a program without a pack", image, PackState::NoPack},
        {"a pack file of its own", ownFile, PackState::Unchecked},
        {"a marker without records", cut(old, firstRecord), PackState::Damaged},
        {"no file at all", {}, PackState::NoPack},
    };
    for (const auto& c : cases) {
        if (c.bytes.empty()) m.files.deleteFile(exe);
        const auto v = c.bytes.empty() ? pack::Pack_Verify(m.files, exe) : verify(c.bytes);
        EXPECT_EQ(v.state, c.state) << c.name << ": " << v.problem;
    }
}

// The extraction as the pack format defines it, with no knowledge of check
// records: the start marker, each record read and parsed, WriteFile data
// taken, every other code passed over.
std::map<std::string, std::vector<std::uint8_t>> runWithoutChecks(platform::FileSystem& files, const std::string& path,
                                                                    std::int32_t searchStart) {
    std::map<std::string, std::vector<std::uint8_t>> written;
    const std::string tag = pack::stored::kPackTag;
    auto file = files.openRead(path);
    std::int64_t position = pack::SPackC_FindPackStart(files, path, searchStart, pack::Pack_StartMarker());
    while (position > 0) {
        const auto read = pack::SPackC_ReadRecord(files, path, static_cast<std::int32_t>(position), tag);
        if (read.recordText.empty()) break;
        const auto record = pack::Record_Parse(read.recordText, tag, pack::stored::kPackKey);
        position = read.recordEnd + 1;
        if (record.Code == 812) break;
        if (record.Code != 810) continue;
        const auto size = static_cast<std::size_t>(std::stoll(record.Text3));
        std::vector<std::uint8_t> data(size);
        data.resize(file->readAt(static_cast<std::uint64_t>(read.recordEnd), data));
        written[record.Text2] = data;
        position += static_cast<std::int64_t>(size);
    }
    return written;
}

TEST_F(PackChecksFixture, AnExtractorThatKnowsNoCheckRecordsInstallsACheckedPackTheSame) {
    m.files.addFile(exe, setupFile(writer(pack::PackChecks::Crc32c).sealed()));
    const auto written = runWithoutChecks(m.files, exe, static_cast<std::int32_t>(image.size()) + 1);
    EXPECT_EQ(written, (std::map<std::string, std::vector<std::uint8_t>>{
                           {"%userdir%\\a.bin", fileA}, {"%userdir%\\sub\\empty.txt", {}}, {"%userdir%\\c.bin", fileC}}));

    // And our extractor, which reads the checks, writes the same bytes.
    RecordingOwner owner;
    extract(&owner);
    EXPECT_FALSE(x->FilesNotWritten());
    EXPECT_EQ(m.files.fileBytes(target + "\\a.bin"), fileA);
    EXPECT_EQ(m.files.fileBytes(target + "\\sub\\empty.txt"), std::vector<std::uint8_t>{});
    EXPECT_EQ(m.files.fileBytes(target + "\\c.bin"), fileC);
    EXPECT_EQ(m.processes.started, std::vector<std::string>{"\"notepad.exe\""});
    // The check records make no progress calls: one per file, as before.
    EXPECT_EQ(owner.calls.size(), 3u);
}

// ---------------------------------------------------------------- each written file

// The checksum is taken from the bytes as they go to the file (they are not
// read back): data that no longer match their FileCheck fail the file.
TEST_F(PackChecksFixture, AFileWhoseDataNoLongerMatchItsCheckFailsTheExtractionAndIsRemoved) {
    const struct {
        const char* name;
        pack::PackChecks checks;
        bool changeData; // after the pack was checked
        bool fails;
    } cases[] = {
        {"checked pack, data no longer match the FileCheck", pack::PackChecks::Crc32c, true, true},
        {"old pack, data changed: nothing to tell", pack::PackChecks::None, true, false},
        {"checked pack, all well", pack::PackChecks::Crc32c, false, false},
    };
    for (const auto& c : cases) {
        fakes::MemoryMachine fresh;
        m.files = fresh.files;
        load();
        std::vector<std::uint8_t> bytes = setupFile(writer(c.checks).sealed());
        if (c.changeData) bytes[bytes.size() - fileC.size() + 20] ^= 0x10; // c.bin's data end the pack
        m.files.addFile(exe, bytes);
        extract();
        EXPECT_EQ(x->FilesNotWritten(), c.fails) << c.name;
        EXPECT_EQ(m.files.isFile(target + "\\c.bin"), !c.fails) << c.name << ": a failed file is not left behind";
        EXPECT_EQ(m.files.fileBytes(target + "\\a.bin"), fileA) << c.name << ": the other files are written";
    }
}

TEST_F(PackChecksFixture, AFileCheckCountsOnlyForTheWriteFileRightBehindItWithTheSameTarget) {
    pack::PackWriter w;
    // A FileCheck that does not fit its file, for another target, and one
    // with a record between it and the file: none of them applies.
    w.raw(pack::FileCheck_Encode("%userdir%\\other.bin", 0x12345678));
    w.writeFile("%userdir%\\a.bin", fileA);
    w.raw(pack::FileCheck_Encode("%userdir%\\c.bin", 0x12345678));
    w.runProgram("notepad.exe");
    w.writeFile("%userdir%\\c.bin", fileC);
    // And one that does apply: the data do not match it.
    w.raw(pack::FileCheck_Encode("%userdir%\\d.bin", 0x12345678));
    w.writeFile("%userdir%\\d.bin", fileA);
    m.files.addFile(exe, setupFile(w.bytes()));
    extract();
    EXPECT_EQ(m.files.fileBytes(target + "\\a.bin"), fileA);
    EXPECT_EQ(m.files.fileBytes(target + "\\c.bin"), fileC);
    EXPECT_FALSE(m.files.isFile(target + "\\d.bin"));
    EXPECT_TRUE(x->FilesNotWritten());
}

} // namespace
