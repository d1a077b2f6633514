/*
 * Exercises the link and shortcut-folder helpers against an in-memory machine whose shell reports
 * a programs folder and a desktop folder. Folder texts are resolved below the programs folder:
 * forward slashes, leading or trailing backslashes and "." steps are accepted, and ".." is
 * accepted only for the climb that lands exactly on the desktop. Other climbs, drive or device
 * prefixes, and names with a separator or colon are refused without creating anything. Length
 * limits are counted in UTF-16 units, and a too-long path shows one message titled Setup. Emptied
 * folders are removed upward until the programs folder or a level that still holds something.
 */
#include "shared/system/ShellLinks.h"
#include "shared/system/ShellLinksMessages.h"
#include "shared/system/ShellRegistration.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shared;

namespace {

// Paths of the two special folders the fake shell reports; every expected link path is built from
// them.
const std::string kPrograms = fakes::kProgramsFolder;
const std::string kDesktop = fakes::kDesktopFolder;

class ShellTest : public ::testing::Test {
protected:
    // Demo\Tools exists before each test because creating a link needs its folder to exist
    // already, as the "Missing" case shows.
    ShellTest() { m.files.addDirectory(kPrograms + "\\Demo\\Tools"); }

    // The target of the link file at `path`, or empty when there is none.
    std::string linkAt(const std::string& path) {
        // A link counts only if the fake shell recorded it under the file system's key for the
        // path and the file also exists. Every link made in these tests must carry no arguments.
        auto it = m.shell.links.find(fakes::MemoryFileSystem::key(path));
        if (it == m.shell.links.end() || !m.files.isFile(path)) return {};
        EXPECT_EQ(it->second.details.arguments, "");
        return it->second.target;
    }

    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
};

TEST_F(ShellTest, FoldersRelativeToTheProgramsFolder) {
    struct Case {
        std::string folder;
        std::string linkDir;
    };
    // Each folder text with the directory its link must land in. Separators are normalised and "."
    // steps drop out. An empty text or a lone backslash means the programs folder itself, and the
    // two-level climb reaches the desktop in any letter case.
    for (const auto& c : std::vector<Case>{{"Demo", kPrograms + "\\Demo"},
                                           {"\\Demo", kPrograms + "\\Demo"},
                                           {"\\Demo\\", kPrograms + "\\Demo"},
                                           {"Demo\\Tools", kPrograms + "\\Demo\\Tools"},
                                           {"Demo/Tools", kPrograms + "\\Demo\\Tools"},
                                           {"Demo\\.\\Tools", kPrograms + "\\Demo\\Tools"},
                                           {"", kPrograms},
                                           {"\\", kPrograms},
                                           {"..\\..\\Desktop", kDesktop},
                                           {"..\\..\\DESKTOP\\", kDesktop}}) {
        SCOPED_TRACE(c.folder);
        EXPECT_TRUE(GFShellRegistration_CreateShellLink(machine, c.folder, "Run Demo", "C:\\Demo\\demo.exe"));
        EXPECT_EQ(linkAt(c.linkDir + "\\Run Demo.lnk"), "C:\\Demo\\demo.exe");
        // Removal takes the same folder text and must delete the file, so no case leaves a link
        // for the next.
        EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, c.folder, "Run Demo"));
        EXPECT_FALSE(m.files.isFile(c.linkDir + "\\Run Demo.lnk"));
    }
}

