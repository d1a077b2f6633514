/*
 * Tests for the wizard's shortcuts page (5) and finish page (6), run on the fake machine of the
 * InstallTest fixture. Each test first fills the script, then calls installDemo and the page
 * helpers, and then checks what leaving the pages left behind. The checks cover the fake shell's
 * links, registry values, folders, shown messages, the exit code, and the uninstall log, which is
 * read back through the real InstallFile_Read. Most tests are parameterized: a small case struct
 * feeds the script and the expected results, and PrintTo names each case in the output.
 */
#include "tests/unit/client/InstallFixture.h"

#include "shared/base/PathText.h"
#include "shared/installfile/AppsEntry.h"
#include "shared/system/ShellLinks.h"
#include "shared/system/ShellLinksMessages.h"

#include <algorithm>
#include <set>

using namespace shared;

namespace wizardtest {
namespace {

using platform::MessageIcon;
using platform::MessageResult;

// The fake machine's folder paths as std::string, so tests can append "\\name" parts to build link
// and folder paths.
const std::string kPrograms = fakes::kProgramsFolder;
const std::string kDesktop = fakes::kDesktopFolder;

// Looks up the fake shell's link map under the file system's normalised key of the path, so
// spelling differences the key absorbs still match. An absent link gives nullopt, and a later
// .value() on it throws and fails the test.
std::optional<fakes::MemoryShell::Link> linkAt(fakes::MemoryMachine& m, const std::string& path) {
    const auto it = m.shell.links.find(fakes::MemoryFileSystem::key(path));
    if (it == m.shell.links.end()) return std::nullopt;
    return it->second;
}

// Gives nullopt both when no file exists and when InstallFile_Read returns anything but Ok. A
// missing log and an unreadable one therefore fail the same ASSERT_TRUE or .value().
std::optional<InstallScript> logAt(fakes::MemoryMachine& m, const std::string& path) {
    if (!m.files.isFile(path)) return std::nullopt;
    platform::Machine machine = m.machine();
    InstallScript log;
    if (InstallFile_Read(machine, path, log) != InstallFileStatus::Ok) return std::nullopt;
    return log;
}

// The exact page 5 label with the application name Demo filled in. Paragraphs are separated by
// CRLF pairs.
constexpr char kPage5Text[] =
    "You can make Setup create short cuts to the application being installed.\r\n\r\n"
    "These links allow you to start Demo quick and easy.\r\n\r\n"
    "Note that you can delete a link even after it has been created, so take advantage of this feature !";

// One page 5 entry case: the script's start menu folder and program path, and the enabled, ticked
// and text state each control must show.
struct EnterCase {
    const char* name;
    const char* folder;
    const char* program;
    bool folderEnabled, folderTicked, desktopEnabled, desktopTicked;
    const char* folderText;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }
class ShortcutsPageEnter : public InstallTest, public ::testing::WithParamInterface<EnterCase> {};

// The two sides are independent. An empty folder disables and unticks the folder check and empties
// the name box, and an empty program disables and unticks the desktop check.
TEST_P(ShortcutsPageEnter, ControlsFollowTheScript) {
    const EnterCase& c = GetParam();
    script.Application.StartMenuFolder = c.folder;
    script.Application.ProgramPath = c.program;
    installDemo();
    EXPECT_EQ(form.text(GUI5Label), kPage5Text);
    EXPECT_EQ(form.isEnabled(GUI5StartMenuFolderEnabledCheck), c.folderEnabled);
    EXPECT_EQ(form.isChecked(GUI5StartMenuFolderEnabledCheck), c.folderTicked);
    EXPECT_EQ(form.isEnabled(GUI5StartMenuFolderNameText), c.folderEnabled);
    EXPECT_EQ(form.text(GUI5StartMenuFolderNameText), c.folderText);
    EXPECT_EQ(form.isEnabled(GUI5CreateDesktopShortCutCheck), c.desktopEnabled);
    EXPECT_EQ(form.isChecked(GUI5CreateDesktopShortCutCheck), c.desktopTicked);
}

// Both filled, then each of the two script fields left empty in turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutsPageEnter,
    ::testing::Values(EnterCase{"Both", "Demo Folder", "%userdir%\\demo.exe", true, true, true, true, "Demo Folder"},
                      EnterCase{"NoFolder", "", "%userdir%\\demo.exe", false, false, true, true, ""},
                      EnterCase{"NoProgram", "Demo Folder", "", true, true, false, false, "Demo Folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Apps & Features entry: the build tool's values from the script, the
// install's own added to them; numbers as DWORDs, texts as strings; every
// value recorded in the log, so that the uninstaller can remove the key. The
// icon is the application's program, or the uninstaller without one.
struct AppsCase {
    const char* name;
    const char* program;  // the script's ProgramPath
    const char* icon;     // in the target directory
};
void PrintTo(const AppsCase& c, std::ostream* os) { *os << c.name; }
class AppsEntryTest : public InstallTest, public ::testing::WithParamInterface<AppsCase> {};

// A plain "Software\\Demo" value is mixed in to show that ordinary script values stay strings
// (type 1 below) while only the entry's numbers become four-byte values.
TEST_P(AppsEntryTest, WrittenWithItsTypesAndRecordedInTheLog) {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
    const std::string target = kTarget;
    script.Application.ProgramPath = GetParam().program;
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "x"}};
    const auto entries = AppsEntry_ScriptEntries("Demo", "Demo App", "1.5", "Maker", 5000);
    script.RegistryEntries.insert(script.RegistryEntries.end(), entries.begin(), entries.end());
    installDemo();
    // Leaving page 5 is what writes the entry and the log, so the checks only run after this
    // next().
    next();

    auto text = [&](const char* name) { return m.registry.stringValue(0x80000001u, key, name); };
    // Accepts only a value of type 4 whose data is exactly four bytes, and joins them low byte
    // first. The top byte is cast before shifting so that a set high bit cannot overflow a signed
    // int.
    auto dword = [&](const char* name) -> std::optional<std::uint32_t> {
        const auto value = m.registry.value(0x80000001u, key, name);
        if (!value || value->type != 4 || value->data.size() != 4) return std::nullopt;
        return value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
               static_cast<std::uint32_t>(value->data[3]) << 24;
    };
    EXPECT_EQ(text("DisplayName"), "Demo App");
    EXPECT_EQ(text("DisplayVersion"), "1.5");
    EXPECT_EQ(text("Publisher"), "Maker");
    // Stored without the trailing backslash, while the uninstall strings below build on kTarget,
    // which has one.
    EXPECT_EQ(text("InstallLocation"), "C:\\Program Files\\Demo");
    EXPECT_EQ(text("UninstallString"), "\"" + target + "Uninstall.exe\"");
    EXPECT_EQ(text("QuietUninstallString"), "\"" + target + "Uninstall.exe\" /S");
    EXPECT_EQ(text("DisplayIcon"), target + GetParam().icon);
    EXPECT_EQ(dword("EstimatedSize"), 5u);  // 5,000 bytes, rounded up
    EXPECT_EQ(dword("NoModify"), 1u);
    EXPECT_EQ(dword("NoRepair"), 1u);
    EXPECT_EQ(m.registry.value(0x80000001u, "Software\\Demo", "Path")->type, 1u);

    const auto log = logAt(m, target + "Uninstall.dat");
    ASSERT_TRUE(log);
    // Only value names under the uninstall key are collected, so the "Software\\Demo" Path entry
    // is left out. The set also ignores order and duplicates in the log.
    std::set<std::string> logged;
    for (const RegistryEntry& entry : log->RegistryEntries)
        if (entry.KeyPath == key) logged.insert(entry.ValueName);
    EXPECT_EQ(logged, (std::set<std::string>{"DisplayName", "DisplayVersion", "Publisher", "EstimatedSize", "NoModify",
                                             "NoRepair", "InstallLocation", "UninstallString", "QuietUninstallString",
                                             "DisplayIcon"}));
}

// With a program the icon is demo.exe in the target folder; with none it is the uninstaller.
INSTANTIATE_TEST_SUITE_P(Cases, AppsEntryTest,
                         ::testing::Values(AppsCase{"Program", "%userdir%\\demo.exe", "demo.exe"},
                                           AppsCase{"NoProgram", "", "Uninstall.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an entry the log's registry entries equal the script's exactly, so the install adds no
// values of its own.
TEST_F(InstallTest, ScriptWithoutAnAppsEntryRegistersNone) {
    script.RegistryEntries = {{kHkcu, "Software\\Demo", "Path", "x"}};
    installDemo();
    next();
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo"));
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat").value().RegistryEntries, script.RegistryEntries);
}

// Three folder kinds: the %userfolder% placeholder means the typed start menu folder, an empty
// folder means the programs folder itself, and "..\\..\\Desktop" lands the link on the desktop.
TEST_F(InstallTest, LeavingShortcutsPageCreatesFolderLinksAndLog) {
    script.Shortcuts = {{"%userfolder%", "Demo", "%userdir%\\demo.exe"},
                        {"", "Demo Readme", "%userdir%\\readme.txt"},
                        {"..\\..\\Desktop", "Readme", "%userdir%\\readme.txt"}};
    installDemo();
    form.setText(GUI5StartMenuFolderNameText, "My Demo");
    next();

    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_TRUE(m.files.isDirectory(kPrograms + "\\My Demo"));
    const std::string program = std::string(kTarget) + "demo.exe";
    const std::string readme = std::string(kTarget) + "readme.txt";
    EXPECT_EQ(linkAt(m, kPrograms + "\\My Demo\\Demo.lnk").value().target, program);
    EXPECT_EQ(linkAt(m, kPrograms + "\\Demo Readme.lnk").value().target, readme);
    EXPECT_EQ(linkAt(m, kDesktop + "\\Readme.lnk").value().target, readme);
    // The desktop link is named after the application.
    EXPECT_EQ(linkAt(m, kDesktop + "\\Demo.lnk").value().target, program);
    // Three links from the script plus the desktop link made because the desktop check is ticked.
    EXPECT_EQ(m.shell.links.size(), 4u);

    // The log is the script with the chosen folder and the target folder
    // page 3 created; the script is gone.
    InstallScript logged = script;
    // The log differs from the script only by the typed folder name and by one "%userdir%\\" file
    // entry for the target folder made on page 3.
    logged.Application.StartMenuFolder = "My Demo";
    logged.Files.push_back({"", "%userdir%\\", false});
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat"), logged);
    EXPECT_EQ(wizard.UninstallFilePath, std::string(kTarget) + "Uninstall.dat");
    // The script file is removed once the log is written.
    EXPECT_FALSE(m.files.isFile(kScriptPath));

    EXPECT_EQ(wizard.CurrentPage, 6);
    // The finish page becomes the first page, so Back is disabled and the install pages cannot be
    // re-entered.
    EXPECT_EQ(wizard.FirstPage, 6);
    EXPECT_FALSE(form.isEnabled(GUIBackCommand));
    EXPECT_EQ(form.text(GUINextCommand), "Finish");
    EXPECT_EQ(form.text(GUI6Label),
              "Demo has been installed successfully !\r\n\r\nYou can make Setup launch the installed program now.");
}

// The parameter is the folder name typed on page 5.
class RejectedFolderName : public InstallTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RejectedFolderName, KeepsPageFiveAndCreatesNothing) {
    script.Shortcuts = {{"%USERFOLDER%", "Demo", "%userdir%\\demo.exe"}};
    installDemo();
    const auto pathsBefore = m.files.allPaths();
    form.setText(GUI5StartMenuFolderNameText, GetParam());
    next();

    ASSERT_EQ(m.messages.shown.size(), 1u);
    // The expected message is chosen in order. An empty name gets the enter-a-name text. Next, a
    // path over kShellFolderPathLimit gets folderTooLong. Any other name gets the
    // forbidden-characters text.
    const std::string path = kPrograms + "\\" + GetParam();
    EXPECT_EQ(m.messages.shown[0].text,
              GetParam().empty() ? "If you want to create a start folder then you must enter its name !"
              : path.size() > shared::kShellFolderPathLimit
                  ? shared::shelllinks_messages::folderTooLong(path)
                  : "A start menu folder name must not contain the following chars:\n<|>:\"/\\*?");
    EXPECT_EQ(m.messages.shown[0].title, "Setup");
    EXPECT_EQ(m.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(wizard.CurrentPage, 5);
    EXPECT_EQ(wizard.FirstPage, 5);
    EXPECT_TRUE(form.isVisible(GUI5StartMenuFolderNameText));
    // A rejected name writes nothing: the path list is unchanged and no link exists.
    EXPECT_EQ(m.files.allPaths(), pathsBefore);  // no folder, no log, the script still there
    EXPECT_TRUE(m.shell.links.empty());
    // A corrected name goes through.
    form.setText(GUI5StartMenuFolderNameText, "Fine");
    next();
    EXPECT_EQ(wizard.CurrentPage, 6);
    EXPECT_TRUE(linkAt(m, kPrograms + "\\Fine\\Demo.lnk"));
}

// The last name makes a folder one character longer than the Start menu takes.
INSTANTIATE_TEST_SUITE_P(Cases, RejectedFolderName,
                         ::testing::Values("", "a<b", "a|b", "a>b", "C:b", "a\"b", "a/b", "a\\b", "a*b", "a?b",
                                           std::string(shared::kShellFolderPathLimit - kPrograms.size(), 'x')));

// The placeholder is spelled %UserFolder% here and %USERFOLDER% above, so matching does not depend
// on case. With the box unticked the link still goes under the typed name, but the log records an
// empty StartMenuFolder.
TEST_F(InstallTest, UntickedFolderStillPlacesMarkedLinksUnderTheTypedNameAndLogsNoFolder) {
    script.Shortcuts = {{"%UserFolder%", "Demo", "%userdir%\\demo.exe"}};
    installDemo();
    m.files.addDirectory(kPrograms + "\\Typed");
    form.setChecked(GUI5StartMenuFolderEnabledCheck, false);
    form.setText(GUI5StartMenuFolderNameText, "Typed");
    next();
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_TRUE(linkAt(m, kPrograms + "\\Typed\\Demo.lnk"));
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat").value().Application.StartMenuFolder, "");
}

// A start menu folder that already exists gives no message and is still recorded in the log.
TEST_F(InstallTest, ExistingStartMenuFolderIsTakenSilently) {
    installDemo();
    m.files.addDirectory(kPrograms + "\\Demo Folder");
    next();
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(wizard.CurrentPage, 6);
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat").value().Application.StartMenuFolder, "Demo Folder");
}

struct ShellFailureCase {
    const char* name;
    int missingFolder;  // special folder the system does not give
    const char* message;
};
void PrintTo(const ShellFailureCase& c, std::ostream* os) { *os << c.name; }
class ShellFailure : public InstallTest, public ::testing::WithParamInterface<ShellFailureCase> {};

// Removing one special folder from the fake makes one shell step fail. The message carries the
// application title "setupclient", unlike the page's own "Setup" messages, and the wizard still
// reaches page 6.
TEST_P(ShellFailure, IsReportedAndTheInstallationGoesOn) {
    installDemo();
    m.shell.specialFolders.erase(GetParam().missingFolder);
    next();
    ASSERT_EQ(messageTexts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(m.messages.shown[0].title, "setupclient");  // the program's application title
    EXPECT_EQ(m.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(wizard.CurrentPage, 6);
    // The name is logged as entered even when its folder could not be made.
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat").value().Application.StartMenuFolder, "Demo Folder");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellFailure,
    ::testing::Values(ShellFailureCase{"NoProgramsFolder", 2, "Error creating start menu folder 'Demo Folder' !"},
                      ShellFailureCase{"NoDesktop", 0x10, "Creating desktop short cut failed !"}),
    [](const auto& info) { return std::string(info.param.name); });

// Protecting the target folder makes the log write fail. Exactly one message is shown, the finish
// page still follows, and the script file is removed even so.
TEST_F(InstallTest, LogThatCannotBeWrittenIsReportedAndTheFinishPageFollows) {
    installDemo();
    m.files.protect(kTarget);
    next();
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_EQ(wizard.CurrentPage, 6);
    EXPECT_FALSE(m.files.isFile(kScriptPath));
}

// A shortcut folder of the script's own is made below the programs folder,
// with its missing levels; a folder text that would lead out of it is
// refused: no link, no folder, and the installation counts as incomplete.
struct ScriptFolderCase {
    const char* name;
    const char* folder;
    // Levels are listed parents first, and the last one holds the link. An empty list means the
    // folder text is refused.
    std::vector<std::string> made;  // below the programs folder; none: refused
};
void PrintTo(const ScriptFolderCase& c, std::ostream* os) { *os << c.name; }
class ScriptShortcutFolder : public InstallTest, public ::testing::WithParamInterface<ScriptFolderCase> {};

TEST_P(ScriptShortcutFolder, IsMadeBelowTheProgramsFolderOrRefused) {
    const ScriptFolderCase& c = GetParam();
    script.Shortcuts = {{c.folder, "Demo Tool", "%userdir%\\demo.exe"}};
    installDemo();
    const auto pathsBefore = m.files.allPaths();
    next();

    // A refused folder shows no message.
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(wizard.CurrentPage, 6);
    std::vector<std::string> newFolders;
    for (const std::string& path : m.files.allPaths())
        if (m.files.isDirectory(path) && std::find(pathsBefore.begin(), pathsBefore.end(), path) == pathsBefore.end())
            newFolders.push_back(path);
    // "Demo Folder", the default start menu folder, is created in every case, so it is expected
    // even when the script's folder is refused.
    std::vector<std::string> expected = {fakes::MemoryFileSystem::key(kPrograms + "\\Demo Folder")};
    for (const std::string& level : c.made) expected.push_back(fakes::MemoryFileSystem::key(kPrograms + "\\" + level));
    std::sort(expected.begin(), expected.end());
    // newFolders keeps the order of allPaths while expected is sorted, so this comparison relies
    // on allPaths listing keys in sorted order.
    EXPECT_EQ(newFolders, expected);
    // When the folder is refused only the desktop link exists and the exit code marks the run as
    // incomplete.
    if (c.made.empty()) {
        EXPECT_EQ(m.shell.links.size(), 1u);  // the desktop's only
        EXPECT_EQ(wizard.exitCode(), client::SetupExitCode::LogOrShortcutsFailed);
    } else {
        EXPECT_EQ(linkAt(m, kPrograms + "\\" + c.made.back() + "\\Demo Tool.lnk").value().target,
                  std::string(kTarget) + "demo.exe");
        EXPECT_EQ(wizard.exitCode(), client::SetupExitCode::Installed);
    }
    // The log records the shortcut as the script names it.
    EXPECT_EQ(logAt(m, std::string(kTarget) + "Uninstall.dat").value().Shortcuts, script.Shortcuts);
}

// A leading backslash counts from the programs folder, not from the drive root. "Climbing" is
// refused even though it ends in Tools, because it passes above the programs folder on the way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptShortcutFolder,
    ::testing::Values(ScriptFolderCase{"Tools", "Tools", {"Tools"}},
                      ScriptFolderCase{"Nested", "Tools\\Extra", {"Tools", "Tools\\Extra"}},
                      ScriptFolderCase{"Rooted", "\\Tools", {"Tools"}},
                      ScriptFolderCase{"Parent", "..\\Tools", {}},
                      ScriptFolderCase{"Climbing", "Tools\\..\\..\\..\\Tools", {}},
                      ScriptFolderCase{"Drive", "C:\\Tools", {}},
                      ScriptFolderCase{"BelowTheDesktop", "..\\..\\Desktop\\Tools", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The levels of the target folder that page 3 made, parents first, go into
// the log behind the files: the target folder as %userdir%\, a level above
// it as it is. A folder that existed is no such level.
struct CreatedCase {
    const char* name;
    // Folders present before page 3; the path typed there; the levels wizard.CreatedFolders must
    // list; and the extra file entries the log must hold.
    std::vector<std::string> existing;
    const char* typed;
    std::vector<std::string> created;
    std::vector<std::string> recorded;
};
void PrintTo(const CreatedCase& c, std::ostream* os) { *os << c.name; }
class CreatedTargetFolders : public InstallTest, public ::testing::WithParamInterface<CreatedCase> {};

TEST_P(CreatedTargetFolders, AreRecordedInTheLog) {
    const CreatedCase& c = GetParam();
    addFile("demo.exe", "", sample(300, 1));
    buildSetup();
    for (const std::string& folder : c.existing) m.files.addDirectory(folder);
    toPage3();
    form.setText(GUI3UserDirText, c.typed);
    // One Yes is queued for a question page 3 may ask. In the Existing case it is never used.
    m.messages.answers.push_back(MessageResult::Yes);
    next();
    ASSERT_EQ(wizard.CurrentPage, 4);
    EXPECT_EQ(wizard.CreatedFolders, c.created);
    press(GUI4InstallCommand);
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    // withBackslash is used because "C:\\Games\\New\\Demo" has no trailing backslash while
    // "C:\\Data\\" has one; both then end in "\\Uninstall.dat".
    const auto log = logAt(m, shared::withBackslash(c.typed) + "Uninstall.dat");
    ASSERT_TRUE(log);
    std::vector<FileEntry> expected = {{"", "%userdir%\\demo.exe", false}};
    for (const std::string& path : c.recorded) expected.push_back({"", path, false});
    EXPECT_EQ(log->Files, expected);
}

// Example: C:\\Games exists, so page 3 makes New and New\\Demo. The log keeps "C:\\Games\\New\\"
// as it is and writes the target level as "%userdir%\\", parents first. An existing target adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreatedTargetFolders,
    ::testing::Values(
        CreatedCase{"NewWithParents",
                    {"C:\\Games"},
                    "C:\\Games\\New\\Demo",
                    {"C:\\Games\\New\\", "C:\\Games\\New\\Demo\\"},
                    {"C:\\Games\\New\\", "%userdir%\\"}},
        CreatedCase{"Existing", {"C:\\Data"}, "C:\\Data\\", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- finish

struct FinishCase {
    const char* name;
    bool launch;
    // False points ProgramPath at gone.exe, which the run never installs, so launching it fails.
    bool programThere;
    std::vector<std::string> started;
    std::vector<std::string> messages;
};
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }
class Finish : public InstallTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(Finish, LaunchesWhenAskedAndEndsWithoutAQuestion) {
    const FinishCase& c = GetParam();
    script.Application.ProgramPath = "%userdir%\\demo.exe";
    if (!c.programThere) script.Application.ProgramPath = "%userdir%\\gone.exe";
    installDemo();
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    form.setChecked(GUI6LaunchCheck, c.launch);
    next();
    EXPECT_EQ(m.processes.started, c.started);
    if (!c.started.empty()) {
        // A started program is launched once, with focus.
        EXPECT_EQ(m.processes.startedWithFocus, std::vector<bool>{true});
    }
    EXPECT_EQ(messageTexts(), c.messages);
    if (!c.messages.empty()) {
        EXPECT_EQ(m.messages.shown[0].title, "Setup");
    }
    // The wizard ends exactly once and hides its form without asking a closing question.
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(form.isVisible(platform::kFormItself));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Finish,
    ::testing::Values(FinishCase{"Launch", true, true, {"\"C:\\Program Files\\Demo\\demo.exe\""}, {}},
                      FinishCase{"LaunchMissing", true, false, {},
                                 {"Error launching file: C:\\Program Files\\Demo\\gone.exe !"}},
                      FinishCase{"NoLaunch", false, true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wizardtest
