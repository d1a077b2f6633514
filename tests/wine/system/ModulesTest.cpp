// The system modules of both programs, run through the Win32 machine against
// Wine's registry, file system, shell and drive mapping (with-drives.sh).
#include "shared/system/DirectoryCreation.h"
#include "shared/system/DriveType.h"
#include "shared/system/FreeSpace.h"
#include "shared/system/Rmod.h"
#include "shared/system/ShellRegistration.h"
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32Machine.h"

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

using namespace shared;

namespace {

using winetest::exists;
using winetest::readLink;
using winetest::usersFolder;

// The numeric values of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as signed 32-bit roots, the form
// the registry module takes.
constexpr std::int32_t kCurrentUser = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kLocalMachine = static_cast<std::int32_t>(0x80000002u);

class ModulesTest : public ::testing::Test {
protected:
    win32::Win32Machine win32;
    // Bound after win32 is constructed, because members are initialised in declaration order.
    platform::Machine& machine = win32.machine();
};

// This program has no title resource: its file's base name stands in. Drives
// without a medium fail their queries instead of asking the user.
TEST_F(ModulesTest, ProgramMachineIsTitledWithTheFileNameAndAsksNothingAboutDrives) {
    EXPECT_EQ(machine.processes.program().applicationTitle, "system_modules_test");
    // The machine sets the process error mode so that failing drive queries return errors without
    // showing a dialog.
    EXPECT_NE(GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
}

// ---------------------------------------------------------------- Rmod

struct StoredValue {
    // Stays -1 until the key is opened, so a test can tell "never queried" from a registry error.
    LONG status = -1;
    DWORD type = 0;
    std::string data;
};

StoredValue stored(HKEY root, const std::string& path, const std::string& name) {
    StoredValue value;
    HKEY key;
    value.status = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
    if (value.status != ERROR_SUCCESS) return value;
    char data[512] = {};
    DWORD size = sizeof data;
    value.status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size);
    // size includes the terminator for string values, so "the default" is read back as 12 bytes
    // ending in a NUL.
    if (value.status == ERROR_SUCCESS) value.data.assign(data, size);
    RegCloseKey(key);
    return value;
}

bool keyExists(HKEY root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

TEST_F(ModulesTest, RegistryValuesOfEveryTypeAreWrittenIntoNewKeys) {
    const std::string path = "Software\\Installer Modules Test\\Demo App";
    // The parent key must be absent, so every key below is newly created by Registry_SetValue
    // itself.
    ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Installer Modules Test"));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Path", "C:\\Program Files\\Demo\\", kRegistryString));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "", "the default", kRegistryString));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Bytes", "AB\x01", kRegistryBinary));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "NoBytes", "", kRegistryBinary));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Number", "305419896", kRegistryDword));
    // A type number other than the three named ones is still reported as success, yet no value is
    // stored: the read below finds none.
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Other", "x", 7));

    auto value = stored(HKEY_CURRENT_USER, path, "Path");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.data, std::string("C:\\Program Files\\Demo\\\0", 23));
    value = stored(HKEY_CURRENT_USER, path, "");
    EXPECT_EQ(value.data, std::string("the default\0", 12));
    value = stored(HKEY_CURRENT_USER, path, "Bytes");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(value.data, "AB\x01");
    value = stored(HKEY_CURRENT_USER, path, "NoBytes");
    ASSERT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(value.data, "");
    value = stored(HKEY_CURRENT_USER, path, "Number");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    // 305419896 is 0x12345678, stored as a little-endian DWORD: bytes 78 56 34 12.
    EXPECT_EQ(value.data, "\x78\x56\x34\x12");
    EXPECT_EQ(stored(HKEY_CURRENT_USER, path, "Other").status, ERROR_FILE_NOT_FOUND);

    // Writing again replaces.
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Path", "D:\\", kRegistryString));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, path, "Path").data, std::string("D:\\\0", 4));
}

