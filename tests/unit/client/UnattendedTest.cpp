// The setup program with /S against the in-memory machine: the same
// installation the wizard makes with the user changing nothing, no box,
// a plain-text log, and an exit code for each way it can fail. Then the
// exit codes the wizard itself returns.
#include "client/Unattended.h"
#include "tests/unit/client/InstallFixture.h"


namespace wizardtest {
namespace {

using client::SetupExitCode;
using platform::MessageResult;

constexpr char kLog[] = "C:\\setup log.txt";

// The paths of a log's folder records (file records ending with "\").
std::vector<std::string> folderRecords(const shared::InstallScript& log) {
    std::vector<std::string> paths;
    for (const auto& file : log.Files)
        if (file.FilePath.ends_with('\\')) paths.push_back(file.FilePath);
    return paths;
}

class UnattendedTest : public InstallTest {
public:
    UnattendedTest() { quiet.processes.info = m.processes.info; }

    // The usual application: two files, a registry value, a shortcut to the
    // program and one in the application's own folder.
    void makeApplication(bool withScript = true) {
        addFile("demo.exe", "lz77", sample(3000, 1));
        addFile("readme.txt", "", sample(500, 2));
        script.RegistryEntries = {{kHkcu, "Software\\Demo", "Version", "1.0"}};
        script.Shortcuts = {{"", "Demo", "%userdir%\\demo.exe"}, {"%userfolder%", "Read me", "%userdir%\\readme.txt"}};
        buildSetup(withScript);
        quiet.files.addFile("C:\\SETUP\\setupclient.exe", *m.files.fileBytes("C:\\SETUP\\setupclient.exe"));
    }
    // A file the pack carries before the application's.
    void carry(const std::string& target, const std::string& bytes) { carried.emplace_back(target, bytesOf(bytes)); }

protected:

    SetupExitCode runQuietly(const std::string& arguments) {
        return client::Setup_MainUnattended(quietMachine, nullptr, shared::CommandLine_Parse(arguments, true));
    }
    std::vector<std::string> logLines() { return quiet.files.fileLines(kLog); }
    bool logHas(const std::string& line) {
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Nothing of the application on the machine (a failed run is undone).
    bool nothingInstalled() {
        for (const auto& path : quiet.files.allPaths())
            if (path.starts_with("C:\\PROGRAM FILES\\DEMO\\") && quiet.files.isFile(path)) return false;
        return quiet.registry.keyCount() == 0 && quiet.shell.links.empty();
    }

    fakes::MemoryMachine quiet;
    platform::Machine quietMachine = quiet.machine();
};

TEST_F(UnattendedTest, InstallsExactlyWhatTheWizardInstallsWhenTheUserChangesNothing) {
    makeApplication();
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    EXPECT_TRUE(quiet.messages.shown.empty()) << quiet.messages.shown[0].text;
    EXPECT_TRUE(quiet.processes.started.empty()) << "the installed program was started";
    // No pause for status texts no one reads.
    EXPECT_TRUE(quiet.clock.sleeps.empty());

    // The wizard: Next through the pages, "Install now", Next on page 5, Finish.
    install();
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);

    std::vector<std::string> paths = quiet.files.allPaths();
    std::erase(paths, fakes::MemoryFileSystem::key(kLog));
    EXPECT_EQ(paths, m.files.allPaths());
    for (const auto& path : paths) EXPECT_EQ(quiet.files.fileBytes(path), m.files.fileBytes(path)) << path;
    EXPECT_EQ(quiet.registry.keyCount(), m.registry.keyCount());
    EXPECT_EQ(quiet.registry.stringValue(0x80000001u, "Software\\Demo", "Version"), "1.0");
    ASSERT_EQ(quiet.shell.links.size(), 3u);  // desktop, program, the folder's
    for (const auto& [link, value] : m.shell.links) {
        ASSERT_TRUE(quiet.shell.links.count(link)) << link;
        EXPECT_EQ(quiet.shell.links.at(link).target, value.target) << link;
    }
    // The install log names the proposed Start-menu folder.
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, std::string(kTarget) + "Uninstall.dat", log), shared::InstallFileStatus::Ok);
    EXPECT_EQ(log.Application.StartMenuFolder, "Demo Folder");

