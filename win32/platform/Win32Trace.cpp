#include "win32/platform/Win32Trace.h"

#include "win32/platform/WideText.h"

#include <windows.h>

#include <algorithm>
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

void traceFailure(const char* call, unsigned long error, const std::string& detail,
                  std::initializer_list<unsigned long> answers) {
    if (!traceEnabled() || std::find(answers.begin(), answers.end(), error) != answers.end()) return;
    // The caller may still read the error after the trace.
    const DWORD lastError = GetLastError();
    std::string line = std::string("installer: ") + call + " failed, error " + std::to_string(error);
    if (!detail.empty()) line += ": " + detail;
    line += '\n';
    // The debugger is shown what can be shown; stderr gets the bytes as they are.
    if (const auto wide = toWide(line)) OutputDebugStringW(wide.c_str());
    // The C library's stderr is entry 2 of its table of streams, taken from
    // the library itself: the stderr macro asks a wrapper in the import
    // library, whose unwind tables would be the program's only ones.
    FILE* const errors = &_iob[2];
    std::fputs(line.c_str(), errors);
    std::fflush(errors);
    SetLastError(lastError);
}

void traceLastError(const char* call, const std::string& detail, std::initializer_list<unsigned long> answers) {
    const DWORD error = GetLastError();
    traceFailure(call, error, detail, answers);
}

} // namespace win32
