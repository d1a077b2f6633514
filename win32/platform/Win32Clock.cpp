#include "win32/platform/Win32Clock.h"

#include <windows.h>

namespace win32 {

double Win32Clock::secondsSinceMidnight() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1000.0;
}

void Win32Clock::sleepMilliseconds(std::uint32_t ms) {
    Sleep(ms);
}

} // namespace win32
