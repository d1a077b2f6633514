// The uninstaller: its progress window on the Win32 forms layer and the
// Windows machine. The whole run happens in the window's load; the program
// ends when it returns.
#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmLayout.h"
#include "win32/forms/EventForwarder.h"
#include "win32/forms/Win32Form.h"
#include "win32/platform/Win32Machine.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    win32::Win32Machine machine;
    win32forms::EventForwarder events;
    win32forms::Win32Form form(instance, uninstaller::MfrmLayout(), events);
    if (!form.create()) return 1;
    form.centreOnScreen();

    uninstaller::Mfrm mfrm(form, machine.machine());
    events.target = &mfrm;
    mfrm.Form_Load();
    return 0;
}
