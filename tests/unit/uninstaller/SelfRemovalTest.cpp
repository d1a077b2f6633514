// The uninstaller's own files after a complete removal, and the hand-over
// from the program the user started to its copy.
#include "uninstaller/SelfRemoval.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace uninstaller;

TEST(HandOver, TextRoundTripsAndOtherTextsAreNoHandOver) {
    const HandOver h{0x1C4, 0x2A0, "C:\\Program Files\\Tulip;Writer\\Uninstall.exe"};
    EXPECT_EQ(HandOver_Format(h), "452;672;C:\\Program Files\\Tulip;Writer\\Uninstall.exe");
    EXPECT_EQ(HandOver_Parse(HandOver_Format(h)), h);
    for (const char* text : {"", "452", "452;672", "452;672;", "452;672;Uninstall.exe", "452;672;C:\\Apps\\",
                             "0;672;C:\\a.exe", "452;0;C:\\a.exe", "x;672;C:\\a.exe", "452;-1;C:\\a.exe",
                             "452 ;672;C:\\a.exe", ";672;C:\\a.exe", "99999999999999999999;1;C:\\a.exe"}) {
        EXPECT_EQ(HandOver_Parse(text), std::nullopt) << text;
    }
}

TEST(HandOver, CopySeesTheStartedProgramsFolderAndName) {
    const platform::ProgramInfo copy{"C:\\Users\\u\\Temp", "Uninstall-1A2B3C4D", "Uninstall", "/S"};
    struct Case {
        const char *original, *directory, *baseName;
    };
    for (const auto& c : std::vector<Case>{{"C:\\Apps\\Tulip\\Uninstall.exe", "C:\\Apps\\Tulip", "Uninstall"},
                                           {"C:\\Uninstall.exe", "C:\\", "Uninstall"},
                                           {"\\\\server\\share\\app\\Remove", "\\\\server\\share\\app", "Remove"}}) {
        SCOPED_TRACE(c.original);
        const auto info = HandOver_OriginalProgram(copy, c.original);
        EXPECT_EQ(info.directory, c.directory);
        EXPECT_EQ(info.baseName, c.baseName);
        EXPECT_EQ(info.applicationTitle, "Uninstall");
        EXPECT_EQ(info.commandLineTail, "/S");  // the arguments as the user gave them
    }
}

TEST(HandOver, WantedOnlyBesideTheLog) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    const platform::ProgramInfo program{"C:\\Apps\\Tulip", "Uninstall", "Uninstall", ""};
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.exe", "MZ");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));  // only the missing log's message: no copy
    m.files.addDirectory("C:\\Apps\\Tulip\\Uninstall.dat");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Other\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));
    m.files.addFile("C:\\Apps\\Tulip\\Uninstall.dat.txt", "InstallFile\r\n");
    EXPECT_FALSE(HandOver_IsWanted(machine, program));

    fakes::MemoryMachine m2;
    platform::Machine machine2 = m2.machine();
    m2.files.addFile("C:\\Apps\\Tulip\\Uninstall.dat", "InstallFile\r\n");
    EXPECT_TRUE(HandOver_IsWanted(machine2, program));
}

// What is left of the installation folder once the copy has removed the
// started program and the log.
struct OwnFilesCase {
    const char* name;
    std::string folder;                // the started program's folder, with "\"
    std::vector<std::string> others;   // files in it besides the program and the log
    bool folderStays;
};
void PrintTo(const OwnFilesCase& c, std::ostream* os) { *os << c.name; }
class OwnFiles : public ::testing::TestWithParam<OwnFilesCase> {};

