// The setup program: the wizard form on the Win32 forms layer and the
// Windows machine.
#include "client/Mfrm.h"
#include "client/MfrmLayout.h"
#include "client/SetupFileCheck.h"
#include "client/compression/Compression.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32CodecLibrary.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    win32::RestrictLibrarySearchToSystem();
    win32::Win32Machine machine;
    // A damaged or cut-off setup file is refused before any window or file
    // is made.
    if (!client::Setup_VerifySetupFile(machine.machine())) return client::kExitSetupFileDamaged;
    compression::RandomGenerator random;
    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, client::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    // The hidden pack extractor, loaded during start-up; it waits for the
    // install run's calls.
    win32forms::EventForwarder extractorEvents;
    win32forms::Win32Form extractorWindow(instance, pack::SPACKCfrm_Layout(), extractorEvents);
    pack::GFSPackmod packmod(machine.machine(), extractorWindow);
    win32::Win32CodecLibrary codecLibrary;
    compression::Decompressor decompressor(machine.machine(), random, &codecLibrary);

    // Ending the program ends it at once: no further event runs.
    client::Mfrm wizard(form, form, machine.machine(), random, packmod, decompressor, [] { ExitProcess(0); });
    events.target = &wizard;
    wizard.LoadExtractorForm = [&] {
        if (!extractorWindow.create()) return;
        extractorWindow.centreOnScreen();
        // The setup program is never the stand-alone extractor, so loading
        // runs no pack and needs no events of its window yet.
        if (packmod.load() == pack::AfterRun::EndProgram) ExitProcess(0);
        extractorEvents.target = &packmod.form();
    };

    if (wizard.Form_Load() == client::Mfrm::LoadOutcome::ProgramEnds) return 0;
    return win32forms::RunMessageLoop();
}
