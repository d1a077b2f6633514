#include "win32/platform/Win32WindowList.h"

#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

namespace win32 {
namespace {

HWND toWindow(platform::WindowId window) { return reinterpret_cast<HWND>(window); }

} // namespace

std::vector<platform::WindowId> Win32WindowList::topLevelWindows() {
    std::vector<platform::WindowId> windows;
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT))
        windows.push_back(reinterpret_cast<platform::WindowId>(window));
    return windows;
}

std::string Win32WindowList::windowTitle(platform::WindowId window) {
    const int length = GetWindowTextLengthW(toWindow(window));
    if (length <= 0) return {};
    WideText title(static_cast<std::size_t>(length));
    const int copied = GetWindowTextW(toWindow(window), title.data(), length + 1);
    // A title UTF-8 cannot carry matches no title the caller looks for.
    return toUtf8(title.c_str(), copied > 0 ? copied : 0).value_or(std::string());
}

bool Win32WindowList::postClose(platform::WindowId window) {
    if (PostMessageW(toWindow(window), WM_CLOSE, 0, 0)) return true;
    traceLastError("PostMessageW", "WM_CLOSE");
    return false;
}

void Win32WindowList::processPendingEvents() {
    // Asked first: a PeekMessage that finds nothing gives up the processor,
    // and the extractor calls this after every block it copies. The queue's
    // status can say "empty" while a posted message waits (a filtered peek
    // elsewhere clears its bit), so at least every 10 ms we look anyway:
    // a click on Abort is never left until the run ends.
    const ULONGLONG now = GetTickCount64();
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0 && now - lastLook_ < 10) return;
    lastLook_ = now;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the program's own message loop, which ends on it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace win32
