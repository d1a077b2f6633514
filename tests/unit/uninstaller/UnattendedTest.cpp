// The uninstaller with /S against the in-memory machine: no question, no
// wait, no closing message; a file that resists is skipped and reported by
// the exit code; a plain-text log of what was removed. Then the exit codes
// of the run with its window.
#include "uninstaller/Unattended.h"

#include "shared/installfile/InstallFile.h"
#include "shared/system/ShellRegistration.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <algorithm>


using namespace shared;

namespace {

using platform::MessageResult;
using uninstaller::UninstallExitCode;

// The registry root that the removal log writes as 'HKCU'. The fake's keys use the same value
// unsigned.
constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
const std::string kApp = "C:\\Program Files\\Tulip\\";
const std::string kDesktop = fakes::kDesktopFolder;
const std::string kPrograms = fakes::kProgramsFolder;
// The path holds a space, so the /LOG switch must quote it.
constexpr char kLog[] = "C:\\remove log.txt";

class UninstallUnattendedTest : public ::testing::Test {
protected:
    // The uninstaller reports itself as started from the installation folder, where install()
    // writes its log.
    UninstallUnattendedTest() { m.processes.info = {"C:\\Program Files\\Tulip", "Uninstall", "Uninstall", ""}; }

    // Lays out an installed application: two files, a desktop shortcut and a programs-group
    // shortcut, one registry value, and the Uninstall.dat log that records them with %userdir%
    // standing for kApp.
    void install() {
        m.files.addFile(kApp + "tulip.exe", "program");
        m.files.addFile(kApp + "Uninstall.exe", "uninstaller");
        m.files.addFile(kApp + "Plugins\\spell.dll", "plugin");
        m.files.addDirectory(kPrograms + "\\Tulip");
        // The shortcut folder is relative to the programs folder, so '..\\..\\Desktop' puts the
        // link in the desktop folder checked by the tests.
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Tulip", kApp + "tulip.exe"));
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Tulip", "Tulip", kApp + "tulip.exe"));
        platform::RegistryKey key;
        // A result of zero means the key was made; the handle is closed once the value is set.
        ASSERT_EQ(m.registry.createKey(0x80000001u, "Software\\Tulip", key), 0);
        // The value's text is written with its terminating zero byte.
        const std::uint8_t data[] = {'1', 0};
        m.registry.setValue(key, "Version", 1, data);
        m.registry.closeKey(key);
        InstallScript log;
        log.Application = {"", "Tulip", "%userdir%\\tulip.exe", "Tulip"};
        log.Files = {{"", "%userdir%\\tulip.exe", false}, {"", "%userdir%\\Plugins\\spell.dll", false}};
        log.RegistryEntries = {{kHkcu, "Software\\Tulip", "Version", "1"}};
        log.Shortcuts = {{"%USERFOLDER%", "Tulip", "%userdir%\\tulip.exe"}};
        // The log is written last, after everything it records exists.
        ASSERT_TRUE(InstallFile_Write(machine, kApp + "Uninstall.dat", log));
    }
    // Runs the unattended path with the given switches and returns its exit code.
    UninstallExitCode runQuietly(const std::string& arguments) {
        return uninstaller::Uninstall_MainUnattended(machine, CommandLine_Parse(arguments, false));
    }
    // The lines of the plain-text removal log at kLog.
    std::vector<std::string> logLines() { return m.files.fileLines(kLog); }
    bool nothingRemoved() {
        return m.files.isFile(kApp + "tulip.exe") && m.files.isFile(kApp + "Plugins\\spell.dll") &&
               m.files.isFile(kApp + "Uninstall.dat") && m.files.isFile(kDesktop + "\\Tulip.lnk") &&
               m.registry.keyExists(0x80000001u, "Software\\Tulip");
    }