TEST_F(ShellTest, RefusedFoldersAndNames) {
    struct Case {
        std::string folder, name;
    };
    // Each pair must fail both creation and removal; the check after the loop proves no case left
    // a link behind.
    for (const auto& c : std::vector<Case>{{"Missing", "L"},            // the folder must exist
                                           {"..", "L"},                 // climbing out
                                           {"Demo\\..\\..\\x", "L"},
                                           {"..\\Desktop", "L"},
                                           {"..\\..\\Desktop\\x", "L"},
                                           {"Demo", ""},
                                           {"Demo", ".."},
                                           {"Demo", "a\\b"},
                                           {"Demo", "a/b"},
                                           {"Demo", "a:b"}}) {
        SCOPED_TRACE(c.folder + " | " + c.name);
        EXPECT_FALSE(GFShellRegistration_CreateShellLink(machine, c.folder, c.name, "C:\\x.exe"));
        EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, c.folder, c.name));
    }
    EXPECT_TRUE(m.shell.links.empty());
}

// A script's own shortcut folder is made below the programs folder with its
// missing levels; a text that would lead anywhere else makes nothing at all.
TEST_F(ShellTest, ShortcutFolderIsMadeBelowTheProgramsFolderOnly) {
    struct Case {
        std::string folder;
        bool exists;                      // afterwards
        std::vector<std::string> made;    // below the programs folder
    };
    // made lists the levels expected to appear, outermost first. An existing folder, the programs
    // folder or the desktop succeeds with nothing new. Absolute, drive-relative and
    // extended-length paths, a colon in a name, and any climb other than exactly to the desktop
    // fail and make nothing.
    for (const auto& c : std::vector<Case>{{"Tools", true, {"Tools"}},
                                           {"Tools\\Extra", true, {"Tools", "Tools\\Extra"}},
                                           {"/Tools/Extra/", true, {"Tools", "Tools\\Extra"}},
                                           {"\\Tools", true, {"Tools"}},
                                           {"Demo\\Tools\\More", true, {"Demo\\Tools\\More"}},
                                           {"Demo", true, {}},
                                           {"", true, {}},
                                           {"..\\..\\Desktop", true, {}},
                                           {"..", false, {}},
                                           {"..\\Tools", false, {}},
                                           {"Tools\\..\\..\\Evil", false, {}},
                                           {"C:\\Evil", false, {}},
                                           {"D:Evil", false, {}},
                                           {"\\\\?\\C:\\Evil", false, {}},
                                           {"Tools\\a:b", false, {}},
                                           {"..\\..\\Desktop\\Tools", false, {}}}) {
        SCOPED_TRACE(c.folder);
        // A fresh machine per case, so levels made by one case cannot satisfy the next.
        fakes::MemoryMachine fresh;
        fresh.files.addDirectory(kPrograms + "\\Demo\\Tools");
        platform::Machine freshMachine = fresh.machine();
        const auto before = fresh.files.allPaths();
        EXPECT_EQ(ShellLink_CreateFolder(freshMachine, c.folder), c.exists);
        std::vector<std::string> expected = before;
        // Expected paths use the fake's key form, which is what allPaths returns. Both lists are
        // sorted, so the order of creation is not compared.
        for (const std::string& level : c.made) expected.push_back(fakes::MemoryFileSystem::key(kPrograms + "\\" + level));
        std::sort(expected.begin(), expected.end());
        auto after = fresh.files.allPaths();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected);
    }
}

