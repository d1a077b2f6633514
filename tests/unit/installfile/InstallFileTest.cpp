#include "shared/installfile/InstallFile.h"

#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/installfile/Bytes.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using testbytes::Bytes;

constexpr const char* kPath = "C:\\SETUP\\Install.dat";

class InstallFileTest : public ::testing::Test {
protected:
    InstallFileTest() {
        m.processes.info.applicationTitle = "Demo Setup";
        m.files.addDirectory("C:\\SETUP");
    }

    InstallFileStatus read(const std::vector<std::uint8_t>& bytes) {
        m.files.addFile(kPath, bytes);
        auto machine = m.machine();
        return InstallFile_Read(machine, kPath, script);
    }

    // One exclamation box with OK and the program's title, with this text.
    void expectOneWarning(const std::string& text) {
        ASSERT_EQ(m.messages.shown.size(), 1u);
        const auto& box = m.messages.shown[0];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, MessageIcon::Exclamation);
        EXPECT_EQ(box.title, "Demo Setup");
    }

    static InstallScript sample() {
        InstallScript s;
        s.Application = {"%APP%", "Demo", "%PROGRAMFILES%\\Demo\\demo.exe", "Demo"};
        s.Files = {{"", "%APP%\\demo.exe", false}, {"c", "%APP%\\data.bin", true}};
        s.RegistryEntries = {{static_cast<std::int32_t>(0x80000002u), "Software\\Demo", "", "1.0"},
                             {static_cast<std::int32_t>(0x80000001u), "Software\\Demo", "Path", "x\xE9y"}};
        s.Shortcuts = {{"%USERFOLDER%", "Demo", "%APP%\\demo.exe"}};
        return s;
    }

    fakes::MemoryMachine m;
    InstallScript script;
};

TEST(InstallFileBytes, LongsAreLittleEndianTwosComplement) {
    struct Case {
        std::int32_t value;
        std::array<std::uint8_t, 4> bytes;
    };
    for (const auto& c : std::vector<Case>{{0, {0, 0, 0, 0}},
                                           {3, {3, 0, 0, 0}},
                                           {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                                           {static_cast<std::int32_t>(0x80000002u), {0x02, 0x00, 0x00, 0x80}},
                                           {0x12345678, {0x78, 0x56, 0x34, 0x12}}}) {
        EXPECT_EQ(InstallFile_LongToBytes(c.value), c.bytes) << c.value;
        EXPECT_EQ(InstallFile_BytesToLong(c.bytes), c.value) << c.value;
    }
}

TEST_F(InstallFileTest, EmptyScriptIsThirtyBytesAndReadsBack) {
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, InstallScript{}));
    auto expected = Bytes().header().application("", "", "", "").b;
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(m.files.fileBytes(kPath), expected);

    script = sample();
    EXPECT_EQ(InstallFile_Read(machine, kPath, script), InstallFileStatus::Ok);
    EXPECT_EQ(script, InstallScript{});
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(InstallFileTest, WriteStoresRecordsInOrderAndReadsTheSameScript) {
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, sample()));
    auto expected = Bytes()
                        .header()
                        .application("%APP%", "Demo", "%PROGRAMFILES%\\Demo\\demo.exe", "Demo")
                        .file("", "%APP%\\demo.exe", 0)
                        .file("c", "%APP%\\data.bin", -1)
                        .registry(static_cast<std::int32_t>(0x80000002u), "Software\\Demo", "", "1.0")
                        .registry(static_cast<std::int32_t>(0x80000001u), "Software\\Demo", "Path", "x\xE9y")
                        .shortcut("%USERFOLDER%", "Demo", "%APP%\\demo.exe")
                        .b;
    EXPECT_EQ(m.files.fileBytes(kPath), expected);
    // The root 0x80000002 is stored as 02 00 00 80.
    const std::vector<std::uint8_t> hklm = {3, 0x02, 0x00, 0x00, 0x80};
    EXPECT_NE(std::search(expected.begin(), expected.end(), hklm.begin(), hklm.end()), expected.end());

    EXPECT_EQ(InstallFile_Read(machine, kPath, script), InstallFileStatus::Ok);
    EXPECT_EQ(script, sample());
}

TEST_F(InstallFileTest, WriteReplacesALongerFile) {
    m.files.addFile(kPath, std::string(500, 'x'));
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, InstallScript{}));
    EXPECT_EQ(m.files.fileBytes(kPath)->size(), 30u);
}

TEST_F(InstallFileTest, WriteFailuresShowTheWriteMessage) {
    auto machine = m.machine();
    EXPECT_FALSE(InstallFile_Write(machine, "", sample()));
    expectOneWarning("internal error in InstallFile_Write(): file ' not found !");

    m.messages.shown.clear();
    m.files.protect("C:\\RO");
    m.files.addDirectory("C:\\RO");
    EXPECT_FALSE(InstallFile_Write(machine, "C:\\RO\\Uninstall.dat", sample()));
    expectOneWarning("internal error in InstallFile_Write(): file 'C:\\RO\\Uninstall.dat not found !");
    EXPECT_FALSE(m.files.isFile("C:\\RO\\Uninstall.dat"));
}

