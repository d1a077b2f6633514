// guidriver: drives the windows of a program under test, step by step, the
// way a user would (clicks, typing, answering message boxes), and checks what
// the windows show. Runs a step script (file name, or "-" for standard input)
// in one process; stops at the first failing step and exits with 1.
//
// Steps (CTRL is #ID for a control id, "window" for the top window itself,
// or a control's caption without its '&'):
//   timeout MS                 wait limit of the following steps (default 10000)
//   start CMDLINE              start a program; its windows are the ones driven
//   attach EXEPATH             wait for another process running EXEPATH and drive it
//   child                      wait for a process that the driven program started (the
//                              uninstaller's copy of itself) and drive it
//   window CAPTION             wait for a visible top window with exactly this caption
//   window-part TEXT           ... whose caption contains TEXT
//   click CTRL                 wait until visible and enabled, then post BM_CLICK
//   close                      post WM_CLOSE to the window (its title bar's close box)
//   check CTRL / uncheck CTRL  click the check box until it has that state
//   settext CTRL TEXT          WM_SETTEXT (the edit notifies its parent)
//   type CTRL TEXT             one WM_CHAR per character at the end ("\b" deletes)
//   expect CTRL PROP [VALUE]   wait until PROP holds: text V, contains V, like V
//                              ('*' any run, '?' any one character), enabled,
//                              disabled, visible, hidden, checked, unchecked, size WxH
//                              (its client area, each side within one pixel)
//   box                        wait for a message box; then "expect box text V",
//                              "expect box title V", "expect box contains V"
//   press BUTTON               press a button of the box (ok cancel abort retry
//                              ignore yes no, or an id) and wait until it closes
//   no-box MS                  fail when a message box appears within MS
//   no-window                  the program shows no top window other than message boxes
//   hold PATH                  open the file without any sharing and keep it open
//                              (another program using it); release PATH closes it
//   folder PATH [TITLE]        in the folder browser (showing TITLE), choose PATH, OK
//   folder-cancel              cancel the folder browser
//   exit [CODE]                wait for the process to end (with exit code CODE)
//   quiet-exit [CODE]          the same, failing as soon as the process shows any
//                              top window (a message box too) before it ends
//   link LNKPATH TARGET        wait until the shell link LNKPATH exists and points
//                              to TARGET (letter case ignored)
//   link-ansi LNKPATH TARGET   the same, TARGET as Wine's link writer keeps it: in
//                              the ANSI code page only (a character outside it
//                              comes back as '?'); Windows keeps any
//   link-details LNKPATH FOLDER ARGUMENTS ICON DESCRIPTION
//                              the shell link LNKPATH starts in FOLDER with
//                              ARGUMENTS, shows ICON ("path,index"; ",0" for
//                              none) and DESCRIPTION (letter case counts)
//   alive                      the process still runs
//   module NAME PART           wait until the process has loaded the library NAME from
//                              a path that contains PART (letter case ignored)
//   sleep MS / echo TEXT / list (all windows and controls, for debugging)
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/driver/StepScript.h"
#include "tests/wine/system/WineTestSupport.h"

