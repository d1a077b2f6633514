/*
 * Prints each message box as one line, "title: text", to the stream and answers at once with the
 * declining choice: No for a question, Cancel for Retry/Cancel, Ok otherwise; the icon is not
 * shown.
 */
#include "tool/ConsoleMessages.h"

#include <ostream>

namespace tool {

platform::MessageResult ConsoleMessages::show(const std::string& text, platform::MessageButtons buttons,
                                              platform::MessageIcon, const std::string& title) {
    stream_ << title << ": " << text << '\n';
    switch (buttons) {
    case platform::MessageButtons::YesNo: return platform::MessageResult::No;
    case platform::MessageButtons::RetryCancel: return platform::MessageResult::Cancel;
    case platform::MessageButtons::Ok: break;
    }
    return platform::MessageResult::Ok;
}

} // namespace tool