    fakes::MemoryMachine m;
    // Declared after m, so m already exists when the machine is built from it.
    platform::Machine machine = m.machine();
};

TEST_F(UninstallUnattendedTest, RemovesEverythingWithoutAQuestionOrAWait) {
    install();
    // As the build tool and the setup program write the log today: the
    // uninstaller recorded as kept (it removes itself last), the
    // installation folder recorded as made by the installation. The user
    // saved a file there meanwhile.
    InstallScript log;
    ASSERT_EQ(InstallFile_Read(machine, kApp + "Uninstall.dat", log), InstallFileStatus::Ok);
    log.Files.push_back({"", "%userdir%\\Uninstall.exe", true});
    log.Files.push_back({"", "%userdir%\\", false});
    ASSERT_TRUE(InstallFile_Write(machine, kApp + "Uninstall.dat", log));
    // A file the log does not record. It goes to the recycle bin when the recorded folder is
    // cleared.
    m.files.addFile(kApp + "savegame.dat", "level 3");
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\remove log.txt\""), UninstallExitCode::Removed);
    // The streamed text is built only when the check fails, and then a message exists to read.
    EXPECT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;
    EXPECT_TRUE(m.clock.sleeps.empty());
    EXPECT_FALSE(m.files.isFile(kApp + "tulip.exe"));
    EXPECT_FALSE(m.files.isDirectory(kApp + "Plugins"));
    EXPECT_FALSE(m.files.isFile(kApp + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isFile(kDesktop + "\\Tulip.lnk"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tulip"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Tulip"));
    // The order is registry values, then keys; the recorded files and their emptied folder; the
    // user's file to the recycle bin; the uninstaller's log and program (here in capitals); the
    // installation folder; then the shortcuts and their group folder. The last line gives exit
    // code 0.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "Install log: " + kApp + "Uninstall.dat",
                              "Application: Tulip",
                              "Removed registry value: HKCU\\Software\\Tulip\\Version",
                              "Removed registry key: HKCU\\Software\\Tulip",
                              "Removed: " + kApp + "tulip.exe",
                              "Removed: " + kApp + "Plugins\\spell.dll",
                              "Removed folder: " + kApp + "Plugins\\",
                              "Recycled: " + kApp + "SAVEGAME.DAT",
                              "Removed: " + kApp + "UNINSTALL.DAT",
                              "Removed: " + kApp + "UNINSTALL.EXE",
                              "Removed folder: " + kApp,
                              "Removed: " + kDesktop + "\\Tulip.lnk",
                              "Removed: " + kPrograms + "\\Tulip\\Tulip.lnk",
                              "Removed folder: " + kPrograms + "\\Tulip",
                              "Result: 0 removed",
                          }));
    // The one recycled path, in capitals as the removal handed it on.
    EXPECT_EQ(m.shell.recycledPaths(), std::vector<std::string>{"C:\\PROGRAM FILES\\TULIP\\SAVEGAME.DAT"});
}

// The uninstaller's own files cannot go after the run (no copy of the
// program could be made, or the copy does not trust the program it was
// told of): the application goes, the program and its log stay, the run
// ends as not complete, and a later run finishes the removal.
TEST_F(UninstallUnattendedTest, KeptProgramAndLogLetALaterRunFinish) {
    install();
    InstallScript log;
    ASSERT_EQ(InstallFile_Read(machine, kApp + "Uninstall.dat", log), InstallFileStatus::Ok);
    // Recorded without the kept flag, yet it stays because it is named as the kept program in the
    // run below.
    log.Files.push_back({"", "%userdir%\\Uninstall.exe", false});
    log.Files.push_back({"", "%userdir%\\", false});
    ASSERT_TRUE(InstallFile_Write(machine, kApp + "Uninstall.dat", log));
    // Saved so the log can be shown to remain byte for byte.
    const auto logBytes = m.files.fileBytes(kApp + "Uninstall.dat");
    m.files.addFile(kApp + "savegame.dat", "level 3");

    // Naming the uninstaller as the kept program keeps it and its log out of the removal, even
    // though the log records the program.
    EXPECT_EQ(uninstaller::Uninstall_MainUnattended(machine, CommandLine_Parse("/S /LOG=\"C:\\remove log.txt\"", false),
                                                    nullptr, kApp + "Uninstall.exe"),
              UninstallExitCode::NotAllRemoved);
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_FALSE(m.files.isFile(kApp + "tulip.exe"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Tulip"));
    EXPECT_EQ(m.files.fileText(kApp + "Uninstall.exe"), "uninstaller");
    EXPECT_EQ(m.files.fileBytes(kApp + "Uninstall.dat"), logBytes);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    // The run ends by listing both kept files, then the result line with code 3.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Kept: " + kApp + "Uninstall.exe", "Kept: " + kApp + "Uninstall.dat",
                                        "Result: 3 not all files removed"}));

    // Run again, the program's files free to go this time.
    EXPECT_EQ(runQuietly("/S"), UninstallExitCode::Removed);
    EXPECT_FALSE(m.files.isFile(kApp + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isDirectory(kApp));
}

