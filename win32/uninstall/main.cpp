// The uninstaller: its progress window on the Win32 forms layer and the
// Windows machine. The whole run happens in the window's load; the program
// ends when it returns. With /S the same steps run on no window.
#include "shared/unattended/CommandLine.h"
#include "shared/unattended/LoggingMachine.h"
#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmLayout.h"
#include "uninstaller/Unattended.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using uninstaller::UninstallExitCode;
    win32::Win32Machine machine;
    const shared::CommandLine commandLine =
        shared::CommandLine_Parse(machine.processes.program().commandLineTail, false);
    if (commandLine.silent)
        return static_cast<int>(uninstaller::Uninstall_MainUnattended(machine.machine(), commandLine));
    if (!commandLine.valid()) {
        machine.messages.show(uninstaller::Uninstall_UsageText(commandLine.error), platform::MessageButtons::Ok,
                              platform::MessageIcon::Exclamation, kUninstallTitle);
        return static_cast<int>(UninstallExitCode::BadCommandLine);
    }
    // A log asked for with the window: the same lines, the boxes shown as usual.
    shared::ActionLog log;
    if (commandLine.logPath && !log.open(machine.files, *commandLine.logPath)) {
        machine.messages.show("Sorry, the log file '" + *commandLine.logPath + "' cannot be created.",
                              platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, kUninstallTitle);
        return static_cast<int>(UninstallExitCode::BadCommandLine);
    }
    shared::LoggedMessageBoxes loggedBoxes(log, &machine.messages);
    shared::LoggingMachine logged(machine.machine(), log, loggedBoxes, true);

    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, uninstaller::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    uninstaller::Mfrm mfrm(form, commandLine.logPath ? logged.machine() : machine.machine());
    events.target = &mfrm;
    const UninstallExitCode code = mfrm.Form_Load();
    log.writeResult(static_cast<int>(code), uninstaller::UninstallExitCode_Text(code));
    return static_cast<int>(code);
}
