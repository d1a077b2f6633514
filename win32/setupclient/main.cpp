// The setup program: the wizard form on the Win32 forms layer and the
// Windows machine; with /S the same wizard steps on no window.
#include "client/Mfrm.h"
#include "client/MfrmLayout.h"
#include "client/SetupFileCheck.h"
#include "client/Unattended.h"
#include "client/WorkFolder.h"
#include "client/compression/Compression.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "shared/unattended/ProgramFrontDoor.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32CodecLibrary.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    win32::RestrictLibrarySearchToSystem();
    win32::Win32Machine machine;
    win32::Win32CodecLibrary codecLibrary;
    // The folder the setup unpacks into, removed when the program ends.
    client::WorkFolder work(machine.machine());
    shared::ProgramFrontDoor door(work.machine(), client::Setup_ProgramDoor(),
                                  machine.processes.program().commandLineTail);
    if (door.windowless()) return static_cast<int>(client::Setup_MainUnattended(door, work, &codecLibrary));
    // A damaged or cut-off setup file is refused before any window or file
    // is made.
    if (const auto code = door.open(client::Setup_CheckAtDoor)) return *code;
    platform::Machine& used = door.machine();
    client::Setup_LoadCarriedTexts(used);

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
        work.clear();
        return door.close(static_cast<int>(wizardRunning->exitCode()));
    };
    // Ending the program ends it at once: no further event runs.
    client::Mfrm wizard(form, form, used, random, packmod, decompressor,
                        [&] { ExitProcess(static_cast<UINT>(result())); });
    wizardRunning = &wizard;
    events.target = &wizard;
    wizard.WorkFiles = &work;
    // The install run's own lines ("Not written", "Undone") go to /LOG= too.
    wizard.LogNote = [&door](const std::string& kind, const std::string& text) { door.log().write(kind, text); };
    if (door.commandLine().targetDir) wizard.CommandLineTargetDir = *door.commandLine().targetDir;
    wizard.AllowDowngrade = door.commandLine().allowDowngrade;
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
