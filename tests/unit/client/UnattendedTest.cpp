// The setup program with /S against the in-memory machine: the same
// installation the wizard makes with the user changing nothing, no box,
// a plain-text log, and an exit code for each way it can fail. Then the
// exit codes the wizard itself returns.
#include "client/Unattended.h"
#include "shared/installfile/AppsEntry.h"
#include "tests/unit/client/InstallFixture.h"

#include <algorithm>
#include <functional>


namespace wizardtest {
namespace {

using client::SetupExitCode;
using platform::MessageResult;

// The log path contains a blank, so the tests quote it on the command line.
constexpr char kLog[] = "C:\\setup log.txt";

// The paths of a log's folder records (file records ending with "\").
std::vector<std::string> folderRecords(const shared::InstallScript& log) {
    std::vector<std::string> paths;
    for (const auto& file : log.Files)
        if (file.FilePath.ends_with('\\')) paths.push_back(file.FilePath);
    return paths;
}

// Two fake machines: the fixture's own, used by the wizard, and quiet, used by the /S run. This
// lets one test compare both installations path by path.
class UnattendedTest : public InstallTest {
public:
    // quiet reports the same program folder and base name as the wizard's machine, so both runs
    // derive the same setup paths.
    UnattendedTest() { quiet.processes.info = m.processes.info; }

    // The usual application: two files, a registry value, a shortcut to the
    // program and one in the application's own folder.
    // `adjust` changes the script before the setup is built.
    void makeApplication(bool withScript = true, const std::function<void(shared::InstallScript&)>& adjust = {}) {
        addFile("demo.exe", "lz77", sample(3000, 1));
        addFile("readme.txt", "", sample(500, 2));
        script.RegistryEntries = {{kHkcu, "Software\\Demo", "Version", "1.0"}};
        script.Shortcuts = {{"", "Demo", "%userdir%\\demo.exe"}, {"%userfolder%", "Read me", "%userdir%\\readme.txt"}};
        if (adjust) adjust(script);
        // buildSetup writes the setup program into the wizard's machine. The next line copies
        // those bytes to the same path in quiet, so both runs start from one file.
        buildSetup(withScript);
        quiet.files.addFile("C:\\SETUP\\setupclient.exe", *m.files.fileBytes("C:\\SETUP\\setupclient.exe"));
    }
    // A file the pack carries before the application's.
    void carry(const std::string& target, const std::string& bytes) { carried.emplace_back(target, bytesOf(bytes)); }

protected:

