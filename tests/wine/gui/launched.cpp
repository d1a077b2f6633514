// Stands in for an installed application: when started it writes
// "launched.txt" beside its own file, holding its command line in UTF-8, and
// ends. Its folder may be named in any script.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::wstring marker(path, length);
    marker.resize(marker.find_last_of(L'\\') + 1);
    marker += L"launched.txt";
    const wchar_t* line = GetCommandLineW();
    std::string commandLine(static_cast<std::size_t>(lstrlenW(line)) * 3, '\0');
    commandLine.resize(static_cast<std::size_t>(WideCharToMultiByte(
        CP_UTF8, 0, line, lstrlenW(line), commandLine.data(), static_cast<int>(commandLine.size()), nullptr, nullptr)));
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool ok = WriteFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size()), &written, nullptr);
    CloseHandle(file);
    return ok ? 0 : 1;
}