TEST_F(ModulesTest, RegistryKeysAreCreatedAndDeletedLeavesFirst) {
    const std::string parent = "Software\\Installer Modules Keys";
    const std::string child = parent + "\\Child";
    EXPECT_TRUE(Registry_CreateKey(machine, kLocalMachine, child));
    EXPECT_TRUE(Registry_CreateKey(machine, kLocalMachine, child)); // exists: opened
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, child));
    // Deleting a key that still has a subkey fails and leaves it in place, so callers must delete
    // leaves first.
    EXPECT_FALSE(Registry_DeleteKey(machine, kLocalMachine, parent));
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, parent));
    EXPECT_TRUE(Registry_DeleteKey(machine, kLocalMachine, child));
    EXPECT_TRUE(Registry_DeleteKey(machine, kLocalMachine, parent));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, parent));
    // Deleting a key that no longer exists is reported as a failure.
    EXPECT_FALSE(Registry_DeleteKey(machine, kLocalMachine, parent));
}

TEST_F(ModulesTest, RegistryRefusesRootsThatAreNotPredefined) {
    // Roots outside the predefined handles are refused by all three calls, and nothing under
    // HKEY_CURRENT_USER is disturbed.
    EXPECT_FALSE(Registry_CreateKey(machine, 0x12345, "Software\\Installer Bad"));
    EXPECT_FALSE(Registry_SetValue(machine, 0x12345, "Software\\Installer Bad", "v", "x", kRegistryString));
    EXPECT_FALSE(Registry_DeleteKey(machine, 0x12345, "Software"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software"));
}

// Left in place for modules.sh, which reads it with "wine reg query".
TEST_F(ModulesTest, RegistryValuesForTheQueryTool) {
    const std::string path = "Software\\Installer Query Check";
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Path", "C:\\Program Files\\Demo\\", kRegistryString));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "", "default text", kRegistryString));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Bytes", "AB\x01", kRegistryBinary));
    EXPECT_TRUE(Registry_SetValue(machine, kCurrentUser, path, "Number", "305419896", kRegistryDword));
    EXPECT_TRUE(Registry_CreateKey(machine, kCurrentUser, path + "\\Gone"));
    EXPECT_TRUE(Registry_DeleteKey(machine, kCurrentUser, path + "\\Gone"));
}

// ---------------------------------------------------------------- folders

TEST_F(ModulesTest, FolderTextsEndWithABackslash) {
    // The expected texts show number 2 as the Start Menu programs folder and 0x10 as the desktop.
    // An unrecognised number such as 0x7F gives an empty text, not an error.
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 2),
              usersFolder() + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 0x10), usersFolder() + "\\Desktop\\");
    EXPECT_EQ(GFShellRegistration_GetSpecialFolder(machine, 0x7F), "");
    EXPECT_EQ(GFShellRegistration_GetWindowsDirectory(machine), "C:\\windows\\");
    EXPECT_EQ(GFShellRegistration_GetSystemDirectory(machine), "C:\\windows\\system32\\");
}

// ---------------------------------------------------------------- shell links

// The link's target and arguments as one command line.
std::string linkTarget(const std::string& path) {
    auto link = readLink(path);
    if (!link) return "<unreadable>";
    // Arguments, when present, are joined to the target with one space.
    return link->target + (link->arguments.empty() ? "" : " " + link->arguments);
}

