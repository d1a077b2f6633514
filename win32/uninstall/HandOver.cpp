#include "win32/uninstall/HandOver.h"

#include "shared/base/PathText.h"
#include "uninstaller/SelfRemoval.h"
#include "win32/platform/Win32Processes.h"
#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <vector>

namespace win32 {

namespace {

// How long the copy waits for the started program to end after reporting
// its exit code: the started program ends as soon as it has read it.
constexpr DWORD kLauncherEndWaitMs = 60000;

// The environment variable's name as the "W" calls take it.
WideText handOverVariable() { return toWide(uninstaller::kHandOverVariable); }

// Closes a handle once, when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void close() {
        if (h_) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_;
};

} // namespace

std::optional<int> HandOver_RunCopy(platform::Machine& machine) {
    if (!uninstaller::HandOver_IsWanted(machine, machine.processes.program())) return std::nullopt;
    const std::string self = Win32Processes::moduleFileName();
    const std::string temp = shared::withBackslashUnlessEmpty(machine.shell.temporaryDirectory());
    if (self.empty() || temp.empty()) return std::nullopt;
    const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() * 2654435761u);
    const std::string copy = uninstaller::HandOver_WriteCopy(machine.files, self, temp, seed);
    if (copy.empty()) return std::nullopt;
    const auto wideCopy = toSystemPath(copy, "CreateFileW");
    const auto wideTemp = toWide(temp, "CreateProcessW");
    if (!wideCopy || !wideTemp) {
        machine.files.deleteFile(copy);
        return std::nullopt;
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The system deletes the copy's file when the last handle of this open
    // closes: the copy inherits it and holds it until it ends.
    Handle deleteOnClose(CreateFileW(wideCopy.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inheritable,
                                     OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!deleteOnClose) {
        traceLastError("CreateFileW", "delete on close: " + copy);
        machine.files.deleteFile(copy);
        return std::nullopt;
    }
    Handle launcher;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), launcher.out(),
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        traceLastError("DuplicateHandle");
        return std::nullopt;  // closing deleteOnClose deletes the copy
    }
    Handle resultRead, resultWrite;
    if (!CreatePipe(resultRead.out(), resultWrite.out(), &inheritable, 0) ||
        !SetHandleInformation(resultRead.get(), HANDLE_FLAG_INHERIT, 0)) {
        traceLastError("CreatePipe");
        return std::nullopt;
    }

    // The copy works in the temporary folder: the caller's relative names
    // (/LOG=un.log) go with it as this program's current folder.
    const uninstaller::HandOver handOver{reinterpret_cast<std::uintptr_t>(launcher.get()),
                                         reinterpret_cast<std::uintptr_t>(resultWrite.get()), self,
                                         machine.processes.currentDirectory()};
    // The user's arguments, exactly as given.
    const std::string tail = Win32Processes::commandLineTail(Win32Processes::commandLine());
    const auto value = toWide(uninstaller::HandOver_Format(handOver), "SetEnvironmentVariableW");
    auto commandLine = toWide("\"" + copy + "\"" + (tail.empty() ? "" : " " + tail), "CreateProcessW");
    if (!value || !commandLine) return std::nullopt;  // closing deleteOnClose deletes the copy
    const WideText variable = handOverVariable();
    SetEnvironmentVariableW(variable.c_str(), value.c_str());
    STARTUPINFOW own{};
    GetStartupInfoW(&own);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = own.dwFlags & STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
    PROCESS_INFORMATION process{};
    // The copy works in the temporary folder: a current folder inside the
    // installation folder would keep that folder from being removed.
    const BOOL started = CreateProcessW(wideCopy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        wideTemp.c_str(), &startup, &process);
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    if (!started) {
        traceLastError("CreateProcessW", copy);
        return std::nullopt;
    }
    Handle copyProcess(process.hProcess);
    CloseHandle(process.hThread);
    // Only the copy's handles stay open: the copy's end then closes the
    // pipe (a copy that dies unreported is seen) and deletes its file.
    resultWrite.close();
    deleteOnClose.close();
    launcher.close();

    DWORD code = 0, read = 0, total = 0;
    auto* bytes = reinterpret_cast<char*>(&code);
    while (total < sizeof code && ReadFile(resultRead.get(), bytes + total, sizeof code - total, &read, nullptr) &&
           read > 0)
        total += read;
    if (total < sizeof code) {
        // Ended without reporting: its own exit code stands.
        WaitForSingleObject(copyProcess.get(), INFINITE);
        if (!GetExitCodeProcess(copyProcess.get(), &code)) traceLastError("GetExitCodeProcess");
    }
    return static_cast<int>(code);
}

std::optional<HandOverCopy> HandOverCopy::fromEnvironment() {
    const WideText variable = handOverVariable();
    const DWORD size = GetEnvironmentVariableW(variable.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    WideText buffer(size);
    const DWORD length = GetEnvironmentVariableW(variable.c_str(), buffer.data(), size);
    SetEnvironmentVariableW(variable.c_str(), nullptr);
    if (length == 0 || length >= size) return std::nullopt;
    const auto text = toUtf8(buffer.c_str(), static_cast<int>(length));
    if (!text) return std::nullopt;
    const auto handOver = uninstaller::HandOver_Parse(*text);
    if (!handOver) return std::nullopt;
    auto* launcher = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handOver->launcher));
    auto* pipe = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handOver->resultPipe));
    // Handles this process really holds, of the kinds handed over.
    if (GetProcessId(launcher) == 0 || GetFileType(pipe) != FILE_TYPE_PIPE) {
        traceLastError("hand-over handles");
        return std::nullopt;
    }
    return HandOverCopy(launcher, pipe, handOver->originalProgram, handOver->callerDirectory);
}

int HandOverCopy::finish(int exitCode, const std::function<void()>& removeOwnFiles) {
    DWORD written = 0;
    const DWORD code = static_cast<DWORD>(exitCode);
    if (!WriteFile(resultPipe_, &code, sizeof code, &written, nullptr)) traceLastError("WriteFile", "exit code");
    CloseHandle(resultPipe_);
    if (WaitForSingleObject(launcher_, kLauncherEndWaitMs) != WAIT_OBJECT_0)
        traceLastError("WaitForSingleObject", "the started uninstaller");
    // An open handle of an ended process still holds its program file.
    CloseHandle(launcher_);
    removeOwnFiles();
    return exitCode;
}

platform::ProgramInfo OriginalProgramProcesses::program() {
    return uninstaller::HandOver_OriginalProgram(inner_.program(), originalProgram_);
}

std::string OriginalProgramProcesses::currentDirectory() {
    return callerDirectory_.empty() ? inner_.currentDirectory() : callerDirectory_;
}

} // namespace win32
