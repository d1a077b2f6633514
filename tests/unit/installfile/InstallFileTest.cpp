/*
 * Tests reading and writing the InstallFile script format against an in-memory machine. A file is
 * "InstallFile" and CR LF, an optional UTF-8 mark, then records tagged by kind, built here with
 * testbytes::Bytes. Each test plants or writes bytes at kPath, calls InstallFile_Read or
 * InstallFile_Write, and checks the script, the status and the message boxes the machine recorded.
 * The tests expect one warning box for a missing file, a failed write or a bad header. They expect
 * no box for damaged records, full lists or text that is not UTF-8; those show only in the
 * returned status.
 */
#include "shared/installfile/InstallFile.h"

#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/FixtureFiles.h"
#include "tests/unit/installfile/Bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

using namespace shared;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using testbytes::Bytes;

constexpr const char* kPath = "C:\\SETUP\\Install.dat";
constexpr auto kHkcuRoot = static_cast<std::int32_t>(0x80000001u);

class InstallFileTest : public ::testing::Test {
protected:
    // The application title becomes the box title that expectOneWarning checks. The directory must
    // exist before files can be added to it.
    InstallFileTest() {
        m.processes.info.applicationTitle = "Demo Setup";
        m.files.addDirectory("C:\\SETUP");
    }

    // Replaces whatever is at kPath, so one test can read several byte sequences in turn. The
    // result lands in the member script.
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

    // The sample has both keep flags, two roots, an empty value name and a UTF-8 é, so a round
    // trip touches every record kind and every field.
    static InstallScript sample() {
        InstallScript s;
        s.Application = {"%APP%", "Demo", "%PROGRAMFILES%\\Demo\\demo.exe", "Demo"};
        s.Files = {{"", "%APP%\\demo.exe", false}, {"c", "%APP%\\data.bin", true}};
        s.RegistryEntries = {{static_cast<std::int32_t>(0x80000002u), "Software\\Demo", "", "1.0"},
                             {static_cast<std::int32_t>(0x80000001u), "Software\\Demo", "Path", "x\xC3\xA9y"}};
        s.Shortcuts = {{"%USERFOLDER%", "Demo", "%APP%\\demo.exe"}};
        return s;
    }

    fakes::MemoryMachine m;
    InstallScript script;
};

// Each case checks conversion in both directions. A root such as 0x80000002 shows the sign bit
// landing in the last byte.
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

// 40 bytes are 13 of header with CR LF, 10 of mark, and 17 of application record (a kind byte plus
// four empty texts of 4 bytes each). Without the mark there are 30. Reading either form into the
// filled sample leaves an empty script.
TEST_F(InstallFileTest, EmptyScriptIsThirtyBytesAndTheMarkAndReadsBack) {
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, InstallScript{}));
    auto expected = Bytes().header().utf8Mark().application("", "", "", "").b;
    ASSERT_EQ(expected.size(), 40u);
    EXPECT_EQ(m.files.fileBytes(kPath), expected);
    // Without the mark: the 30 bytes of the single-byte form.
    const auto old = Bytes().header().application("", "", "", "").b;
    ASSERT_EQ(old.size(), 30u);
    EXPECT_EQ(InstallFile_SerializeCodePage1252(InstallScript{}), old);

    // script is filled first, so an empty result proves the read replaced every part, including
    // the application record.
    for (const auto& bytes : {expected, old}) {
        script = sample();
        EXPECT_EQ(read(bytes), InstallFileStatus::Ok);
        EXPECT_EQ(script, InstallScript{});
    }
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(InstallFileTest, WriteStoresRecordsInOrderAndReadsTheSameScript) {
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, sample()));
    // The writer's order is the mark, the application record, then files, registry entries and
    // shortcuts, each in list order.
    auto expected = Bytes()
                        .header()
                        .raw(std::string("\x05\x05\x00\x00\x00UTF-8", 10)) // no byte a kind 01..04
                        .application("%APP%", "Demo", "%PROGRAMFILES%\\Demo\\demo.exe", "Demo")
                        .file("", "%APP%\\demo.exe", 0)
                        .file("c", "%APP%\\data.bin", -1)
                        .registry(static_cast<std::int32_t>(0x80000002u), "Software\\Demo", "", "1.0")
                        .registry(static_cast<std::int32_t>(0x80000001u), "Software\\Demo", "Path", "x\xC3\xA9y")
                        .shortcut("%USERFOLDER%", "Demo", "%APP%\\demo.exe")
                        .b;
    // m.files.fileBytes is compared as a whole, so any extra or missing byte fails the test.
    EXPECT_EQ(m.files.fileBytes(kPath), expected);
    // The root 0x80000002 is stored as 02 00 00 80.
    const std::vector<std::uint8_t> hklm = {3, 0x02, 0x00, 0x00, 0x80};
    // std::search finds the registry kind byte followed by the stored root.
    EXPECT_NE(std::search(expected.begin(), expected.end(), hklm.begin(), hklm.end()), expected.end());

    EXPECT_EQ(InstallFile_Read(machine, kPath, script), InstallFileStatus::Ok);
    EXPECT_EQ(script, sample());
}

