#include "shared/system/ShellLinks.h"
#include "shared/system/ShellRegistration.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

const std::string kPrograms = fakes::kProgramsFolder;
const std::string kDesktop = fakes::kDesktopFolder;

class ShellTest : public ::testing::Test {
protected:
    ShellTest() { m.files.addDirectory(kPrograms + "\\Demo\\Tools"); }

    // The target of the link file at `path`, or empty when there is none.
    std::string linkAt(const std::string& path) {
        auto it = m.shell.links.find(fakes::MemoryFileSystem::key(path));
        if (it == m.shell.links.end() || !m.files.isFile(path)) return {};
        EXPECT_EQ(it->second.arguments, "");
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
        EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, c.folder, "Run Demo"));
        EXPECT_FALSE(m.files.isFile(c.linkDir + "\\Run Demo.lnk"));
    }
}

TEST_F(ShellTest, RefusedFoldersAndNames) {
    struct Case {
        std::string folder, name;
    };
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

TEST_F(ShellTest, RemoveNeedsTheLinkAndNoSpecialFolderMeansFailure) {
    EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, "Demo", "None"));
    EXPECT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Demo", "C:\\d.exe"));
    m.shell.specialFolders.clear();
    EXPECT_FALSE(GFShellRegistration_CreateShellLink(machine, "Demo", "Demo", "C:\\d.exe"));
    EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, "..\\..\\Desktop", "Demo"));
    EXPECT_TRUE(m.files.isFile(kDesktop + "\\Demo.lnk"));
}

TEST_F(ShellTest, DirectoriesEndWithBackslash) {
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 2), kPrograms + "\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 0x10), kDesktop + "\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 99), "");
    EXPECT_EQ(GFShellRegistration_GetWindowsDirectory(machine), "C:\\WINDOWS\\");
    EXPECT_EQ(GFShellRegistration_GetSystemDirectory(machine), "C:\\WINDOWS\\SYSTEM32\\");

    m.shell.windowsDir = std::string("C:\\W\0junk", 9);  // cut at the first NUL
    m.shell.systemDir = "C:\\";
    m.shell.specialFolders[2] = "C:\\P\\";
    EXPECT_EQ(GFShellRegistration_GetWindowsDirectory(machine), "C:\\W\\");
    EXPECT_EQ(GFShellRegistration_GetSystemDirectory(machine), "C:\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 2), "C:\\P\\");
}

} // namespace