// A hand-over that names a user's document as the started program, with a
// log beside it that even records the document: it stays.
TEST_F(UninstallUnattendedTest, KeptFileStaysWhateverTheLogRecords) {
    const std::string work = "C:\\Work\\";
    // The started program is reported as the document's folder and name.
    m.processes.info = {"C:\\Work", "report", "Uninstall", ""};
    m.files.addFile(work + "report.docx", "the report");
    m.files.addFile(work + "app.dat", "the application's");
    InstallScript log;
    log.Application = {"", "Planted", "%userdir%\\app.dat", ""};
    // The log records the document and the folder as well as the application's own file.
    log.Files = {{"", "%userdir%\\app.dat", false}, {"", "%userdir%\\report.docx", false}, {"", "%userdir%\\", false}};
    ASSERT_TRUE(InstallFile_Write(machine, work + "Uninstall.dat", log));

    // The kept path differs in letter case from the document's path, and still keeps it.
    EXPECT_EQ(uninstaller::Uninstall_MainUnattended(machine, CommandLine_Parse("/S", false), nullptr,
                                                    "c:\\work\\REPORT.docx"),
              UninstallExitCode::NotAllRemoved);
    EXPECT_EQ(m.files.fileText(work + "report.docx"), "the report");
    EXPECT_TRUE(m.files.isFile(work + "Uninstall.dat"));
    // The other recorded file goes, and nothing is sent to the recycle bin.
    EXPECT_FALSE(m.files.isFile(work + "app.dat"));
    EXPECT_TRUE(m.shell.recycleBin.empty());
}

TEST_F(UninstallUnattendedTest, KeptProgramWithTheWindowEndsWithTheNotCompleteMessage) {
    install();
    // Yes answers the window's question to go ahead with the removal.
    m.messages.answers = {MessageResult::Yes};
    fakes::MemoryForm form;
    uninstaller::Mfrm mfrm(form, machine);
    // Plays the part of the kept-program argument of the unattended run.
    mfrm.KeptProgram = kApp + "Uninstall.exe";
    EXPECT_EQ(mfrm.Form_Load(), UninstallExitCode::NotAllRemoved);
    ASSERT_FALSE(m.messages.shown.empty());
    // The last message tells the user that the removal is incomplete.
    EXPECT_EQ(m.messages.shown.back().text, "Uninstalling finished, not all files have been removed.");
    EXPECT_TRUE(m.files.isFile(kApp + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isFile(kApp + "tulip.exe"));
}

// A log from an older setup records no folders: the installation folder
// is not cleared, the user's file and the log stay (the log for the
// uninstaller's own last step).
TEST_F(UninstallUnattendedTest, OlderLogClearsNothing) {
    install();
    m.files.addFile(kApp + "savegame.dat", "level 3");
    // Still Removed: the recorded files go, and with no folder recorded, the user's file and the
    // log are left as they were.
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\remove log.txt\""), UninstallExitCode::Removed);
    EXPECT_EQ(m.files.fileText(kApp + "savegame.dat"), "level 3");
    EXPECT_TRUE(m.files.isFile(kApp + "Uninstall.dat"));
    EXPECT_TRUE(m.shell.recycleBin.empty());
    const auto lines = logLines();
    // No line recycles anything or names the user's file in either letter case.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Recycled:") || line.find("SAVEGAME") != std::string::npos;
    }));
}

TEST_F(UninstallUnattendedTest, FileThatCannotBeDeletedIsSkippedAndReported) {
    install();
    // Locked, so deleting it fails for the whole run.
    m.files.lockFile(kApp + "tulip.exe");
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\remove log.txt\""), UninstallExitCode::NotAllRemoved);
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_TRUE(m.files.isFile(kApp + "tulip.exe"));
    // The rest is removed all the same.
    EXPECT_FALSE(m.files.isFile(kApp + "Plugins\\spell.dll"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Tulip"));
    const auto lines = logLines();
    // The unattended run logs the question it would have asked, and its own answer, Cancel, which
    // skips the file.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Question: removal: Error deleting file: " + kApp +
                            "tulip.exe Press 'Cancel' to skip this file. -> Cancel"),
              lines.end());
    // Skipping a file turns the result into exit code 3.
    EXPECT_EQ(lines.back(), "Result: 3 not all files removed");
}

