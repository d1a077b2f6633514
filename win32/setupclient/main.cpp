// The setup program: the wizard form on the Win32 forms layer and the
// Windows machine.
#include "client/Mfrm.h"
#include "client/MfrmLayout.h"
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    win32::RestrictLibrarySearchToSystem();
    win32::Win32Machine machine;
    client::RandomGenerator random;
    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, client::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    // Ending the program ends it at once: no further event runs.
    client::Mfrm wizard(form, form, machine.machine(), random, [] { ExitProcess(0); });
    events.target = &wizard;

    // The hidden pack extractor, loaded during start-up; it waits for the
    // install run's calls.
    win32forms::EventForwarder extractorEvents;
    win32forms::Win32Form extractorWindow(instance, pack::SPACKCfrm_Layout(), extractorEvents);
    pack::SPACKCfrm extractor(machine.machine(), extractorWindow);
    extractorEvents.target = &extractor;
    wizard.LoadExtractorForm = [&] {
        if (!extractorWindow.create()) return;
        extractorWindow.centreOnScreen();
        if (extractor.Form_Load() == pack::AfterRun::EndProgram) ExitProcess(0);
    };

    if (wizard.Form_Load() == client::Mfrm::LoadOutcome::ProgramEnds) return 0;
    return win32forms::RunMessageLoop();
}