// The Start menu keeps the shell's limits, counted in UTF-16 units as the
// system counts them: a character of two or three UTF-8 bytes is one unit,
// one of four bytes (beyond the Basic Multilingual Plane) two.
TEST_F(ShellTest, LinksAndTheirFoldersKeepTheShellsLimits) {
    const auto repeat = [](const std::string& text, std::size_t times) {
        std::string out;
        while (times-- > 0) out += text;
        return out;
    };
    // U+1F600 in UTF-8: four bytes, which form a surrogate pair in UTF-16.
    const std::string smile = "\xF0\x9F\x98\x80";  // two units
    // Units left for a link name in the programs folder: "\" NAME ".lnk".
    const std::size_t room = kShellLinkPathLimit - kPrograms.size() - 5;
    const std::string target = "C:\\Demo\\demo.exe";
    // One unit longer than the path limit, so its first kShellLinkPathLimit units are the longest
    // target accepted.
    const std::string longTarget = "C:\\" + std::string(kShellLinkPathLimit - 2, 'a');  // 260 units
    struct Case {
        std::string name, target;
        bool created;
    };
    // room ASCII letters fit and one more does not. Two-byte Cyrillic and three-byte CJK letters
    // cost one unit each, so the same counts hold. The emoji costs two units, so room - 2 letters
    // plus the emoji fit and room - 1 letters plus it do not.
    for (const auto& c : std::vector<Case>{{std::string(room, 'a'), target, true},
                                           {std::string(room + 1, 'a'), target, false},
                                           {repeat("\xD0\x94", room), target, true},       // Cyrillic
                                           {repeat("\xE6\x96\x87", room), target, true},  // Chinese
                                           {repeat("\xE6\x96\x87", room + 1), target, false},
                                           {std::string(room - 2, 'a') + smile, target, true},
                                           {std::string(room - 1, 'a') + smile, target, false},
                                           {"Demo", longTarget.substr(0, kShellLinkPathLimit), true},
                                           {"Demo", longTarget, false}}) {
        SCOPED_TRACE(c.name + " -> " + c.target);
        fakes::MemoryMachine fresh;
        platform::Machine freshMachine = fresh.machine();
        const std::string link = kPrograms + "\\" + c.name + ".lnk";
        // An empty folder text puts the link straight into the programs folder, with default link
        // details.
        EXPECT_EQ(ShellLink_Create(freshMachine, "", c.name, c.target, {}), c.created);
        EXPECT_EQ(fresh.files.isFile(link), c.created);
        if (c.created) {
            EXPECT_TRUE(fresh.messages.shown.empty());
        } else {
            ASSERT_EQ(fresh.messages.shown.size(), 1u);
            // A refused link writes no file and shows exactly one message, naming the full link
            // path.
            EXPECT_EQ(fresh.messages.shown[0].text, shelllinks_messages::linkTooLong(link));
            EXPECT_EQ(fresh.messages.shown[0].title, "Setup");
        }
    }
    // A folder for links: one unit less room than the folder limit leaves
    // for "\" NAME is the longest that is made.
    const std::size_t folderRoom = kShellFolderPathLimit - kPrograms.size() - 1;
    // The programs folder, a backslash and folderRoom letters make a path of exactly
    // kShellFolderPathLimit units, which is made. One more letter is refused with the folder
    // message.
    for (const auto& [name, made] : std::vector<std::pair<std::string, bool>>{
             {repeat("\xD0\x94", folderRoom), true}, {repeat("\xD0\x94", folderRoom + 1), false}}) {
        fakes::MemoryMachine fresh;
        platform::Machine freshMachine = fresh.machine();
        EXPECT_EQ(ShellLink_CreateFolder(freshMachine, name), made);
        EXPECT_EQ(fresh.files.isDirectory(kPrograms + "\\" + name), made);
        if (!made) {
            ASSERT_EQ(fresh.messages.shown.size(), 1u);
            EXPECT_EQ(fresh.messages.shown[0].text, shelllinks_messages::folderTooLong(kPrograms + "\\" + name));
        }
    }
}

TEST_F(ShellTest, ShortcutFolderNeedsTheProgramsFolder) {
    // In this fake, entry 2 is what GetSpecialFolder(2) reports as the programs folder; without
    // it, the shortcut folder cannot be placed.
    m.shell.specialFolders.erase(2);
    EXPECT_FALSE(ShellLink_CreateFolder(machine, "Tools"));
    // A programs folder that does not exist is not created along with the shortcut folder, so the
    // call fails and C:\Missing stays absent.
    m.shell.specialFolders[2] = "C:\\Missing\\Programs";
    EXPECT_FALSE(ShellLink_CreateFolder(machine, "Tools"));  // never the programs folder itself
    EXPECT_FALSE(m.files.isDirectory("C:\\Missing"));
}

