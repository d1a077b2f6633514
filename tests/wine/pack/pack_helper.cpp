// A small real program for the extractor's Wine tests:
//   pack_helper touch PATH     writes PATH and ends;
//   pack_helper window TITLE   shows a window titled TITLE until it is closed.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK helperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Ends the message loop in showWindow once the window is destroyed, e.g. by the extractor
    // closing it, so the process exits with code 0.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int showWindow(const std::string& title) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = helperProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PackHelperWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "PackHelperWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 2;
    // Shown without activation, so the helper does not take focus from the test process.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int touch(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    // Writes exactly the three bytes "ran" that the run-program test waits for; returns 3 when the
    // file cannot be opened.
    WriteFile(file, "ran", 3, &written, nullptr);
    CloseHandle(file);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const std::string line = commandLine ? commandLine : "";
    // Splits at the first space only, so "window Pack Helper Window 42" gives the verb "window"
    // and the full title "Pack Helper Window 42". Any verb other than the two below returns 1.
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (verb == "touch") return touch(argument);
    if (verb == "window") return showWindow(argument);
    return 1;
}