// The write truncates the old file: 500 bytes become the 40 of an empty script.
TEST_F(InstallFileTest, WriteReplacesALongerFile) {
    m.files.addFile(kPath, std::string(500, 'x'));
    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, InstallScript{}));
    EXPECT_EQ(m.files.fileBytes(kPath)->size(), 40u);
}

// An empty path and a path in a protected directory both fail with the same form of message naming
// the path. No file is left behind.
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

// The header without CR LF is still accepted. Bytes that start no known record (0, 0xFF, a lone 5,
// CR LF, a final line feed) are skipped, so both files give the same script.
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

// Records may come in any order, and a later application record replaces an earlier one. A keep
// value of 1 reads as true, just as -1 does.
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

// With no application record in the file, the one already in script survives while every list is
// emptied.
TEST_F(InstallFileTest, HeaderOnlyEmptiesListsAndKeepsApplicationRecord) {
    script = sample();
    ASSERT_EQ(read(Bytes().raw("InstallFile").b), InstallFileStatus::Ok);
    EXPECT_EQ(script.Application, sample().Application);
    EXPECT_TRUE(script.Files.empty());
    EXPECT_TRUE(script.RegistryEntries.empty());
    EXPECT_TRUE(script.Shortcuts.empty());
}

// The header must match byte for byte from the first byte, and letter case counts. On a mismatch
// the lists are emptied, the application record is kept, and one warning box is shown.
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

// A directory, a path ending in a backslash, a missing name, and a hidden or system file are all
// treated as not found. In each case the script is left exactly as it was, lists included.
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
    // The good prefix ends with one complete file record, and each tail damages the record that
    // follows it.
    const auto good = Bytes().header().application("a", "b", "c", "d").file("", "f1", 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tail;
    };
    // The damage includes a length of -1, a length of 0x7FFFFFFF far past the end, and a third
    // text claiming 2 bytes where only 1 remains. Complete records placed after the damage are
    // never reached.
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
        // CutShort keeps everything before the damage and shows no message.
        ASSERT_EQ(read(bytes), InstallFileStatus::CutShort);
        EXPECT_EQ(script.Application.ApplicationName, "b");
        EXPECT_EQ(script.Files, (std::vector<FileEntry>{{"", "f1", false}}));
        EXPECT_TRUE(script.RegistryEntries.empty() && script.Shortcuts.empty());
        EXPECT_TRUE(m.messages.shown.empty());
    }
}

// The 32768th file record is dropped with status ListFull, while the shortcut after it is still
// read, so the limit applies to each list on its own.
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

