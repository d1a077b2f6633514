// Prints what Windows reads of a program's face, one line each: the fixed
// version, the strings of the US English Unicode table, the number of icons
// and the picture sizes of the first icon group: versioninfo PATH
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text) {
    // The first call only measures. n counts the terminator, so "ab" gives n = 3 and a string of 2
    // bytes. An empty text gives n = 1, and the second call is skipped.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The sizes of the pictures of the program's first icon group (the one the
// shell shows), in the group's order.
std::string iconPictures(const wchar_t* path) {
    // Loaded as a data file, so its resources can be read without running the program's code.
    const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "(cannot load)";
    std::wstring name;
    ULONG_PTR number = 0;
    struct First {
        std::wstring* name;
        ULONG_PTR* number;
    } first{&name, &number};
    EnumResourceNamesW(
        module, reinterpret_cast<LPCWSTR>(RT_GROUP_ICON),
        [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR param) -> BOOL {
            auto* f = reinterpret_cast<First*>(param);
            // Groups can be named by an integer ID or by a string; whichever kind the first group
            // has is stored through the param pointer.
            if (IS_INTRESOURCE(found)) *f->number = reinterpret_cast<ULONG_PTR>(found);
            else *f->name = found;
            // Returning FALSE stops the enumeration after the first group.
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    const HRSRC resource = FindResourceW(module, name.empty() ? MAKEINTRESOURCEW(number) : name.c_str(),
                                         reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    std::string sizes;
    if (resource) {
        const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
        const DWORD size = SizeofResource(module, resource);
        // A group resource starts with a 6-byte header whose bytes 4 and 5 hold the entry count,
        // little-endian. Each 14-byte entry after it begins with the width and height bytes.
        const unsigned count = size >= 6 ? group[4] | group[5] << 8 : 0;
        // The size check stops at the end of the resource even when the count claims more entries.
        for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= size; ++i) {
            const unsigned w = group[6 + 14 * i], h = group[6 + 14 * i + 1];
            // A stored width or height of 0 means 256, so such an entry prints as "256x256".
            sizes += (sizes.empty() ? "" : " ") + std::to_string(w ? w : 256) + "x" + std::to_string(h ? h : 256);
        }
    }
    FreeLibrary(module);
    return sizes.empty() ? "(none)" : sizes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    DWORD handle = 0;
    // Returns 0 for a file without version resources; the error code is printed for that case.
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    if (size == 0) {
        std::printf("no version information (error %lu)\n", GetLastError());
        return 1;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(argv[1], 0, size, block.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\" yields the fixed version block. Each version is two DWORDs split into four
    // 16-bit parts, e.g. 0x00010002/0x00030004 prints 1.2.3.4.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
        std::printf("file version %lu.%lu.%lu.%lu, product version %lu.%lu.%lu.%lu, type %lu\n",
                    fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF, fixed->dwProductVersionMS >> 16,
                    fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
                    fixed->dwProductVersionLS & 0xFFFF, fixed->dwFileType);
    DWORD* translation = nullptr;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
        length >= 4)
        std::printf("translation %04lx %04lx\n", *translation & 0xFFFF, *translation >> 16);
    for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright", L"ProductName",
                               L"ProductVersion"}) {
        // Queries only this one language and code page table, so strings stored under another
        // translation print as "(none)".
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value)
            std::printf("%s: %s\n", utf8(key).c_str(), utf8(value).c_str());
        else
            std::printf("%s: (none)\n", utf8(key).c_str());
    }
    // An icon index of -1 with no output arrays makes ExtractIconExW return the number of icons in
    // the file.
    std::printf("icons: %u, pictures %s\n", ExtractIconExW(argv[1], -1, nullptr, nullptr, 0),
                iconPictures(argv[1]).c_str());
    return 0;
}