TEST_F(InstallFileTest, StrayBytesBetweenRecordsAreSkipped) {
    const auto plain = Bytes().raw("InstallFile").application("a", "b", "c", "d").file("", "f", 0).b;
    const auto stray = Bytes()
                           .raw("InstallFile\r\n\r\n")
                           .byte(0)
                           .application("a", "b", "c", "d")
                           .byte(0xFF)
                           .byte(5)
                           .file("", "f", 0)
                           .raw("\n")
                           .b;
    InstallScript fromPlain;
    ASSERT_EQ(read(plain), InstallFileStatus::Ok);
    fromPlain = script;
    ASSERT_EQ(read(stray), InstallFileStatus::Ok);
    EXPECT_EQ(script, fromPlain);
    EXPECT_EQ(script.Application.ApplicationName, "b");
    EXPECT_EQ(script.Files.size(), 1u);
}

TEST_F(InstallFileTest, RecordsInAnyOrderAndTheLastApplicationRecordWins) {
    ASSERT_EQ(read(Bytes()
                       .header()
                       .shortcut("F", "L", "T")
                       .application("1", "first", "", "")
                       .file("", "f", 1)  // 1, not -1: still True
                       .application("2", "second", "p", "s")
                       .b),
              InstallFileStatus::Ok);
    EXPECT_EQ(script.Application, (ApplicationRecord{"2", "second", "p", "s"}));
    ASSERT_EQ(script.Files.size(), 1u);
    EXPECT_TRUE(script.Files[0].KeepOnUninstall);
    EXPECT_EQ(script.Shortcuts, (std::vector<ShortcutEntry>{{"F", "L", "T"}}));
}

TEST_F(InstallFileTest, HeaderOnlyEmptiesListsAndKeepsApplicationRecord) {
    script = sample();
    ASSERT_EQ(read(Bytes().raw("InstallFile").b), InstallFileStatus::Ok);
    EXPECT_EQ(script.Application, sample().Application);
    EXPECT_TRUE(script.Files.empty());
    EXPECT_TRUE(script.RegistryEntries.empty());
    EXPECT_TRUE(script.Shortcuts.empty());
}

TEST_F(InstallFileTest, InvalidHeaderIsReportedAndEmptiesLists) {
    for (std::string header : {"installfile\r\n", "INSTALLFILE", "InstallFil", "", "XInstallFile"}) {
        SCOPED_TRACE(header);
        m.messages.shown.clear();
        script = sample();
        ASSERT_EQ(read(Bytes().raw(header).application("x", "y", "z", "w").b), InstallFileStatus::NotAnInstallFile);
        expectOneWarning("Error: the file 'C:\\SETUP\\Install.dat' is no valid InstallFile !");
        EXPECT_EQ(script.Application, sample().Application);
        EXPECT_TRUE(script.Files.empty() && script.RegistryEntries.empty() && script.Shortcuts.empty());
    }
}

TEST_F(InstallFileTest, MissingFilesAreReportedAndLeaveTheScriptAlone) {
    m.files.addDirectory("C:\\SETUP\\Dir");
    m.files.addFile("C:\\SETUP\\hidden.dat", Bytes().header().b, {.hidden = true});
    m.files.addFile("C:\\SETUP\\system.dat", Bytes().header().b, {.system = true});
    for (std::string path : {"", "C:\\SETUP\\", "C:\\SETUP\\Dir", "C:\\SETUP\\Dir\\", "C:\\SETUP\\none.dat",
                             "C:\\SETUP\\hidden.dat", "C:\\SETUP\\system.dat"}) {
        SCOPED_TRACE(path);
        m.messages.shown.clear();
        script = sample();
        auto machine = m.machine();
        EXPECT_EQ(InstallFile_Read(machine, path, script), InstallFileStatus::NotFound);
        expectOneWarning("internal error in InstallFile_Read(): file '" + path + "' not found !");
        EXPECT_EQ(script, sample());
    }
}

// Damaged files: reading stops at the damage and keeps every complete record before it.
TEST_F(InstallFileTest, DamagedRecordsStopReadingAndKeepEarlierRecords) {
    const auto good = Bytes().header().application("a", "b", "c", "d").file("", "f1", 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tail;
    };
    const std::vector<Case> cases = {
        {"kind byte only", Bytes().byte(2).b},
        {"length cut short", Bytes().byte(2).raw("\x01\x00").b},
        {"text cut short", Bytes().byte(2).integer(10).raw("abc").b},
        {"integer cut short", Bytes().byte(2).text("").text("f2").raw("\xFF\xFF").b},
        {"negative length, records after it", Bytes().byte(4).integer(-1).file("", "later", 0).b},
        {"huge length", Bytes().byte(3).integer(1).integer(0x7FFFFFFF).file("", "later", 0).b},
        {"length one past the end", Bytes().byte(4).text("a").text("b").integer(2).raw("c").b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.messages.shown.clear();
        auto bytes = good.b;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        ASSERT_EQ(read(bytes), InstallFileStatus::CutShort);
        EXPECT_EQ(script.Application.ApplicationName, "b");
        EXPECT_EQ(script.Files, (std::vector<FileEntry>{{"", "f1", false}}));
        EXPECT_TRUE(script.RegistryEntries.empty() && script.Shortcuts.empty());
        EXPECT_TRUE(m.messages.shown.empty());
    }
}

TEST_F(InstallFileTest, EntriesBeyond32767OfOneKindAreDroppedOthersStillRead) {
    Bytes b;
    b.header();
    for (int i = 0; i < 32768; ++i) b.file("", "f" + std::to_string(i), 0);
    b.shortcut("F", "L", "T");
    ASSERT_EQ(read(b.b), InstallFileStatus::ListFull);
    ASSERT_EQ(script.Files.size(), 32767u);
    EXPECT_EQ(script.Files.back().FilePath, "f32766");
    EXPECT_EQ(script.Shortcuts.size(), 1u);
    EXPECT_TRUE(m.messages.shown.empty());
}

} // namespace
