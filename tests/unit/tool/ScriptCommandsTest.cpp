/*
 * Tests the setupmaker script commands against an in-memory machine, plus one round trip on real
 * host files. script-build turns a line-based text into an install file, and script-dump turns
 * such a file back into text. The tests check that text → file → text gives back exactly the same
 * text, and that the programs' own InstallFile_Read sees the same values. They also check that bad
 * input is refused with its line number and leaves no output file, and that usage and IO failures
 * give the right exit code and message. The fixture's run() resets both streams, so each check
 * sees only the output of its own call.
 */
#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/FixtureFiles.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/Command.h"
#include "tool/ConsoleMessages.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace shared;

namespace {

class ScriptCommandsTest : public ::testing::Test {
protected:
    // Every test writes under C:\work, so that folder must exist before any file is added. The
    // application title is the prefix that the tool's messages carry.
    ScriptCommandsTest() {
        m.files.addDirectory("C:\\work");
        m.processes.info.applicationTitle = "setupmaker";
    }

    // Clears both streams first, so out and err hold only this call's output. A fresh Context is
    // built each time over the same machine, so files written by one run are seen by the next.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        tool::Context context{machine, out, err};
        return tool::RunTool(context, args);
    }

    fakes::MemoryMachine m;
    std::ostringstream out, err;
    // Must be declared before machine, which takes it by reference, because members are
    // initialized in declaration order.
    tool::ConsoleMessages console{err};
    // The tool's messages go to stderr, as in setupmaker.
    platform::Machine machine{m.files, m.drives, m.registry, m.shell, console, m.clock, m.processes, m.windows};
};

// One text meant to use every line kind and field form. It has escaped quotes and backslashes, an
// empty file source, non-ASCII letters up to a four-byte character, control bytes written as \xHH,
// two roots given in hex, and shortcuts with three and with six fields. script-dump must reproduce
// it byte for byte.
const std::string kText =
    "application \"%APP%\" \"Demo \\\"Pro\\\"\" \"%PROGRAMFILES%\\\\Demo\\\\demo.exe\" \"Demo\"\n"
    "setting scope machine\n"
    "setting desktop-shortcut false\n"
    "file \"\" \"%APP%\\\\demo.exe\" remove\n"
    "file \"x\" \"%APP%\\\\caf\u00e9 \u0414\U0001F600.txt\" keep\n"
    "registry HKEY_CLASSES_ROOT \"k\" \"\" \"\"\n"
    "registry HKEY_CURRENT_USER \"Software\\\\Demo\" \"Path\" \"tab\\x09nul\\x00cr\\x0D\\x0Alf\\x7F\"\n"
    "registry HKEY_LOCAL_MACHINE \"k\" \"v\" \"d\"\n"
    "registry HKEY_USERS \"k\" \"v\" \"d\"\n"
    "registry 0x7FFFFFFF \"k\" \"v\" \"d\"\n"
    "registry 0x80000004 \"k\" \"v\" \"d\"\n"
    "shortcut \"%USERFOLDER%\" \"Demo\" \"%APP%\\\\demo.exe\"\n"
    "shortcut \"..\\\\..\\\\Desktop\" \"\" \"\"\n"
    "shortcut \"\" \"Help\" \"%APP%\\\\demo.exe\" \"/help\" \"%APP%\\\\help.ico,2\" \"Read the help\"\n";