namespace guidriver {
namespace {

constexpr DWORD kPollMs = 20;
constexpr UINT kSendTimeoutMs = 5000;

std::string ClassOf(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

using winetest::utf8Of;
using winetest::wideOf;

// Texts of windows, steps and files are UTF-8 here and UTF-16 to the
// windows: every text of the driven program, in any script, is seen whole.

// The window's own text as the window manager holds it: captions of
// buttons, labels and top windows. Never blocks on the owner.
std::string CaptionOf(HWND hwnd) {
    wchar_t text[4096] = {};
    GetWindowTextW(hwnd, text, 4096);
    return utf8Of(text);
}

// The text as the control itself reports it (edit contents included).
bool ReadText(HWND hwnd, std::string& out) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length))
        return false;
    std::wstring buffer(length + 2, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
        return false;
    buffer.resize(copied);
    out = utf8Of(buffer);
    return true;
}

std::string StripAmpersands(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::vector<HWND> TopWindows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (s->pid == 0 || ProcessOf(hwnd) == s->pid) s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool IsFolderBrowser(HWND hwnd) {
    if (ClassOf(hwnd) != "#32770") return false;
    for (HWND child : Descendants(hwnd))
        if (ClassOf(child) == "SysTreeView32") return true;
    return false;
}

bool IsMessageBox(HWND hwnd) { return ClassOf(hwnd) == "#32770" && !IsFolderBrowser(hwnd); }

std::string Describe(HWND hwnd) {
    std::ostringstream out;
    std::string text;
    if (!ReadText(hwnd, text)) text = CaptionOf(hwnd);
    out << "hwnd=" << hwnd << " class=" << ClassOf(hwnd) << " id=" << GetDlgCtrlID(hwnd) << " text=" << Quote(text)
        << (IsWindowVisible(hwnd) ? " visible" : " hidden") << (IsWindowEnabled(hwnd) ? " enabled" : " disabled");
    std::string cls = ClassOf(hwnd);
    if (cls == "Button") {
        DWORD_PTR state = 0;
        if (SendMessageTimeoutA(hwnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state) && state)
            out << (state == BST_CHECKED ? " checked" : " greyed");
    }
    return out.str();
}

void ListWindows(DWORD pid, std::ostream& out) {
    for (HWND top : TopWindows(pid)) {
        if (pid == 0 && !IsWindowVisible(top)) continue;
        out << "  pid=" << ProcessOf(top) << " " << Describe(top) << "\n";
        for (HWND child : Descendants(top)) out << "      " << Describe(child) << "\n";
    }
}

int ButtonIdOf(const std::string& name) {
    static const std::map<std::string, int> ids = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                   {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                   {"no", IDNO}};
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    char* end = nullptr;
    long id = std::strtol(name.c_str(), &end, 10);
    return (!name.empty() && *end == '\0') ? static_cast<int>(id) : -1;
}

bool ParseNumber(const std::string& word, long& value) {
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0';
}

// Wildcard match: '*' matches any run of characters, '?' any one.
bool Like(const char* text, const char* pattern) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') return Like(text, pattern + 1) || (*text && Like(text + 1, pattern));
    return *text && (*pattern == '?' || *pattern == *text) && Like(text + 1, pattern + 1);
}

// Letter case ignored in any script, as the file system ignores it.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, wideOf(a).c_str(), -1, wideOf(b).c_str(), -1) ==
           CSTR_EQUAL;
}

class Driver {
public:
    // Runs one step; on failure leaves the reason in failure_.
    bool Run(const Step& step);
    const std::string& Failure() const { return failure_; }
    void ReportState(std::ostream& out);
    void EndStartedPrograms();

private:
    bool Fail(const std::string& why) {
        failure_ = why;
        return false;
    }
    // Polls until the condition holds or the timeout passes. Fails early
    // when the driven process has ended while waiting for one of its windows.
    bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, bool needsProcess = true);
    bool ProcessEnded(DWORD& code);
    std::string ProcessEndedNote();

    HWND FindControl(const std::string& spec);
    bool WaitForUsableControl(const std::string& spec, HWND& control);
    HWND FindMessageBox();
    HWND FindFolderBrowser();
    bool PressBoxButton(HWND dialog, int id, const std::string& what);

    bool Start(const std::vector<std::string>& w);
    bool Attach(const std::vector<std::string>& w);
    bool Child();
    // Waits for a process the predicate accepts; its id, or 0 at the timeout.
    DWORD WaitForProcess(const std::function<bool(const PROCESSENTRY32&)>& wanted);
    bool Drive(DWORD pid);
    bool WaitWindow(const std::string& text, bool exact);
    bool Click(const std::string& spec);
    bool SetCheck(const std::string& spec, bool checked);
    bool SetText(const std::string& spec, const std::string& text);
    bool Type(const std::string& spec, const std::string& text);
    bool Expect(const std::vector<std::string>& w);
    bool WaitBox();
    bool Press(const std::string& button);
    bool NoBox(DWORD ms);
    bool Folder(const std::vector<std::string>& w);
    bool Exit(const std::vector<std::string>& w);
    bool QuietExit(const std::vector<std::string>& w);
    bool Link(const std::string& path, const std::string& target, bool ansi);
    bool LinkDetails(const std::vector<std::string>& w);
    bool NoWindow();
    bool Hold(const std::string& path);
    bool Release(const std::string& path);
    bool Module(const std::string& name, const std::string& part);

    DWORD timeoutMs_ = 10000;
    DWORD pid_ = 0;
    HANDLE process_ = nullptr;
    std::vector<HANDLE> started_;
    HWND window_ = nullptr;
    HWND box_ = nullptr;
    std::string failure_;
    std::map<std::string, HANDLE> held_;
};

