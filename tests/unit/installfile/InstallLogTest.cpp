/*
 * Tests how InstallLog_Write writes the uninstall log into the target folder and deletes the setup
 * script, how InstallLog_FolderEntries turns created folders into log records, and how
 * File_DeleteIfPresent decides what to delete. The fixture puts the script file and the target
 * folder into an in-memory machine. It also builds a script with one application, one file and one
 * registry entry. Each InstallLog_Write call takes the target folder, the script path and
 * uninstallFilePath, and the tests check that the call has rewritten that path to the log's final
 * place.
 */
#include "shared/installfile/InstallLog.h"

#include "shared/installfile/InstallFile.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

constexpr const char* kScript = "C:\\SETUP\\Install.dat";

class InstallLogTest : public ::testing::Test {
protected:
    InstallLogTest() {
        m.files.addFile(kScript, "InstallFile\r\n");
        m.files.addDirectory("C:\\Program Files\\Demo");
        script.Application = {"", "Demo", "%APP%\\demo.exe", "Demo"};
        script.Files = {{"", "%APP%\\demo.exe", true}};
        // The cast is needed because 0x80000001u does not fit a signed 32-bit value, so brace
        // initialization would reject it as narrowing.
        script.RegistryEntries = {{static_cast<std::int32_t>(0x80000001u), "Software\\Demo", "", "x"}};
    }

    fakes::MemoryMachine m;
    InstallScript script;
    // The path starts outside the target folder, and the tests expect InstallLog_Write to replace
    // it with the target folder plus "Uninstall.dat".
    std::string uninstallFilePath = "C:\\SETUP\\Uninstall.dat";
};

TEST_F(InstallLogTest, WritesTheLogIntoTheTargetAndDeletesTheScript) {
    // The earlier log is 1000 bytes, so the exact byte match below shows it is replaced whole
    // rather than appended to or partly overwritten.
    m.files.addFile("C:\\Program Files\\Demo\\Uninstall.dat", std::string(1000, 'o'));  // an earlier log
    const std::string targetDir = "C:\\Program Files\\Demo\\";
    auto machine = m.machine();
    EXPECT_TRUE(InstallLog_Write(machine, {targetDir, kScript, uninstallFilePath}, script));

    EXPECT_EQ(uninstallFilePath, "C:\\Program Files\\Demo\\Uninstall.dat");
    EXPECT_EQ(m.files.fileBytes(uninstallFilePath), InstallFile_Serialize(script));
    EXPECT_FALSE(m.files.isFile(kScript));

    InstallScript back;
    EXPECT_EQ(InstallFile_Read(machine, uninstallFilePath, back), InstallFileStatus::Ok);
    EXPECT_EQ(back, script);
}

TEST_F(InstallLogTest, UnwritableTargetIsReportedAndTheScriptStillGoes) {
    m.files.protect("C:\\Program Files\\Demo");
    // The expected path below still has a single backslash between the folder and "Uninstall.dat".
    const std::string targetDir = "C:\\Program Files\\Demo";  // a missing "\" is added
    auto machine = m.machine();
    EXPECT_FALSE(InstallLog_Write(machine, {targetDir, kScript, uninstallFilePath}, script));
    EXPECT_EQ(uninstallFilePath, "C:\\Program Files\\Demo\\Uninstall.dat");
    // A failed write shows exactly one message, the InstallFile_Write error, and InstallLog_Write
    // returns false.
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_EQ(m.messages.shown[0].text,
              "internal error in InstallFile_Write(): file 'C:\\Program Files\\Demo\\Uninstall.dat not found !");
    // The script is deleted even though the log could not be written.
    EXPECT_FALSE(m.files.isFile(kScript));
}

// The folders the installation created ride along behind the files, read
// back as they were written; the wizard's script itself is left as it was.
TEST_F(InstallLogTest, CreatedFoldersRoundTripThroughTheLog) {
    const std::string targetDir = "C:\\Program Files\\Demo\\";
    const InstallScript before = script;
    auto machine = m.machine();
    EXPECT_TRUE(InstallLog_Write(machine, {targetDir, kScript, uninstallFilePath}, script,
                                 {"C:\\Program Files\\Demo\\", "C:\\Program Files\\Demo\\Data\\"}));
    // The folder records go only into the written log, and the caller's script is left unchanged.
    EXPECT_EQ(script, before);

    InstallScript back;
    ASSERT_EQ(InstallFile_Read(machine, uninstallFilePath, back), InstallFileStatus::Ok);
    InstallScript expected = script;
    // Folder records come after all file entries with the flag false, and the target folder itself
    // is stored as "%userdir%\\".
    expected.Files.push_back({"", "%userdir%\\", false});
    expected.Files.push_back({"", "%userdir%\\Data\\", false});
    EXPECT_EQ(back, expected);
}

