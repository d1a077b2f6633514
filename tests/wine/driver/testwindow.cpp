// A small window for proving the GUI driver: a button that asks a question in
// a message box, an edit whose text a label mirrors through the change
// notification, a check box whose state another label reports, a disabled
// button, a folder browser and a button that ends the program with code 7.
// Its texts go through the "W" calls, so that a text in any script shows
// whole.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

// Control IDs; each is passed to CreateWindowExW as the child's ID, so WM_COMMAND and the
// dialog-item calls below find the control by it.
enum : int {
    kAsk = 100,
    kEdit = 101,
    kCheck = 102,
    kMirror = 103,
    kAnswer = 104,
    kCheckState = 105,
    kDisabled = 106,
    kBrowse = 107,
    kFolder = 108,
    kQuit = 109,
};

// Creates one visible child control, 300x22 pixels at x = 10. Callers space the rows 30 pixels
// apart (y = 10, 40, 70, ...), so none overlap. For a child window the HMENU slot carries the
// control ID, hence the double cast.
HWND Make(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int y) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 300, 22, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // The "&" marks A as the button's keyboard mnemonic and is not shown as text.
        Make(hwnd, L"BUTTON", L"&Ask", BS_PUSHBUTTON, kAsk, 10);
        Make(hwnd, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kEdit, 40);
        Make(hwnd, L"BUTTON", L"&Tick me", BS_AUTOCHECKBOX, kCheck, 70);
        Make(hwnd, L"STATIC", L"", 0, kMirror, 100);
        Make(hwnd, L"STATIC", L"no answer", 0, kAnswer, 130);
        Make(hwnd, L"STATIC", L"not ticked", 0, kCheckState, 160);
        // The handle Make returns is used directly, so the button exists but is disabled before
        // the window is ever shown.
        EnableWindow(Make(hwnd, L"BUTTON", L"Disabled", BS_PUSHBUTTON, kDisabled, 190), FALSE);
        Make(hwnd, L"BUTTON", L"Browse...", BS_PUSHBUTTON, kBrowse, 220);
        Make(hwnd, L"STATIC", L"", 0, kFolder, 250);
        Make(hwnd, L"BUTTON", L"Quit", BS_PUSHBUTTON, kQuit, 280);
        return 0;
    case WM_COMMAND: {
        // For control notifications, the low word of wParam is the control ID and the high word is
        // the notification code.
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kAsk && code == BN_CLICKED) {
            int answer = MessageBoxW(hwnd, L"First line\nSecond line", L"Question", MB_YESNO | MB_ICONQUESTION);
            // IDYES maps to "yes" and IDNO to "no"; any other return, such as 0 when the box could
            // not be shown, reports "other".
            SetDlgItemTextW(hwnd, kAnswer, answer == IDYES ? L"yes" : answer == IDNO ? L"no" : L"other");
        } else if (id == kEdit && code == EN_CHANGE) {
            wchar_t text[256] = {};
            // The buffer holds at most 255 characters plus the terminator, so a longer edit text
            // reaches the mirror label truncated.
            GetDlgItemTextW(hwnd, kEdit, text, 256);
            SetDlgItemTextW(hwnd, kMirror, text);
        } else if (id == kCheck && code == BN_CLICKED) {
            bool ticked = IsDlgButtonChecked(hwnd, kCheck) == BST_CHECKED;
            SetDlgItemTextW(hwnd, kCheckState, ticked ? L"ticked" : L"not ticked");
        } else if (id == kBrowse && code == BN_CLICKED) {
            BROWSEINFOW info{};
            info.lpszTitle = L"Pick a folder:";
            info.ulFlags = BIF_RETURNONLYFSDIRS;
            // Needs the COM initialisation done in WinMain. A null result means the dialog was
            // cancelled; otherwise the item list is owned here and freed after its path is read.
            LPITEMIDLIST list = SHBrowseForFolderW(&info);
            wchar_t path[MAX_PATH] = {};
            if (list) {
                SHGetPathFromIDListW(list, path);
                CoTaskMemFree(list);
            } else {
                lstrcpyW(path, L"cancelled");
            }
            SetDlgItemTextW(hwnd, kFolder, path);
        } else if (id == kQuit && code == BN_CLICKED) {
            // Destroying the main window leads to WM_DESTROY, whose PostQuitMessage(7) ends the
            // message loop in WinMain.
            DestroyWindow(hwnd);
        }
        return 0;
    }
    case WM_DESTROY:
        // The 7 becomes msg.wParam of the WM_QUIT, which WinMain returns as the exit code.
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    CoInitialize(nullptr);
    WNDCLASSW cls{};
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    // The system-colour index plus one, cast to a brush, is the Win32 convention for a
    // system-colour class background.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = L"DriverTestWindow";
    RegisterClassW(&cls);
    HWND hwnd = CreateWindowW(L"DriverTestWindow", L"Driver Test Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 340, 360, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; "> 0" ends the loop in both cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}
