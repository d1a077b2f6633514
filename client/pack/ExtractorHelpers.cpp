// The extractor's helper actions (window search, timed waiting, directory
// chains, path splitting, the Windows directory) and path placeholders.
#include "client/pack/Extractor.h"

#include "client/pack/PackLayout.h"
#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"

#include <algorithm>
#include <cmath>

namespace pack {
namespace {

using shared::withBackslash;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// ---------------------------------------------------------------- run commands

std::string QuoteProgramOfCommandLine(platform::FileSystem& files, const std::string& commandLine) {
    // An empty line or one that already starts with a quote comes back unchanged. Otherwise
    // exactly one pair of quotes is added, around the part taken as the program.
    if (commandLine.empty() || commandLine.front() == '"') return commandLine;
    // Only an existing file counts; a directory of that name does not end the search.
    auto namesFile = [&](const std::string& name) {
        const auto found = files.attributes(name);
        return found && !found->directory;
    };
    std::size_t program = std::string::npos;
    // Cuts are tried from the longest to the shortest, so the first hit is the longest leading
    // part that names a file. For example, with "C:\Program Files\App\app.exe -x", the whole line
    // fails, then "C:\Program Files\App\app.exe" is found and the result is "\"C:\Program
    // Files\App\app.exe\" -x".
    for (std::size_t end = commandLine.size(); end > 0; --end) {
        if (end < commandLine.size() && commandLine[end] != ' ') continue;
        // A cut is taken only at the end of the line or at a space that follows a non-space. A run
        // of spaces therefore gives one candidate, and no candidate ends in a space.
        if (commandLine[end - 1] == ' ') continue;
        if (namesFile(commandLine.substr(0, end))) {
            program = end;
            break;
        }
    }
    if (program == std::string::npos) {
        // With no space at all, firstSpace is the whole length, so a single word is quoted whole.
        const std::size_t firstSpace = std::min(commandLine.find(' '), commandLine.size());
        // The name is bare when no backslash, slash or colon comes before the first space. For
        // example, "notepad a.txt" gives "\"notepad\" a.txt", while an unfound "C:\No Such\x.exe"
        // is quoted whole.
        const bool bareName = commandLine.find_first_of("\\/:") >= firstSpace;
        program = bareName ? firstSpace : commandLine.size();
    }
    return '"' + commandLine.substr(0, program) + '"' + commandLine.substr(program);
}

// ---------------------------------------------------------------- folders

void SPACKCfrm::SPackC_InitSystemFolders() {
    std::string dir = machine_.shell.windowsDirectory();
    // Anything from the first NUL on is dropped before the backslash is added.
    if (const auto nul = dir.find('\0'); nul != std::string::npos) dir.erase(nul);
    WindowsDir_ = withBackslash(dir);
}

std::string SPACKCfrm::SPackC_DirectoryOfPath(const std::string& path) { return shared::directoryOfPath(path); }

bool SPACKCfrm::directoryExists(const std::string& path) {
    if (path.empty()) return false;
    const auto a = machine_.files.attributes(path);
    return a && a->directory;
}

bool SPACKCfrm::SPackC_CreateDirectoryChain(const std::string& path) {
    const bool result = mkdirChain(path);
    // mkdirChain only ever raises the counter. Resetting it here gives each call its own budget of
    // kMaxMkdirDepth levels.
    MkdirDepth_ = 0;
    return result;
}

bool SPACKCfrm::mkdirChain(const std::string& original) {
    if (original.empty()) return false;
    // Any existing entry, even a file, counts as success, and nothing is created.
    if (machine_.files.attributes(original)) return true; // a directory or a file of that name
    // The depth limit ends the recursion on a path whose parent never comes to exist or shrink.
    if (MkdirDepth_ >= kMaxMkdirDepth) return false;
    ++MkdirDepth_;
    std::string path = original;
    if (path.back() == '\\') path.pop_back();
    const std::string parent = SPackC_DirectoryOfPath(path);
    // Parents are made first, outermost last in the recursion. If any level fails, this one is not
    // attempted.
    if (!directoryExists(parent) && !mkdirChain(parent)) return false;
    return machine_.files.createDirectory(path);
}

// ---------------------------------------------------------------- windows

std::int16_t SPACKCfrm::SPackC_FindWindowByTitle(std::string text, std::int16_t caseMode, std::int16_t matchMode,
                                                 std::int16_t action) {
    platform::WindowList& windows = machine_.windows;
    // Only the first window whose title matches is acted on. The result is -1 when that window was
    // found with action -1, or when its close was posted with action 0. Otherwise, and when
    // nothing matches, the result is 0.
    for (const platform::WindowId h : windows.topLevelWindows()) {
        std::string title = windows.windowTitle(h);
        if (text.empty() || title.empty()) continue;
        // With caseMode 0, both texts are upper-cased, so the match ignores case.
        if (caseMode == 0) {
            text = shared::toUpper(text);
            title = shared::toUpper(title);
        }
        // matchMode -1 matches a part of the title and 0 matches the whole title. Any other value
        // matches nothing.
        const bool match = (matchMode == -1 && title.find(text) != std::string::npos) ||
                           (matchMode == 0 && title == text);
        if (!match) continue;
        if (action == -1) return -1;
        if (action == 0) return windows.postClose(h) ? -1 : 0;
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- waiting

double SPACKCfrm::SPackC_ClockSince(double start) {
    const double now = machine_.clock.secondsSinceMidnight();
    // The clock restarts at midnight, so an earlier reading is taken as the next day. For example,
    // start 86390 and now 5 give 86405. Only one wrap is counted.
    return now < start ? now + 86400.0 : now;
}

void SPACKCfrm::SPackC_Wait(float seconds) {
    const double start = machine_.clock.secondsSinceMidnight();
    double toWait = seconds;
    double segmentStart = SPackC_ClockSince(start);
    for (;;) {
        // Waits are held between zero and one day.
        toWait = std::clamp(toWait, 0.0, 86400.0);
        double prev = SPackC_ClockSince(start);
        const double deadline = SPackC_ClockSince(start) + toWait;
        bool clockChanged = false;
        for (;;) {
            const double now = SPackC_ClockSince(start);
            // Polls are about 10 ms apart, so a jump of more than a second between them is taken
            // as the clock being set, forward or back.
            if (std::fabs(now - prev) > 1.0) {
                // The clock was set: count only the time waited before the
                // change and wait the rest from now on.
                toWait -= prev - segmentStart;
                segmentStart = now;
                clockChanged = true;
                break;
            }
            if (SPackC_ClockSince(start) > deadline) return;
            prev = SPackC_ClockSince(start);
            // Events are handled while waiting, so the window still answers, and an unload can set
            // endRequested_ and end the wait early.
            machine_.windows.processPendingEvents();
            if (endRequested_) return;
            machine_.clock.sleepMilliseconds(10); // do not spin the processor
        }
        if (!clockChanged) return;
    }
}

// ---------------------------------------------------------------- placeholders

void SPACKCfrm::SPackC_ExpandPlaceholders(std::string& p) {
    const std::string programBase = withBackslash(machine_.processes.program().directory);
    const std::string extractorBase = settings_.workDir.empty() ? programBase : withBackslash(settings_.workDir);
    const std::string targetBase = withBackslash(TargetDir_);
    // The root is the program's drive or share wherever the work folder lies.
    std::string rootBase;
    // The root is the drive for a drive path, for example "C:\" from "C:\App\". For a share it is
    // the server and share, for example "\\srv\share\" from "\\srv\share\App\". It stays empty
    // when the share part is incomplete.
    if (programBase.compare(0, 2, "\\\\") != 0) {
        rootBase = programBase.substr(0, 3);
    } else {
        const auto first = programBase.find('\\', 2);
        const auto second = first == std::string::npos ? first : programBase.find('\\', first + 1);
        if (second != std::string::npos) rootBase = programBase.substr(0, second + 1);
    }

    const std::string winDir = decoded(stored::kWinDirName);
    const std::string winSys32 = "%winsys32dir%\\";
    const std::string winSubDir = decoded(stored::kWinSubDirName);
    const std::string winSubFolder = decoded(stored::kWinSubFolder);
    const std::string extractorDir = decoded(stored::kExtractorDirName);
    const std::string rootDir = decoded(stored::kRootDirName);
    const std::string targetDir = decoded(stored::kTargetDirName);

    struct Rule {
        const std::string& name;
        std::string base;
    };
    // Rules are tried in this order and only at the start of the path. The first match wins, and
    // at most one placeholder is replaced.
    const Rule rules[] = {
        {winDir, WindowsDir_},
        {winSys32, WindowsDir_ + "SYSTEM32\\"},
        {winSubDir, WindowsDir_ + winSubFolder},
        {extractorDir, extractorBase},
        {rootDir, rootBase},
        {targetDir, targetBase},
    };
    // Each name first whole (the rest of the path kept), then without its
    // last character (the path becomes the directory alone).
    for (const Rule& rule : rules) {
        if (startsWith(p, rule.name)) {
            p = rule.base + p.substr(rule.name.size());
            return;
        }
        // Any path starting with the shortened name becomes the base alone, and everything after
        // it is dropped. For example, "%winsys32dir%" gives WindowsDir_ + "SYSTEM32\".
        if (startsWith(p, rule.name.substr(0, rule.name.size() - 1))) {
            p = rule.base;
            return;
        }
    }
}

std::string SPACKCfrm::SPackC_ExpandPath(const std::string& text) {
    // The caller's text is left unchanged; only the copy is expanded.
    std::string copy = text;
    SPackC_ExpandPlaceholders(copy);
    return copy;
}

} // namespace pack
