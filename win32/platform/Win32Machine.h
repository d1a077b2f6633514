// The whole machine of a Windows program: one object per interface, made
// once in the program's entry point and handed to the core as
// platform::Machine.
//
//     win32::Win32Machine machine;
//     runProgram(machine.machine());
#pragma once

#include "shared/platform/Platform.h"
#include "win32/platform/Win32Clock.h"
#include "win32/platform/Win32Drives.h"
#include "win32/platform/Win32FileSystem.h"
#include "win32/platform/Win32MessageBoxes.h"
#include "win32/platform/Win32Processes.h"
#include "win32/platform/Win32Registry.h"
#include "win32/platform/Win32Shell.h"
#include "win32/platform/Win32WindowList.h"

namespace win32 {

class Win32Machine {
public:
    // Also stops the system from asking the user about drives without a
    // medium: such drives simply fail the query.
    Win32Machine();
    Win32Machine(const Win32Machine&) = delete;
    Win32Machine& operator=(const Win32Machine&) = delete;

    platform::Machine& machine() { return machine_; }

    Win32FileSystem files;
    Win32Drives drives;
    Win32Registry registry;
    Win32Shell shell;
    Win32Processes processes;
    Win32MessageBoxes messages;
    Win32Clock clock;
    Win32WindowList windows;

private:
    platform::Machine machine_;
};

} // namespace win32