    const std::string programs = std::string(fakes::kProgramsFolder) + "\\";
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "Setup: C:\\SETUP\\setupclient.EXE",
                  "Application: Demo",
                  "Question: target folder: The directory 'C:\\Program Files\\Demo\\' does not exist, do you want "
                  "Setup to create it ? -> Yes",
                  "Folder: C:\\Program Files\\Demo",
                  "Target: C:\\Program Files\\Demo\\",
                  "Written: C:\\SETUP\\Install.dat",
                  "Written: C:\\Program Files\\Demo\\demo.exe",
                  "Written: C:\\Program Files\\Demo\\readme.txt",
                  "Registry: HKCU\\Software\\Demo\\Version",
                  "Folder: " + programs + "Demo Folder",
                  "Shortcut: " + std::string(fakes::kDesktopFolder) + "\\Demo.lnk",
                  "Shortcut: " + programs + "Demo.lnk",
                  "Shortcut: " + programs + "Demo Folder\\Read me.lnk",
                  "Written: C:\\Program Files\\Demo\\Uninstall.dat",
                  "Result: 0 installed",
              }));
}

TEST_F(UnattendedTest, TargetFolderFromTheCommandLineWithBlanksIsCreatedAndUsed) {
    makeApplication();
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\" /D=C:\\Some Dir\\App"), SetupExitCode::Installed);
    EXPECT_EQ(quiet.files.fileBytes("C:\\Some Dir\\App\\demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_TRUE(quiet.files.isFile("C:\\Some Dir\\App\\Uninstall.dat"));
    EXPECT_FALSE(quiet.files.isDirectory("C:\\Program Files\\Demo"));
    EXPECT_FALSE(quiet.files.isFile("C:\\SETUP\\Install.dat"));
    EXPECT_TRUE(logHas("Folder: C:\\Some Dir"));
    EXPECT_TRUE(logHas("Folder: C:\\Some Dir\\App"));
    EXPECT_TRUE(logHas("Target: C:\\Some Dir\\App\\"));
    EXPECT_TRUE(quiet.messages.shown.empty());
    // Both levels are recorded as made by the installation, the target
    // folder as %userdir%\, the one above it as it is.
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, "C:\\Some Dir\\App\\Uninstall.dat", log), shared::InstallFileStatus::Ok);
    EXPECT_EQ(folderRecords(log), (std::vector<std::string>{"C:\\Some Dir\\", "%userdir%\\"}));
}

TEST_F(UnattendedTest, ExistingTargetFolderIsUsedWithoutAQuestion) {
    makeApplication();
    quiet.files.addFile("C:\\Apps\\Demo\\old.txt", "from before");
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\" /D=\"C:\\Apps\\Demo\""), SetupExitCode::Installed);
    EXPECT_TRUE(quiet.files.isFile("C:\\Apps\\Demo\\demo.exe"));
    EXPECT_TRUE(logHas("Question: target folder: The directory 'C:\\Apps\\Demo\\' already exists. When installing "
                       "there files may be overwritten, do you want to continue ? -> Yes"));
    // A folder that was there is not the installation's.
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, "C:\\Apps\\Demo\\Uninstall.dat", log), shared::InstallFileStatus::Ok);
    EXPECT_EQ(folderRecords(log), std::vector<std::string>{});
}

TEST_F(UnattendedTest, LogIsWrittenAsTheRunGoes) {
    makeApplication();
    std::vector<std::string> seenDuringRun;
    quiet.windows.onPendingEvents = [&] {
        if (seenDuringRun.empty()) seenDuringRun = logLines();
    };
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    // While the pack is copied, what went before is already in the file.
    ASSERT_FALSE(seenDuringRun.empty());
    EXPECT_NE(std::find(seenDuringRun.begin(), seenDuringRun.end(), "Target: C:\\Program Files\\Demo\\"),
              seenDuringRun.end());
    EXPECT_NE(seenDuringRun.back().rfind("Result:", 0), 0u);
}