// Besides the exact text round trip, this reads the built file with InstallFile_Read to show that
// escapes were decoded and not stored literally.
TEST_F(ScriptCommandsTest, TextToFileToTextIsExact) {
    // The text is used both as the source here and as the expected dump output below.
    m.files.addFile("C:\\work\\script.txt", kText);
    ASSERT_EQ(run({"script-build", "C:\\work\\script.txt", "C:\\work\\Install.dat"}), 0) << err.str();
    ASSERT_EQ(run({"script-dump", "C:\\work\\Install.dat"}), 0) << err.str();
    EXPECT_EQ(out.str(), kText);
    EXPECT_EQ(err.str(), "");

    // What the file holds, read by the programs' reader.
    InstallScript script;
    // Checks the file through the same reader the installer programs use, not only through the
    // tool's own dump.
    ASSERT_EQ(InstallFile_Read(machine, "C:\\work\\Install.dat", script), InstallFileStatus::Ok);
    // The escaped \" in the text becomes a plain quote in the stored name.
    EXPECT_EQ(script.Application.ApplicationName, "Demo \"Pro\"");
    // Files[1] is the second file line, whose path keeps its UTF-8 bytes as written.
    EXPECT_EQ(script.Files[1].FilePath, "%APP%\\caf\u00e9 \u0414\U0001F600.txt");
    EXPECT_TRUE(script.Files[1].KeepOnUninstall);
    // The explicit length 15 is needed because of the embedded NUL: 3+1+3+1+2+2+2+1 = 15. Without
    // it the string would stop at "tab\tnul".
    EXPECT_EQ(script.RegistryEntries[1].ValueData, std::string("tab\tnul\0cr\r\nlf\x7F", 15));
    // RegistryEntries[5] is the sixth registry line, the root written as 0x80000004. A root with
    // no name keeps its number unchanged.
    EXPECT_EQ(static_cast<std::uint32_t>(script.RegistryEntries[5].RootKey), 0x80000004u);
    ASSERT_EQ(script.Shortcuts.size(), 3u);
    EXPECT_EQ(script.Shortcuts[2].Icon, "%APP%\\help.ico,2");
    EXPECT_TRUE(script.MachineScope);
    EXPECT_FALSE(script.DesktopShortcut);
}

// Builds an install file by hand, with a file record placed before the application record, to show
// that the dump follows how the reader orders and interprets the records rather than their byte
// order.
TEST_F(ScriptCommandsTest, DumpShowsTheScriptAsTheProgramsReadIt) {
    // Stray bytes, records out of order, KeepOnUninstall stored as 1.
    std::string bytes = "InstallFile\xFF";
    // Encodes one text field as the 4 bytes from InstallFile_LongToBytes of its length, followed
    // by the text. For example, "Demo" becomes 8 bytes in total.
    auto text = [](const std::string& s) {
        auto b = InstallFile_LongToBytes(static_cast<std::int32_t>(s.size()));
        return std::string(b.begin(), b.end()) + s;
    };
    // The keep flag is given as four bytes, written with an explicit length of 4 because three of
    // them are NUL.
    bytes += "\x02" + text("") + text("f") + std::string("\x01\0\0\0", 4);
    bytes += "\x01" + text("") + text("Demo") + text("") + text("");
    // The dump prints the application line first and then the file line, even though the bytes
    // hold the file record first.
    m.files.addFile("C:\\work\\odd.dat", bytes);
    ASSERT_EQ(run({"script-dump", "C:\\work\\odd.dat"}), 0) << err.str();
    // No UTF-8 mark: the file is taken as one written before texts became UTF-8.
    EXPECT_EQ(out.str(), "code-page 1252\napplication \"\" \"Demo\" \"\" \"\"\nfile \"\" \"f\" keep\n");
}