// Texts: a file with the mark holds UTF-8, one without code page 1252
// (written before texts became UTF-8), converted on reading. In a marked
// file a text that is not UTF-8 stops the reading at its record.
TEST_F(InstallFileTest, TextsOfMarkedAndUnmarkedFiles) {
    struct Case {
        const char* name;
        bool marked;
        std::string stored;
        InstallFileStatus status;
        std::string read; // the registry value as the program holds it
    };
    // Without the mark, each byte is read as a code page 1252 letter. Bytes 81, 8D, 8F, 90 and 9D
    // become the code points of the same number, and C3 A9 becomes two letters. With the mark,
    // surrogates, overlong forms, cut characters and values past U+10FFFF give TextNotUtf8.
    const std::vector<Case> cases = {
        {"1252 letters", false, "Caf\xE9 Men\xFC \xDC\xDF", InstallFileStatus::Ok, "Caf\u00e9 Men\u00fc \u00dc\u00df"},
        {"1252 80..9F", false, "\x80\x8A\x9F", InstallFileStatus::Ok, "\u20ac\u0160\u0178"},
        {"1252 undefined bytes", false, "\x81\x8D\x8F\x90\x9D", InstallFileStatus::Ok,
         "\u0081\u008d\u008f\u0090\u009d"},
        {"1252 bytes that look like UTF-8", false, "\xC3\xA9", InstallFileStatus::Ok, "\u00c3\u00a9"},
        {"UTF-8 two bytes", true, "Caf\xC3\xA9", InstallFileStatus::Ok, "Caf\u00e9"},
        {"UTF-8 Cyrillic and CJK", true, "\xD0\x94\xD0\xBE\xD0\xBA \xE6\x96\x87", InstallFileStatus::Ok,
         "\u0414\u043e\u043a \u6587"},
        {"UTF-8 four bytes", true, "\xF0\x9F\x98\x80", InstallFileStatus::Ok, "\U0001F600"},
        {"UTF-8 mark, 1252 byte", true, "Caf\xE9", InstallFileStatus::TextNotUtf8, ""},
        {"UTF-8 mark, encoded surrogate", true, "\xED\xA0\x80", InstallFileStatus::TextNotUtf8, ""},
        {"UTF-8 mark, overlong", true, "\xC0\xAF", InstallFileStatus::TextNotUtf8, ""},
        {"UTF-8 mark, cut character", true, "\xE2\x82", InstallFileStatus::TextNotUtf8, ""},
        {"UTF-8 mark, beyond U+10FFFF", true, "\xF4\x90\x80\x80", InstallFileStatus::TextNotUtf8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.header();
        if (c.marked) b.utf8Mark();
        // The text sits in a registry record between the application record and a file record, so
        // a failure shows that the application is kept while the bad record and all after it are
        // dropped.
        b.application("", "App", "", "").registry(1, "Software\\App", "V", c.stored).file("", "later", 0);
        // form starts as Utf8, so the unmarked cases prove that Read writes CodePage1252 into it.
        TextForm form = TextForm::Utf8;
        m.files.addFile(kPath, b.b);
        auto machine = m.machine();
        ASSERT_EQ(InstallFile_Read(machine, kPath, script, &form), c.status);
        EXPECT_EQ(form, c.marked ? TextForm::Utf8 : TextForm::CodePage1252);
        EXPECT_EQ(script.Application.ApplicationName, "App");
        if (c.status == InstallFileStatus::Ok) {
            ASSERT_EQ(script.RegistryEntries.size(), 1u);
            EXPECT_EQ(script.RegistryEntries[0].ValueData, c.read);
            EXPECT_EQ(script.Files.size(), 1u);
        } else {
            // Like a damaged record: it and everything after it are not taken.
            EXPECT_TRUE(script.RegistryEntries.empty());
            EXPECT_TRUE(script.Files.empty());
        }
        EXPECT_TRUE(m.messages.shown.empty());
    }
}

// The mark counts right behind the header's CR LF only, where it is written;
// anywhere else its bytes are stray bytes, as they are for a reader that
// knows no mark.
TEST_F(InstallFileTest, WhereTheMarkCounts) {
    // The mark is kind byte 5, a length of 5, then "UTF-8": 10 bytes in all.
    const std::string mark("\x05\x05\x00\x00\x00UTF-8", 10);
    struct Case {
        const char* name;
        std::string before; // the bytes before the application record
        std::string after;
        TextForm form;
    };
    // The mark counts only directly behind the CR LF. Anywhere else, or altered or cut short, it
    // leaves the 1252 form, and its bytes are skipped as stray bytes.
    const std::vector<Case> cases = {
        {"behind the CR LF", "InstallFile\r\n" + mark, "", TextForm::Utf8},
        {"behind the header without CR LF", "InstallFile" + mark, "", TextForm::CodePage1252},
        {"behind stray bytes", "InstallFile\r\n\xFF\n" + mark, "", TextForm::CodePage1252},
        {"behind the first record", "InstallFile\r\n", mark, TextForm::CodePage1252},
        {"another text", "InstallFile\r\n" + mark.substr(0, 9) + "7", "", TextForm::CodePage1252},
        {"cut short", "InstallFile\r\n" + mark.substr(0, 9), "", TextForm::CodePage1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextForm form = TextForm::Utf8;
        m.files.addFile(kPath, Bytes().raw(c.before).application("", "Caf\xC3\xA9", "", "").raw(c.after).b);
        auto machine = m.machine();
        ASSERT_EQ(InstallFile_Read(machine, kPath, script, &form), InstallFileStatus::Ok);
        EXPECT_EQ(form, c.form);
        // The stored bytes C3 A9 read as é under the mark, and as the two letters Ã© without it.
        EXPECT_EQ(script.Application.ApplicationName, c.form == TextForm::Utf8 ? "Caf\u00e9" : "Caf\u00c3\u00a9");
    }
}

// The single-byte form turns é into E9 and € into 80. It returns nothing when a text holds a
// character outside code page 1252 or is not valid UTF-8, such as a lone E9.
TEST_F(InstallFileTest, SingleByteFormTakesOnlyWhatCodePage1252Holds) {
    InstallScript s;
    s.Application = {"", "Caf\u00e9 \u20ac", "", ""};
    const auto old = InstallFile_SerializeCodePage1252(s);
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, Bytes().header().application("", "Caf\xE9 \x80", "", "").b);
    for (const char* text : {"\u0414", "\U0001F600", "\xE9"}) {
        SCOPED_TRACE(text);
        s.Shortcuts = {{"", text, ""}};
        EXPECT_FALSE(InstallFile_SerializeCodePage1252(s));
    }
}

// An install log an older setup wrote (tests/fixtures/cp1252) reads with its
// texts in UTF-8.
TEST_F(InstallFileTest, OldLogReadsInUtf8) {
    // form starts as Utf8 so the read must overwrite it.
    TextForm form = TextForm::Utf8;
    m.files.addFile(kPath, fixtures::fixtureBytes("cp1252/Uninstall.dat"));
    auto machine = m.machine();
    ASSERT_EQ(InstallFile_Read(machine, kPath, script, &form), InstallFileStatus::Ok);
    EXPECT_EQ(form, TextForm::CodePage1252);
    EXPECT_EQ(script.Application,
              (ApplicationRecord{"", "Caf\u00e9 Men\u00fc", "%userdir%\\Caf\u00e9 Men\u00fc.txt", "Caf\u00e9 Men\u00fc"}));
    ASSERT_EQ(script.Files.size(), 5u);
    EXPECT_EQ(script.Files[1].FilePath, "%userdir%\\\u00dcbersicht\\Stra\u00dfe.txt");
    EXPECT_EQ(script.Files[4].FilePath, "%userdir%\\\u00dcbersicht\\");
    EXPECT_EQ(script.RegistryEntries[0], (RegistryEntry{kHkcuRoot, "Software\\Caf\u00e9 Men\u00fc", "Gr\u00fc\u00dfe", "Stra\u00dfe"}));
    EXPECT_EQ(script.Shortcuts, (std::vector<ShortcutEntry>{{"%USERFOLDER%", "\u00dcbersicht",
                                                              "%userdir%\\\u00dcbersicht\\Stra\u00dfe.txt"}}));
    // Written again, it holds the same texts in UTF-8, marked.
    ASSERT_TRUE(InstallFile_Write(machine, kPath, script));
    InstallScript again;
    ASSERT_EQ(InstallFile_Read(machine, kPath, again, &form), InstallFileStatus::Ok);
    EXPECT_EQ(form, TextForm::Utf8);
    EXPECT_EQ(again, script);
    // The single-byte form gives the old file back byte for byte.
    EXPECT_EQ(InstallFile_SerializeCodePage1252(script), fixtures::fixtureBytes("cp1252/Uninstall.dat"));
}

} // namespace

