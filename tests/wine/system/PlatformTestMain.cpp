// The platform tests' main. A copy of this program started by the process
// tests (PLATFORM_TEST_CHILD set) only writes the arguments it got into a
// ".ran" file beside itself (its own folder and base name, as the machine
// tells them) and ends.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32FileSystem.h"
#include "win32/platform/Win32Processes.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    char child[8] = {};
    if (GetEnvironmentVariableA("PLATFORM_TEST_CHILD", child, sizeof child) > 0) {
        // Written through the machine: the folder may be named in any script.
        win32::Win32Processes processes;
        const auto info = processes.program();
        auto report = win32::Win32FileSystem().openWrite(info.directory + "\\" + info.baseName + ".ran");
        const auto* tail = reinterpret_cast<const std::uint8_t*>(info.commandLineTail.data());
        return report && report->write({tail, info.commandLineTail.size()}) && report->close() ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