    SetupExitCode runQuietly(const std::string& arguments) {
        // The wizard's form is passed as nullptr, and the arguments are parsed just as the
        // program's command line would be.
        return client::Setup_MainUnattended(quietMachine, nullptr, shared::CommandLine_Parse(arguments, true));
    }
    // The log is read again on each call, so a pending-events hook can see it in mid-run.
    std::vector<std::string> logLines() { return quiet.files.fileLines(kLog); }
    bool logHas(const std::string& line) {
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Nothing of the application on the machine (a failed run is undone).
    bool nothingInstalled() {
        // Only files count. A folder left empty under the target still passes, while any registry
        // key or shell link fails the check.
        for (const auto& path : quiet.files.allPaths())
            if (path.starts_with("C:\\PROGRAM FILES\\DEMO\\") && quiet.files.isFile(path)) return false;
        return quiet.registry.keyCount() == 0 && quiet.shell.links.empty();
    }

    // The line that names where the script was unpacked, when it was
    // written below the temporary folder.
    std::string scriptInTempLine(const std::vector<std::string>& lines) {
        // A matching line must start with "Written: ", the temporary folder and "Setup-", and must
        // end with the script's name.
        const std::string prefix = std::string("Written: ") + fakes::kTempFolder + "Setup-";
        for (const auto& line : lines)
            if (line.starts_with(prefix) && line.ends_with("\\Install.dat")) return line;
        return "";
    }
    // Nothing left below the temporary folder.
    static bool tempFolderIsEmpty(fakes::MemoryMachine& machine) {
        // Paths are compared in the form MemoryFileSystem::key gives. Only paths strictly longer
        // than the temporary folder's count, so the folder itself may stay.
        const std::string temp = fakes::MemoryFileSystem::key(fakes::kTempFolder);
        for (const auto& path : machine.files.allPaths())
            if (path.size() > temp.size() && path.starts_with(temp)) return false;
        return true;
    }

    fakes::MemoryMachine quiet;
    // quietMachine is declared after quiet, so quiet is already constructed when its machine view
    // is taken.
    platform::Machine quietMachine = quiet.machine();
};

// ---------------------------------------------------------------- where the setup unpacks

// With no window the thread's events still run while the script's files are
// decoded in place, one after another: from the first file to the last, with
// no more than a few files between two runs.
TEST_F(UnattendedTest, EventsRunAlongTheWholeListOfFiles) {
    // Each file's size differs (300 + i bytes), so its decoded bytes match only one entry of
    // expected.
    constexpr std::size_t kFiles = 40;
    for (std::size_t i = 0; i < kFiles; ++i) addFile("f" + std::to_string(i) + ".txt", "lz77", sample(300 + i, 1));
    buildSetup();
    quiet.files.addFile("C:\\SETUP\\setupclient.exe", *m.files.fileBytes("C:\\SETUP\\setupclient.exe"));
    // At each run: how many files already stand decoded, under whatever name.
    std::vector<std::size_t> decodedAtEachRun;
    quiet.windows.onPendingEvents = [&] {
        std::size_t n = 0;
        for (const auto& path : quiet.files.allPaths())
            for (const auto& [target, bytes] : expected) n += quiet.files.fileBytes(path) == bytes;
        decodedAtEachRun.push_back(n);
    };
    // The files must decode to their targets, and events must have run during decoding.
    ASSERT_EQ(runQuietly("/S"), SetupExitCode::Installed);
    for (const auto& [target, bytes] : expected) EXPECT_EQ(quiet.files.fileBytes(target), bytes) << target;
    ASSERT_FALSE(decodedAtEachRun.empty());
    // The first run comes before any file is decoded.
    EXPECT_EQ(decodedAtEachRun.front(), 0u);
    EXPECT_EQ(decodedAtEachRun.back(), kFiles - 1);  // before the last file
    // The difference is unsigned, so a count that went down would also fail this bound of 16.
    for (std::size_t i = 1; i < decodedAtEachRun.size(); ++i)
        EXPECT_LE(decodedAtEachRun[i] - decodedAtEachRun[i - 1], 16u) << "run " << i;
}

// Only the first event run records whether the temporary folder is in use at that point.
TEST_F(UnattendedTest, WriteProtectedSetupFolderInstallsThroughAPrivateFolderThatGoesAfterwards) {
    makeApplication();
    quiet.files.protect("C:\\SETUP");
    std::vector<std::string> tempDuringRun;
    quiet.windows.onPendingEvents = [&] {
        if (tempDuringRun.empty()) tempDuringRun = {tempFolderIsEmpty(quiet) ? "empty" : "used"};
    };
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    // Google Test streams the message only on failure, so shown[0] is read only when a box was
    // shown.
    EXPECT_TRUE(quiet.messages.shown.empty()) << quiet.messages.shown[0].text;
    for (const auto& [path, bytes] : expected) EXPECT_EQ(quiet.files.fileBytes(path), bytes) << path;
    EXPECT_TRUE(quiet.files.isFile(std::string(kTarget) + "Uninstall.dat"));
    // Three links: the desktop link, the program link and the one in the application's folder.
    EXPECT_EQ(quiet.shell.links.size(), 3u);
    // No question about the setup folder; the script went below the
    // temporary folder, and nothing of it is left there.
    for (const auto& line : logLines()) EXPECT_FALSE(line.starts_with("Question: start-up")) << line;
    EXPECT_NE(scriptInTempLine(logLines()), "");
    EXPECT_EQ(tempDuringRun, std::vector<std::string>{"used"});
    EXPECT_TRUE(tempFolderIsEmpty(quiet));
    EXPECT_EQ(logLines().back(), "Result: 0 installed");
}

// The user's bytes include a NUL, 0xFF and a CR LF, so the check is byte for byte, not by lines.
TEST_F(UnattendedTest, AUsersInstallDatBesideTheSetupStaysByteForByte) {
    makeApplication();
    const std::vector<std::uint8_t> own = {'m', 'i', 'n', 'e', 0, 0xFF, '\r', '\n'};
    quiet.files.addFile(kScriptPath, own);
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    EXPECT_EQ(quiet.files.fileBytes(kScriptPath), own);
    // The script was unpacked below the temporary folder instead, and that folder was emptied
    // again.
    EXPECT_NE(scriptInTempLine(logLines()), "");
    EXPECT_TRUE(tempFolderIsEmpty(quiet));
    EXPECT_TRUE(quiet.files.isFile(std::string(kTarget) + "demo.exe"));
}

// The wizard is loaded on the fixture's machine, and the /S run uses the same raw machine with its
// own log and target folder.
TEST_F(UnattendedTest, ASecondSetupWhileTheFirstHoldsTheScriptsNameInstallsFromItsOwnFolder) {
    makeApplication();
    // The first: the wizard, on page 1, holds C:\SETUP\Install.dat.
    load();
    ASSERT_EQ(wizard.WorkDir, "C:\\SETUP\\");
    // The second, started from the same folder with /S.
    ASSERT_EQ(client::Setup_MainUnattended(rawMachine, nullptr,
                                           shared::CommandLine_Parse("/S /LOG=C:\\second.log /D=C:\\Second", true)),
              SetupExitCode::Installed);
    // The second run installs the same program bytes into its own target folder.
    EXPECT_EQ(m.files.fileBytes("C:\\Second\\demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    const std::vector<std::string> secondLog = m.files.fileLines("C:\\second.log");
    EXPECT_NE(scriptInTempLine(secondLog), "") << ::testing::PrintToString(secondLog);
    EXPECT_TRUE(tempFolderIsEmpty(m));
    // The script's name in the setup folder still has no content after the second run.
    EXPECT_EQ(m.files.fileText(kScriptPath), "");

    // The first goes on and installs too.
    next();
    form.setChecked(GUI2LicenseCheck, true);
    next();
    // This Yes answers the question whether to create the target folder.
    m.messages.answers = {MessageResult::Yes};
    next();
    ASSERT_EQ(wizard.CurrentPage, 4);
    press(GUI4InstallCommand);
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);
    for (const auto& [path, bytes] : expected) EXPECT_EQ(m.files.fileBytes(path), bytes) << path;
    // Once the first installation has finished, the script's name no longer stands in the setup
    // folder.
    EXPECT_FALSE(m.files.isFile(kScriptPath));
}

TEST_F(UnattendedTest, ThePrivateFolderGoesWhateverTheOutcome) {
    struct Run {
        const char* arguments;
        SetupExitCode code;
    };
    // Built without a script: the plain /S run fails during installation, while the '*' in the
    // target fails earlier, and both must remove the private folder.
    makeApplication(false);
    quiet.files.protect("C:\\SETUP");
    for (const Run& run : {Run{"/S /D=C:\\a*b", SetupExitCode::TargetNotUsable},
                           Run{"/S", SetupExitCode::InstallRunFailed}}) {
        EXPECT_EQ(runQuietly(run.arguments), run.code) << run.arguments;
        EXPECT_TRUE(tempFolderIsEmpty(quiet)) << run.arguments;
    }
}

TEST_F(UnattendedTest, InstallsExactlyWhatTheWizardInstallsWhenTheUserChangesNothing) {
    makeApplication();
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    EXPECT_TRUE(quiet.messages.shown.empty()) << quiet.messages.shown[0].text;
    // The streamed text is shown only on failure.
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
    // The /S log exists only on quiet, so it is removed before the path lists are compared.
    std::erase(paths, fakes::MemoryFileSystem::key(kLog));
    // The path lists must be equal, including their order.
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

    // The Start-menu programs folder with a trailing backslash, for building the expected lines.
    const std::string programs = std::string(fakes::kProgramsFolder) + "\\";
    // Whether the user can make folders in Program Files was tried with a
    // folder of its own, gone again.
    auto lines = logLines();
    // The probe folder's name varies, so only its prefix is matched.
    const std::string probe = "Folder: C:\\Program Files\\~setup-probe-";
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(probe); }), 1);
    const auto probeLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(probe); });
    // substr(8) strips "Folder: " (8 characters), leaving the probe folder's path, which must no
    // longer exist.
    EXPECT_FALSE(quiet.files.attributes(probeLine->substr(8)));
    // With the varying line removed, the rest of the log must match exactly, in this order.
    lines.erase(probeLine);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Setup: C:\\SETUP\\setupclient.EXE",
                  "Application: Demo",
                  "Question: target folder: The directory 'C:\\Program Files\\Demo\\' does not exist, do you want "
                  "Setup to create it ? -> Yes",
                  "Folder: C:\\Program Files\\Demo",
                  "Target: C:\\Program Files\\Demo\\",
                  // A plain file reaches its name as soon as it is written; the
                  // program, whose method is decoded in place, waits for that step.
                  "Written: C:\\Program Files\\Demo\\readme.txt",
                  "Written: C:\\SETUP\\Install.dat",
                  "Written: C:\\Program Files\\Demo\\demo.exe",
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
    // /D comes last and its value is not quoted, yet the target keeps its blank: "C:\\Some
    // Dir\\App".
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\" /D=C:\\Some Dir\\App"), SetupExitCode::Installed);
    EXPECT_EQ(quiet.files.fileBytes("C:\\Some Dir\\App\\demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_TRUE(quiet.files.isFile("C:\\Some Dir\\App\\Uninstall.dat"));
    EXPECT_FALSE(quiet.files.isDirectory("C:\\Program Files\\Demo"));
    // The script used for the run is not left in the setup folder.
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
    // The folder already exists, so the run answers the overwrite question itself with Yes and
    // logs both the question and the answer.
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\" /D=\"C:\\Apps\\Demo\""), SetupExitCode::Installed);
    EXPECT_TRUE(quiet.files.isFile("C:\\Apps\\Demo\\demo.exe"));
    EXPECT_TRUE(logHas("Question: target folder: The directory 'C:\\Apps\\Demo\\' already exists. When installing "
                       "there files may be overwritten, do you want to continue ? -> Yes"));
    // A folder that was there is not the installation's.
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, "C:\\Apps\\Demo\\Uninstall.dat", log), shared::InstallFileStatus::Ok);
    // No folder records at all, since the folder already existed.
    EXPECT_EQ(folderRecords(log), std::vector<std::string>{});
}

