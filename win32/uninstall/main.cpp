// The uninstaller: its progress window on the Win32 forms layer and the
// Windows machine. The whole run happens in the window's load; the program
// ends when it returns.
#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmLayout.h"
#include "uninstaller/SelfRemoval.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32Machine.h"
#include "win32/uninstall/HandOver.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    win32::Win32Machine win32Machine;
    // Started in the installation folder, the run moves to a copy of this
    // program, which can delete this one's file (uninstaller/SelfRemoval.h).
    auto copy = win32::HandOverCopy::fromEnvironment();
    if (!copy)
        if (const auto copyExitCode = win32::HandOver_RunCopy(win32Machine.machine())) return *copyExitCode;
    // The copy works on the started program's folder and log.
    win32::OriginalProgramProcesses originalProgram(win32Machine.processes, copy ? copy->originalProgram() : "");
    platform::Processes& processes = copy ? static_cast<platform::Processes&>(originalProgram) : win32Machine.processes;
    platform::Machine machine{win32Machine.files,    win32Machine.drives, win32Machine.registry,
                              win32Machine.shell,    win32Machine.messages, win32Machine.clock,
                              processes,             win32Machine.windows};

    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, uninstaller::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    uninstaller::Mfrm mfrm(form, machine);
    events.target = &mfrm;
    mfrm.Form_Load();
    const int exitCode = 0;
    if (!copy) return exitCode;
    return copy->finish(exitCode, [&] {
        if (mfrm.Removed && mfrm.AllFilesRemoved)
            uninstaller::Uninstall_RemoveOwnFiles(machine, copy->originalProgram(), mfrm.Directories);
    });
}