TEST_P(OwnFiles, ProgramAndLogGoTheFolderOnlyWhenEmptyAndTheApplicationsOwn) {
    const OwnFilesCase& c = GetParam();
    fakes::MemoryMachine m;
    m.shell.specialFolders[0x26] = "C:\\Program Files";
    m.shell.specialFolders[0x28] = "C:\\Users\\user";
    platform::Machine machine = m.machine();
    m.files.addDirectory(c.folder);
    m.files.addFile(c.folder + "Uninstall.exe", "MZ");
    m.files.addFile(c.folder + "Uninstall.dat", "InstallFile\r\n");
    for (const auto& other : c.others) m.files.addFile(c.folder + other, "kept");
    const UninstallDirectories dirs{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", c.folder, c.folder + "Uninstall.dat"};

    EXPECT_TRUE(Uninstall_RemoveOwnFiles(machine, c.folder + "Uninstall.exe", dirs));
    EXPECT_FALSE(m.files.isFile(c.folder + "Uninstall.exe"));
    EXPECT_FALSE(m.files.isFile(c.folder + "Uninstall.dat"));
    EXPECT_EQ(m.files.isDirectory(c.folder), c.folderStays);
    for (const auto& other : c.others) EXPECT_TRUE(m.files.isFile(c.folder + other)) << other;
    EXPECT_TRUE(m.clock.sleeps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFiles,
    ::testing::Values(OwnFilesCase{"Emptied", "C:\\Apps\\Tulip\\", {}, false},
                      OwnFilesCase{"KeptFile", "C:\\Apps\\Tulip\\", {"settings.ini"}, true},
                      OwnFilesCase{"KeptFileBelow", "C:\\Apps\\Tulip\\", {"data\\settings.ini"}, true},
                      OwnFilesCase{"DriveRoot", "D:\\", {}, true},
                      OwnFilesCase{"ProgramFiles", "C:\\Program Files\\", {}, true},
                      OwnFilesCase{"ProgramFilesOtherCase", "c:\\PROGRAM FILES\\", {}, true},
                      OwnFilesCase{"Profile", "C:\\Users\\user\\", {}, true},
                      OwnFilesCase{"WindowsFolder", "C:\\WINDOWS\\", {}, true},
                      OwnFilesCase{"Desktop", std::string(fakes::kDesktopFolder) + "\\", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnFilesInUse, ProgramThatStaysInUseKeepsTheLogAndTheFolder) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    const std::string folder = "C:\\Apps\\Tulip\\";
    m.files.addFile(folder + "Uninstall.exe", "MZ");
    m.files.addFile(folder + "Uninstall.dat", "InstallFile\r\n");
    m.files.lockFile(folder + "Uninstall.exe");
    const UninstallDirectories dirs{"C:\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM32\\", folder, folder + "Uninstall.dat"};

    EXPECT_FALSE(Uninstall_RemoveOwnFiles(machine, folder + "Uninstall.exe", dirs));
    EXPECT_TRUE(m.files.isFile(folder + "Uninstall.exe"));
    EXPECT_TRUE(m.files.isFile(folder + "Uninstall.dat"));  // the uninstaller can still run
    EXPECT_EQ(m.clock.sleeps, std::vector<std::uint32_t>(kOwnFileTries - 1, kOwnFileRetryMs));

    // Freed while it is retried: it goes, and the rest with it.
    struct Unlocking final : platform::Clock {
        fakes::MemoryMachine& m;
        std::string path;
        int sleeps = 0;
        Unlocking(fakes::MemoryMachine& m, std::string path) : m(m), path(std::move(path)) {}
        double secondsSinceMidnight() override { return 0; }
        void sleepMilliseconds(std::uint32_t) override {
            if (++sleeps == 3) m.files.unlockFile(path);
        }
    } clock(m, folder + "Uninstall.exe");
    platform::Machine unlocking{m.files, m.drives, m.registry, m.shell, m.messages, clock, m.processes, m.windows};
    EXPECT_TRUE(Uninstall_RemoveOwnFiles(unlocking, folder + "Uninstall.exe", dirs));
    EXPECT_EQ(clock.sleeps, 3);
    EXPECT_FALSE(m.files.isFile(folder + "Uninstall.dat"));
    EXPECT_FALSE(m.files.isDirectory(folder));
}

} // namespace
