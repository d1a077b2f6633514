// The uninstaller: its progress window on the Win32 forms layer and the
// Windows machine. The whole run happens in the window's load; the program
// ends when it returns. With /S the same steps run on no window.
#include "shared/base/PathText.h"
#include "shared/unattended/ProgramFrontDoor.h"
#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmLayout.h"
#include "uninstaller/SelfRemoval.h"
#include "uninstaller/Unattended.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32Machine.h"
#include "win32/platform/Win32Processes.h"
#include "win32/uninstall/HandOver.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    using uninstaller::UninstallExitCode;
    win32::Win32Machine win32Machine;
    // Started in the installation folder, the run moves to a copy of this
    // program, which can delete this one's file (uninstaller/SelfRemoval.h).
    // The copy gets the same arguments, so /S and /LOG= carry over.
    auto copy = win32::HandOverCopy::fromEnvironment();
    // The program file the run leaves in place with its log, for a later run
    // that finishes the removal; empty when they may go.
    std::string keptProgram;
    if (!copy && uninstaller::HandOver_IsWanted(win32Machine.machine(), win32Machine.processes.program())) {
        if (const auto copyExitCode = win32::HandOver_RunCopy(win32Machine.machine())) return *copyExitCode;
        // No copy could be made or started (no usable temporary folder): the
        // removal runs here, and this program cannot delete its own file.
        keptProgram = win32::Win32Processes::moduleFileName();
    }
    // The copy works on the started program's folder and log, with its
    // caller's current folder.
    win32::OriginalProgramProcesses originalProgram(win32Machine.processes, copy ? copy->originalProgram() : "",
                                                    copy ? copy->callerDirectory() : "");
    platform::Processes& processes = copy ? static_cast<platform::Processes&>(originalProgram) : win32Machine.processes;
    platform::Machine machine{win32Machine.files,    win32Machine.drives, win32Machine.registry,
                              win32Machine.shell,    win32Machine.messages, win32Machine.clock,
                              processes,             win32Machine.windows};
    // The copy deletes only the uninstaller it was made from.
    if (copy && !uninstaller::HandOver_IsStartedProgram(
                    machine, copy->originalProgram(), win32::Win32Processes::moduleFileName(),
                    shared::withBackslash(processes.program().directory) + "Uninstall.dat"))
        keptProgram = copy->originalProgram();

    // What the run leaves for the copy's last step: after a complete removal
    // the program file, the log and the emptied folder go too.
    bool removedAll = false;
    UninstallDirectories directories;
    const auto noteRun = [&](const uninstaller::Mfrm& mfrm) {
        removedAll = mfrm.Removed && mfrm.AllFilesRemoved;
        directories = mfrm.Directories;
    };
    // One copy of the ending for every way out.
    const auto finish = [&](int exitCode) __attribute__((noinline)) {
        if (!copy) return exitCode;
        return copy->finish(exitCode, [&] {
            if (removedAll) uninstaller::Uninstall_RemoveOwnFiles(machine, copy->originalProgram(), directories);
        });
    };

    shared::ProgramFrontDoor door(machine, uninstaller::Uninstall_ProgramDoor(), processes.program().commandLineTail);
    if (door.windowless()) return finish(static_cast<int>(uninstaller::Uninstall_MainUnattended(door, noteRun, keptProgram)));
    if (const auto code = door.open()) return finish(*code);

    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, uninstaller::MfrmLayout(), events);
    if (!form.create()) return finish(1);
    form.centreOnScreen();

    uninstaller::Mfrm mfrm(form, door.machine());
    mfrm.KeptProgram = keptProgram;
    events.target = &mfrm;
    const UninstallExitCode code = mfrm.Form_Load();
    uninstaller::Uninstall_LogKeptFiles(mfrm, door.log());
    door.close(static_cast<int>(code));
    noteRun(mfrm);
    return finish(static_cast<int>(code));
}