bool Driver::ProcessEnded(DWORD& code) {
    if (!process_ || WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    code = 0;
    GetExitCodeProcess(process_, &code);
    return true;
}

std::string Driver::ProcessEndedNote() {
    DWORD code = 0;
    if (ProcessEnded(code)) return " (the program ended with exit code " + std::to_string(code) + ")";
    return "";
}

bool Driver::WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, bool needsProcess) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (true) {
        if (condition()) return true;
        DWORD code = 0;
        if (needsProcess && ProcessEnded(code)) {
            // One last look: the window may have been read just before the end.
            return condition();
        }
        if (GetTickCount64() >= deadline) return false;
        Sleep(kPollMs);
    }
}

HWND Driver::FindControl(const std::string& spec) {
    if (!window_ || !IsWindow(window_)) return nullptr;
    if (spec == "window") return window_;
    std::vector<HWND> controls = Descendants(window_);
    if (spec.size() > 1 && spec[0] == '#') {
        long id = 0;
        if (!ParseNumber(spec.substr(1), id)) return nullptr;
        for (HWND c : controls)
            if (GetDlgCtrlID(c) == id) return c;
        return nullptr;
    }
    // Several pages may hold the same caption: the visible one counts.
    HWND hidden = nullptr;
    for (HWND c : controls) {
        if (StripAmpersands(CaptionOf(c)) != spec) continue;
        if (IsWindowVisible(c)) return c;
        if (!hidden) hidden = c;
    }
    return hidden;
}

bool Driver::WaitForUsableControl(const std::string& spec, HWND& control) {
    if (!window_) return Fail("no window to look in: use 'window' first");
    control = nullptr;
    bool ok = WaitUntil(
        [&] {
            control = FindControl(spec);
            return control && IsWindowVisible(control) && IsWindowEnabled(control);
        },
        timeoutMs_);
    if (ok) return true;
    if (!control) return Fail("control " + Quote(spec) + " not found" + ProcessEndedNote());
    return Fail("control " + Quote(spec) + " is " + (IsWindowVisible(control) ? "" : "hidden and ") +
                (IsWindowEnabled(control) ? "enabled" : "disabled") + " after " + std::to_string(timeoutMs_) +
                " ms" + ProcessEndedNote());
}

HWND Driver::FindMessageBox() {
    for (HWND top : TopWindows(pid_))
        if (IsWindowVisible(top) && IsMessageBox(top)) return top;
    return nullptr;
}

HWND Driver::FindFolderBrowser() {
    for (HWND top : TopWindows(pid_))
        if (IsWindowVisible(top) && IsFolderBrowser(top)) return top;
    return nullptr;
}

bool Driver::Start(const std::vector<std::string>& w) {
    if (w.size() != 2) return Fail("usage: start CMDLINE");
    std::wstring commandLine = wideOf(w[1]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return Fail("cannot start " + Quote(w[1]) + ": error " + std::to_string(GetLastError()));
    CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
    process_ = pi.hProcess;
    started_.push_back(pi.hProcess);
    window_ = box_ = nullptr;
    return true;
}

bool Driver::Attach(const std::vector<std::string>& w) {
    if (w.size() != 2) return Fail("usage: attach EXEPATH");
    const std::string& wanted = w[1];
    const DWORD previous = pid_;
    const DWORD found = WaitForProcess([&](const PROCESSENTRY32& entry) {
        if (entry.th32ProcessID == previous || entry.th32ProcessID == GetCurrentProcessId()) return false;
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!h) return false;
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const bool running = QueryFullProcessImageNameW(h, 0, path, &size) && EqualNoCase(utf8Of(path), wanted);
        CloseHandle(h);
        return running;
    });
    if (!found)
        return Fail("no process running " + Quote(wanted) + " appeared within " + std::to_string(timeoutMs_) + " ms");
    return Drive(found);
}

// The file a process runs, in UTF-8; empty when it cannot be asked (it has
// ended already).
std::string ImageOf(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    const bool known = QueryFullProcessImageNameW(h, 0, path, &size);
    CloseHandle(h);
    return known ? utf8Of(path) : std::string();
}

bool Driver::Child() {
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    const DWORD parent = pid_;
    const DWORD found = WaitForProcess([&](const PROCESSENTRY32& entry) {
        return entry.th32ParentProcessID == parent && entry.th32ProcessID != parent;
    });
    if (!found)
        return Fail("the program started no other process within " + std::to_string(timeoutMs_) + " ms" +
                    ProcessEndedNote());
    std::cout << "          child " << found << ": " << ImageOf(found) << std::endl;
    return Drive(found);
}

DWORD Driver::WaitForProcess(const std::function<bool(const PROCESSENTRY32&)>& wanted) {
    DWORD found = 0;
    auto look = [&] {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
            if (wanted(entry)) found = entry.th32ProcessID;
        CloseHandle(snapshot);
        return found != 0;
    };
    return WaitUntil(look, timeoutMs_, false) ? found : 0;
}