// ---------------------------------------------------------------- where the application goes, and its links

TEST_F(UnattendedTest, AUserWhoCannotWriteProgramFilesInstallsIntoTheOwnProgramsFolder) {
    makeApplication();
    // With Program Files protected, the target moves to the user's own program files folder, and
    // no box is shown.
    quiet.files.protect("C:\\Program Files");
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    const std::string own = std::string(fakes::kUserProgramFilesFolder) + "\\Demo\\";
    EXPECT_EQ(quiet.files.fileBytes(own + "demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_TRUE(quiet.files.isFile(own + "Uninstall.dat"));
    EXPECT_TRUE(logHas("Target: " + own));
    EXPECT_TRUE(quiet.messages.shown.empty());
}

TEST_F(UnattendedTest, LinksStartInTheTargetsFolderWithTheScriptsDetailsAndNoDesktopLinkWhenNoneIsProposed) {
    // No desktop link is proposed. The first link gets arguments, an icon with an index and a
    // description, and a third link points to %windir%.
    makeApplication(true, [](shared::InstallScript& s) {
        s.DesktopShortcut = false;
        s.Shortcuts[0].Arguments = "/min \"C:\\a b\"";
        s.Shortcuts[0].Icon = "%userdir%\\demo.exe,2";
        s.Shortcuts[0].Description = "Starts Demo";
        s.Shortcuts.push_back({"", "System", "%windir%\\notepad.exe"});
    });
    ASSERT_EQ(runQuietly("/S"), SetupExitCode::Installed);
    const std::string programs = std::string(fakes::kProgramsFolder) + "\\";
    EXPECT_FALSE(quiet.shell.links.count(fakes::MemoryFileSystem::key(std::string(fakes::kDesktopFolder) + "\\Demo.lnk")));
    // Without the desktop link, three remain: Demo, Read me and System.
    ASSERT_EQ(quiet.shell.links.size(), 3u);
    const auto& demo = quiet.shell.links.at(fakes::MemoryFileSystem::key(programs + "Demo.lnk"));
    EXPECT_EQ(demo.target, "C:\\Program Files\\Demo\\demo.exe");
    // The icon "%userdir%\\demo.exe,2" is split into the expanded path and index 2, and the
    // working folder is the target's folder.
    EXPECT_EQ(demo.details, (platform::ShellLinkDetails{"/min \"C:\\a b\"", "C:\\Program Files\\Demo",
                                                         "C:\\Program Files\\Demo\\demo.exe", 2, "Starts Demo"}));
    // Without details: only the working folder, the target's.
    const auto& readMe = quiet.shell.links.at(fakes::MemoryFileSystem::key(programs + "Demo Folder\\Read me.lnk"));
    EXPECT_EQ(readMe.details, (platform::ShellLinkDetails{"", "C:\\Program Files\\Demo", "", 0, ""}));
    // The working folder is the link target's own folder, so a link into %windir% works in
    // C:\WINDOWS.
    EXPECT_EQ(quiet.shell.links.at(fakes::MemoryFileSystem::key(programs + "System.lnk")).details.workingDirectory,
              "C:\\WINDOWS");
    // The log keeps the proposal for an update.
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, std::string(kTarget) + "Uninstall.dat", log), shared::InstallFileStatus::Ok);
    // The log keeps the adjusted proposal: no desktop link and the first link's description.
    EXPECT_FALSE(log.DesktopShortcut);
    EXPECT_EQ(log.Shortcuts[0].Description, "Starts Demo");
}