// Each case is a text that script-build must refuse with exit code 1. The expected message is
// matched as a substring of stderr, so only its distinctive start is listed. Line numbers count
// from 1 and include the code-page line when present.
TEST_F(ScriptCommandsTest, BadTextIsRefusedWithItsLine) {
    const std::string app = "application \"\" \"\" \"\" \"\"\n";
    struct Case {
        std::string text;
        std::string error;  // expected on stderr
    };
    for (const auto& c : std::vector<Case>{
             {"", "the text is empty"},
             {"file \"\" \"\" keep\n", "line 1: the first line must be the application line"},
             {app + app, "line 2: only one application line"},
             {app + "registry HKEY_USERS \"k\" \"v\" \"d\"\nfile \"\" \"\" keep\n", "line 3: lines must come in the order"},
             {app + "file \"\" \"\" yes\n", "line 2: expected keep or remove"},
             {app + "file \"\" \"\"  keep\n", "line 2: expected keep or remove"},
             {app + "file \"\" \"\" keep \n", "line 2: unexpected text after the last field"},
             {app + "file \"\" \"\" keep\r\n", "line 2: expected keep or remove"},
             {app + "file \"\" \"\" keep", "line 2: the last line must end with a line feed"},
             {app + "\n", "line 2: expected application, setting, file, registry or shortcut"},
             {app + "# comment\n", "line 2: expected application, setting, file, registry or shortcut"},
             {app + "setting scope everyone\n", "line 2: expected 'setting scope machine'"},
             {app + "setting scope user\n", "line 2: expected 'setting scope machine'"},
             {app + "setting desktop-shortcut false\nsetting scope machine\n", "line 3: expected 'setting scope"},
             {app + "shortcut \"a\" \"b\" \"c\" \"\" \"\" \"\"\n", "line 2: a shortcut without details"},
             {app + "file \"\" \"\" keep\nsetting scope machine\n", "line 3: lines must come in the order"},
             {app + "shortcut \"a\" \"b\" \"c\" \"d\"\n", "line 2: expected one space"},
             {app + "shortcut \"a\" \"b\"\n", "line 2: expected one space"},
             {app + "shortcut \"a\" \"b\" \"c\n", "line 2: text not closed"},
             {app + "shortcut \"a\" \"b\" \"c\\\"\n", "line 2: text not closed"},
             {app + "shortcut \"a\" \"b\" \"\\n\"\n", "line 2: unknown escape \\n"},
             {app + "shortcut \"a\" \"b\" \"\\x0d\"\n", "line 2: \\x must be followed by two upper-case hex digits"},
             {app + "shortcut \"a\" \"b\" \"\\x41\"\n", "line 2: \\x41 must be written as the character itself"},
             {app + "shortcut \"a\" \"b\" \"\t\"\n", "line 2: a control character must be written \\xHH"},
             {app + "shortcut \"a\" \"b\" \"\x7F\"\n", "line 2: a control character must be written \\xHH"},
             // Texts are UTF-8, written in the one canonical way.
             {app + "shortcut \"a\" \"b\" \"\xE9\"\n", "line 2: the text is not UTF-8"},
             {app + "shortcut \"a\" \"b\" \"\\xE9\"\n", "line 2: the text is not UTF-8"},
             {app + "shortcut \"a\" \"b\" \"\xED\xA0\x80\"\n", "line 2: the text is not UTF-8"},
             {app + "shortcut \"a\" \"b\" \"\xC0\xAF\"\n", "line 2: the text is not UTF-8"},
             {app + "shortcut \"a\" \"b\" \"\\xC3\\xA9\"\n", "line 2: write the text as \"\u00e9\""},
             {app + "shortcut \"a\" \"b\" \"\xC2\x85\"\n", "line 2: write the text as \"\\xC2\\x85\""},
             {"code-page 1252\n" + app + "shortcut \"a\" \"\u0414\" \"c\"\n",
              "line 3: the text holds a character that code page 1252 has no byte for"},
             {app + "code-page 1252\n", "line 2: the code page line can only be the first line"},
             {"code-page 437\n" + app, "line 1: the only code page line is 'code-page 1252'"},
             {app + "registry 0x80000001 \"k\" \"v\" \"d\"\n", "line 2: write this root by its name, HKEY_CURRENT_USER"},
             {app + "registry 0x8000000a \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
             {app + "registry 0x800000 \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
             {app + "registry hkey_users \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
         }) {
        // Labels any failure with the offending text, because all cases share one loop.
        SCOPED_TRACE(c.text);
        // The same path is overwritten for every case.
        m.files.addFile("C:\\work\\bad.txt", c.text);
        // All cases write to out.dat, so checking that it is absent after each one proves that no
        // failing case leaves output.
        EXPECT_EQ(run({"script-build", "C:\\work\\bad.txt", "C:\\work\\out.dat"}), 1);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_FALSE(m.files.isFile("C:\\work\\out.dat"));
    }
}

// A file without the UTF-8 mark, as an older setup wrote it (the log in
// tests/fixtures/cp1252): its text form says so and shows the texts in UTF-8,
// and gives the same file back.
TEST_F(ScriptCommandsTest, OldFileRoundTripsThroughTheCodePageForm) {
    // The fixture holds a file written without the UTF-8 mark. Its dump must start with the
    // code-page line and show the texts converted to UTF-8.
    const auto old = fixtures::fixtureBytes("cp1252/Uninstall.dat");
    m.files.addFile("C:\\work\\old.dat", old);
    ASSERT_EQ(run({"script-dump", "C:\\work\\old.dat"}), 0) << err.str();
    const std::string text = out.str();
    EXPECT_TRUE(text.starts_with("code-page 1252\napplication \"\" \"Caf\u00e9 Men\u00fc\" "
                                 "\"%userdir%\\\\Caf\u00e9 Men\u00fc.txt\" \"Caf\u00e9 Men\u00fc\"\n"))
        << text;
    EXPECT_NE(text.find("file \"\" \"%userdir%\\\\\u00dcbersicht\\\\Stra\u00dfe.txt\" remove\n"), std::string::npos);
    // Feeding the dumped text back must rebuild the original bytes exactly, code page included.
    m.files.addFile("C:\\work\\old.txt", text);
    ASSERT_EQ(run({"script-build", "C:\\work\\old.txt", "C:\\work\\again.dat"}), 0) << err.str();
    EXPECT_EQ(m.files.fileBytes("C:\\work\\again.dat"), old);

    // Without the code page line the same texts make a UTF-8 file.
    m.files.addFile("C:\\work\\new.txt", text.substr(text.find('\n') + 1));
    ASSERT_EQ(run({"script-build", "C:\\work\\new.txt", "C:\\work\\new.dat"}), 0) << err.str();
    ASSERT_EQ(run({"script-dump", "C:\\work\\new.dat"}), 0) << err.str();
    // The UTF-8 file's dump has no code-page line, so it equals the shortened text.
    EXPECT_EQ(out.str(), text.substr(text.find('\n') + 1));
    InstallScript fromOld, fromNew;
    ASSERT_EQ(InstallFile_Read(machine, "C:\\work\\old.dat", fromOld), InstallFileStatus::Ok);
    ASSERT_EQ(InstallFile_Read(machine, "C:\\work\\new.dat", fromNew), InstallFileStatus::Ok);
    // Both files must read into equal scripts: the encoding differs, but the texts the programs
    // see do not.
    EXPECT_EQ(fromNew, fromOld);
}

TEST_F(ScriptCommandsTest, MoreThan32767LinesOfOneKindAreRefused) {
    std::string text = "application \"\" \"\" \"\" \"\"\n";
    for (int i = 0; i < 32768; ++i) text += "shortcut \"\" \"\" \"\"\n";
    m.files.addFile("C:\\work\\big.txt", text);
    EXPECT_EQ(run({"script-build", "C:\\work\\big.txt", "C:\\work\\out.dat"}), 1);
    EXPECT_NE(err.str().find("line 32769: more than 32767"), std::string::npos) << err.str();
}

TEST_F(ScriptCommandsTest, FailuresExitNonZeroWithAMessage) {
    m.files.addFile("C:\\work\\notes.txt", "hello");
    // The explicit length 18 (11 + 1 + 4 + 2) keeps the NUL bytes. The dump must report these
    // bytes as damaged.
    m.files.addFile("C:\\work\\cut.dat", std::string("InstallFile\x02\x05\0\0\0ab", 18));
    m.files.addFile("C:\\work\\notutf8.dat",
                    std::string("InstallFile\r\n\x05\x05\0\0\0UTF-8\x01\x01\0\0\0\xE9\0\0\0\0\0\0\0\0\0\0\0\0", 41));
    m.files.addFile("C:\\work\\ok.txt", "application \"\" \"\" \"\" \"\"\n");
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string error;
    };
    // Exit code 2 is for usage errors and 1 for failures while running. Each case must print
    // nothing on stdout.
    for (const auto& c : std::vector<Case>{
             {{}, 2, "usage: setupmaker COMMAND"},
             {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
             {{"script-dump"}, 2, "usage: setupmaker script-dump FILE"},
             {{"script-build", "C:\\work\\ok.txt"}, 2, "usage: setupmaker script-build TEXTFILE OUT"},
             {{"script-dump", "C:\\work\\none.dat"}, 1,
              "setupmaker: internal error in InstallFile_Read(): file 'C:\\work\\none.dat' not found !"},
             {{"script-dump", "C:\\work\\notes.txt"}, 1,
              "setupmaker: Error: the file 'C:\\work\\notes.txt' is no valid InstallFile !"},
             {{"script-dump", "C:\\work\\cut.dat"}, 1, "C:\\work\\cut.dat: damaged"},
             {{"script-dump", "C:\\work\\notutf8.dat"}, 1,
              "C:\\work\\notutf8.dat: damaged: it is marked UTF-8, but a record holds a text that is not UTF-8"},
             {{"script-build", "C:\\work\\none.txt", "C:\\work\\o.dat"}, 1, "cannot read 'C:\\work\\none.txt'"},
             {{"script-build", "C:\\work\\ok.txt", "Q:\\o.dat"}, 1, "setupmaker script-build: cannot write 'Q:\\o.dat'"},
         }) {
        // An empty argument list has no first element to label the trace with, so "(none)" is used
        // instead.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(run(c.args), c.rc);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    // Help is not an error: it exits 0 and writes the usage to stdout.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("script-dump FILE"), std::string::npos);
}

// With no one to answer a console question, show() returns the cautious choice for each button
// set: Ok, No, Cancel. Each message is written as "title: text" on its own line.
TEST(ConsoleMessages, QuestionsTakeTheSafeAnswer) {
    std::ostringstream s;
    tool::ConsoleMessages messages(s);
    using platform::MessageButtons;
    using platform::MessageIcon;
    using platform::MessageResult;
    EXPECT_EQ(messages.show("a", MessageButtons::Ok, MessageIcon::Exclamation, "T"), MessageResult::Ok);
    EXPECT_EQ(messages.show("b", MessageButtons::YesNo, MessageIcon::Question, "T"), MessageResult::No);
    EXPECT_EQ(messages.show("c", MessageButtons::RetryCancel, MessageIcon::None, "T"), MessageResult::Cancel);
    EXPECT_EQ(s.str(), "T: a\nT: b\nT: c\n");
}

// The same round trip on the build machine's own files.
struct ScriptCommandsOnHost : tooltest::ToolFolderFixture {
    // Each test gets a real folder of its own under this name, used through write() and path().
    ScriptCommandsOnHost() : ToolFolderFixture("setupmaker-test") {}
};

// Repeats the kText round trip through the host file system, and checks that a missing file still
// fails with exit code 1.
TEST_F(ScriptCommandsOnHost, RoundTripThroughRealFiles) {
    write("s.txt", kText);
    EXPECT_EQ(run({"script-build", path("s.txt"), path("Install.dat")}), 0) << err.str();
    EXPECT_EQ(run({"script-dump", path("Install.dat")}), 0) << err.str();
    EXPECT_EQ(out.str(), kText);
    EXPECT_EQ(run({"script-dump", path("missing.dat")}), 1);
}

} // namespace
