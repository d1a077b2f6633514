#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/tool/ToolFolderFixture.h"
#include "tool/Command.h"
#include "tool/ConsoleMessages.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace shared;

namespace {

class ScriptCommandsTest : public ::testing::Test {
protected:
    ScriptCommandsTest() {
        m.files.addDirectory("C:\\work");
        m.processes.info.applicationTitle = "setupmaker";
    }

    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        tool::Context context{machine, out, err};
        return tool::RunTool(context, args);
    }

    fakes::MemoryMachine m;
    std::ostringstream out, err;
    tool::ConsoleMessages console{err};
    // The tool's messages go to stderr, as in setupmaker.
    platform::Machine machine{m.files, m.drives, m.registry, m.shell, console, m.clock, m.processes, m.windows};
};

const std::string kText =
    "application \"%APP%\" \"Demo \\\"Pro\\\"\" \"%PROGRAMFILES%\\\\Demo\\\\demo.exe\" \"Demo\"\n"
    "file \"\" \"%APP%\\\\demo.exe\" remove\n"
    "file \"x\" \"%APP%\\\\caf\\xE9.txt\" keep\n"
    "registry HKEY_CLASSES_ROOT \"k\" \"\" \"\"\n"
    "registry HKEY_CURRENT_USER \"Software\\\\Demo\" \"Path\" \"tab\\x09nul\\x00cr\\x0D\\x0Alf\\x7F\"\n"
    "registry HKEY_LOCAL_MACHINE \"k\" \"v\" \"d\"\n"
    "registry HKEY_USERS \"k\" \"v\" \"d\"\n"
    "registry 0x7FFFFFFF \"k\" \"v\" \"d\"\n"
    "registry 0x80000004 \"k\" \"v\" \"d\"\n"
    "shortcut \"%USERFOLDER%\" \"Demo\" \"%APP%\\\\demo.exe\"\n"
    "shortcut \"..\\\\..\\\\Desktop\" \"\" \"\"\n";

TEST_F(ScriptCommandsTest, TextToFileToTextIsExact) {
    m.files.addFile("C:\\work\\script.txt", kText);
    ASSERT_EQ(run({"script-build", "C:\\work\\script.txt", "C:\\work\\Install.dat"}), 0) << err.str();
    ASSERT_EQ(run({"script-dump", "C:\\work\\Install.dat"}), 0) << err.str();
    EXPECT_EQ(out.str(), kText);
    EXPECT_EQ(err.str(), "");

    // What the file holds, read by the programs' reader.
    InstallScript script;
    ASSERT_EQ(InstallFile_Read(machine, "C:\\work\\Install.dat", script), InstallFileStatus::Ok);
    EXPECT_EQ(script.Application.ApplicationName, "Demo \"Pro\"");
    EXPECT_EQ(script.Files[1].FilePath, "%APP%\\caf\xE9.txt");
    EXPECT_TRUE(script.Files[1].KeepOnUninstall);
    EXPECT_EQ(script.RegistryEntries[1].ValueData, std::string("tab\tnul\0cr\r\nlf\x7F", 15));
    EXPECT_EQ(static_cast<std::uint32_t>(script.RegistryEntries[5].RootKey), 0x80000004u);
    EXPECT_EQ(script.Shortcuts.size(), 2u);
}

TEST_F(ScriptCommandsTest, DumpShowsTheScriptAsTheProgramsReadIt) {
    // Stray bytes, records out of order, KeepOnUninstall stored as 1.
    std::string bytes = "InstallFile\xFF";
    auto text = [](const std::string& s) {
        auto b = InstallFile_LongToBytes(static_cast<std::int32_t>(s.size()));
        return std::string(b.begin(), b.end()) + s;
    };
    bytes += "\x02" + text("") + text("f") + std::string("\x01\0\0\0", 4);
    bytes += "\x01" + text("") + text("Demo") + text("") + text("");
    m.files.addFile("C:\\work\\odd.dat", bytes);
    ASSERT_EQ(run({"script-dump", "C:\\work\\odd.dat"}), 0) << err.str();
    EXPECT_EQ(out.str(), "application \"\" \"Demo\" \"\" \"\"\nfile \"\" \"f\" keep\n");
}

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
             {app + "\n", "line 2: expected application, file, registry or shortcut"},
             {app + "# comment\n", "line 2: expected application, file, registry or shortcut"},
             {app + "shortcut \"a\" \"b\"\n", "line 2: expected one space"},
             {app + "shortcut \"a\" \"b\" \"c\n", "line 2: text not closed"},
             {app + "shortcut \"a\" \"b\" \"c\\\"\n", "line 2: text not closed"},
             {app + "shortcut \"a\" \"b\" \"\\n\"\n", "line 2: unknown escape \\n"},
             {app + "shortcut \"a\" \"b\" \"\\x0d\"\n", "line 2: \\x must be followed by two upper-case hex digits"},
             {app + "shortcut \"a\" \"b\" \"\\x41\"\n", "line 2: \\x41 must be written as the character itself"},
             {app + "shortcut \"a\" \"b\" \"\xE9\"\n", "line 2: a byte outside 0x20..0x7E"},
             {app + "shortcut \"a\" \"b\" \"\t\"\n", "line 2: a byte outside 0x20..0x7E"},
             {app + "registry 0x80000001 \"k\" \"v\" \"d\"\n", "line 2: write this root by its name, HKEY_CURRENT_USER"},
             {app + "registry 0x8000000a \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
             {app + "registry 0x800000 \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
             {app + "registry hkey_users \"k\" \"v\" \"d\"\n", "line 2: expected a root key name"},
         }) {
        SCOPED_TRACE(c.text);
        m.files.addFile("C:\\work\\bad.txt", c.text);
        EXPECT_EQ(run({"script-build", "C:\\work\\bad.txt", "C:\\work\\out.dat"}), 1);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_FALSE(m.files.isFile("C:\\work\\out.dat"));
    }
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
    m.files.addFile("C:\\work\\cut.dat", std::string("InstallFile\x02\x05\0\0\0ab", 18));
    m.files.addFile("C:\\work\\ok.txt", "application \"\" \"\" \"\" \"\"\n");
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string error;
    };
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
             {{"script-build", "C:\\work\\none.txt", "C:\\work\\o.dat"}, 1, "cannot read 'C:\\work\\none.txt'"},
             {{"script-build", "C:\\work\\ok.txt", "Q:\\o.dat"}, 1, "setupmaker script-build: cannot write 'Q:\\o.dat'"},
         }) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(run(c.args), c.rc);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("script-dump FILE"), std::string::npos);
}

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
    ScriptCommandsOnHost() : ToolFolderFixture("setupmaker-test") {}
};

TEST_F(ScriptCommandsOnHost, RoundTripThroughRealFiles) {
    write("s.txt", kText);
    EXPECT_EQ(run({"script-build", path("s.txt"), path("Install.dat")}), 0) << err.str();
    EXPECT_EQ(run({"script-dump", path("Install.dat")}), 0) << err.str();
    EXPECT_EQ(out.str(), kText);
    EXPECT_EQ(run({"script-dump", path("missing.dat")}), 1);
}

} // namespace