class MachineScopeTest : public UnattendedTest {
protected:
    static constexpr std::uint32_t kHklm = 0x80000002u;
    static constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

    // Sets machine scope and adds the application's uninstall entries under the machine root to
    // the registry entries the script carries.
    void makeMachineApplication() {
        makeApplication(true, [](shared::InstallScript& s) {
            s.MachineScope = true;
            const auto entry = shared::AppsEntry_ScriptEntries("Demo", "Demo", "1.0", "", 3500,
                                                               shared::kAppsEntryMachineRoot);
            s.RegistryEntries.insert(s.RegistryEntries.end(), entry.begin(), entry.end());
        });
    }

    // Refusal is checked before anything is done: the registry key count is unchanged, and there
    // are no links and no target folder. The log line explains why administrator rights are
    // needed.
    void expectRefused() {
        makeMachineApplication();
        const std::size_t keys = quiet.registry.keyCount();
        ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::TargetNotUsable);
        EXPECT_EQ(quiet.registry.keyCount(), keys);
        EXPECT_TRUE(quiet.shell.links.empty());
        EXPECT_FALSE(quiet.files.isDirectory("C:\\Program Files\\Demo"));
        const auto lines = logLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Setup installs Demo for all users of this computer, which needs administrator rights: "
                             "it cannot create folders in 'C:\\Program Files\\' or register programs for all "
                             "users.") != std::string::npos;
        })) << testing::PrintToString(lines);
    }
};

