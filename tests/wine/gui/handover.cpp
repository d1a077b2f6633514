// Plays the started uninstaller towards a copy: starts PROGRAM (a copy of
// Uninstall.exe) with ARGS and a real hand-over text in its environment that
// names NAMED as the started program, as the started uninstaller does, but
// with a file of the test's choosing. The copy's wait for the started
// program's end is over at once (the hand-over names a process that has
// ended), so this program waits for the copy's end itself, then prints and
// returns the exit code the copy reported (100 when it reported none, or
// ended with another).
// Usage: handover.exe NAMED PROGRAM [ARGS...]
//        handover.exe --end   (the process whose end the copy waits for)
#include "uninstaller/SelfRemoval.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kNoReport = 100;

bool run(std::string commandLine, BOOL inherit, PROCESS_INFORMATION& process) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &process))
        return true;
    std::fprintf(stderr, "handover: cannot start %s: error %lu\n", commandLine.c_str(), GetLastError());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--end") == 0) return 0;
    if (argc < 3) {
        std::fprintf(stderr, "usage: handover.exe NAMED PROGRAM [ARGS...]\n");
        return 2;
    }
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);

    // The "started program": a process that has ended already.
    PROCESS_INFORMATION ended{};
    if (!run("\"" + std::string(self) + "\" --end", FALSE, ended)) return 2;
    WaitForSingleObject(ended.hProcess, INFINITE);
    CloseHandle(ended.hThread);
    HANDLE launcher = nullptr;
    DuplicateHandle(GetCurrentProcess(), ended.hProcess, GetCurrentProcess(), &launcher,
                    SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE resultRead = nullptr, resultWrite = nullptr;
    if (!launcher || !CreatePipe(&resultRead, &resultWrite, &inheritable, 0) ||
        !SetHandleInformation(resultRead, HANDLE_FLAG_INHERIT, 0)) {
        std::fprintf(stderr, "handover: no handles: error %lu\n", GetLastError());
        return 2;
    }
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    const uninstaller::HandOver handOver{reinterpret_cast<std::uintptr_t>(launcher),
                                         reinterpret_cast<std::uintptr_t>(resultWrite), argv[1], folder};
    SetEnvironmentVariableA(uninstaller::kHandOverVariable, uninstaller::HandOver_Format(handOver).c_str());

    std::string commandLine = "\"" + std::string(argv[2]) + "\"";
    for (int i = 3; i < argc; ++i) commandLine += std::string(" ") + argv[i];
    PROCESS_INFORMATION copy{};
    if (!run(commandLine, TRUE, copy)) return 2;
    CloseHandle(copy.hThread);
    CloseHandle(resultWrite);

    DWORD reported = 0, read = 0, total = 0;
    auto* bytes = reinterpret_cast<char*>(&reported);
    while (total < sizeof reported && ReadFile(resultRead, bytes + total, sizeof reported - total, &read, nullptr) &&
           read > 0)
        total += read;
    WaitForSingleObject(copy.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(copy.hProcess, &code);
    std::printf("reported %lu, ended with %lu\n", total == sizeof reported ? reported : 0xFFFFFFFFul, code);
    std::fflush(stdout);
    if (total < sizeof reported || code != reported) return kNoReport;
    return static_cast<int>(reported);
}