// Emptied shortcut folders go, deepest first, up to the programs folder; a
// level that still holds something keeps itself and those above it.
TEST_F(ShellTest, EmptyShortcutFoldersAreRemovedUpToTheProgramsFolder) {
    // Tools\Extra\Deep is a chain of empty levels, and Kept holds a link beside its empty Sub.
    // Busy holds an empty Empty and a Full that is not empty. Outside sits next to the programs
    // folder, not below it.
    m.files.addDirectory(kPrograms + "\\Tools\\Extra\\Deep");
    m.files.addFile(kPrograms + "\\Kept\\Other.lnk", "LINK");
    m.files.addDirectory(kPrograms + "\\Kept\\Sub");
    m.files.addDirectory(kPrograms + "\\Busy\\Empty");
    m.files.addDirectory(kPrograms + "\\Busy\\Full\\Inner");
    m.files.addDirectory("C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Outside");
    // The empty, root, desktop, climbing and missing folder texts must remove nothing, not even
    // the programs or desktop folder. The calls return nothing, so only the resulting tree is
    // checked.
    for (const char* folder : {"Tools\\Extra\\Deep", "Kept\\Sub", "Busy\\Empty", "", "\\", "..\\..\\Desktop",
                               "..\\Outside", "Missing\\Level"})
        ShellLink_RemoveEmptyFolders(machine, folder);
    // Deep, Extra and Tools all went, since each became empty once the level below it was removed.
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Tools"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Kept\\Sub"));
    EXPECT_TRUE(m.files.isFile(kPrograms + "\\Kept\\Other.lnk"));
    EXPECT_FALSE(m.files.isDirectory(kPrograms + "\\Busy\\Empty"));
    EXPECT_TRUE(m.files.isDirectory(kPrograms + "\\Busy\\Full\\Inner"));  // a subfolder keeps Busy
    EXPECT_TRUE(m.files.isDirectory(kPrograms));
    EXPECT_TRUE(m.files.isDirectory(kDesktop));
    EXPECT_TRUE(m.files.isDirectory("C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Outside"));
}

TEST_F(ShellTest, RemoveNeedsTheLinkAndNoSpecialFolderMeansFailure) {
    // Removing a link that was never made fails.
    EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, "Demo", "None"));
    EXPECT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Demo", "C:\\d.exe"));
    // With no special folders at all, creation fails, and the existing desktop link is neither
    // found nor removed.
    m.shell.specialFolders.clear();
    EXPECT_FALSE(GFShellRegistration_CreateShellLink(machine, "Demo", "Demo", "C:\\d.exe"));
    EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, "..\\..\\Desktop", "Demo"));
    EXPECT_TRUE(m.files.isFile(kDesktop + "\\Demo.lnk"));
}

TEST_F(ShellTest, DirectoriesEndWithBackslash) {
    // Folders come back with a trailing backslash added; an unknown folder id gives an empty
    // string.
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 2), kPrograms + "\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 0x10), kDesktop + "\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 99), "");
    EXPECT_EQ(GFShellRegistration_GetWindowsDirectory(machine), "C:\\WINDOWS\\");
    EXPECT_EQ(GFShellRegistration_GetSystemDirectory(machine), "C:\\WINDOWS\\SYSTEM32\\");

    // Only the part before the NUL is used. A backslash is added only when one is missing, so
    // "C:\" and "C:\P\" come back unchanged.
    m.shell.windowsDir = std::string("C:\\W\0junk", 9);  // cut at the first NUL
    m.shell.systemDir = "C:\\";
    m.shell.specialFolders[2] = "C:\\P\\";
    EXPECT_EQ(GFShellRegistration_GetWindowsDirectory(machine), "C:\\W\\");
    EXPECT_EQ(GFShellRegistration_GetSystemDirectory(machine), "C:\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 2), "C:\\P\\");
}

} // namespace