TEST_F(MachineScopeTest, InstallsIntoProgramFilesForAllUsersWhateverTheOwnFolder) {
    makeMachineApplication();
    // The existing uninstall key under the machine root lets the run register for all users; the
    // last test of this fixture shows a refusal without it.
    quiet.registry.addKey(kHklm, kUninstallKey);
    ASSERT_EQ(runQuietly("/S"), SetupExitCode::Installed);
    EXPECT_TRUE(quiet.files.isFile(std::string(kTarget) + "demo.exe"));
    const std::string key = std::string(kUninstallKey) + "\\Demo";
    EXPECT_EQ(quiet.registry.stringValue(kHklm, key, "InstallLocation"), "C:\\Program Files\\Demo");
    EXPECT_EQ(quiet.registry.stringValue(kHklm, key, "DisplayName"), "Demo");
    // Nothing is registered under the user's root.
    EXPECT_FALSE(quiet.registry.keyExists(static_cast<std::uint32_t>(kHkcu), key));
    // The links of all users, none of the user's own.
    const std::string common = std::string(fakes::kCommonProgramsFolder) + "\\";
    for (const std::string& link : {std::string(fakes::kCommonDesktopFolder) + "\\Demo.lnk", common + "Demo.lnk",
                                    common + "Demo Folder\\Read me.lnk"})
        EXPECT_TRUE(quiet.shell.links.count(fakes::MemoryFileSystem::key(link))) << link;
    // Exactly the three links for all users.
    EXPECT_EQ(quiet.shell.links.size(), 3u);
    shared::InstallScript log;
    ASSERT_EQ(InstallFile_Read(quietMachine, std::string(kTarget) + "Uninstall.dat", log), shared::InstallFileStatus::Ok);
    EXPECT_TRUE(log.MachineScope);
    // The log records machine scope, and its uninstall entries are found under the machine root.
    EXPECT_EQ(shared::AppsEntry_RootOfScript(log.RegistryEntries), shared::kAppsEntryMachineRoot);
}

TEST_F(MachineScopeTest, WithoutWritableProgramFilesItSaysSoBeforeAnythingIsInstalled) {
    quiet.registry.addKey(kHklm, kUninstallKey);
    quiet.files.protect("C:\\Program Files");
    expectRefused();
}

TEST_F(MachineScopeTest, WithoutTheMachinesRegistryItSaysSoBeforeAnythingIsInstalled) {
    expectRefused();
}

TEST_F(UnattendedTest, LogIsWrittenAsTheRunGoes) {
    makeApplication();
    std::vector<std::string> seenDuringRun;
    // Only the first event run takes its snapshot of the log.
    quiet.windows.onPendingEvents = [&] {
        if (seenDuringRun.empty()) seenDuringRun = logLines();
    };
    ASSERT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::Installed);
    // While the pack is copied, what went before is already in the file.
    ASSERT_FALSE(seenDuringRun.empty());
    EXPECT_NE(std::find(seenDuringRun.begin(), seenDuringRun.end(), "Target: C:\\Program Files\\Demo\\"),
              seenDuringRun.end());
    // rfind with position 0 tests whether the line starts with "Result:". It must not, because the
    // run has not finished yet.
    EXPECT_NE(seenDuringRun.back().rfind("Result:", 0), 0u);
}

