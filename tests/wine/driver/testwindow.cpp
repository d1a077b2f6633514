// A small window for proving the GUI driver: a button that asks a question in
// a message box, an edit whose text a label mirrors through the change
// notification, a check box whose state another label reports, a disabled
// button, a folder browser and a button that ends the program with code 7.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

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

HWND Make(HWND parent, const char* cls, const char* text, DWORD style, int id, int y) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 300, 22, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        Make(hwnd, "BUTTON", "&Ask", BS_PUSHBUTTON, kAsk, 10);
        Make(hwnd, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kEdit, 40);
        Make(hwnd, "BUTTON", "&Tick me", BS_AUTOCHECKBOX, kCheck, 70);
        Make(hwnd, "STATIC", "", 0, kMirror, 100);
        Make(hwnd, "STATIC", "no answer", 0, kAnswer, 130);
        Make(hwnd, "STATIC", "not ticked", 0, kCheckState, 160);
        EnableWindow(Make(hwnd, "BUTTON", "Disabled", BS_PUSHBUTTON, kDisabled, 190), FALSE);
        Make(hwnd, "BUTTON", "Browse...", BS_PUSHBUTTON, kBrowse, 220);
        Make(hwnd, "STATIC", "", 0, kFolder, 250);
        Make(hwnd, "BUTTON", "Quit", BS_PUSHBUTTON, kQuit, 280);
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kAsk && code == BN_CLICKED) {
            int answer = MessageBoxA(hwnd, "First line\nSecond line", "Question", MB_YESNO | MB_ICONQUESTION);
            SetDlgItemTextA(hwnd, kAnswer, answer == IDYES ? "yes" : answer == IDNO ? "no" : "other");
        } else if (id == kEdit && code == EN_CHANGE) {
            char text[256] = {};
            GetDlgItemTextA(hwnd, kEdit, text, sizeof text);
            SetDlgItemTextA(hwnd, kMirror, text);
        } else if (id == kCheck && code == BN_CLICKED) {
            bool ticked = IsDlgButtonChecked(hwnd, kCheck) == BST_CHECKED;
            SetDlgItemTextA(hwnd, kCheckState, ticked ? "ticked" : "not ticked");
        } else if (id == kBrowse && code == BN_CLICKED) {
            BROWSEINFOA info{};
            info.lpszTitle = "Pick a folder:";
            info.ulFlags = BIF_RETURNONLYFSDIRS;
            LPITEMIDLIST list = SHBrowseForFolderA(&info);
            char path[MAX_PATH] = {};
            if (list) {
                SHGetPathFromIDListA(list, path);
                CoTaskMemFree(list);
            } else {
                lstrcpyA(path, "cancelled");
            }
            SetDlgItemTextA(hwnd, kFolder, path);
        } else if (id == kQuit && code == BN_CLICKED) {
            DestroyWindow(hwnd);
        }
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    CoInitialize(nullptr);
    WNDCLASSA cls{};
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = "DriverTestWindow";
    RegisterClassA(&cls);
    HWND hwnd = CreateWindowA("DriverTestWindow", "Driver Test Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 340, 360, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}