struct FailureCase {
    const char* name;
    const char* arguments;
    std::function<void(UnattendedTest&, fakes::MemoryMachine&)> arrange;
    SetupExitCode code;
    const char* logLine;  // "": no log file at all
    bool nothingInstalled;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class UnattendedFailure : public UnattendedTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UnattendedFailure, EndsWithItsCodeAndLogsWhyWithoutAnyBox) {
    const FailureCase& c = GetParam();
    c.arrange(*this, quiet);
    const SetupExitCode code = runQuietly(c.arguments);
    EXPECT_EQ(code, c.code);
    EXPECT_NE(code, SetupExitCode::Cancelled) << "no user to cancel";
    EXPECT_TRUE(quiet.messages.shown.empty()) << quiet.messages.shown[0].text;
    EXPECT_TRUE(quiet.processes.started.empty());
    if (std::string(c.logLine).empty()) {
        EXPECT_FALSE(quiet.files.isFile(kLog));
    } else {
        EXPECT_TRUE(logHas(c.logLine)) << ::testing::PrintToString(logLines());
        EXPECT_EQ(logLines().back(), "Result: " + std::to_string(static_cast<int>(c.code)) + " " +
                                         client::SetupExitCode_Text(c.code));
    }
    EXPECT_EQ(nothingInstalled(), c.nothingInstalled);
    // The script never stays in the setup folder.
    EXPECT_FALSE(quiet.files.isFile(kScriptPath));
}

const char* const kQuietLog = "/S /LOG=\"C:\\setup log.txt\"";

INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedFailure,
    ::testing::Values(
        FailureCase{"unknown_switch", "/S /LOG=\"C:\\setup log.txt\" /X",
                    [](UnattendedTest& t, auto&) { t.makeApplication(); }, SetupExitCode::BadCommandLine,
                    "Error: command line: unknown switch /X", true},
        FailureCase{"setup_file_cut_off", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        auto bytes = *q.files.fileBytes("C:\\SETUP\\setupclient.exe");
                        bytes.resize(bytes.size() - 1000);
                        q.files.addFile("C:\\SETUP\\setupclient.exe", bytes);
                    },
                    SetupExitCode::SetupFileDamaged,
                    "Error: The setup file is damaged or incomplete. Please download it again.", true},
        FailureCase{"log_not_writable", "/S /LOG=C:\\Locked\\setup.txt",
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Locked");
                        q.files.protect("C:\\Locked");
                    },
                    SetupExitCode::BadCommandLine, "", true},
        FailureCase{"setup_folder_write_protected", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.protect("C:\\SETUP");
                    },
                    SetupExitCode::TargetNotUsable,
                    "Question: start-up: Sorry, installing from the current directory is not possible as the "
                    "current directory is write-protected. Do you want to copy the Installer to an other directory "
                    "? -> No",
                    true},
        FailureCase{"target_with_forbidden_character", "/S /LOG=\"C:\\setup log.txt\" /D=C:\\a*b",
                    [](UnattendedTest& t, auto&) { t.makeApplication(); }, SetupExitCode::TargetNotUsable,
                    "Error: target folder: A directory name must not contain the following chars: <|>\"/*?", true},
        FailureCase{"target_not_creatable", "/S /LOG=\"C:\\setup log.txt\" /D=C:\\Locked\\App",
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Locked");
                        q.files.protect("C:\\Locked");
                    },
                    SetupExitCode::TargetNotUsable,
                    "Error: target folder: Sorry, C:\\Locked\\App\\ is not a valid directory ! Possible errors "
                    "could be: -the drive name is invalid -the drive is write-protected -you have no write access "
                    "for the drive Please enter an other installation directory.",
                    true},
        FailureCase{"not_enough_space", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.drives.drives["C:\\"].freeBytes = 1000;  // 1536 needed
                    },
                    SetupExitCode::TargetNotUsable,
                    "Question: install run: The space on drive  C:\\ seems to be insufficient. Continue anyway ? -> No",
                    true},
        FailureCase{"script_missing", kQuietLog, [](UnattendedTest& t, auto&) { t.makeApplication(false); },
                    SetupExitCode::InstallRunFailed,
                    "Error: install run: Error: InstallFile 'C:\\SETUP\\Install.dat' not found !", true},
        FailureCase{"script_damaged", kQuietLog,
                    [](UnattendedTest& t, auto&) {
                        t.carry("%currentdir%\\Install.dat", std::string("InstallFile\r\n\x02\x05", 15));
                        t.makeApplication(false);
                    },
                    SetupExitCode::InstallRunFailed,
                    "Error: install run: The installation was not successful. Please verify there is enough space "
                    "available on the target drive and try again !",
                    true},
        FailureCase{"file_not_writable", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Program Files\\Demo");
                        q.files.protect("C:\\Program Files\\Demo\\readme.txt");
                    },
                    SetupExitCode::InstallRunFailed, "Not written: C:\\Program Files\\Demo\\readme.txt", true},
        FailureCase{"install_log_not_writable", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Program Files\\Demo");
                        q.files.protect("C:\\Program Files\\Demo\\Uninstall.dat");
                    },
                    SetupExitCode::LogOrShortcutsFailed, "Not written: C:\\Program Files\\Demo\\Uninstall.dat",
                    false},
        FailureCase{"desktop_shortcut_not_writable", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.protect(fakes::kDesktopFolder);
                    },
                    SetupExitCode::LogOrShortcutsFailed,
                    "Error: shortcuts and install log: Creating desktop short cut failed !", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the wizard's own exit codes