// The setup's log name, as the uninstaller's: a relative one is taken from
// the folder the setup was started in, and a link at the name is refused.
TEST_F(UnattendedTest, RelativeLogNameIsTheCallersFolders) {
    makeApplication();
    quiet.files.addDirectory("C:\\Work");
    // The relative name in /LOG resolves against this folder.
    quiet.processes.currentDir = "C:\\Work";
    ASSERT_EQ(runQuietly("/S /LOG=setup.txt"), SetupExitCode::Installed);
    const auto lines = quiet.files.fileLines("C:\\Work\\setup.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Result: 0 installed");
}

TEST_F(UnattendedTest, LinkAtTheLogsNameIsRefusedAndWhatItLeadsToStays) {
    makeApplication();
    // A file the link at the log's name leads to; it must survive unchanged.
    const std::string thesis = "C:\\Users\\user\\Documents\\thesis.docx";
    quiet.files.addFile(thesis, "four years of work");
    quiet.files.addLink(kLog, thesis);
    // A link at the log's name counts as a bad command line, and the run stops before installing
    // anything.
    EXPECT_EQ(runQuietly("/S /LOG=\"C:\\setup log.txt\""), SetupExitCode::BadCommandLine);
    EXPECT_EQ(quiet.files.fileText(thesis), "four years of work");
    EXPECT_TRUE(nothingInstalled());
}

TEST_F(UnattendedTest, ATooSmallDriveLeavesNoFolderBehind) {
    makeApplication();
    quiet.drives.drives["C:\\"].freeBytes = 1000;  // 1536 needed
    // Not enough space, and no question can be answered Yes, so the run ends with TargetNotUsable.
    ASSERT_EQ(runQuietly("/S /D=C:\\New\\App"), SetupExitCode::TargetNotUsable);
    // Both levels were made for the installation, and both go again.
    EXPECT_FALSE(quiet.files.isDirectory("C:\\New"));
}

TEST_F(UnattendedTest, AFailedRunLeavesNoneOfTheFoldersMadeForIt) {
    makeApplication();
    // The protected path sits in folders that do not exist yet. Writing readme.txt fails after all
    // three levels have been made, and they must all be removed again.
    quiet.files.protect("C:\\New\\Deep\\App\\readme.txt");
    ASSERT_EQ(runQuietly("/S /D=C:\\New\\Deep\\App"), SetupExitCode::InstallRunFailed);
    EXPECT_FALSE(quiet.files.isDirectory("C:\\New"));
}

