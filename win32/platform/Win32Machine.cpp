/*
 * Builds the machine: processes is declared before messages, so it exists when messages asks it
 * for the title.
 */
#include "win32/platform/Win32Machine.h"

#include <windows.h>

namespace win32 {

Win32Machine::Win32Machine()
    : messages(processes.program().applicationTitle),
      machine_{files, drives, registry, shell, messages, clock, processes, windows} {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

} // namespace win32
