// Helpers of the tests that run under Wine: a scratch folder on C:, the
// Windows user's folders, and a hand that answers the dialogs the code
// under test opens on the test's own thread.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace winetest {

// UTF-8 and UTF-16 for the tests' own work (texts of steps, windows and
// links), apart from the programs' conversion (win32/platform/WideText.h),
// so that a fault there cannot hide itself behind the same fault here.
inline std::wstring wideOf(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

inline std::string utf8Of(const std::wstring& wide) {
    std::string utf8(wide.size() * 3, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return utf8;
}

// The Linux user's name is the Windows user's name in the prefix.
inline std::string userName() {
    char name[256] = {};
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

inline std::string usersFolder() { return "C:\\users\\" + userName(); }

// The whole of an open file, which it closes; "<missing>" for none.
inline std::string readAndClose(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

inline std::string readTextFile(const std::string& path) {
    return readAndClose(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

inline bool writeTextFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    return CloseHandle(file) && ok;
}

inline bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct LinkContent {
    std::string target;
    std::string arguments;
    std::string workingDirectory;
    std::string description;
    std::string icon;  // path,index
};

// Reads a link file (a UTF-8 path) back through the shell's own link
// object; its texts in UTF-8.
inline std::optional<LinkContent> readLink(const std::string& path) {
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return std::nullopt;
    IPersistFile* file = nullptr;
    std::optional<LinkContent> result;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t target[MAX_PATH] = {};
        wchar_t arguments[1024] = {};
        wchar_t folder[MAX_PATH] = {};
        wchar_t description[1024] = {};
        wchar_t icon[MAX_PATH] = {};
        int iconIndex = 0;
        if (SUCCEEDED(file->Load(wideOf(path).c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetArguments(arguments, 1024)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)) &&
            SUCCEEDED(link->GetDescription(description, 1024)) &&
            SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &iconIndex)))
            result = LinkContent{utf8Of(target), utf8Of(arguments), utf8Of(folder), utf8Of(description),
                                 utf8Of(icon) + "," + std::to_string(iconIndex)};
        file->Release();
    }
    link->Release();
    return result;
}

inline std::string windowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Waits (on a thread of its own) for a dialog box of this process to
// appear, lets `look` inspect it and then presses the button `button`.
// found() tells whether a box was seen within the time limit.
class DialogAnswerer {
public:
    DialogAnswerer(int button, std::function<void(HWND)> look = {})
        : thread_([this, button, look] { run(button, look); }) {}
    ~DialogAnswerer() {
        if (thread_.joinable()) thread_.join();
    }
    bool found() {
        if (thread_.joinable()) thread_.join();
        return found_;
    }

private:
    struct Search {
        DWORD process;
        HWND box;
    };
    static BOOL CALLBACK check(HWND window, LPARAM data) {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char className[64] = {};
        GetClassNameA(window, className, sizeof className);
        if (process == search->process && IsWindowVisible(window) && std::string(className) == "#32770") {
            search->box = window;
            return FALSE;
        }
        return TRUE;
    }

    void run(int button, const std::function<void(HWND)>& look) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            Search search{GetCurrentProcessId(), nullptr};
            EnumWindows(check, reinterpret_cast<LPARAM>(&search));
            if (search.box) {
                // Let the box finish its set-up before it is read and answered.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (look) look(search.box);
                PostMessageA(search.box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(search.box, button)));
                found_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> found_{false};
    std::thread thread_;
};

} // namespace winetest
