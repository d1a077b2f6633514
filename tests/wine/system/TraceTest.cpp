// The trace of failing Win32 calls: with INSTALLER_TRACE set, each failing
// call of the Win32 machine prints its name, its error code and what it was
// about; answers its caller asked for (a name that is not there) print
// nothing; without the variable nothing is printed at all. The calls run in
// a copy of this program (started with --calls), whose stderr is read back,
// since the variable is read once per process.
#include "tests/wine/system/WineTestSupport.h"
#include "win32/platform/Win32FileSystem.h"
#include "win32/platform/Win32Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kFolder[] = "C:\\trace-test\\";
constexpr std::uint32_t kCurrentUser = 0x80000001u;

// The lines the failing calls of makeCalls() must print, in order.
const std::vector<std::string> kTracedLines = {
    "installer: CreateFileW failed, error 3: C:\\no-such-folder\\a.txt",
    "installer: CopyFileW failed, error 2: C:\\trace-test\\missing.txt to C:\\trace-test\\copy.txt",
    "installer: CreateDirectoryW failed, error 3: C:\\no-such-folder\\sub",
    "installer: RegSetValueExW failed, error 6: Version",
    // A name that is no UTF-8 (ERROR_NO_UNICODE_TRANSLATION), as it was given.
    "installer: CreateFileW failed, error 1113: C:\\trace-test\\Caf\xE9.txt",
};

void makeCalls() {
    win32::Win32FileSystem files;
    win32::Win32Registry registry;
    const std::string folder = kFolder;
    CreateDirectoryA(folder.c_str(), nullptr);
    winetest::writeTextFile(folder + "taken.txt", "taken");
    CreateDirectoryA((folder + "full").c_str(), nullptr);
    winetest::writeTextFile(folder + "full\\inside.txt", "inside");

    // Answers, no failures: nothing to print.
    files.attributes(folder + "missing.txt");
    files.deleteFile(folder + "missing.txt");
    files.createNew(folder + "taken.txt");
    files.removeDirectory(folder + "full");
    platform::RegistryKey key = 0;
    registry.openKey(kCurrentUser, "Software\\Trace Test Missing", key);
    registry.deleteValue(kCurrentUser, "Software\\Trace Test Missing", "Version");
    registry.deleteKey(kCurrentUser, "Software\\Trace Test Missing");
    platform::RegistryKey inner = 0;
    registry.createKey(kCurrentUser, "Software\\Trace Test\\Inner", inner);
    registry.closeKey(inner);
    registry.deleteKey(kCurrentUser, "Software\\Trace Test"); // holds a subkey: stays

    // Failures, one line each.
    files.openRead("C:\\no-such-folder\\a.txt");
    files.copyFile(folder + "missing.txt", folder + "copy.txt", false);
    files.createDirectory("C:\\no-such-folder\\sub");
    const std::uint8_t data[] = {'2', 0};
    registry.setValue(0, "Version", 1, data);
    files.openRead(folder + "Caf\xE9.txt");
}

// Runs this program with --calls, INSTALLER_TRACE set to `trace` (unset
// when null), and returns what it wrote to stderr.
std::string tracedOutput(const char* trace, DWORD& exitCode) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    CreateDirectoryA(kFolder, nullptr);
    const std::string errorsPath = std::string(kFolder) + "stderr.txt";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE errors = CreateFileA(errorsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (errors == INVALID_HANDLE_VALUE || nothing == INVALID_HANDLE_VALUE) return "<no output file>";

    char saved[64] = {};
    const bool wasSet = GetEnvironmentVariableA("INSTALLER_TRACE", saved, sizeof saved) > 0;
    SetEnvironmentVariableA("INSTALLER_TRACE", trace);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    std::string commandLine = std::string("\"") + self + "\" --calls";
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableA("INSTALLER_TRACE", wasSet ? saved : nullptr);
    CloseHandle(errors);
    CloseHandle(nothing);
    if (!started) return "<not started>";
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string text = winetest::readTextFile(errorsPath);
    // Lines end as the C runtime writes them in text mode.
    std::string lines;
    for (char c : text)
        if (c != '\r') lines += c;
    return lines;
}

TEST(Win32Trace, EachFailingCallNamesItselfAndItsErrorAndAnswersAreSilent) {
    DWORD exitCode = 1;
    const std::string output = tracedOutput("1", exitCode);
    EXPECT_EQ(exitCode, 0u);
    std::string expected;
    for (const std::string& line : kTracedLines) expected += line + "\n";
    EXPECT_EQ(output, expected);
}

TEST(Win32Trace, NothingIsPrintedWithoutTheVariableOrWithZero) {
    for (const char* trace : {static_cast<const char*>(nullptr), "", "0"}) {
        SCOPED_TRACE(trace ? std::string("INSTALLER_TRACE=\"") + trace + "\"" : "INSTALLER_TRACE unset");
        DWORD exitCode = 1;
        EXPECT_EQ(tracedOutput(trace, exitCode), "");
        EXPECT_EQ(exitCode, 0u);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--calls") == 0) {
        makeCalls();
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
