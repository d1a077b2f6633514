#include "uninstaller/Removal.h"

#include "shared/installfile/AppsEntry.h"
#include "shared/system/ShellRegistration.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/uninstaller/RemovalListsAsWritten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace shared;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

using removaltest::closeLiterally;
using removaltest::orderLiterally;

constexpr std::int32_t kHkcu = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kHklm = static_cast<std::int32_t>(0x80000002u);
const std::string kPrograms = fakes::kProgramsFolder;
const std::string kDesktop = fakes::kDesktopFolder;

UninstallDirectories directoriesFor(const std::string& ownDir) {
    return {"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", ownDir, ownDir + "Uninstall.dat"};
}

std::vector<std::string> texts(const std::vector<RemovalListEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.Text);
    return out;
}

std::vector<RemovalListEntry> oneGroup(const std::vector<std::string>& texts) {
    std::vector<RemovalListEntry> list;
    for (const auto& t : texts) list.push_back({0, t});
    return list;
}

// ---------------------------------------------------------------- placeholders

TEST(UninstallPaths, DirectoryAndRoot) {
    struct Case {
        std::string path, directory, root;
    };
    for (const auto& c : std::vector<Case>{
             {"C:\\Program Files\\App\\", "C:\\Program Files\\App\\", "C:\\"},
             {"C:\\App\\a.exe", "C:\\App\\", "C:\\"},
             {"a.exe", "", "a.e"},
             {"", "", ""},
             {"\\\\server\\share\\app\\", "\\\\server\\share\\app\\", "\\\\server\\share\\"},
             {"\\\\server\\share", "\\\\server\\", "\\\\server\\share\\"},
             {"\\\\server", "\\\\", ""},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Uninstall_GetDirectory(c.path), c.directory);
        EXPECT_EQ(Uninstall_GetRootDirectory(c.path), c.root);
    }
}

TEST(UninstallPaths, PlaceholderTable) {
    struct Case {
        std::string ownDir, path, expanded;
    };
    const std::string app = "C:\\Program Files\\Tulip\\";
    for (const auto& c : std::vector<Case>{
             {app, "%windir%\\x.dll", "C:\\WINDOWS\\x.dll"},
             {app, "%WINDIR%\\x.dll", "C:\\WINDOWS\\x.dll"},
             {app, "%WinSysDir%\\x.dll", "C:\\WINDOWS\\SYSTEM32\\x.dll"},
             {app, "%windir%system32\\x.dll", "C:\\WINDOWS\\system32\\x.dll"},
             {app, "%winsysdir%", "C:\\WINDOWS\\SYSTEM32\\"},
             {app, "%currentdir%\\a.txt", app + "a.txt"},
             {app, "%userdir%\\a.txt", app + "a.txt"},
             {app, "%USERDIR%a.txt", app + "a.txt"},
             {app, "%rootdir%\\a.txt", "C:\\a.txt"},
             {app, "%rootdir%", "C:\\"},
             {"\\\\server\\share\\app\\", "%rootdir%", "\\\\server\\share\\"},
             {"\\\\server\\share\\app\\", "%rootdir%\\x", "\\\\server\\share\\x"},
             {app, "%userfolder%\\Readme", "Tulip Folder\\Readme"},
             {app, "%USERFOLDER%", "Tulip Folder"},
             // Only at the very start, and only the uninstaller's own names.
             {app, "abc%windir%", "abc%windir%"},
             {app, " %windir%\\x", " %windir%\\x"},
             {app, "%userdir%\\%windir%\\x", app + "%windir%\\x"},
             {app, "%userdir%%userfolder%", app + "%userfolder%"},
             {app, "%winsys32dir%\\x", "%winsys32dir%\\x"},
             {app, "?\\x", "?\\x"},
         }) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        Uninstall_ExpandPath(path, directoriesFor(c.ownDir), "Tulip Folder");
        EXPECT_EQ(path, c.expanded);
    }
}

TEST(UninstallPaths, ARowSeesWhatTheRowsBeforeLeft) {
    // A Windows directory that itself starts like a later placeholder is
    // expanded once more by that later row.
    UninstallDirectories d = directoriesFor("C:\\App\\");
    d.WindowsDir = "%userfolder%\\";
    std::string path = "%windir%\\x";
    Uninstall_ExpandPath(path, d, "Menu");
    EXPECT_EQ(path, "Menu\\x");
}

TEST(UninstallPaths, ScriptFieldsThatAreExpanded) {
    InstallScript script;
    script.Application = {"%userdir%\\carried", "%userdir%\\name", "%userdir%\\tulip.exe", "%userdir%"};
    script.Files = {{"%windir%\\c", "%userdir%\\a.dll", false}};
    script.RegistryEntries = {{kHkcu, "%userdir%\\Key", "%userdir%", "%userdir%\\data"}};
    script.Shortcuts = {{"%USERFOLDER%", "%userdir%\\link", "%userdir%\\tulip.exe"}};
    Uninstall_ExpandScriptPlaceholders(script, directoriesFor("C:\\Tulip\\"));

    EXPECT_EQ(script.Application.CarriedPath, "C:\\Tulip\\carried");
    EXPECT_EQ(script.Application.ApplicationName, "%userdir%\\name");
    EXPECT_EQ(script.Application.ProgramPath, "C:\\Tulip\\tulip.exe");
    EXPECT_EQ(script.Application.StartMenuFolder, "%userdir%");
    EXPECT_EQ(script.Files[0], (FileEntry{"C:\\WINDOWS\\c", "C:\\Tulip\\a.dll", false}));
    EXPECT_EQ(script.RegistryEntries[0], (RegistryEntry{kHkcu, "%userdir%\\Key", "%userdir%", "%userdir%\\data"}));
    // %USERFOLDER% is the recorded folder text itself, not expanded again.
    EXPECT_EQ(script.Shortcuts[0], (ShortcutEntry{"%userdir%", "%userdir%\\link", "C:\\Tulip\\tulip.exe"}));
}

