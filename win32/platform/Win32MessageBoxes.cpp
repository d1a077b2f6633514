#include "win32/platform/Win32MessageBoxes.h"

#include "win32/platform/Win32Trace.h"

#include <windows.h>

namespace win32 {

platform::MessageResult Win32MessageBoxes::show(const std::string& text, platform::MessageButtons buttons,
                                                platform::MessageIcon icon, const std::string& title) {
    using platform::MessageButtons;
    using platform::MessageIcon;
    using platform::MessageResult;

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
    const std::string& caption = title.empty() ? defaultTitle_ : title;
    switch (MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), style)) {
    case IDOK: return MessageResult::Ok;
    case IDYES: return MessageResult::Yes;
    case IDNO: return MessageResult::No;
    case IDRETRY: return MessageResult::Retry;
    case IDCANCEL: return MessageResult::Cancel;
    default: break;
    }
    // The box could not be shown: answer with the refusing choice.
    traceLastError("MessageBoxA", text);
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::RetryCancel: return MessageResult::Cancel;
    }
    return MessageResult::Cancel;
}

} // namespace win32
