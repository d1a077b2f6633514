// spc: the stand-alone extractor. Its application title is "SPC_", so
// loading the extractor extracts the pack appended to this program's own
// file; then the program ends.
#include "client/pack/Extractor.h"
#include "client/pack/SPACKCfrmLayout.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    win32::RestrictLibrarySearchToSystem();
    win32::Win32Machine machine;
    win32forms::EventForwarder events;
    win32forms::Win32Form window(instance, pack::SPACKCfrm_Layout(), events);
    if (!window.create()) return 1;
    window.centreOnScreen();
    pack::SPACKCfrm extractor(machine.machine(), window);
    events.target = &extractor;
    extractor.Form_Load();
    return 0;
}
