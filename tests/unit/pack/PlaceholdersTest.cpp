#include "ExtractorFixture.h"

namespace {

using namespace packtest;

struct PlaceholderCase {
    std::string programDir;
    std::string targetDir; // given to the extractor; empty: none yet
    std::string path;
    std::string expanded;
};


class Placeholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(Placeholders, ExpandOnlyAtTheStartInTheirOrder) {
    const auto& c = GetParam();
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    m.processes.info.directory = c.programDir;
    pack::SPACKCfrm x(machine, form);
    x.Form_Load();
    if (!c.targetDir.empty()) {
        m.files.addFile("C:\\p.bin", "no pack");
        x.SPackC_ExtractPack("C:\\p.bin", c.targetDir, false, nullptr, "", "");
    }
    EXPECT_EQ(x.SPackC_ExpandPath(c.path), c.expanded);
}

const std::string W = "C:\\WINDOWS\\";

INSTANTIATE_TEST_SUITE_P(
    AllRules, Placeholders,
    ::testing::Values(
        PlaceholderCase{"C:\\SETUP", "", "%windir%\\notepad.exe", W + "notepad.exe"},               // 1
        PlaceholderCase{"C:\\SETUP", "", "%windir%", W},                                            // 2
        PlaceholderCase{"C:\\SETUP", "", "%windir%tail", W},                                        // 2, rest dropped
        PlaceholderCase{"C:\\SETUP", "", "%winsys32dir%\\x.dll", W + "SYSTEM32\\x.dll"},            // 3
        PlaceholderCase{"C:\\SETUP", "", "%winsys32dir%", W + "SYSTEM32\\"},                        // 4
        PlaceholderCase{"C:\\SETUP", "", "%winsys32dir%more", W + "SYSTEM32\\"},                    // 4
        PlaceholderCase{"C:\\SETUP", "", "%winsysdir%\\a.drv", W + "SYSTEM\\a.drv"},                // 5
        PlaceholderCase{"C:\\SETUP", "", "%winsysdir%", W + "SYSTEM\\"},                            // 6
        PlaceholderCase{"C:\\SETUP", "", "%currentdir%\\data\\x", "C:\\SETUP\\data\\x"},            // 7
        PlaceholderCase{"C:\\SETUP\\", "", "%currentdir%", "C:\\SETUP\\"},                          // 8
        PlaceholderCase{"C:\\SETUP", "", "%rootdir%\\boot.ini", "C:\\boot.ini"},                    // 9
        PlaceholderCase{"C:\\SETUP", "", "%rootdir%", "C:\\"},                                      // 10
        PlaceholderCase{"C:\\SETUP", "D:\\App", "%userdir%\\bin\\a.exe", "D:\\App\\bin\\a.exe"},    // 11
        PlaceholderCase{"C:\\SETUP", "D:\\App\\", "%userdir%", "D:\\App\\"},                        // 12
        PlaceholderCase{"C:\\SETUP", "", "%userdir%\\a.txt", "\\a.txt"},                            // no target
        PlaceholderCase{"\\\\server\\share\\setup", "", "%rootdir%\\x", "\\\\server\\share\\x"},     // share root
        PlaceholderCase{"\\\\server\\", "", "%rootdir%\\x", "x"},                                   // no share
        PlaceholderCase{"C:\\SETUP", "", "%WINDIR%\\x", "%WINDIR%\\x"},                             // case counts
        PlaceholderCase{"C:\\SETUP", "", "C:\\%windir%\\x", "C:\\%windir%\\x"},                     // not at start
        PlaceholderCase{"C:\\SETUP", "", "plain.txt", "plain.txt"}));

// The setup program's work folder: the program's own folder's placeholder
// stands for it, set before the form loads or after; the root stays the
// program's.
TEST(WorkFolderPlaceholder, TheProgramsFolderPlaceholderFollowsTheWorkFolder) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    fakes::MemoryForm form;
    m.processes.info.directory = "\\\\server\\share\\setup";
    pack::GFSPackmod packmod(machine, form);
    packmod.GFSPack_SetWorkDir("C:\\Temp\\Setup-1\\");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), "C:\\Temp\\Setup-1\\Install.dat");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%"), "C:\\Temp\\Setup-1\\");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%rootdir%\\x"), "\\\\server\\share\\x");
    packmod.GFSPack_SetWorkDir("D:\\Work");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), "D:\\Work\\Install.dat");
    // None: the program's own folder, as for the stand-alone extractor.
    packmod.GFSPack_SetWorkDir("");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), "\\\\server\\share\\setup\\Install.dat");
}

} // namespace
