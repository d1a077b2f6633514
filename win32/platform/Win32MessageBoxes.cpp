/*
 * Turns the platform's button and icon choices into MessageBoxW style flags, shows the box over
 * the active window, and turns the pressed button back into a platform result. Text that cannot be
 * converted, or a box that fails, is answered with the refusing choice of its button set: Ok, No
 * or Cancel. Only a failure of MessageBoxW itself is traced.
 */
#include "win32/platform/Win32MessageBoxes.h"

#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

namespace win32 {

platform::MessageResult Win32MessageBoxes::show(const std::string& text, platform::MessageButtons buttons,
                                                platform::MessageIcon icon, const std::string& title) {
    using platform::MessageButtons;
    using platform::MessageIcon;
    using platform::MessageResult;

    // MB_TASKMODAL keeps the box modal for the whole thread even when GetActiveWindow finds no
    // window to own it.
    UINT style = MB_TASKMODAL;
    switch (buttons) {
    case MessageButtons::Ok: style |= MB_OK; break;
    case MessageButtons::YesNo: style |= MB_YESNO; break;
    case MessageButtons::RetryCancel: style |= MB_RETRYCANCEL; break;
    }
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Question: style |= MB_ICONQUESTION; break;
    case MessageIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
    }
    const auto wideText = toWide(text, "MessageBoxW");
    const auto wideCaption = toWide(title.empty() ? defaultTitle_ : title, "MessageBoxW");
    // A text that cannot be shown whole is not shown: the box is answered
    // as one that could not be shown.
    const int pressed =
        wideText && wideCaption ? MessageBoxW(GetActiveWindow(), wideText.c_str(), wideCaption.c_str(), style) : 0;
    // A 0 here is either MessageBoxW failing or the box skipped for unconvertible text; both fall
    // through to default.
    switch (pressed) {
    case IDOK: return MessageResult::Ok;
    case IDYES: return MessageResult::Yes;
    case IDNO: return MessageResult::No;
    case IDRETRY: return MessageResult::Retry;
    case IDCANCEL: return MessageResult::Cancel;
    default: break;
    }
    // The box could not be shown: answer with the refusing choice.
    if (pressed == 0 && wideText && wideCaption) traceLastError("MessageBoxW", text);
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::RetryCancel: return MessageResult::Cancel;
    }
    // Reached only for a buttons value outside the three handled above.
    return MessageResult::Cancel;
}

} // namespace win32