bool Driver::Drive(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!h) return Fail("cannot open process " + std::to_string(pid) + ": error " + std::to_string(GetLastError()));
    pid_ = pid;
    process_ = h;
    started_.push_back(h);
    window_ = box_ = nullptr;
    return true;
}

bool Driver::WaitWindow(const std::string& text, bool exact) {
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    HWND found = nullptr;
    bool ok = WaitUntil(
        [&] {
            // A message box of the same caption may already stand above the
            // window (its modal question): the window itself comes first.
            HWND box = nullptr;
            for (HWND top : TopWindows(pid_)) {
                if (!IsWindowVisible(top)) continue;
                std::string caption = CaptionOf(top);
                if (!(exact ? caption == text : caption.find(text) != std::string::npos)) continue;
                if (!IsMessageBox(top)) {
                    found = top;
                    return true;
                }
                if (!box) box = top;
            }
            found = box;
            return found != nullptr;
        },
        timeoutMs_);
    if (!ok)
        return Fail(std::string("no visible window with caption ") + (exact ? "" : "containing ") + Quote(text) +
                    " within " + std::to_string(timeoutMs_) + " ms" + ProcessEndedNote());
    window_ = found;
    return true;
}

bool Driver::Click(const std::string& spec) {
    HWND control = nullptr;
    if (!WaitForUsableControl(spec, control)) return false;
    // Posted, not sent: the handler may open a modal box and not return.
    PostMessageA(control, BM_CLICK, 0, 0);
    return true;
}

bool Driver::SetCheck(const std::string& spec, bool checked) {
    HWND control = nullptr;
    if (!WaitForUsableControl(spec, control)) return false;
    const WPARAM wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    DWORD_PTR state = 0;
    auto read = [&] {
        return SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state) != 0;
    };
    if (!read()) return Fail("check box " + Quote(spec) + " does not answer");
    if (state == wanted) return true;
    PostMessageA(control, BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return read() && state == wanted; }, timeoutMs_))
        return Fail("check box " + Quote(spec) + " did not become " + (checked ? "checked" : "unchecked") +
                    " when clicked" + ProcessEndedNote());
    return true;
}

bool Driver::SetText(const std::string& spec, const std::string& text) {
    HWND control = nullptr;
    if (!WaitForUsableControl(spec, control)) return false;
    DWORD_PTR result = 0;
    const std::wstring wide = wideOf(text);
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &result) ||
        !result)
        return Fail("setting the text of " + Quote(spec) + " failed");
    return true;
}