// One failing /S run: its arguments, how the machine is prepared, the expected code, a log line
// that must appear, and whether nothing may stay installed.
struct FailureCase {
    const char* name;
    const char* arguments;
    std::function<void(UnattendedTest&, fakes::MemoryMachine&)> arrange;
    SetupExitCode code;
    // The log file is checked only when logLine is not empty.
    const char* logLine;  // "": no log file at all
    bool nothingInstalled;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class UnattendedFailure : public UnattendedTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UnattendedFailure, EndsWithItsCodeAndLogsWhyWithoutAnyBox) {
    const FailureCase& c = GetParam();
    // arrange gets the fixture and quiet, so it can build the setup and then damage or lock parts
    // of quiet.
    c.arrange(*this, quiet);
    const SetupExitCode code = runQuietly(c.arguments);
    EXPECT_EQ(code, c.code);
    // Cancelled is only for a user's abort, which cannot happen without a window.
    EXPECT_NE(code, SetupExitCode::Cancelled) << "no user to cancel";
    EXPECT_TRUE(quiet.messages.shown.empty()) << quiet.messages.shown[0].text;
    EXPECT_TRUE(quiet.processes.started.empty());
    if (std::string(c.logLine).empty()) {
        EXPECT_FALSE(quiet.files.isFile(kLog));
    } else {
        EXPECT_TRUE(logHas(c.logLine)) << ::testing::PrintToString(logLines());
        // The last log line has the form "Result: " followed by the number of the code and its
        // text.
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
                        // The last 1000 bytes are cut off, so the pack is incomplete and the run
                        // reports SetupFileDamaged.
                        bytes.resize(bytes.size() - 1000);
                        q.files.addFile("C:\\SETUP\\setupclient.exe", bytes);
                    },
                    SetupExitCode::SetupFileDamaged,
                    "Error: The setup file is damaged or incomplete. Please download it again.", true},
        FailureCase{"log_not_writable", "/S /LOG=C:\\Locked\\setup.txt",
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Locked");
                        // The log cannot be created in a protected folder, which counts as a bad
                        // command line, and no log file exists.
                        q.files.protect("C:\\Locked");
                    },
                    SetupExitCode::BadCommandLine, "", true},
        FailureCase{"no_folder_to_unpack_into", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.protect("C:\\SETUP");
                        // The setup folder and the temporary folder are both protected, so there
                        // is nowhere left to unpack.
                        q.files.protect(fakes::kTempFolder);
                    },
                    SetupExitCode::TargetNotUsable,
                    "Error: start-up: Sorry, Setup cannot unpack its files: neither the current directory nor the "
                    "temporary folder can be used.",
                    true},
        FailureCase{"target_with_forbidden_character", "/S /LOG=\"C:\\setup log.txt\" /D=C:\\a*b",
                    [](UnattendedTest& t, auto&) { t.makeApplication(); }, SetupExitCode::TargetNotUsable,
                    "Error: target folder: A directory name must not contain the following chars: <|>\"/*?", true},
        FailureCase{"target_a_drive_root", "/S /LOG=\"C:\\setup log.txt\" /D=C:\\",
                    [](UnattendedTest& t, auto&) { t.makeApplication(); }, SetupExitCode::TargetNotUsable,
                    "Error: target folder: Sorry, C:\\ is not a valid directory ! Possible errors "
                    "could be: -the drive name is invalid -the drive is write-protected -you have no write access "
                    "for the drive Please enter an other installation directory.",
                    true},
        FailureCase{"target_not_creatable", "/S /LOG=\"C:\\setup log.txt\" /D=C:\\Locked\\App",
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        q.files.addDirectory("C:\\Locked");
                        // The target's parent is protected, so the target folder cannot be
                        // created.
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
                        // A damaged script carried before the application's files. The length
                        // argument keeps all 15 characters of the literal.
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
                        // Only the install log cannot be written. The application's files stay, so
                        // the machine is not left empty.
                        q.files.protect("C:\\Program Files\\Demo\\Uninstall.dat");
                    },
                    SetupExitCode::LogOrShortcutsFailed, "Not written: C:\\Program Files\\Demo\\Uninstall.dat",
                    false},
        FailureCase{"desktop_shortcut_not_writable", kQuietLog,
                    [](UnattendedTest& t, fakes::MemoryMachine& q) {
                        t.makeApplication();
                        // With the desktop protected, the desktop link fails and the code is
                        // LogOrShortcutsFailed.
                        q.files.protect(fakes::kDesktopFolder);
                    },
                    SetupExitCode::LogOrShortcutsFailed,
                    "Error: shortcuts and install log: Creating desktop short cut failed !", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the wizard's own exit codes

TEST_F(InstallTest, WizardReturnsCancelledWhenAbortedBeforeInstalling) {
    // Aborting on page 4, before any run, with Yes to the abort question.
    toPage4();
    m.messages.answers = {MessageResult::Yes};
    press(GUIAbortCommand);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Cancelled);
}

TEST_F(InstallTest, WizardReturnsRunFailedWhenAbortedAfterAFailedRun) {
    addFile("demo.exe", "", sample(100, 1));
    // Without a script the install run fails and the wizard stays on page 4. The code is already
    // InstallRunFailed before the abort, and the abort keeps it.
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
    // Protecting the install log makes the step to page 6 report LogOrShortcutsFailed, and Finish
    // keeps that code.
    m.files.protect(std::string(kTarget) + "Uninstall.dat");
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::LogOrShortcutsFailed);
    press(GUINextCommand);  // Finish
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::LogOrShortcutsFailed);
}

// A damaged script for the wizard: its bytes, and whether the reader's invalid-file message comes
// before the failure message.
struct DamagedScript {
    const char* name;
    std::string bytes;
    bool invalidMessage; // the reader's own message before the failure's
};
void PrintTo(const DamagedScript& c, std::ostream* os) { *os << c.name; }
// The text's length from InstallFile_LongToBytes, followed by the text itself.
std::string lengthAndText(const std::string& text) {
    const auto length = shared::InstallFile_LongToBytes(static_cast<std::int32_t>(text.size()));
    return std::string(length.begin(), length.end()) + text;
}
const std::string kFileRecordHead = "InstallFile\r\n\x02" + lengthAndText("");
// The length constructor keeps all 10 characters, including the NULs.
const std::string kUtf8Mark("\x05\x05\0\0\0UTF-8", 10);
class WizardWithADamagedScript : public InstallTest, public ::testing::WithParamInterface<DamagedScript> {};