TEST_F(InstallLogTest, FolderRecordsNeverCrowdOutTheFiles) {
    // With one slot left and two created folders, only the outer folder "C:\\Program Files\\"
    // fits, so the log ends at exactly kInstallScriptMaxEntries entries.
    script.Files.assign(kInstallScriptMaxEntries - 1, FileEntry{"", "%userdir%\\a.dat", false});
    auto machine = m.machine();
    EXPECT_TRUE(InstallLog_Write(machine, {"C:\\Program Files\\Demo\\", kScript, uninstallFilePath}, script,
                                 {"C:\\Program Files\\", "C:\\Program Files\\Demo\\"}));
    InstallScript back;
    ASSERT_EQ(InstallFile_Read(machine, uninstallFilePath, back), InstallFileStatus::Ok);
    ASSERT_EQ(back.Files.size(), kInstallScriptMaxEntries);
    EXPECT_EQ(back.Files.back(), (FileEntry{"", "C:\\Program Files\\", false}));
}

TEST(InstallLogFolders, RecordsOfTheCreatedFolders) {
    struct Case {
        const char* name;
        std::string targetDir;
        std::vector<std::string> created;
        std::vector<std::string> recorded;
        // By default the room is the full entry limit, and the "no room" case sets it to 1, which
        // keeps only the first record in parents-first order.
        std::size_t room = kInstallScriptMaxEntries;
    };
    const std::string target = "C:\\Games\\Tulip\\";
    for (const Case& c : std::vector<Case>{
             {"the target folder", target, {target}, {"%userdir%\\"}},
             {"a level above it stays absolute", target, {"C:\\Games\\", target}, {"C:\\Games\\", "%userdir%\\"}},
             {"subfolders in any letter case",
              target,
              {"c:\\games\\tulip\\", "C:\\GAMES\\TULIP\\Data\\Saves\\"},
              {"%userdir%\\", "%userdir%\\Data\\Saves\\"}},
             {"parents first",
              target,
              {"C:\\Games\\Tulip\\Data\\", "C:\\Games\\Tulip\\", "D:\\Other\\", "C:\\Games\\"},
              {"D:\\Other\\", "C:\\Games\\", "%userdir%\\", "%userdir%\\Data\\"}},
             {"named twice, without its backslash, empty",
              target,
              {"C:\\Games\\Tulip", "c:\\games\\TULIP\\", ""},
              {"%userdir%\\"}},
             {"a folder beside the target that begins like it", target, {"C:\\Games\\Tulip2\\"}, {"C:\\Games\\Tulip2\\"}},
             {"a target without its backslash", "C:\\Games\\Tulip", {target + "Data"}, {"%userdir%\\Data\\"}},
             {"no room", target, {"C:\\Games\\", target}, {"C:\\Games\\"}, 1},
             {"nothing created", target, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<FileEntry> expected;
        for (const std::string& path : c.recorded) expected.push_back({"", path, false});
        EXPECT_EQ(InstallLog_FolderEntries(c.targetDir, c.created, c.room), expected);
    }
}

TEST(FileDeleteIfPresent, DeletesOnlyExistingPlainFiles) {
    fakes::MemoryMachine m;
    m.files.addFile("C:\\d\\plain.dat", "x");
    m.files.addFile("C:\\d\\hidden.dat", "x", {.hidden = true});
    m.files.addFile("C:\\d\\system.dat", "x", {.system = true});
    m.files.addFile("C:\\d\\readonly.dat", "x", {.readOnly = true});
    m.files.addDirectory("C:\\d\\sub");
    auto machine = m.machine();
    struct Case {
        std::string path;
        bool deleted;
    };
    // Only an existing plain file is deleted and gives true. Empty paths, folders, missing files
    // and hidden, system or read-only files give false.
    for (const auto& c : std::vector<Case>{{"", false},
                                           {"C:\\d\\", false},
                                           {"C:\\d\\sub", false},
                                           {"C:\\d\\none.dat", false},
                                           {"C:\\d\\hidden.dat", false},
                                           {"C:\\d\\system.dat", false},
                                           {"C:\\d\\readonly.dat", false},
                                           {"C:\\d\\plain.dat", true}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(File_DeleteIfPresent(machine, c.path), c.deleted);
    }
    EXPECT_FALSE(m.files.isFile("C:\\d\\plain.dat"));
    EXPECT_TRUE(m.files.isFile("C:\\d\\hidden.dat"));
    EXPECT_TRUE(m.files.isFile("C:\\d\\readonly.dat"));
    EXPECT_TRUE(m.files.isDirectory("C:\\d\\sub"));
    // Every refusal is silent, so no message is shown.
    EXPECT_TRUE(m.messages.shown.empty());
}

} // namespace
