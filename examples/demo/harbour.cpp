// Harbour Demo: the small application that the demo setup installs. One
// window that says where it runs from and opens its readme.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "resource.h"

namespace {

// Control ids of the two buttons; they are passed as each button's HMENU and matched against
// LOWORD(wParam) in WM_COMMAND.
constexpr int kOpenReadme = 101;
constexpr int kClose = 102;

// The folder of this program, with its trailing "\".
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Everything up to and including the last backslash is kept; a path without one gives an empty
    // folder, because npos + 1 wraps to 0.
    return folder.substr(0, folder.rfind('\\') + 1);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // Child controls start with the system font, so each one is switched to the stock GUI
        // font; TRUE makes it redraw.
        const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        const std::string text = "Hello! Harbour Demo 1.0 runs from\r\n" + ProgramFolder() +
                                 "\r\n\r\nIt was installed by its setup program, and its uninstaller removes it.";
        HWND label = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 16, 16, 368, 90, window,
                                     nullptr, nullptr, nullptr);
        HWND readme = CreateWindowExA(0, "BUTTON", "Open readme", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 16, 118, 110,
                                      26, window, reinterpret_cast<HMENU>(kOpenReadme), nullptr, nullptr);
        // Close is the default button, so Enter, passed on by IsDialogMessageA, presses it. Its
        // right edge, 274 + 110 = 384, matches the label's 16 + 368.
        HWND close = CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 274,
                                     118, 110, 26, window, reinterpret_cast<HMENU>(kClose), nullptr, nullptr);
        for (HWND control : {label, readme, close}) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kOpenReadme) {
            const std::string readme = ProgramFolder() + "readme.txt";
            // The readme is looked for in the program's own folder, not the current directory, and
            // the shell opens it with whatever handles its type.
            ShellExecuteA(window, "open", readme.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        } else if (LOWORD(wParam) == kClose) {
            // DestroyWindow leads to WM_DESTROY, whose quit message ends the loop in WinMain.
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_HARBOUR));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "HarbourDemoWindow";
    if (!RegisterClassA(&windowClass)) return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT area = {0, 0, 400, 160};
    // Grows the rectangle by the caption and borders so that the client area is 400 by 160, the
    // size the controls are laid out in.
    AdjustWindowRect(&area, style, FALSE);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Harbour Demo", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);

    MSG message;
    // GetMessageA returns 0 on WM_QUIT and -1 on error; either one ends the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Lets Tab move between the WS_TABSTOP buttons and Enter reach the default button;
        // messages handled this way are not dispatched again.
        if (IsDialogMessageA(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
