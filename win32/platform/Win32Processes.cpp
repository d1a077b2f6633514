#include "win32/platform/Win32Processes.h"

#include "win32/ProgramTitle.h"
#include "win32/platform/Win32Trace.h"

#include <windows.h>

#include <vector>

namespace win32 {
namespace {

std::string titleResource() {
    char buffer[256] = {};
    const int length = LoadStringA(GetModuleHandleA(nullptr), PROGRAM_TITLE_STRING_ID, buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string Win32Processes::moduleFileName() {
    // Grows the buffer until the whole name fits (long paths).
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            traceLastError("GetModuleFileNameA");
            return {};
        }
        if (length < buffer.size()) return std::string(buffer.data(), length);
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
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
    info.commandLineTail = commandLineTail(GetCommandLineA());
    return info;
}

std::string Win32Processes::currentDirectory() {
    std::string folder(MAX_PATH, '\0');
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder.resize(length);
        length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    }
    if (length == 0 || length >= folder.size()) {
        traceLastError("GetCurrentDirectoryA");
        return {};
    }
    folder.resize(length);
    return folder;
}

std::uint32_t Win32Processes::start(const std::string& commandLine, bool focus) {
    if (commandLine.empty()) return 0;
    // A whole command line that names an existing file is that program, even
    // with blanks in its path: quoted, so that the system cannot read a
    // shorter path ("C:\Program Files\x.exe" as "C:\Program") as the program.
    std::string line = commandLine;
    const DWORD found = GetFileAttributesA(commandLine.c_str());
    if (commandLine.front() != '"' && found != INVALID_FILE_ATTRIBUTES && !(found & FILE_ATTRIBUTE_DIRECTORY))
        line = '"' + commandLine + '"';

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION process{};
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        traceLastError("CreateProcessA", line);
        return 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

} // namespace win32
