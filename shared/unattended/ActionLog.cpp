/*
 * Writes the run's log and names what goes in it: ActionLog opens the file and appends each "kind:
 * text" line with its line breaks flattened, and LoggedMessageBoxes passes each box to the real
 * boxes, or answers it itself when there are none, then logs the box and its answer under the step
 * set on the log.
 */
#include "shared/unattended/ActionLog.h"

#include "shared/base/HexText.h"
#include "shared/base/PathText.h"

namespace shared {
namespace {

// A CR LF pair becomes one blank and a lone CR or LF also becomes one, so "a\r\nb" and "a\nb" both
// give "a b".
std::string oneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

// "?" for any result not listed here.
const char* answerName(platform::MessageResult answer) {
    switch (answer) {
    case platform::MessageResult::Ok: return "OK";
    case platform::MessageResult::Cancel: return "Cancel";
    case platform::MessageResult::Yes: return "Yes";
    case platform::MessageResult::No: return "No";
    case platform::MessageResult::Retry: return "Retry";
    }
    return "?";
}

} // namespace

bool ActionLog::open(platform::FileSystem& files, const std::string& path) {
    // Writing through a link planted at the name would replace whatever it
    // leads to.
    if (files.isLink(path)) return false;
    file_ = files.openWrite(path);
    return file_ != nullptr;
}

void ActionLog::write(const std::string& kind, const std::string& text) {
    if (!file_) return;
    const std::string line = kind + ": " + oneLine(text) + "\r\n";
    file_->write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

// Clearing the step keeps a box that comes after the result from being logged under a step that
// has ended.
void ActionLog::writeResult(int code, const std::string& words) {
    step_.clear();
    write("Result", std::to_string(code) + " " + words);
}

platform::MessageResult LoggedMessageBoxes::show(const std::string& text, platform::MessageButtons buttons,
                                                 platform::MessageIcon icon, const std::string& title) {
    using platform::MessageButtons;
    // Ok stands for a box with only OK, and for any button set other than YesNo and RetryCancel,
    // when no boxes are shown.
    platform::MessageResult answer = platform::MessageResult::Ok;
    if (shownOn_) answer = shownOn_->show(text, buttons, icon, title);
    else if (buttons == MessageButtons::YesNo) answer = questionAnswer_;
    else if (buttons == MessageButtons::RetryCancel) answer = platform::MessageResult::Cancel;

    const std::string where = log_.step().empty() ? std::string() : log_.step() + ": ";
    // Any button set other than OK alone is logged as a question with its answer.
    if (buttons != MessageButtons::Ok)
        log_.write("Question", where + text + " -> " + answerName(answer));
    else
        log_.write(icon == platform::MessageIcon::Exclamation ? "Error" : "Message", where + text);
    return answer;
}

// Root 0x80000001 with "Software\App\" gives "HKCU\Software\App", since trailing backslashes are
// dropped before the key is joined on.
std::string ActionLog_RegistryPath(std::uint32_t root, const std::string& keyPath) {
    std::string name;
    switch (root) {
    case 0x80000000u: name = "HKCR"; break;
    case 0x80000001u: name = "HKCU"; break;
    case 0x80000002u: name = "HKLM"; break;
    case 0x80000003u: name = "HKU"; break;
    default: name = "0x" + hexText8(root); break;
    }
    return name + "\\" + withoutTrailingBackslashes(keyPath);
}

} // namespace shared