TEST_P(WizardWithADamagedScript, FailsTheRun) {
    // The damaged script is carried at %currentdir%\Install.dat, before the application's file.
    carried.emplace_back("%currentdir%\\Install.dat", bytesOf(GetParam().bytes));
    addFile("demo.exe", "", sample(100, 1));
    buildSetup(false);
    install();
    EXPECT_EQ(wizard.CurrentPage, 4);
    std::vector<std::string> expected = {kFailureMessage};
    if (GetParam().invalidMessage)
        expected.insert(expected.begin(), "Error: the file 'C:\\SETUP\\Install.dat' is no valid InstallFile !");
    EXPECT_EQ(messageTexts(), expected);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::InstallRunFailed);
    // A failed run leaves nothing below the target folder.
    EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardWithADamagedScript,
    ::testing::Values(DamagedScript{"NotAnInstallFile", "not an install file", true},
                      DamagedScript{"RecordCutShort", kFileRecordHead + "\x10\0\0\0abc", false},
                      // Marked UTF-8, but a code page 1252 letter in a name.
                      DamagedScript{"TextNotUtf8",
                                    "InstallFile\r\n" + kUtf8Mark + "\x02" + lengthAndText("") +
                                        lengthAndText("%userdir%\\caf\xE9.txt") + std::string(4, '\0'),
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Copying elsewhere and starting the copy ends the wizard with Installed.
TEST_F(WizardTest, RelocationReturnsInstalledOnlyWhenTheCopyWasStarted) {
    m.files.protect("C:\\SETUP");
    m.files.addDirectory("D:\\Copy");
    m.drives.drives["D:\\"] = {3, 1000000, true};
    m.shell.browseAnswers = {"D:\\Copy"};
    m.messages.answers = {MessageResult::Yes};
    EXPECT_EQ(wizard.Form_Load(), client::Mfrm::LoadOutcome::ProgramEnds);
    EXPECT_EQ(m.processes.started.size(), 1u);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);

    // Declined, the wizard goes on in a folder of its own; until the user
    // finishes, ending is a cancel.
    m.messages.answers = {MessageResult::No};
    // A second wizard on the fixture's form, machine and work folder answers No. It goes on in its
    // private folder, and until the user finishes, its code is Cancelled.
    client::Mfrm declined{form, canvas, machine, random, packmod, decompressor, [] {}};
    declined.WorkFiles = &work;
    EXPECT_EQ(declined.Form_Load(), client::Mfrm::LoadOutcome::WizardShown);
    EXPECT_EQ(declined.exitCode(), SetupExitCode::Cancelled);
}

TEST_F(InstallTest, WizardOnAWriteProtectedSetupFolderAnsweredNoInstallsThroughAPrivateFolder) {
    addFile("demo.exe", "lz77", sample(3000, 1));
    buildSetup();
    m.files.protect("C:\\SETUP");
    m.messages.answers = {MessageResult::No};  // no copy elsewhere
    std::string workDir;
    // WorkDir is taken when the wizard ends, so the test can then check that the folder is gone.
    onEnd = [&] { workDir = wizard.WorkDir; };
    install();
    ASSERT_EQ(wizard.CurrentPage, 5);
    EXPECT_TRUE(wizard.InstallFilePath.starts_with(fakes::kTempFolder)) << wizard.InstallFilePath;
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    press(GUINextCommand);  // Finish
    ASSERT_EQ(endCalls, 1);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);
    EXPECT_EQ(m.files.fileBytes(std::string(kTarget) + "demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_TRUE(m.files.isFile(std::string(kTarget) + "Uninstall.dat"));
    EXPECT_FALSE(workDir.empty());
    // The private folder used for unpacking no longer exists after Finish.
    EXPECT_FALSE(m.files.isDirectory(workDir));
}

TEST_F(WizardTest, CommandLineFolderIsWhatPageThreeProposes) {
    // A target folder from the command line is proposed on page 3 as given, and Next can be used
    // right away.
    wizard.CommandLineTargetDir = "D:\\Tools\\Demo";
    toPage3();
    EXPECT_EQ(form.text(GUI3UserDirText), "D:\\Tools\\Demo");
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
}

} // namespace
} // namespace wizardtest