namespace {

// The bytes of a record of the additions: kind, then each text as 8 hex
// digits of its length and its bytes.
std::string extraRecord(char kind, std::initializer_list<std::string> texts) {
    // "%08zX" writes the length as eight upper-case hex digits with leading zeros: 7 becomes
    // "00000007", and 255 becomes "000000FF". The buffer of 9 leaves room for the terminating
    // zero.
    std::string record(1, kind);
    for (const std::string& text : texts) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08zX", text.size());
        record += digits + text;
    }
    return record;
}

} // namespace

// Kind-7 settings follow the application record, and a kind-6 details record follows the shortcut
// it belongs to. A shortcut with no details gets none. Reading restores MachineScope,
// DesktopShortcut and every shortcut's details.
TEST_F(InstallFileTest, ShortcutDetailsAndSettingsAreRecordsAnOlderReaderPassesOver) {
    InstallScript s = sample();
    s.MachineScope = true;
    s.DesktopShortcut = false;
    s.Shortcuts[0].Arguments = "/min \"C:\\a b\"";
    s.Shortcuts[0].Icon = "%userdir%\\demo.ico,-2";
    s.Shortcuts[0].Description = "Starts Demo \xC3\xA9";
    s.Shortcuts.push_back({"Tools", "Plain", "%APP%\\p.exe"});  // no details: no record

    const std::string scope = extraRecord(7, {"scope", "machine"});
    const std::string desktop = extraRecord(7, {"desktop_shortcut", "false"});
    const std::string details =
        extraRecord(6, {"/min \"C:\\a b\"", "%userdir%\\demo.ico,-2", "Starts Demo \xC3\xA9"});
    // No byte of them is a record kind of the format (01..04): a reader that
    // knows only those takes each byte as a stray one between records.
    for (const std::string* extra : {&scope, &desktop, &details})
        for (unsigned char c : *extra) EXPECT_FALSE(c >= 1 && c <= 4) << *extra;

    auto machine = m.machine();
    ASSERT_TRUE(InstallFile_Write(machine, kPath, s));
    const auto expected = Bytes()
                              .header()
                              .utf8Mark()
                              .application("%APP%", "Demo", "%PROGRAMFILES%\\Demo\\demo.exe", "Demo")
                              .raw(scope)
                              .raw(desktop)
                              .file("", "%APP%\\demo.exe", 0)
                              .file("c", "%APP%\\data.bin", -1)
                              .registry(static_cast<std::int32_t>(0x80000002u), "Software\\Demo", "", "1.0")
                              .registry(kHkcuRoot, "Software\\Demo", "Path", "x\xC3\xA9y")
                              .shortcut("%USERFOLDER%", "Demo", "%APP%\\demo.exe")
                              .raw(details)
                              .shortcut("Tools", "Plain", "%APP%\\p.exe")
                              .b;
    EXPECT_EQ(m.files.fileBytes(kPath), expected);
    ASSERT_EQ(InstallFile_Read(machine, kPath, script), InstallFileStatus::Ok);
    EXPECT_EQ(script, s);

    // Without them the script is the usual one: for the user, with a
    // desktop shortcut, links without details.
    ASSERT_EQ(read(Bytes().header().utf8Mark().application("", "Demo", "p", "").shortcut("F", "L", "T").b),
              InstallFileStatus::Ok);
    EXPECT_FALSE(script.MachineScope);
    EXPECT_TRUE(script.DesktopShortcut);
    EXPECT_EQ(script.Shortcuts[0], (ShortcutEntry{"F", "L", "T"}));
}

