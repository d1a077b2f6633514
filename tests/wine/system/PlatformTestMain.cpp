// The platform tests' main. A copy of this program started by the process
// tests (PLATFORM_TEST_CHILD set) only writes the arguments it got into a
// ".ran" file beside itself and ends.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32Processes.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    char child[8] = {};
    if (GetEnvironmentVariableA("PLATFORM_TEST_CHILD", child, sizeof child) > 0) {
        win32::Win32Processes processes;
        const auto info = processes.program();
        return winetest::writeTextFile(info.directory + "\\" + info.baseName + ".ran", info.commandLineTail) ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