bool Driver::Type(const std::string& spec, const std::string& text) {
    HWND control = nullptr;
    if (!WaitForUsableControl(spec, control)) return false;
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(control, EM_SETSEL, length, length, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
    // One message per UTF-16 unit, a surrogate pair as two, as a keyboard
    // sends them.
    for (wchar_t c : wideOf(text)) {
        if (!SendMessageTimeoutW(control, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored))
            return Fail("typing into " + Quote(spec) + " failed");
    }
    return true;
}

bool Driver::Expect(const std::vector<std::string>& w) {
    if (w.size() < 3) return Fail("usage: expect CTRL PROPERTY [VALUE]");
    const std::string& spec = w[1];
    const std::string& property = w[2];
    const bool needsValue = property == "text" || property == "contains" || property == "like" ||
                            property == "title" || property == "size";
    if (needsValue != (w.size() == 4)) return Fail("property " + property + (needsValue ? " needs" : " takes no") + " value");
    const std::string value = needsValue ? w[3] : "";

    std::string actual; // what was seen last, for the message
    auto holds = [&]() -> bool {
        HWND target = nullptr;
        if (spec == "box") {
            if (!box_ || !IsWindow(box_)) {
                actual = "no message box";
                return false;
            }
            if (property == "title") {
                actual = CaptionOf(box_);
                return actual == value;
            }
            target = GetDlgItem(box_, 0xFFFF);
        } else {
            target = FindControl(spec);
        }
        if (!target) {
            actual = "not found";
            return false;
        }
        if (property == "text" || property == "contains" || property == "like") {
            if (!ReadText(target, actual)) actual = CaptionOf(target);
            if (spec != "window" && ClassOf(target) == "Button") actual = StripAmpersands(actual);
            if (property == "like") return Like(actual.c_str(), value.c_str());
            return property == "text" ? actual == value : actual.find(value) != std::string::npos;
        }
        if (property == "enabled" || property == "disabled") {
            bool enabled = IsWindowEnabled(target);
            actual = enabled ? "enabled" : "disabled";
            return enabled == (property == "enabled");
        }
        if (property == "visible" || property == "hidden") {
            bool visible = IsWindowVisible(target);
            actual = visible ? "visible" : "hidden";
            return visible == (property == "visible");
        }
        if (property == "size") {
            RECT client{};
            GetClientRect(target, &client);
            actual = std::to_string(client.right) + "x" + std::to_string(client.bottom);
            long width = 0, height = 0;
            const auto x = value.find('x');
            if (x == std::string::npos || !ParseNumber(value.substr(0, x), width) ||
                !ParseNumber(value.substr(x + 1), height))
                return false;
            return std::labs(client.right - width) <= 1 && std::labs(client.bottom - height) <= 1;
        }
        if (property == "checked" || property == "unchecked") {
            DWORD_PTR state = 0;
            if (!SendMessageTimeoutA(target, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state)) {
                actual = "no answer";
                return false;
            }
            actual = state == BST_CHECKED ? "checked" : state == BST_UNCHECKED ? "unchecked" : "greyed";
            return actual == property;
        }
        actual = "unknown property " + property;
        return false;
    };
    if (property != "text" && property != "contains" && property != "like" && property != "title" &&
        property != "size" && property != "enabled" &&
        property != "disabled" && property != "visible" && property != "hidden" && property != "checked" &&
        property != "unchecked")
        return Fail("unknown property " + Quote(property));
    if (WaitUntil(holds, timeoutMs_)) return true;
    std::string expected = property + (needsValue ? " " + Quote(value) : "");
    std::string seen = needsValue && actual != "not found" && actual != "no message box" ? Quote(actual) : actual;
    return Fail(spec + ": expected " + expected + ", found " + seen + " after " + std::to_string(timeoutMs_) +
                " ms" + ProcessEndedNote());
}

bool Driver::WaitBox() {
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    HWND found = nullptr;
    if (!WaitUntil([&] { return (found = FindMessageBox()) != nullptr; }, timeoutMs_))
        return Fail("no message box within " + std::to_string(timeoutMs_) + " ms" + ProcessEndedNote());
    box_ = found;
    return true;
}

bool Driver::PressBoxButton(HWND dialog, int id, const std::string& what) {
    HWND button = GetDlgItem(dialog, id);
    if (!button || !IsWindowVisible(button))
        return Fail(what + " has no button with id " + std::to_string(id));
    PostMessageA(button, BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeoutMs_, false))
        return Fail(what + " did not close after pressing button " + std::to_string(id));
    return true;
}

bool Driver::Press(const std::string& button) {
    int id = ButtonIdOf(button);
    if (id < 0) return Fail("unknown button " + Quote(button));
    if (!box_ || !IsWindow(box_)) return Fail("no message box: use 'box' first");
    HWND box = box_;
    box_ = nullptr;
    return PressBoxButton(box, id, "the message box");
}

bool Driver::NoBox(DWORD ms) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindMessageBox()) != nullptr; }, ms, false);
    if (!found) return true;
    std::string text = CaptionOf(GetDlgItem(found, 0xFFFF));
    return Fail("unexpected message box " + Quote(CaptionOf(found)) + ": " + Quote(text));
}