// Details with no shortcut before them, a non-hex length, a length past the next text, an unknown
// setting, and a record cut off at the end are all skipped byte by byte. The status stays Ok and
// the real records are still read.
TEST_F(InstallFileTest, AdditionsThatCannotBeReadWholeArePassedOverAsStrayBytes) {
    ASSERT_EQ(read(Bytes()
                       .header()
                       .utf8Mark()
                       .raw(extraRecord(6, {"a", "b", "c"}))  // details of no shortcut yet
                       .shortcut("F", "L", "T")
                       .raw("\x06" "0000000Gxyz")              // not a hex length
                       .raw("\x07" "00000005scope" "000000FFmachine")  // past the end of the next text
                       .file("", "f", 0)
                       .raw(extraRecord(7, {"colour", "blue"}))  // a setting no one knows
                       .raw("\x06" "00000001")                 // cut short at the end
                       .b),
              InstallFileStatus::Ok);
    EXPECT_EQ(script.Shortcuts.size(), 1u);
    EXPECT_EQ(script.Shortcuts[0], (ShortcutEntry{"F", "L", "T"}));
    ASSERT_EQ(script.Files.size(), 1u);
    EXPECT_EQ(script.Files[0].FilePath, "f");
    EXPECT_FALSE(script.MachineScope);
}

// The details contain byte 2, so the shortcut is written without its kind-6 record and the file
// matches one that has no details.
TEST_F(InstallFileTest, DetailsWithAControlCharacterAreNotWritten) {
    // A byte below 32 could be a record kind to an older reader.
    InstallScript s;
    s.Shortcuts = {{"F", "L", "T", "a\x02" "b", "", ""}};
    const auto bytes = InstallFile_Serialize(s);
    EXPECT_EQ(bytes, Bytes().header().utf8Mark().application("", "", "", "").shortcut("F", "L", "T").b);
}