struct FailureCase {
    const char* name;
    // The switches passed to the run.
    const char* arguments;
    // Breaks the installation or the setting before the run.
    std::function<void(fakes::MemoryMachine&)> arrange;
    // The exit code the failure must end with.
    UninstallExitCode code;
    const char* logLine;  // "": no log file
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class UninstallUnattendedFailure : public UninstallUnattendedTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

// Each failure stops before any removal: no message is shown, and the application's file, its
// shortcut and its registry key all stay.
TEST_P(UninstallUnattendedFailure, RemovesNothingAndEndsWithItsCode) {
    install();
    GetParam().arrange(m);
    EXPECT_EQ(runQuietly(GetParam().arguments), GetParam().code);
    EXPECT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;
    // An empty logLine means the log file itself must not have been written.
    if (std::string(GetParam().logLine).empty()) {
        EXPECT_FALSE(m.files.isFile(kLog));
    } else {
        // Otherwise, the expected error line must be among the log's lines.
        const auto lines = logLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().logLine), lines.end())
            << ::testing::PrintToString(lines);
    }
    EXPECT_TRUE(m.files.isFile(kApp + "tulip.exe"));
    EXPECT_TRUE(m.files.isFile(kDesktop + "\\Tulip.lnk"));
    EXPECT_TRUE(m.registry.keyExists(0x80000001u, "Software\\Tulip"));
}

// A missing log and a file that is not an install log both end with LogNotFound. An unknown switch
// and a log path in a protected folder both end with BadCommandLine, the second with no log
// written.
INSTANTIATE_TEST_SUITE_P(
    Table, UninstallUnattendedFailure,
    ::testing::Values(
        FailureCase{"log_missing", "/S /LOG=\"C:\\remove log.txt\"",
                    [](fakes::MemoryMachine& m) { m.files.deleteFile(kApp + "Uninstall.dat"); },
                    UninstallExitCode::LogNotFound,
                    "Error: start-up: Sorry, uninstallling is not possible as 'Uninstall.dat' was not found in the "
                    "current directory. Try to reinstall the target application and then start uninstall again."},
        FailureCase{"log_not_an_install_log", "/S /LOG=\"C:\\remove log.txt\"",
                    [](fakes::MemoryMachine& m) { m.files.addFile(kApp + "Uninstall.dat", "no install log"); },
                    UninstallExitCode::LogNotFound,
                    "Error: start-up: Error: the file 'C:\\Program Files\\Tulip\\Uninstall.dat' is no valid "
                    "InstallFile !"},
        FailureCase{"unknown_switch", "/S /LOG=\"C:\\remove log.txt\" /D=C:\\x", [](fakes::MemoryMachine&) {},
                    UninstallExitCode::BadCommandLine, "Error: command line: unknown switch /D=C:\\x"},
        FailureCase{"log_not_writable", "/S /LOG=C:\\Locked\\log.txt",
                    [](fakes::MemoryMachine& m) {
                        // A protected folder, so the log file cannot be created in it.
                        m.files.addDirectory("C:\\Locked");
                        m.files.protect("C:\\Locked");
                    },
                    UninstallExitCode::BadCommandLine, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- with the window

struct WindowCase {
    const char* name;
    // False deletes Uninstall.dat before the window loads.
    bool logPresent;
    // True locks tulip.exe, so its deletion fails.
    bool lockFile;
    // The answers given to the window's messages, in order.
    std::vector<MessageResult> answers;
    // The exit code that Form_Load must return.
    UninstallExitCode code;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
class UninstallWindowExitCode : public UninstallUnattendedTest, public ::testing::WithParamInterface<WindowCase> {};

// The window's Form_Load returns the same exit codes as the unattended run.
TEST_P(UninstallWindowExitCode, IsReturnedByTheRun) {
    const WindowCase& c = GetParam();
    install();
    if (!c.logPresent) m.files.deleteFile(kApp + "Uninstall.dat");
    if (c.lockFile) m.files.lockFile(kApp + "tulip.exe");
    // Copies the case's answers into the fake's answer list.
    m.messages.answers = {c.answers.begin(), c.answers.end()};
    fakes::MemoryForm form;
    uninstaller::Mfrm mfrm(form, machine);
    EXPECT_EQ(mfrm.Form_Load(), c.code);
}

// Yes removes everything; No cancels; a missing log needs no answer; a locked file with Yes, then
// Cancel, skips that file and ends as NotAllRemoved.
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallWindowExitCode,
    ::testing::Values(WindowCase{"removed", true, false, {MessageResult::Yes}, UninstallExitCode::Removed},
                      WindowCase{"answered_no", true, false, {MessageResult::No}, UninstallExitCode::Cancelled},
                      WindowCase{"log_missing", false, false, {}, UninstallExitCode::LogNotFound},
                      WindowCase{"file_skipped", true, true, {MessageResult::Yes, MessageResult::Cancel},
                                 UninstallExitCode::NotAllRemoved}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