bool Driver::Folder(const std::vector<std::string>& w) {
    const bool cancel = w[0] == "folder-cancel";
    if (cancel ? w.size() != 1 : (w.size() < 2 || w.size() > 3)) return Fail("usage: folder PATH [TITLE] | folder-cancel");
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = FindFolderBrowser()) != nullptr; }, timeoutMs_))
        return Fail("no folder browser within " + std::to_string(timeoutMs_) + " ms" + ProcessEndedNote());
    if (w.size() == 3) {
        const std::string& title = w[2];
        auto shows = [&] {
            for (HWND c : Descendants(dialog))
                if (CaptionOf(c) == title) return true;
            return false;
        };
        if (!WaitUntil(shows, timeoutMs_)) return Fail("the folder browser does not show " + Quote(title));
    }
    if (cancel) return PressBoxButton(dialog, IDCANCEL, "the folder browser");

    // The browser takes the folder to select as a text in its own memory,
    // and reports the selected item's name only into its own memory too.
    const std::string& path = w[1];
    const std::wstring widePath = wideOf(path);
    const SIZE_T pathBytes = (widePath.size() + 1) * sizeof(wchar_t);
    HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid_);
    if (!target) return Fail("cannot open the program's memory: error " + std::to_string(GetLastError()));
    constexpr SIZE_T kNameSize = 520;
    const SIZE_T size = pathBytes + 16 + sizeof(TVITEMW) + kNameSize * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(target, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    char* remoteItem = remote + ((pathBytes + 16) & ~size_t{7});
    char* remoteName = remoteItem + sizeof(TVITEMW);
    SIZE_T done = 0;
    DWORD_PTR ignored = 0;
    bool ok = remote && WriteProcessMemory(target, remote, widePath.c_str(), pathBytes, &done) &&
              SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote),
                                  SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored) != 0;
    // The name of the item now selected in the tree, to compare with the path's last part.
    std::string selected;
    HWND tree = nullptr;
    for (HWND c : Descendants(dialog))
        if (ClassOf(c) == "SysTreeView32") tree = c;
    DWORD_PTR item = 0;
    if (ok && tree &&
        SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &item) && item) {
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE;
        query.hItem = reinterpret_cast<HTREEITEM>(item);
        query.pszText = reinterpret_cast<wchar_t*>(remoteName);
        query.cchTextMax = static_cast<int>(kNameSize);
        wchar_t name[kNameSize] = {};
        DWORD_PTR got = 0;
        if (WriteProcessMemory(target, remoteItem, &query, sizeof query, &done) &&
            SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remoteItem), SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, &got) &&
            got && ReadProcessMemory(target, remoteName, name, (kNameSize - 1) * sizeof(wchar_t), &done))
            selected = utf8Of(name);
    }
    if (remote) VirtualFreeEx(target, remote, 0, MEM_RELEASE);
    CloseHandle(target);
    std::string lastPart = path;
    while (!lastPart.empty() && lastPart.back() == '\\') lastPart.pop_back();
    lastPart = lastPart.substr(lastPart.find_last_of('\\') + 1);
    if (!ok) return Fail("cannot select " + Quote(path) + " in the folder browser");
    // Drive roots show as a label with the letter in it; folders by their name.
    bool matches = lastPart.size() == 2 && lastPart[1] == ':' ? selected.find(lastPart) != std::string::npos
                                                              : EqualNoCase(selected, lastPart);
    if (!matches)
        return Fail("the folder browser selected " + Quote(selected) + " instead of " + Quote(path) +
                    " (it may not exist, or its drive is not browsable)");
    return PressBoxButton(dialog, IDOK, "the folder browser");
}

bool Driver::Exit(const std::vector<std::string>& w) {
    if (w.size() > 2) return Fail("usage: exit [CODE]");
    if (!process_) return Fail("no program: use 'start' or 'attach' first");
    if (WaitForSingleObject(process_, timeoutMs_) != WAIT_OBJECT_0)
        return Fail("the program did not end within " + std::to_string(timeoutMs_) + " ms");
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (w.size() == 2) {
        long expected = 0;
        if (!ParseNumber(w[1], expected)) return Fail("exit code must be a number");
        if (code != static_cast<DWORD>(expected))
            return Fail("the program ended with exit code " + std::to_string(code) + ", expected " + w[1]);
    }
    window_ = box_ = nullptr;
    return true;
}

bool Driver::QuietExit(const std::vector<std::string>& w) {
    if (w.size() > 2) return Fail("usage: quiet-exit [CODE]");
    if (!process_) return Fail("no program: use 'start' or 'attach' first");
    const ULONGLONG deadline = GetTickCount64() + timeoutMs_;
    // Looks once more after the end: a window shown just before it counts.
    for (bool ended = false; !ended;) {
        ended = WaitForSingleObject(process_, kPollMs) == WAIT_OBJECT_0;
        for (HWND top : TopWindows(pid_))
            if (IsWindowVisible(top))
                return Fail("the program showed the window " + Quote(CaptionOf(top)) + " of class " +
                            Quote(ClassOf(top)));
        if (!ended && GetTickCount64() > deadline)
            return Fail("the program did not end within " + std::to_string(timeoutMs_) + " ms");
    }
    return Exit(w);
}

// A text as it comes back from the ANSI code page.
std::string ThroughAnsi(const std::string& text) {
    const std::wstring wide = wideOf(text);
    std::string ansi(wide.size() * 2 + 1, '\0');
    ansi.resize(static_cast<std::size_t>(std::max(0, WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                                         ansi.data(), static_cast<int>(ansi.size()),
                                                                         nullptr, nullptr))));
    std::wstring back(ansi.size(), L'\0');
    back.resize(static_cast<std::size_t>(std::max(0, MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                                                         back.data(), static_cast<int>(back.size())))));
    return utf8Of(back);
}

