// The plain-text log a run writes when its command line asks for one: one
// line per action ("Target: C:\App\", "Written: C:\App\app.exe",
// "Registry: HKCU\Software\App\Version", "Error: install run: ...",
// "Result: 0 installed"), CR LF ended. Each line goes to the file as it
// happens, so a run that breaks off leaves what it did so far.
#pragma once

#include "shared/platform/Platform.h"

#include <memory>
#include <string>

namespace shared {

class ActionLog {
public:
    // Creates the file, or replaces an existing one. False when it cannot be
    // created, and when a link stands at its name (never followed).
    bool open(platform::FileSystem& files, const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Writes "kind: text"; line breaks inside the text become blanks. Does
    // nothing when no file is open.
    void write(const std::string& kind, const std::string& text);
    // The last line of a run: "Result: CODE WORDS".
    void writeResult(int code, const std::string& words);
    // The step now running, named in the lines of the messages it brings.
    void setStep(std::string step) { step_ = std::move(step); }
    const std::string& step() const { return step_; }

private:
    std::unique_ptr<platform::OutputFile> file_;
    std::string step_;
};

// Message boxes that also go to the log, with the step that brought them:
// "Error: STEP: TEXT" for a warning, "Message: STEP: TEXT" for any other box
// with OK, "Question: STEP: TEXT -> ANSWER" for the others.
//
// With no boxes to show them on (a run without a window), each box is
// answered the safe way: OK, No (or the answer set for questions), Cancel.
class LoggedMessageBoxes final : public platform::MessageBoxes {
public:
    LoggedMessageBoxes(ActionLog& log, platform::MessageBoxes* shownOn) : log_(log), shownOn_(shownOn) {}

    platform::MessageResult show(const std::string& text, platform::MessageButtons buttons,
                                 platform::MessageIcon icon, const std::string& title) override;
    // The answer to Yes/No questions of a run without a window, No unless
    // the command line gave consent for the step now running.
    void setQuestionAnswer(platform::MessageResult answer) { questionAnswer_ = answer; }

private:
    ActionLog& log_;
    platform::MessageBoxes* shownOn_;
    platform::MessageResult questionAnswer_ = platform::MessageResult::No;
};

// "HKCU\Software\App" for a key below a root key's handle value.
std::string ActionLog_RegistryPath(std::uint32_t root, const std::string& keyPath);

} // namespace shared
