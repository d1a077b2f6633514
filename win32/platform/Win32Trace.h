// A trace of failing Win32 calls: the call's name, the system's error code
// and what it was about. Off unless the environment variable
// INSTALLER_TRACE is set (to anything but "0"); then each line goes to the
// debugger output and to stderr (which Wine shows on its console even for a
// window program). The programs' behaviour does not change either way.
#pragma once

#include <string>

namespace win32 {

bool traceEnabled();

// Records that `call` failed with `error` (a GetLastError() or a returned
// status code).
void traceFailure(const char* call, unsigned long error, const std::string& detail = {});

// The same with GetLastError(), read first thing so nothing overwrites it.
void traceLastError(const char* call, const std::string& detail = {});

} // namespace win32
