// A trace of failing Win32 calls: the call's name, the system's error code
// and what it was about. Off unless the environment variable
// INSTALLER_TRACE is set (to anything but "0"); then each line goes to the
// debugger output and to stderr (which Wine shows on its console even for a
// window program). The programs' behaviour does not change either way.
#pragma once

#include <initializer_list>
#include <string>

namespace win32 {

bool traceEnabled();

// Records that `call` failed with `error` (a GetLastError() or a returned
// status code), unless `error` is one of `answers`: the codes by which the
// call answers what its caller asked (the name is not there, the folder is
// not empty), which are no failure. GetLastError() is the same afterwards.
void traceFailure(const char* call, unsigned long error, const std::string& detail = {},
                  std::initializer_list<unsigned long> answers = {});

// The same with GetLastError(), read first thing so nothing overwrites it.
void traceLastError(const char* call, const std::string& detail = {},
                    std::initializer_list<unsigned long> answers = {});

} // namespace win32
