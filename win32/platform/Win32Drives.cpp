#include "win32/platform/Win32Drives.h"

#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

namespace win32 {
namespace {

using GetDiskFreeSpaceExFunction = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Looked up at run time: systems without the call fall back to the 32-bit
// cluster counts.
GetDiskFreeSpaceExFunction extendedFreeSpaceCall() {
    static const auto function = [] {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<GetDiskFreeSpaceExFunction>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExW")))
                      : nullptr;
    }();
    return function;
}

} // namespace

std::uint32_t Win32Drives::driveType(const std::string& root) {
    // The system reads an empty root as the current directory's drive; an
    // empty root names no drive here.
    if (root.empty()) return DRIVE_NO_ROOT_DIR;
    const auto wide = toWide(root, "GetDriveTypeW");
    return wide ? GetDriveTypeW(wide.c_str()) : DRIVE_NO_ROOT_DIR;
}

platform::FreeSpaceQuery Win32Drives::freeBytesAvailable(const std::string& root, std::uint64_t& bytes) {
    bytes = 0;
    const auto call = extendedFreeSpaceCall();
    if (!call) return platform::FreeSpaceQuery::NotAvailable;
    if (root.empty()) return platform::FreeSpaceQuery::Failed;
    const auto wide = toWide(root, "GetDiskFreeSpaceExW");
    if (!wide) return platform::FreeSpaceQuery::Failed;
    ULARGE_INTEGER available{}, total{}, free{};
    if (!call(wide.c_str(), &available, &total, &free)) {
        traceLastError("GetDiskFreeSpaceExW", root);
        return platform::FreeSpaceQuery::Failed;
    }
    bytes = available.QuadPart;
    return platform::FreeSpaceQuery::Ok;
}

bool Win32Drives::diskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                                std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) {
    bytesPerSector = sectorsPerCluster = freeClusters = 0;
    if (root.empty()) return false;
    const auto wide = toWide(root, "GetDiskFreeSpaceW");
    if (!wide) return false;
    DWORD sectors = 0, bytes = 0, free = 0, total = 0;
    if (!GetDiskFreeSpaceW(wide.c_str(), &sectors, &bytes, &free, &total)) {
        traceLastError("GetDiskFreeSpaceW", root);
        return false;
    }
    bytesPerSector = bytes;
    sectorsPerCluster = sectors;
    freeClusters = free;
    return true;
}

} // namespace win32
