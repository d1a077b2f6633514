#include "win32/spc/ExtractorWindow.h"

#include "client/pack/Extractor.h"

#include <windows.h>

namespace spc {
namespace {

constexpr int kLabelId = 101, kEditId = 102, kButtonId = 103;
constexpr const char* kClassName = "PackExtractorWindow";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ExtractorWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
        const long long handled = self->handleMessage(message, wParam, lParam);
        if (handled >= 0) return handled;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND hwnd(void* p) { return static_cast<HWND>(p); }

} // namespace

ExtractorWindow::ExtractorWindow() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass); // fails harmlessly when already registered

    HWND w = CreateWindowExA(0, kClassName, "", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                             CW_USEDEFAULT, 360, 150, nullptr, nullptr, instance, this);
    window_ = w;
    if (!w) return;
    label_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 12, 12, 320, 20, w,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)), instance, nullptr);
    edit_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 12,
                            38, 320, 22, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
    button_ = CreateWindowExA(0, "BUTTON", "Ok", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 252, 72,
                              80, 26, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
}

ExtractorWindow::~ExtractorWindow() {
    if (window_) {
        SetWindowLongPtrA(hwnd(window_), GWLP_USERDATA, 0);
        DestroyWindow(hwnd(window_));
    }
}

long long ExtractorWindow::handleMessage(unsigned message, unsigned long long wParam, long long) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
            if (onOkClick) onOkClick();
            return 0;
        }
        return -1;
    case WM_CLOSE:
        // Closing the window ends the program; the extractor stops at once
        // and the program's entry point ends the process.
        if (onClose) onClose();
        ShowWindow(hwnd(window_), SW_HIDE);
        return 0;
    default:
        return -1;
    }
}

void* ExtractorWindow::handle(platform::ControlId control) const {
    switch (control) {
    case platform::kFormItself: return window_;
    case pack::SPACKCfrm::l1: return label_;
    case pack::SPACKCfrm::t1: return edit_;
    case pack::SPACKCfrm::c1: return button_;
    default: return nullptr;
    }
}

void ExtractorWindow::setText(platform::ControlId control, const std::string& text) {
    if (void* h = handle(control)) SetWindowTextA(hwnd(h), text.c_str());
}

std::string ExtractorWindow::text(platform::ControlId control) {
    void* h = handle(control);
    if (!h) return {};
    const int length = GetWindowTextLengthA(hwnd(h));
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(hwnd(h), text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void ExtractorWindow::setVisible(platform::ControlId control, bool visible) {
    if (void* h = handle(control)) ShowWindow(hwnd(h), visible ? SW_SHOW : SW_HIDE);
}

bool ExtractorWindow::isVisible(platform::ControlId control) {
    void* h = handle(control);
    return h && IsWindowVisible(hwnd(h));
}

void ExtractorWindow::setEnabled(platform::ControlId control, bool enabled) {
    if (void* h = handle(control)) EnableWindow(hwnd(h), enabled);
}

bool ExtractorWindow::isEnabled(platform::ControlId control) {
    void* h = handle(control);
    return h && IsWindowEnabled(hwnd(h));
}

void ExtractorWindow::setMaskCharacter(platform::ControlId control, char mask) {
    void* h = handle(control);
    if (!h) return;
    SendMessageA(hwnd(h), EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(mask)), 0);
    InvalidateRect(hwnd(h), nullptr, TRUE);
}

void ExtractorWindow::repaint(platform::ControlId control) {
    if (void* h = handle(control)) RedrawWindow(hwnd(h), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

} // namespace spc
