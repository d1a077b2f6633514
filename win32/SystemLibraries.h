// Libraries of the system directory, and nothing from anywhere else. A
// program started from a download folder must never load a DLL planted
// beside it: the programs import only Known DLLs (which the loader always
// takes from the system), restrict the search for everything loaded later
// to the system directory first thing, and load any other library by its
// full path there.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// The first call of a program's entry point.
inline void RestrictLibrarySearchToSystem() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    // Looked up, not imported: systems without the call still start, and
    // then at least the current directory leaves the search.
    const auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!set || !set(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// Loads fileName from the system directory by its full path, its own
// imports from there too; null when it is not there.
inline HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    // The file name behind the folder, in the buffer's room to spare.
    std::size_t end = length;
    if (buffer[end - 1] != L'\\') buffer[end++] = L'\\';
    for (; *fileName && end < MAX_PATH; ++fileName) buffer[end++] = *fileName;
    if (*fileName) return nullptr;
    // Systems without the flag refuse it; the full path alone still pins
    // the library itself.
    HMODULE module = LoadLibraryExW(buffer, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryExW(buffer, nullptr, 0);
    return module;
}

// The common controls of the version the program's manifest asks for: the
// activation context maps the name to the system's side-by-side assembly
// before any folder is searched, while a full path to the system directory
// would load the old version 5 there. Without such a mapping, that one.
inline HMODULE LoadCommonControls() {
    ACTCTX_SECTION_KEYED_DATA redirected{};
    redirected.cbSize = sizeof(redirected);
    if (FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                 &redirected))
        return LoadLibraryExW(L"comctl32.dll", nullptr, 0);
    return LoadSystemLibrary(L"comctl32.dll");
}

} // namespace win32