TEST_F(InstallTest, WizardReturnsCancelledWhenAbortedBeforeInstalling) {
    toPage4();
    m.messages.answers = {MessageResult::Yes};
    press(GUIAbortCommand);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Cancelled);
}

TEST_F(InstallTest, WizardReturnsRunFailedWhenAbortedAfterAFailedRun) {
    addFile("demo.exe", "", sample(100, 1));
    buildSetup(false);
    install();
    ASSERT_EQ(wizard.CurrentPage, 4);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::InstallRunFailed);
    m.messages.answers = {MessageResult::Yes};
    press(GUIAbortCommand);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::InstallRunFailed);
}

TEST_F(InstallTest, WizardReturnsInstalledOrLogFailedFromTheShortcutsPageOn) {
    installDemo();
    m.files.protect(std::string(kTarget) + "Uninstall.dat");
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::LogOrShortcutsFailed);
    press(GUINextCommand);  // Finish
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::LogOrShortcutsFailed);
}

TEST_F(InstallTest, WizardWithADamagedScriptFailsTheRun) {
    carried.emplace_back("%currentdir%\\Install.dat", bytesOf("not an install file"));
    addFile("demo.exe", "", sample(100, 1));
    buildSetup(false);
    install();
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Error: the file 'C:\\SETUP\\Install.dat' is no valid InstallFile !",
                                                        kFailureMessage}));
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::InstallRunFailed);
}

TEST_F(WizardTest, RelocationReturnsInstalledOnlyWhenTheCopyWasStarted) {
    m.files.protect("C:\\SETUP");
    m.files.addDirectory("D:\\Copy");
    m.drives.drives["D:\\"] = {3, 1000000, true};
    m.shell.browseAnswers = {"D:\\Copy"};
    m.messages.answers = {MessageResult::Yes};
    EXPECT_EQ(wizard.Form_Load(), client::Mfrm::LoadOutcome::ProgramEnds);
    EXPECT_EQ(m.processes.started.size(), 1u);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);

    m.messages.answers = {MessageResult::No};
    client::Mfrm declined{form, canvas, machine, random, packmod, decompressor, [] {}};
    EXPECT_EQ(declined.Form_Load(), client::Mfrm::LoadOutcome::ProgramEnds);
    EXPECT_EQ(declined.exitCode(), SetupExitCode::Cancelled);
}

TEST_F(WizardTest, CommandLineFolderIsWhatPageThreeProposes) {
    wizard.CommandLineTargetDir = "D:\\Tools\\Demo";
    toPage3();
    EXPECT_EQ(form.text(GUI3UserDirText), "D:\\Tools\\Demo");
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
}

} // namespace
} // namespace wizardtest