bool Driver::Link(const std::string& path, const std::string& wanted, bool ansi) {
    const std::string target = ansi ? ThroughAnsi(wanted) : wanted;
    std::optional<winetest::LinkContent> link;
    if (WaitUntil([&] { return (link = winetest::readLink(path)) && EqualNoCase(link->target, target); }, timeoutMs_,
                  false))
        return true;
    if (!link) return Fail("no shell link " + Quote(path) + " within " + std::to_string(timeoutMs_) + " ms");
    return Fail("the shell link " + Quote(path) + " points to " + Quote(link->target) + ", expected " + Quote(target));
}

bool Driver::LinkDetails(const std::vector<std::string>& w) {
    const auto link = winetest::readLink(w[1]);
    if (!link) return Fail("no shell link " + Quote(w[1]));
    const std::pair<const char*, std::pair<std::string, std::string>> checks[] = {
        {"working folder", {link->workingDirectory, w[2]}},
        {"arguments", {link->arguments, w[3]}},
        {"icon", {link->icon, w[4]}},
        {"description", {link->description, w[5]}},
    };
    for (const auto& [what, values] : checks)
        if (values.first != values.second)
            return Fail("the shell link " + Quote(w[1]) + " has the " + what + " " + Quote(values.first) +
                        ", expected " + Quote(values.second));
    return true;
}

bool Driver::NoWindow() {
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    for (HWND top : TopWindows(pid_))
        if (IsWindowVisible(top) && !IsMessageBox(top))
            return Fail("the program shows the window " + Quote(CaptionOf(top)));
    return true;
}

bool Driver::Hold(const std::string& path) {
    if (held_.count(path)) return Fail(Quote(path) + " is held already");
    HANDLE file = CreateFileW(wideOf(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail("cannot hold " + Quote(path) + ": error " + std::to_string(GetLastError()));
    held_[path] = file;
    return true;
}

bool Driver::Module(const std::string& name, const std::string& part) {
    if (!pid_) return Fail("no program: use 'start' or 'attach' first");
    const auto lower = [](std::wstring text) {
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    };
    const std::wstring wantedName = lower(wideOf(name)), wantedPart = lower(wideOf(part));
    std::string seen = "not loaded";
    const bool found = WaitUntil([&] {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid_);
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        MODULEENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        bool match = false;
        for (BOOL more = Module32FirstW(snapshot, &entry); more && !match; more = Module32NextW(snapshot, &entry)) {
            if (lower(entry.szModule) != wantedName) continue;
            seen = utf8Of(entry.szExePath);
            match = lower(entry.szExePath).find(wantedPart) != std::wstring::npos;
        }
        CloseHandle(snapshot);
        return match;
    }, timeoutMs_);
    return found ? true : Fail(name + ": expected a path containing " + Quote(part) + ", found " + seen);
}

bool Driver::Release(const std::string& path) {
    auto it = held_.find(path);
    if (it == held_.end()) return Fail(Quote(path) + " is not held");
    CloseHandle(it->second);
    held_.erase(it);
    return true;
}

bool Driver::Run(const Step& step) {
    const auto& w = step.words;
    const std::string& cmd = w[0];
    long number = 0;
    auto one = [&](const char* usage) { return w.size() == 2 ? true : Fail(std::string("usage: ") + usage); };
    auto two = [&](const char* usage) { return w.size() == 3 ? true : Fail(std::string("usage: ") + usage); };

    if (cmd == "timeout") {
        if (!one("timeout MS") || !ParseNumber(w[1], number) || number < 0) return Fail("usage: timeout MS");
        timeoutMs_ = static_cast<DWORD>(number);
        return true;
    }
    if (cmd == "start") return Start(w);
    if (cmd == "attach") return Attach(w);
    if (cmd == "window") return one("window CAPTION") && WaitWindow(w[1], true);
    if (cmd == "window-part") return one("window-part TEXT") && WaitWindow(w[1], false);
    if (cmd == "click") return one("click CTRL") && Click(w[1]);
    if (cmd == "close") {
        if (!window_ || !IsWindow(window_)) return Fail("no window to close: use 'window' first");
        PostMessageA(window_, WM_CLOSE, 0, 0);
        return true;
    }
    if (cmd == "check") return one("check CTRL") && SetCheck(w[1], true);
    if (cmd == "uncheck") return one("uncheck CTRL") && SetCheck(w[1], false);
    if (cmd == "settext") return two("settext CTRL TEXT") && SetText(w[1], w[2]);
    if (cmd == "type") return two("type CTRL TEXT") && Type(w[1], w[2]);
    if (cmd == "expect") return Expect(w);
    if (cmd == "box") return w.size() == 1 ? WaitBox() : Fail("usage: box");
    if (cmd == "press") return one("press BUTTON") && Press(w[1]);
    if (cmd == "no-box") {
        if (!one("no-box MS") || !ParseNumber(w[1], number) || number < 0) return Fail("usage: no-box MS");
        return NoBox(static_cast<DWORD>(number));
    }
    if (cmd == "folder" || cmd == "folder-cancel") return Folder(w);
    if (cmd == "no-window") return w.size() == 1 ? NoWindow() : Fail("usage: no-window");
    if (cmd == "hold") return one("hold PATH") && Hold(w[1]);
    if (cmd == "release") return one("release PATH") && Release(w[1]);
    if (cmd == "exit") return Exit(w);
    if (cmd == "child") return w.size() == 1 ? Child() : Fail("usage: child");
    if (cmd == "quiet-exit") return QuietExit(w);
    if (cmd == "link") return two("link LNKPATH TARGET") && Link(w[1], w[2], false);
    if (cmd == "link-ansi") return two("link-ansi LNKPATH TARGET") && Link(w[1], w[2], true);
    if (cmd == "module") return two("module NAME PART") && Module(w[1], w[2]);
    if (cmd == "link-details")
        return w.size() == 6 ? LinkDetails(w) : Fail("usage: link-details LNKPATH FOLDER ARGUMENTS ICON DESCRIPTION");
    if (cmd == "alive") {
        DWORD code = 0;
        if (!process_) return Fail("no program: use 'start' or 'attach' first");
        return ProcessEnded(code) ? Fail("the program ended with exit code " + std::to_string(code)) : true;
    }
    if (cmd == "sleep") {
        if (!one("sleep MS") || !ParseNumber(w[1], number) || number < 0) return Fail("usage: sleep MS");
        Sleep(static_cast<DWORD>(number));
        return true;
    }
    if (cmd == "echo") {
        for (size_t i = 1; i < w.size(); ++i) std::cout << (i > 1 ? " " : "") << w[i];
        std::cout << std::endl;
        return true;
    }
    if (cmd == "list") {
        ListWindows(0, std::cout);
        std::cout.flush();
        return true;
    }
    return Fail("unknown step " + Quote(cmd));
}

void Driver::ReportState(std::ostream& out) {
    if (!pid_) return;
    out << "windows of process " << pid_ << ProcessEndedNote() << ":\n";
    ListWindows(pid_, out);
}

void Driver::EndStartedPrograms() {
    for (HANDLE h : started_) {
        if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) TerminateProcess(h, 1);
        CloseHandle(h);
    }
    started_.clear();
    process_ = nullptr;
}

