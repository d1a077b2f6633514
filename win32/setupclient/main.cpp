// The setup program: the wizard form on the Win32 forms layer and the
// Windows machine; with /S the same wizard steps on no window.
#include "client/Mfrm.h"
#include "client/MfrmLayout.h"
#include "client/SetupFileCheck.h"
#include "client/Unattended.h"
#include "client/compression/Compression.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "shared/unattended/CommandLine.h"
#include "shared/unattended/LoggingMachine.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32CodecLibrary.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    win32::RestrictLibrarySearchToSystem();
    win32::Win32Machine machine;
    win32::Win32CodecLibrary codecLibrary;
    const shared::CommandLine commandLine =
        shared::CommandLine_Parse(machine.processes.program().commandLineTail, true);
    if (commandLine.silent)
        return static_cast<int>(client::Setup_MainUnattended(machine.machine(), &codecLibrary, commandLine));
    if (!commandLine.valid()) {
        machine.messages.show(client::Setup_UsageText(commandLine.error), platform::MessageButtons::Ok,
                              platform::MessageIcon::Exclamation, "Setup");
        return static_cast<int>(client::SetupExitCode::BadCommandLine);
    }
    // A damaged or cut-off setup file is refused before any window or file
    // is made (with /S the unattended run checks it and logs why).
    if (!client::Setup_VerifySetupFile(machine.machine()))
        return static_cast<int>(client::SetupExitCode::SetupFileDamaged);
    // A log asked for with the window: the same lines, the boxes shown as usual.
    shared::ActionLog log;
    if (commandLine.logPath && !log.open(machine.files, *commandLine.logPath)) {
        machine.messages.show("Sorry, the log file '" + *commandLine.logPath + "' cannot be created.",
                              platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, "Setup");
        return static_cast<int>(client::SetupExitCode::BadCommandLine);
    }
    shared::LoggedMessageBoxes loggedBoxes(log, &machine.messages);
    shared::LoggingMachine logged(machine.machine(), log, loggedBoxes, false);
    platform::Machine& used = commandLine.logPath ? logged.machine() : machine.machine();

    compression::RandomGenerator random;
    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, client::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    // The hidden pack extractor, loaded during start-up; it waits for the
    // install run's calls.
    win32forms::EventForwarder extractorEvents;
    win32forms::Win32Form extractorWindow(instance, pack::SPACKCfrm_Layout(), extractorEvents);
    pack::GFSPackmod packmod(used, extractorWindow);
    compression::Decompressor decompressor(used, random, &codecLibrary);

    client::Mfrm* wizardRunning = nullptr;
    auto result = [&] {
        const client::SetupExitCode code = wizardRunning->exitCode();
        log.writeResult(static_cast<int>(code), client::SetupExitCode_Text(code));
        return static_cast<int>(code);
    };
    // Ending the program ends it at once: no further event runs.
    client::Mfrm wizard(form, form, used, random, packmod, decompressor,
                        [&] { ExitProcess(static_cast<UINT>(result())); });
    wizardRunning = &wizard;
    events.target = &wizard;
    if (commandLine.targetDir) wizard.CommandLineTargetDir = *commandLine.targetDir;
    wizard.LoadExtractorForm = [&] {
        if (!extractorWindow.create()) return;
        extractorWindow.centreOnScreen();
        // The setup program is never the stand-alone extractor, so loading
        // runs no pack and needs no events of its window yet.
        if (packmod.load() == pack::AfterRun::EndProgram) ExitProcess(static_cast<UINT>(result()));
        extractorEvents.target = &packmod.form();
    };

    if (wizard.Form_Load() == client::Mfrm::LoadOutcome::ProgramEnds) return result();
    win32forms::RunMessageLoop();
    return result();
}
