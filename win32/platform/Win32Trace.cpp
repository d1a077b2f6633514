#include "win32/platform/Win32Trace.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace win32 {

bool traceEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("INSTALLER_TRACE");
        return value && *value && std::string(value) != "0";
    }();
    return enabled;
}

void traceFailure(const char* call, unsigned long error, const std::string& detail) {
    if (!traceEnabled()) return;
    std::string line = std::string("installer: ") + call + " failed, error " + std::to_string(error);
    if (!detail.empty()) line += ": " + detail;
    line += '\n';
    OutputDebugStringA(line.c_str());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void traceLastError(const char* call, const std::string& detail) {
    const DWORD error = GetLastError();
    traceFailure(call, error, detail);
}

} // namespace win32