std::string ReadAll(std::istream& in) {
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace
} // namespace guidriver

int main(int argc, char** argv) {
    using namespace guidriver;
    if (argc != 2) {
        std::cerr << "usage: guidriver SCRIPT|-   (steps: see the top of guidriver.cpp)\n";
        return 2;
    }
    std::string text;
    if (std::string(argv[1]) == "-") {
        text = ReadAll(std::cin);
    } else {
        FILE* f = std::fopen(argv[1], "rb");
        if (!f) {
            std::cerr << "guidriver: cannot read " << argv[1] << "\n";
            return 2;
        }
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    ParseResult parsed = ParseSteps(text);
    if (!parsed.error.empty()) {
        std::cerr << "guidriver: " << parsed.error << "\n";
        return 2;
    }

    Driver driver;
    const ULONGLONG begin = GetTickCount64();
    for (const Step& step : parsed.steps) {
        std::string shown;
        for (const auto& word : step.words) {
            if (shown.empty()) {
                shown = word;
            } else {
                shown += ' ';
                shown += Quote(word);
            }
        }
        std::printf("[%6.2fs] %s\n", (GetTickCount64() - begin) / 1000.0, shown.c_str());
        std::fflush(stdout);
        if (!driver.Run(step)) {
            std::cout << "FAILED at line " << step.line << " (" << shown << "): " << driver.Failure() << "\n";
            driver.ReportState(std::cout);
            std::cout.flush();
            driver.EndStartedPrograms();
            return 1;
        }
    }
    std::printf("[%6.2fs] all %zu steps passed\n", (GetTickCount64() - begin) / 1000.0, parsed.steps.size());
    // Programs still running were left on purpose by the script's end; end
    // them so that nothing outlives the test.
    driver.EndStartedPrograms();
    return 0;
}