TEST_F(ModulesTest, ShortcutsAreCreatedOnTheDesktopAndInTheStartMenuAndRemovedAgain) {
    const std::string programs = usersFolder() + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\";
    const std::string desktop = usersFolder() + "\\Desktop\\";
    const std::string target = "C:\\Program Files\\Demo\\demo.exe";
    ASSERT_TRUE(CreateDirectoryA((programs + "Demo").c_str(), nullptr));

    // The test expects this folder text to reach the user's desktop, while "\Demo" and "Demo" both
    // mean the Demo folder under Programs and "" means the Programs folder itself.
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Demo", target));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "\\Demo", "Demo", target));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Demo", "Read Me", "C:\\Program Files\\Demo\\readme.txt"));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "", "Demo Top", target));
    EXPECT_EQ(linkTarget(desktop + "Demo.lnk"), target);
    EXPECT_EQ(linkTarget(programs + "Demo\\Demo.lnk"), target);
    EXPECT_EQ(linkTarget(programs + "Demo\\Read Me.lnk"), "C:\\Program Files\\Demo\\readme.txt");
    EXPECT_EQ(linkTarget(programs + "Demo Top.lnk"), target);
    // A folder that does not exist is not made by a link.
    EXPECT_FALSE(GFShellRegistration_CreateShellLink(machine, "\\Missing", "Demo", target));
    EXPECT_FALSE(exists(programs + "Missing"));

    EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, "..\\..\\Desktop", "Demo"));
    EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, "\\Demo", "Demo"));
    EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, "\\Demo", "Read Me"));
    // Removal names the Programs top as "\", where creation used "".
    EXPECT_TRUE(GFShellRegistration_RemoveShellLink(machine, "\\", "Demo Top"));
    EXPECT_FALSE(exists(desktop + "Demo.lnk"));
    EXPECT_FALSE(exists(programs + "Demo\\Demo.lnk"));
    EXPECT_FALSE(exists(programs + "Demo\\Read Me.lnk"));
    EXPECT_FALSE(exists(programs + "Demo Top.lnk"));
    // Removing a link that is already gone reports failure.
    EXPECT_FALSE(GFShellRegistration_RemoveShellLink(machine, "..\\..\\Desktop", "Demo"));
}

// ---------------------------------------------------------------- drives

TEST_F(ModulesTest, DriveTypeNamesFollowTheDriveMapping) {
    // Drive letters as mapped by with-drives.sh; Q: is left unmapped, so its name is "ERROR".
    const std::pair<const char*, const char*> drives[] = {
        {"C:\\", "hd"},      {"R:\\", "cdrom"},   {"S:\\", "removable"},
        {"T:\\", "network"}, {"U:\\", "ramdisk"}, {"Q:\\", "ERROR"},
    };
    for (const auto& [root, name] : drives) EXPECT_EQ(Drive_GetTypeName(machine, root), name) << root;
}

TEST_F(ModulesTest, FreeSpaceIsTheCallersFullCountOrZero) {
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &free));
    const double bytes = GFFileAccess_GetFreeSpace(machine, "C:\\");
    EXPECT_GT(bytes, 0.0);
    // The whole 64-bit count (other programs may write meanwhile).
    EXPECT_NEAR(bytes, static_cast<double>(available.QuadPart), 256.0 * 1024 * 1024);
    // An unmapped drive and an empty path both give 0, not an error.
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "Q:\\"), 0.0);
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, ""), 0.0);
}

// ---------------------------------------------------------------- directories

std::string levels(const std::string& base, int count) {
    // Example: levels("C:\over\", 2) is "C:\over\d\d\".
    std::string path = base;
    for (int i = 0; i < count; ++i) path += "d\\";
    return path;
}

TEST_F(ModulesTest, DirectoriesAreCreatedLevelByLevelUpToTheLimit) {
    DirectoryCreationDepth depth;
    EXPECT_TRUE(Directory_CreateRecursive(machine, depth, "C:\\new\\sub\\deeper\\"));
    // The depth counter is back at 0 after every call, whether it succeeded or failed.
    EXPECT_EQ(depth.value, 0);
    EXPECT_TRUE(exists("C:\\new\\sub\\deeper"));
    EXPECT_TRUE(Directory_CreateRecursive(machine, depth, "C:\\new\\sub")); // exists

    ASSERT_TRUE(CreateDirectoryA("C:\\limit", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\over", nullptr));
    // Exactly 100 new levels is within the limit; 101 below fails before creating even the first
    // "d".
    EXPECT_TRUE(Directory_CreateRecursive(machine, depth, levels("C:\\limit\\", 100)));
    EXPECT_EQ(depth.value, 0);
    EXPECT_TRUE(exists(levels("C:\\limit\\", 100)));
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, levels("C:\\over\\", 101)));
    EXPECT_EQ(depth.value, 0);
    EXPECT_FALSE(exists("C:\\over\\d"));

    // No drive there.
    EXPECT_FALSE(Directory_CreateRecursive(machine, depth, "Q:\\app\\"));
    EXPECT_EQ(depth.value, 0);
}

} // namespace
