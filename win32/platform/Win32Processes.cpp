#include "win32/platform/Win32Processes.h"

#include "win32/ProgramTitle.h"
#include "win32/platform/Win32FileSystem.h"
#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <vector>

namespace win32 {
namespace {

std::string titleResource() {
    wchar_t buffer[256] = {};
    const int length = LoadStringW(GetModuleHandleW(nullptr), PROGRAM_TITLE_STRING_ID, buffer, 256);
    return length > 0 ? toUtf8(buffer, length).value_or(std::string()) : std::string();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string Win32Processes::moduleFileName() {
    // Grows the buffer until the whole name fits (long paths).
    for (std::size_t size = MAX_PATH; size <= 32768; size *= 2) {
        WideText buffer(size);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(size));
        if (length == 0) {
            traceLastError("GetModuleFileNameW");
            return {};
        }
        if (length < size) return fromSystemPath(buffer.c_str(), static_cast<int>(length)).value_or(std::string());
    }
    return {};
}

std::string Win32Processes::commandLine() {
    if (auto line = toUtf8(GetCommandLineW())) return *line;
    // A surrogate without its pair is no text the core can read: the
    // arguments become a byte that no switch holds, so that the line is
    // refused (exit code 1) rather than read without the part that was lost.
    traceLastError("GetCommandLineW");
    return "\"\" \xFF";
}

std::string Win32Processes::commandLineTail(const std::string& commandLine) {
    std::size_t i = 0;
    while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
    if (i < commandLine.size() && commandLine[i] == '"') {
        // A quoted program name ends at its closing quote.
        const std::size_t close = commandLine.find('"', i + 1);
        i = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && !isBlank(commandLine[i])) ++i;
    }
    while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
    return commandLine.substr(i);
}

platform::ProgramInfo Win32Processes::program() {
    platform::ProgramInfo info;
    const std::string path = moduleFileName();
    const std::size_t slash = path.find_last_of('\\');
    std::string fileName = path;
    if (slash != std::string::npos) {
        // A program in a drive's root keeps the root's "\" ("C:\").
        info.directory = path.substr(0, slash == 2 && path[1] == ':' ? slash + 1 : slash);
        fileName = path.substr(slash + 1);
    }
    const std::size_t dot = fileName.find_last_of('.');
    info.baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    info.applicationTitle = titleResource();
    if (info.applicationTitle.empty()) info.applicationTitle = info.baseName;
    info.commandLineTail = commandLineTail(commandLine());
    return info;
}

std::string Win32Processes::currentDirectory() {
    WideText folder(MAX_PATH);
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder = WideText(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    }
    if (length == 0 || length >= folder.size()) {
        traceLastError("GetCurrentDirectoryW");
        return {};
    }
    return fromSystemPath(folder.c_str(), static_cast<int>(length)).value_or(std::string());
}

std::uint32_t Win32Processes::start(const std::string& commandLine, bool focus) {
    if (commandLine.empty()) return 0;
    // A whole command line that names an existing file is that program, even
    // with blanks in its path: quoted, so that the system cannot read a
    // shorter path ("C:\Program Files\x.exe" as "C:\Program") as the program.
    const auto found = Win32FileSystem().attributes(commandLine);
    const bool quoted = commandLine.front() != '"' && found && !found->directory;
    WideText line = toWide(quoted ? '"' + commandLine + '"' : commandLine, "CreateProcessW");
    if (!line) return 0;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION process{};
    // The call may write into the command line.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        traceLastError("CreateProcessW", commandLine);
        return 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

} // namespace win32