// ---------------------------------------------------------------- closure and ordering

TEST(UninstallLists, FoldersOfTheWorkedCase) {
    auto list = oneGroup({"C:\\App\\", "C:\\App\\Sub\\Deep\\"});
    Uninstall_CloseAncestors(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"C:\\App\\", "C:\\App\\Sub\\Deep\\", "C:\\App\\Sub\\"}));
    Uninstall_OrderLongestFirst(list);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"C:\\App\\Sub\\Deep\\", "C:\\App\\Sub\\", "C:\\App\\"}));
}

TEST(UninstallLists, ClosureCases) {
    struct Case {
        const char* name;
        std::vector<RemovalListEntry> list;
        std::vector<RemovalListEntry> added;
    };
    const std::vector<Case> cases = {
        {"key chain",
         {{kHkcu, "Software\\Maker\\App\\"}, {kHkcu, "Software\\Maker\\App\\Settings\\Window\\"}},
         {{kHkcu, "Software\\Maker\\App\\Settings\\"}}},
        {"a key without its trailing backslash is not its parent's text",
         {{kHkcu, "Software\\Maker\\App"}, {kHkcu, "Software\\Maker\\App\\Settings\\Window"}},
         {{kHkcu, "Software\\Maker\\App\\Settings\\"}, {kHkcu, "Software\\Maker\\App\\"}, {kHkcu, "Software\\Maker\\"}}},
        {"same text under different roots",
         {{kHkcu, "Software\\Maker\\"}, {kHklm, "Software\\Maker\\App\\Settings\\"}},
         {}},
        {"case counts", {{0, "C:\\APP\\"}, {0, "C:\\App\\Sub\\Deep\\"}}, {}},
        {"unrelated folders", {{0, "C:\\A\\B\\"}, {0, "D:\\A\\B\\C\\"}}, {}},
        {"duplicates add their parents once",
         {{0, "C:\\A\\"}, {0, "C:\\A\\B\\C\\"}, {0, "C:\\A\\B\\C\\"}, {0, "C:\\A\\"}},
         {{0, "C:\\A\\B\\"}}},
        {"the empty text is everyone's ancestor",
         {{0, ""}, {0, "C:\\A\\B\\"}},
         {{0, "C:\\A\\"}, {0, "C:\\"}}},
        {"an added parent becomes the ancestor of an earlier entry",
         {{0, "C:\\A\\ZZ\\Q\\"}, {0, "C:\\A\\B"}, {0, "C:\\A\\BC\\"}},
         {{0, "C:\\A\\"}, {0, "C:\\A\\ZZ\\"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = c.list;
        Uninstall_CloseAncestors(list);
        auto expected = c.list;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(list, expected);
    }
}

TEST(UninstallLists, ClosureStopsAtTheListsCapacity) {
    std::vector<RemovalListEntry> list(kRemovalListMaxEntries - 1, RemovalListEntry{0, "C:\\A\\"});
    list.push_back({0, "C:\\A\\B\\C\\D\\"});
    Uninstall_CloseAncestors(list);
    EXPECT_EQ(list.size(), kRemovalListMaxEntries);
    EXPECT_EQ(list.back().Text, "C:\\A\\B\\C\\D\\");

    list.pop_back();
    list.pop_back();
    list.push_back({0, "C:\\A\\B\\C\\D\\"});
    Uninstall_CloseAncestors(list);
    ASSERT_EQ(list.size(), kRemovalListMaxEntries);
    EXPECT_EQ(list.back().Text, "C:\\A\\B\\C\\");
}

TEST(UninstallLists, OrderingCases) {
    struct Case {
        std::vector<std::string> in, out;
    };
    for (const auto& c : std::vector<Case>{
             // The swap moves the entry at the front behind its equals.
             {{"a", "b", "cc"}, {"cc", "b", "a"}},
             {{"ab", "c", "de", "f", ""}, {"ab", "de", "c", "f", ""}},
             {{"", "x", ""}, {"x", "", ""}},
             {{"C:\\A\\", "C:\\A\\B\\", "C:\\A\\", "C:\\A\\B\\"}, {"C:\\A\\B\\", "C:\\A\\B\\", "C:\\A\\", "C:\\A\\"}},
             {{}, {}},
         }) {
        auto list = oneGroup(c.in);
        Uninstall_OrderLongestFirst(list);
        EXPECT_EQ(texts(list), c.out);
    }
}

TEST(UninstallLists, OrderingKeepsGroupWithText) {
    std::vector<RemovalListEntry> list = {{kHkcu, "S\\A\\"}, {kHklm, "S\\A\\B\\"}, {kHkcu, "S\\A\\B\\C\\"}};
    Uninstall_OrderLongestFirst(list);
    EXPECT_EQ(list, (std::vector<RemovalListEntry>{{kHkcu, "S\\A\\B\\C\\"}, {kHklm, "S\\A\\B\\"}, {kHkcu, "S\\A\\"}}));
}

TEST(UninstallLists, SameResultAsTheProcedureOnRandomLists) {
    std::mt19937 random(20261216);
    const std::vector<std::string> parts = {"a", "b", "A", "ab"};
    for (int round = 0; round < 400; ++round) {
        std::vector<RemovalListEntry> list;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            std::string text;
            const int depth = static_cast<int>(random() % 6);
            for (int d = 0; d < depth; ++d) text += parts[random() % parts.size()] + "\\";
            // Now and then a text that does not end with "\".
            if (random() % 5 == 0 && !text.empty()) text.pop_back();
            list.push_back({static_cast<std::int32_t>(random() % 2), text});
        }
        auto fast = list, literal = list;
        Uninstall_CloseAncestors(fast);
        closeLiterally(literal);
        ASSERT_EQ(fast, literal) << "closure, round " << round;
        Uninstall_OrderLongestFirst(fast);
        orderLiterally(literal);
        ASSERT_EQ(fast, literal) << "ordering, round " << round;
    }
}

// ---------------------------------------------------------------- the machine

// The in-memory registry, with every key deletion written down as asked.
class RecordingRegistry final : public platform::Registry {
public:
    explicit RecordingRegistry(fakes::MemoryRegistry& inner) : inner_(inner) {}
    std::vector<std::pair<std::uint32_t, std::string>> deletedKeys;

    std::int32_t createKey(std::uint32_t r, const std::string& p, platform::RegistryKey& k) override {
        return inner_.createKey(r, p, k);
    }
    std::int32_t openKey(std::uint32_t r, const std::string& p, platform::RegistryKey& k) override {
        return inner_.openKey(r, p, k);
    }
    std::int32_t setValue(platform::RegistryKey k, const std::string& n, std::uint32_t t,
                          std::span<const std::uint8_t> d) override {
        return inner_.setValue(k, n, t, d);
    }
    std::int32_t closeKey(platform::RegistryKey k) override { return inner_.closeKey(k); }
    std::int32_t deleteKey(std::uint32_t r, const std::string& p) override {
        deletedKeys.emplace_back(r, p);
        return inner_.deleteKey(r, p);
    }
    std::int32_t valueNames(std::uint32_t r, const std::string& p, std::vector<std::string>& n) override {
        return inner_.valueNames(r, p, n);
    }
    std::int32_t deleteValue(std::uint32_t r, const std::string& p, const std::string& n) override {
        return inner_.deleteValue(r, p, n);
    }

private:
    fakes::MemoryRegistry& inner_;
};

class RemovalTest : public ::testing::Test {
protected:
    void setString(std::int32_t root, const std::string& key, const std::string& name) {
        platform::RegistryKey k;
        ASSERT_EQ(m.registry.createKey(static_cast<std::uint32_t>(root), key, k), 0);
        const std::uint8_t data[] = {'x', 0};
        m.registry.setValue(k, name, 1, data);
        m.registry.closeKey(k);
    }
    bool hasValue(std::int32_t root, const std::string& key, const std::string& name) {
        return m.registry.value(static_cast<std::uint32_t>(root), key, name).has_value();
    }
    bool hasKey(std::int32_t root, const std::string& key) {
        return m.registry.keyExists(static_cast<std::uint32_t>(root), key);
    }

    fakes::MemoryMachine m;
    RecordingRegistry registry{m.registry};
    platform::Machine machine{m.files, m.drives, registry, m.shell, m.messages, m.clock, m.processes, m.windows};
};

// ---------------------------------------------------------------- registry

TEST_F(RemovalTest, KeyChainDeletedLongestFirstWithBackslash) {
    setString(kHkcu, "Software\\Maker\\App", "Version");
    setString(kHkcu, "Software\\Maker\\App\\Settings\\Window", "Left");
    Uninstall_RemoveRegistryKeys(machine, {{kHkcu, "Software\\Maker\\App\\", "Version", "1"},
                                           {kHkcu, "Software\\Maker\\App\\Settings\\Window\\", "Left", "0"}});
    EXPECT_EQ(registry.deletedKeys, (std::vector<std::pair<std::uint32_t, std::string>>{
                                        {0x80000001u, "Software\\Maker\\App\\Settings\\Window\\"},
                                        {0x80000001u, "Software\\Maker\\App\\Settings\\"},
                                        {0x80000001u, "Software\\Maker\\App\\"}}));
    EXPECT_FALSE(hasKey(kHkcu, "Software\\Maker\\App"));
    EXPECT_TRUE(hasKey(kHkcu, "Software\\Maker"));
}

TEST_F(RemovalTest, SameKeyTextUnderAnotherRootIsNoAncestor) {
    setString(kHkcu, "Software\\Maker\\App", "A");
    setString(kHklm, "Software\\Maker\\App\\Sub\\Deep", "B");
    Uninstall_RemoveRegistryKeys(machine,
                                 {{kHkcu, "Software\\Maker\\App", "A", ""}, {kHklm, "Software\\Maker\\App\\Sub\\Deep", "B", ""}});
    EXPECT_EQ(registry.deletedKeys, (std::vector<std::pair<std::uint32_t, std::string>>{
                                        {0x80000002u, "Software\\Maker\\App\\Sub\\Deep\\"},
                                        {0x80000001u, "Software\\Maker\\App\\"}}));
    EXPECT_FALSE(hasKey(kHkcu, "Software\\Maker\\App"));
    EXPECT_TRUE(hasKey(kHklm, "Software\\Maker\\App\\Sub"));
}

TEST_F(RemovalTest, SharedKeyKeepsOtherProgramsValues) {
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    setString(kHkcu, run, "Tulip");
    setString(kHkcu, run, "OtherApp");
    setString(kHkcu, "Software\\Maker\\App", "Version");
    setString(kHkcu, "Software\\Maker\\App", "");
    Uninstall_RemoveRegistryKeys(machine, {{kHkcu, run, "tulip", "C:\\Tulip\\t.exe"},
                                           {kHkcu, "Software\\Maker\\App", "Version", "1"},
                                           {kHkcu, "software\\maker\\app\\", "", "default"}});
    EXPECT_FALSE(hasValue(kHkcu, run, "Tulip"));
    EXPECT_TRUE(hasValue(kHkcu, run, "OtherApp"));
    EXPECT_TRUE(hasKey(kHkcu, run));
    // The key the program made for itself goes whole.
    EXPECT_FALSE(hasKey(kHkcu, "Software\\Maker\\App"));
}

TEST_F(RemovalTest, KeyWithAnUnrecordedValueStays) {
    // Values the log does not name keep their key, also a key the closure
    // added; the key above it then keeps its subkey.
    setString(kHkcu, "Software\\Maker\\App", "Version");
    setString(kHkcu, "Software\\Maker\\App\\Settings", "Theme");
    setString(kHkcu, "Software\\Maker\\App\\Settings\\Window", "Left");
    Uninstall_RemoveRegistryKeys(machine, {{kHkcu, "Software\\Maker\\App", "Version", "1"},
                                           {kHkcu, "Software\\Maker\\App\\Settings\\Window", "Left", "0"}});
    EXPECT_FALSE(hasKey(kHkcu, "Software\\Maker\\App\\Settings\\Window"));
    EXPECT_TRUE(hasValue(kHkcu, "Software\\Maker\\App\\Settings", "Theme"));
    EXPECT_FALSE(hasValue(kHkcu, "Software\\Maker\\App", "Version"));
    EXPECT_TRUE(hasKey(kHkcu, "Software\\Maker\\App"));
}

// The Apps & Features entry as a log records it: the build tool's values and
// the install's own. All of them recorded, the key goes; the Uninstall key
// above it, which other programs' entries share, stays.
TEST_F(RemovalTest, AppsEntryKeyGoesWhenTheLogRecordsEveryValue) {
    auto entries = AppsEntry_ScriptEntries("Demo", "Demo", "1.0", "Maker", 2048);
    const auto installed = AppsEntry_InstallEntries(AppsEntry_KeyPath("Demo"), "C:\\Demo\\", "");
    entries.insert(entries.end(), installed.begin(), installed.end());
    for (const auto& entry : entries) setString(entry.RootKey, entry.KeyPath, entry.ValueName);
    setString(kHkcu, AppsEntry_KeyPath("Other"), "DisplayName");
    Uninstall_RemoveRegistryKeys(machine, entries);
    EXPECT_FALSE(hasKey(kHkcu, AppsEntry_KeyPath("Demo")));
    EXPECT_TRUE(hasValue(kHkcu, AppsEntry_KeyPath("Other"), "DisplayName"));
}

TEST_F(RemovalTest, RegistryFailuresAreIgnored) {
    setString(kHkcu, "Software\\Tulip", "A");
    Uninstall_RemoveRegistryKeys(machine, {{0x12345, "Software\\Tulip", "A", ""},
                                           {kHkcu, "Software\\Missing", "X", ""},
                                           {kHkcu, "Software\\Tulip", "A", ""}});
    EXPECT_FALSE(hasKey(kHkcu, "Software\\Tulip"));
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(m.registry.openHandles(), 0u);
}

// ---------------------------------------------------------------- files

TEST_F(RemovalTest, FilesThatAreDeletedOrSkipped) {
    m.files.addFile("C:\\App\\a.exe", "a");
    m.files.addFile("C:\\App\\keep.cfg", "k");
    m.files.addFile("C:\\App\\hidden.dat", "h", {.hidden = true});
    m.files.addFile("C:\\App\\system.dat", "s", {.system = true});
    m.files.addDirectory("C:\\App\\Dir");
    const std::vector<FileEntry> files = {{"", "C:\\App\\a.exe", false},       {"", "C:\\App\\keep.cfg", true},
                                          {"", "C:\\App\\gone.txt", false},    {"", "C:\\App\\hidden.dat", false},
                                          {"", "C:\\App\\system.dat", false},  {"", "C:\\App\\Dir", false},
                                          {"", "C:\\App\\Dir\\", false},       {"", "", false}};
    EXPECT_TRUE(Uninstall_RemoveFiles(machine, files));
    EXPECT_FALSE(m.files.isFile("C:\\App\\a.exe"));
    EXPECT_TRUE(m.files.isFile("C:\\App\\keep.cfg"));
    EXPECT_TRUE(m.files.isFile("C:\\App\\hidden.dat"));
    EXPECT_TRUE(m.files.isFile("C:\\App\\system.dat"));
    EXPECT_TRUE(m.files.isDirectory("C:\\App\\Dir"));
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(RemovalTest, FileInUseRetriedUntilDeleted) {
    m.files.addFile("C:\\App\\a.dll", "a");
    m.files.addFile("C:\\App\\b.dll", "b");
    m.files.lockFile("C:\\App\\a.dll");
    m.messages.answers = {MessageResult::Retry, MessageResult::Retry};
    m.messages.onShow = [&](const auto&) {
        if (m.messages.shown.size() == 2) m.files.unlockFile("C:\\App\\a.dll");
    };
    EXPECT_TRUE(Uninstall_RemoveFiles(machine, {{"", "C:\\App\\a.dll", false}, {"", "C:\\App\\b.dll", false}}));
    ASSERT_EQ(m.messages.shown.size(), 2u);
    const auto& box = m.messages.shown[0];
    EXPECT_EQ(box.text, "Error deleting file: C:\\App\\a.dll\nPress 'Cancel' to skip this file.");
    EXPECT_EQ(box.buttons, MessageButtons::RetryCancel);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(box.title, "Uninstall");
    EXPECT_FALSE(m.files.isFile("C:\\App\\a.dll"));
    EXPECT_FALSE(m.files.isFile("C:\\App\\b.dll"));
}

TEST_F(RemovalTest, FileSkippedWithCancel) {
    m.files.addFile("C:\\App\\a.dll", "a");
    m.files.addFile("C:\\App\\b.dll", "b");
    m.files.lockFile("C:\\App\\a.dll");
    m.messages.answers = {MessageResult::Cancel};
    EXPECT_FALSE(Uninstall_RemoveFiles(machine, {{"", "C:\\App\\a.dll", false}, {"", "C:\\App\\b.dll", false}}));
    EXPECT_EQ(m.messages.shown.size(), 1u);
    EXPECT_TRUE(m.files.isFile("C:\\App\\a.dll"));
    EXPECT_FALSE(m.files.isFile("C:\\App\\b.dll"));
}

// ---------------------------------------------------------------- folders

TEST_F(RemovalTest, FoldersOfTheWorkedCaseGoDeepestFirst) {
    m.files.addDirectory("C:\\App\\Sub\\Deep");
    m.files.addFile("C:\\App\\Uninstall.dat", "log");
    const std::vector<FileEntry> files = {{"", "C:\\App\\a.exe", false}, {"", "C:\\App\\Sub\\Deep\\b.dat", false}};
    Uninstall_RemoveFolders(machine, files, "C:\\App\\a.exe", directoriesFor("C:\\App\\"));
    EXPECT_FALSE(m.files.isDirectory("C:\\App\\Sub"));
    // A log without folder records clears nothing: the log stays for the
    // uninstaller's own last step, and with it the folder.
    EXPECT_TRUE(m.files.isFile("C:\\App\\Uninstall.dat"));
    EXPECT_TRUE(m.files.isDirectory("C:\\App"));
}

TEST_F(RemovalTest, CreatedApplicationFolderClearedAndRemovedOnItsSecondPass) {
    m.files.addFile("C:\\Program Files\\Tulip\\Uninstall.dat", "log");
    m.files.addFile("C:\\Program Files\\Tulip\\settings.ini", "written by the program");
    m.files.addFile("C:\\Program Files\\Tulip\\keep.cfg", "kept");
    m.files.addFile("C:\\Data\\shared.cfg", "kept outside");
    const std::vector<FileEntry> files = {{"", "C:\\Program Files\\Tulip\\tulip.exe", false},
                                          {"", "C:\\Program Files\\Tulip\\keep.cfg", true},
                                          {"", "C:\\Data\\shared.cfg", true},
                                          {"", "C:\\Program Files\\Tulip\\help.txt", false},
                                          {"", "C:\\Program Files\\Tulip\\", false}};
    Uninstall_RemoveFolders(machine, files, "c:\\program files\\TULIP\\tulip.exe",
                            directoriesFor("C:\\Program Files\\Tulip\\"));
    EXPECT_FALSE(m.files.isDirectory("C:\\Program Files\\Tulip"));
    EXPECT_TRUE(m.files.isFile("C:\\Data\\shared.cfg"));
    EXPECT_TRUE(m.files.isDirectory("C:\\Program Files"));
    // What the log accounts for (the log, a recorded file) is deleted; the
    // program's own settings are no record of it and go to the Recycle Bin,
    // as does the file the log marks to keep.
    EXPECT_EQ(m.shell.recycledPaths(), (std::vector<std::string>{"C:\\PROGRAM FILES\\TULIP\\KEEP.CFG",
                                                                 "C:\\PROGRAM FILES\\TULIP\\SETTINGS.INI"}));
    const std::string settings = "written by the program";
    EXPECT_EQ(m.shell.recycleBin.at(1).bytes, std::vector<std::uint8_t>(settings.begin(), settings.end()));
}

// Whether the application folder is cleared: only when the log records it
// as created by the installation. Below C:\Games the application folder
// Tulip holds the log, the running uninstaller (which this log does not
// record) and a user's saved game; the file step has removed the recorded
// program and plug-in already.
struct ClearCase {
    const char* name;
    std::vector<FileEntry> records;  // besides the program's and the plug-in's
    bool recycleBin;
    std::vector<std::string> left;   // below C:\Games afterwards, as the fake spells it
    std::vector<std::string> recycled;
    const char* program = "C:\\Games\\Tulip\\tulip.exe";
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
class ApplicationFolderClearing : public RemovalTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ApplicationFolderClearing, OnlyAFolderTheInstallationCreated) {
    const ClearCase& c = GetParam();
    m.files.addFile("C:\\Games\\Tulip\\Uninstall.dat", "log");
    m.files.addFile("C:\\Games\\Tulip\\savegame.dat", "level 3");
    m.files.addFile("C:\\Games\\Tulip\\Uninstall.exe", "MZ");
    m.processes.info = {"C:\\Games\\Tulip", "Uninstall", "Uninstall", ""};
    m.files.addDirectory("C:\\Games\\Tulip\\Plugins");
    m.files.addDirectory("C:\\Games\\Tulip\\bin");
    m.shell.recycleBinAvailable = c.recycleBin;
    std::vector<FileEntry> files = {{"", "C:\\Games\\Tulip\\tulip.exe", false},
                                    {"", "C:\\Games\\Tulip\\Plugins\\spell.dll", false}};
    files.insert(files.end(), c.records.begin(), c.records.end());
    Uninstall_RemoveFolders(machine, files, c.program, directoriesFor("C:\\Games\\Tulip\\"));

    std::vector<std::string> left;
    for (const std::string& path : m.files.allPaths())
        if (path.starts_with("C:\\GAMES")) left.push_back(path);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(m.shell.recycledPaths(), c.recycled);
    EXPECT_TRUE(m.messages.shown.empty());
}

const FileEntry kGamesCreated{"", "C:\\Games\\", false};
const FileEntry kTulipCreated{"", "C:\\Games\\Tulip\\", false};
const FileEntry kPluginsCreated{"", "C:\\Games\\Tulip\\Plugins\\", false};
const std::vector<std::string> kAllButPlugins = {"C:\\GAMES", "C:\\GAMES\\TULIP", "C:\\GAMES\\TULIP\\BIN",
                                                 "C:\\GAMES\\TULIP\\SAVEGAME.DAT", "C:\\GAMES\\TULIP\\UNINSTALL.DAT",
                                                 "C:\\GAMES\\TULIP\\UNINSTALL.EXE"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationFolderClearing,
    ::testing::Values(
        // The log, the uninstaller and the user's file go, the first two
        // deleted, the last recycled; then the emptied folders, the created
        // C:\Games among them.
        ClearCase{"CreatedWithItsParent",
                  {kGamesCreated, kTulipCreated, kPluginsCreated, {"", "C:\\Games\\Tulip\\bin\\", false}},
                  true, {}, {"C:\\GAMES\\TULIP\\SAVEGAME.DAT"}},
        ClearCase{"CreatedInAnotherLetterCase",
                  {{"", "c:\\games\\TULIP\\", false}},
                  true,
                  {"C:\\GAMES", "C:\\GAMES\\TULIP", "C:\\GAMES\\TULIP\\BIN"},
                  {"C:\\GAMES\\TULIP\\SAVEGAME.DAT"}},
        // A folder that existed before keeps the user's file and the log;
        // the created, empty Plugins folder goes.
        ClearCase{"ExistedBefore", {kPluginsCreated}, true, kAllButPlugins, {}},
        // An older setup recorded no folders: the safe side, nothing cleared.
        ClearCase{"OlderLogWithoutFolderRecords", {}, true, kAllButPlugins, {}},
        // A kept record is no folder record.
        ClearCase{"KeptFolderRecord", {{"", "C:\\Games\\Tulip\\", true}}, true, kAllButPlugins, {}},
        // Without a Recycle Bin the user's file stays (never deleted), and
        // so does its folder; the log and the uninstaller are deleted.
        ClearCase{"NoRecycleBin",
                  {kGamesCreated, kTulipCreated},
                  false,
                  {"C:\\GAMES", "C:\\GAMES\\TULIP", "C:\\GAMES\\TULIP\\BIN", "C:\\GAMES\\TULIP\\SAVEGAME.DAT"},
                  {}},
        // The program lies in a subfolder: only that one is cleared; the
        // created folder above it keeps what the log does not record.
        ClearCase{"ProgramInASubfolder",
                  {kTulipCreated, {"", "C:\\Games\\Tulip\\bin\\", false}},
                  true,
                  {"C:\\GAMES", "C:\\GAMES\\TULIP", "C:\\GAMES\\TULIP\\SAVEGAME.DAT", "C:\\GAMES\\TULIP\\UNINSTALL.DAT",
                   "C:\\GAMES\\TULIP\\UNINSTALL.EXE"},
                  {},
                  "C:\\Games\\Tulip\\bin\\tulip.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

// Folders are told apart as folders, not by their texts, and no sweep
// goes through a link: each case is an installation the log records as
// created whose folder (or one on the way to it) leads elsewhere now. The
// recorded program is gone already (the file step's business).
struct LinkCase {
    const char* name;
    std::function<void(fakes::MemoryMachine&)> arrange;
    std::vector<FileEntry> records;
    const char* program;
    std::vector<std::string> stay;  // files and folders of the user's that must stay
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
class FoldersBehindLinks : public RemovalTest, public ::testing::WithParamInterface<LinkCase> {};

const std::string kDocuments = "C:\\Users\\user\\Documents";

TEST_P(FoldersBehindLinks, AreNeitherClearedNorRemoved) {
    const LinkCase& c = GetParam();
    m.shell.specialFolders[0x05] = kDocuments;
    c.arrange(m);
    const std::string folder = Uninstall_GetDirectory(c.program);
    m.files.addFile(folder + "Uninstall.dat", "log");
    std::vector<FileEntry> files = {{"", c.program, false}};
    files.insert(files.end(), c.records.begin(), c.records.end());
    Uninstall_RemoveFolders(machine, files, c.program, directoriesFor(folder));

    for (const std::string& path : c.stay)
        EXPECT_TRUE(m.files.isFile(path) || m.files.isDirectory(path)) << path;
    EXPECT_TRUE(m.shell.recycleBin.empty()) << ::testing::PrintToString(m.shell.recycledPaths());
    EXPECT_TRUE(m.messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldersBehindLinks,
    ::testing::Values(
        // Installed through C:\DocLink, a link to the user's Documents.
        LinkCase{"DocumentsThroughALink",
                 [](fakes::MemoryMachine& m) {
                     m.files.addFile(kDocuments + "\\cv.pdf", "cv");
                     m.files.addFile(kDocuments + "\\thesis.docx", "thesis");
                     m.files.addLink("C:\\DocLink", kDocuments);
                 },
                 {{"", "C:\\DocLink\\", false}},
                 "C:\\DocLink\\tulip.exe",
                 {kDocuments + "\\cv.pdf", kDocuments + "\\thesis.docx", kDocuments}},
        // The special folder's own path is the link: the folder installed
        // into is Documents under another name, with no link on its way.
        LinkCase{"DocumentsUnderAnotherName",
                 [](fakes::MemoryMachine& m) {
                     m.files.addFile("D:\\Docs\\cv.pdf", "cv");
                     m.files.addDirectory("C:\\Users\\user");
                     m.files.addLink(kDocuments, "D:\\Docs");
                 },
                 {{"", "D:\\Docs\\", false}},
                 "D:\\Docs\\tulip.exe",
                 {"D:\\Docs\\cv.pdf", "D:\\Docs"}},
        // A folder of the user's that is no special folder.
        LinkCase{"OrdinaryFolderThroughALink",
                 [](fakes::MemoryMachine& m) {
                     m.files.addFile("C:\\Projects\\report.txt", "report");
                     m.files.addLink("C:\\AppLink", "C:\\Projects");
                 },
                 {{"", "C:\\AppLink\\", false}},
                 "C:\\AppLink\\tulip.exe",
                 {"C:\\Projects\\report.txt", "C:\\Projects"}},
        // A link (a junction) on the way: the application's Data folder
        // leads to an album of the user's, empty but for an empty folder.
        LinkCase{"EmptyFoldersBehindALinkOnTheWay",
                 [](fakes::MemoryMachine& m) {
                     m.files.addDirectory("C:\\Users\\user\\Pictures\\Album\\Sub");
                     m.files.addDirectory("C:\\Apps\\Tulip");
                     m.files.addLink("C:\\Apps\\Tulip\\Data", "C:\\Users\\user\\Pictures\\Album");
                 },
                 {{"", "C:\\Apps\\Tulip\\Data\\Sub\\x.dat", false},
                  {"", "C:\\Apps\\Tulip\\", false},
                  {"", "C:\\Apps\\Tulip\\Data\\", false},
                  {"", "C:\\Apps\\Tulip\\Data\\Sub\\", false}},
                 "C:\\Apps\\Tulip\\tulip.exe",
                 {"C:\\Users\\user\\Pictures\\Album\\Sub", "C:\\Users\\user\\Pictures\\Album"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Links in the application folder, in a recorded file's place and beside
// it, are neither deleted nor recycled: on some systems that deletes what
// they lead to (the fake, like Wine, deletes through a link).
TEST_F(RemovalTest, LinksInTheApplicationFolderStay) {
    const std::string app = "C:\\Apps\\Tulip\\";
    m.files.addFile(kDocuments + "\\thesis.docx", "thesis");
    m.files.addFile(kDocuments + "\\notes.txt", "notes");
    m.files.addFile(app + "help.txt", "help");
    m.files.addLink(app + "tulip.exe", kDocuments + "\\thesis.docx");
    m.files.addLink(app + "notes.txt", kDocuments + "\\notes.txt");
    const std::vector<FileEntry> files = {
        {"", app + "tulip.exe", false}, {"", app + "help.txt", false}, {"", app, false}};
    EXPECT_TRUE(Uninstall_RemoveFiles(machine, files));
    Uninstall_RemoveFolders(machine, files, app + "tulip.exe", directoriesFor(app));
    EXPECT_FALSE(m.files.isFile(app + "help.txt"));
    EXPECT_EQ(m.files.fileText(kDocuments + "\\thesis.docx"), "thesis");
    EXPECT_EQ(m.files.fileText(kDocuments + "\\notes.txt"), "notes");
    EXPECT_TRUE(m.files.isLink(app + "tulip.exe") && m.files.isLink(app + "notes.txt"));
    EXPECT_TRUE(m.shell.recycleBin.empty());
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(RemovalTest, FoldersLeftAlone) {
    m.files.addFile("C:\\App\\Other\\user.txt", "not ours");
    m.files.addDirectory("C:\\App\\Locked");
    m.files.failListing("C:\\App\\Locked");
    m.files.addDirectory("C:\\Data\\Empty");
    const std::vector<FileEntry> files = {{"", "C:\\App\\Other\\x.dll", false},
                                          {"", "C:\\App\\Locked\\x.dll", false},
                                          {"", "C:\\App\\Locked\\y.dll", false},
                                          {"", "C:\\Data\\Empty\\kept.txt", true},
                                          {"", "%unknown%\\x", false}};
    Uninstall_RemoveFolders(machine, files, "C:\\App\\Locked\\x.dll", directoriesFor("C:\\App\\"));
    EXPECT_TRUE(m.files.isFile("C:\\App\\Other\\user.txt"));  // not the application folder
    EXPECT_TRUE(m.files.isDirectory("C:\\App\\Locked"));     // cannot be listed
    EXPECT_TRUE(m.files.isDirectory("C:\\Data\\Empty"));     // only a kept file lay there
}

// An application installed into a folder that holds more than the
// application: only its recorded files may go, never the folder's others.
TEST_F(RemovalTest, SharedApplicationFolderIsNotCleared) {
    m.shell.specialFolders[0x05] = "C:\\Users\\user\\Documents";
    m.shell.specialFolders[0x26] = "C:\\Program Files";
    m.shell.specialFolders[0x28] = "c:\\users\\USER";
    m.shell.specialFolders[0x1a] = "C:\\Users\\user\\AppData\\Roaming\\";
    for (const std::string& folder : std::vector<std::string>{"C:\\", "c:\\windows\\", "C:\\Windows\\System32\\", "C:\\Users\\user\\Documents\\",
                                      "C:\\USERS\\USER\\DESKTOP\\", "C:\\Program Files\\", "C:\\Users\\user\\",
                                      "C:\\Users\\User\\AppData\\Roaming\\", kPrograms + "\\", "\\\\server\\share\\"}) {
        SCOPED_TRACE(folder);
        m.files.addFile(folder + "users-own.doc", "precious");
        m.files.addFile(folder + "tulip.exe", "program");
        // Even recorded as created (a log made by hand), such a folder is
        // neither cleared nor removed.
        const std::vector<FileEntry> files = {
            {"", folder + "tulip.exe", false}, {"", folder + "help.txt", false}, {"", folder, false}};
        Uninstall_RemoveFolders(machine, files, folder + "tulip.exe", directoriesFor(folder));
        EXPECT_TRUE(m.files.isFile(folder + "users-own.doc"));
        EXPECT_TRUE(m.files.isFile(folder + "tulip.exe"));  // the file step's business
        EXPECT_TRUE(Uninstall_IsSharedFolder(machine, folder, directoriesFor(folder)));
        EXPECT_TRUE(m.shell.recycleBin.empty());
    }
    for (const std::string folder : {"C:\\Program Files\\Tulip\\", "C:\\Users\\user\\Documents\\Tulip",
                                      "\\\\server\\share\\Tulip\\", "C:\\Windows\\Tulip\\"}) {
        SCOPED_TRACE(folder);
        // Folders are told apart as folders: only an existing one is one.
        m.files.addDirectory(folder);
        EXPECT_FALSE(Uninstall_IsSharedFolder(machine, folder, directoriesFor(folder)));
    }
}

// ---------------------------------------------------------------- shortcuts

TEST_F(RemovalTest, ShortcutsAndStartMenuFolder) {
    m.files.addDirectory(kPrograms + "\\Tulip");
    m.files.addDirectory(kPrograms + "\\Tools");
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{
             {"..\\..\\Desktop", "Tulip Writer"}, {"Tulip", "Tulip"}, {"Tulip", "Readme"}, {"Tools", "Tulip Tool"}})
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, folder, name, "C:\\Tulip\\tulip.exe"));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Other", "C:\\o.exe"));

    Uninstall_RemoveShortcuts(machine,
                              {{"Tulip", "Tulip", "C:\\Tulip\\tulip.exe"}, {"Tulip", "Readme", "C:\\Tulip\\r.txt"},
                               {"Tools", "Tulip Tool", "C:\\Tulip\\tool.exe"}, {"Gone", "Missing", "x"}},
                              "Tulip Writer", "Tulip");
    EXPECT_FALSE(m.files.isFile(kDesktop + "\\Tulip Writer.lnk"));
    EXPECT_TRUE(m.files.isFile(kDesktop + "\\Other.lnk"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tulip"));
    EXPECT_FALSE(m.files.isFile(kPrograms + "\\Tools\\Tulip Tool.lnk"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tools"));  // emptied: it goes too
    EXPECT_TRUE(m.files.isDirectory(kPrograms));
}

// A shortcut folder of the script's own goes with the levels above it up to
// the programs folder, each when its links are gone and nothing else is in
// it; the programs folder and the desktop stay even when empty.
TEST_F(RemovalTest, ShortcutFoldersGoWhenEmptyUpToTheProgramsFolder) {
    m.files.addDirectory(kPrograms + "\\Tools\\Extra");
    m.files.addDirectory(kPrograms + "\\Shared");
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{
             {"Tools\\Extra", "Tulip Tool"}, {"Tools\\Extra", "Tulip Admin"}, {"Shared", "Tulip Help"},
             {"Shared", "Another program"}, {"", "Tulip Top"}, {"..\\..\\Desktop", "Tulip Desk"}})
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, folder, name, "C:\\Tulip\\tulip.exe"));
    const std::string outside = "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Outside";
    m.files.addDirectory(outside);

    Uninstall_RemoveShortcuts(machine,
                              {{"Tools\\Extra", "Tulip Tool", ""}, {"Tools\\Extra", "Tulip Admin", ""},
                               {"Shared", "Tulip Help", ""}, {"", "Tulip Top", ""},
                               {"..\\..\\Desktop", "Tulip Desk", ""}, {"..\\Outside", "Refused", ""}},
                              "Tulip Writer", "");
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tools"));
    EXPECT_TRUE(m.files.isFile(kPrograms + "\\Shared\\Another program.lnk"));
    EXPECT_FALSE(m.files.isFile(kPrograms + "\\Shared\\Tulip Help.lnk"));
    EXPECT_FALSE(m.files.isFile(kPrograms + "\\Tulip Top.lnk"));
    EXPECT_TRUE(m.files.isDirectory(kPrograms));
    EXPECT_FALSE(m.files.isFile(kDesktop + "\\Tulip Desk.lnk"));
    EXPECT_TRUE(m.files.isDirectory(kDesktop));
    EXPECT_TRUE(m.files.isDirectory(outside));
}

// An application for all users has its links where all users see them;
// the user's own links of the same names are not its.
TEST_F(RemovalTest, ShortcutsOfAllUsersAreRemovedFromTheirFolders) {
    const std::string common = fakes::kCommonProgramsFolder, commonDesktop = fakes::kCommonDesktopFolder;
    for (const auto owner : {LinkOwner::User, LinkOwner::AllUsers}) {
        ASSERT_TRUE(ShellLink_CreateFolder(machine, "Tulip", owner));
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Tulip", "Tulip", "C:\\Tulip\\tulip.exe", {}, owner));
        ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Tulip Writer",
                                                        "C:\\Tulip\\tulip.exe", {}, owner));
    }
    Uninstall_RemoveShortcuts(machine, {{"Tulip", "Tulip", ""}}, "Tulip Writer", "Tulip", LinkOwner::AllUsers);
    EXPECT_FALSE(m.files.isFile(commonDesktop + "\\Tulip Writer.lnk"));
    EXPECT_FALSE(m.files.isDirectory(common + "\\Tulip"));
    EXPECT_TRUE(m.files.isDirectory(common));
    EXPECT_TRUE(m.files.isFile(kDesktop + "\\Tulip Writer.lnk"));
    EXPECT_TRUE(m.files.isFile(kPrograms + "\\Tulip\\Tulip.lnk"));
}

TEST_F(RemovalTest, StartMenuFolderWithOtherShortcutsStays) {
    m.files.addDirectory(kPrograms + "\\Tulip");
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Tulip", "Tulip", "C:\\Tulip\\tulip.exe"));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Tulip", "Added by the user", "C:\\x.exe"));
    Uninstall_RemoveShortcuts(machine, {{"Tulip", "Tulip", ""}}, "Tulip Writer", "Tulip");
    EXPECT_FALSE(m.files.isFile(kPrograms + "\\Tulip\\Tulip.lnk"));
    EXPECT_TRUE(m.files.isFile(kPrograms + "\\Tulip\\Added by the user.lnk"));
}

TEST_F(RemovalTest, NoStartMenuFolderRecorded) {
    // An empty folder name never names the (here empty) programs folder.
    fakes::MemoryMachine bare;
    platform::Machine bareMachine = bare.machine();
    Uninstall_RemoveShortcuts(bareMachine, {}, "Tulip Writer", "");
    EXPECT_TRUE(bare.files.isDirectory(kPrograms));
}

} // namespace
