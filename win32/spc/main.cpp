// spc: the stand-alone extractor. Its application title is "SPC_", so
// loading the extractor extracts the pack appended to this program's own
// file; then the program ends.
#include "client/pack/Extractor.h"
#include "win32/platform/Win32Machine.h"
#include "win32/spc/ExtractorWindow.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    win32::Win32Machine machine;
    spc::ExtractorWindow window;
    pack::SPACKCfrm extractor(machine.machine(), window);
    window.onOkClick = [&extractor] { extractor.c1_Click(); };
    window.onClose = [&extractor] { extractor.Form_Unload(); };
    extractor.Form_Load();
    return 0;
}
