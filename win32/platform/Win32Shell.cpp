#include "win32/platform/Win32Shell.h"

#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>


namespace win32 {
namespace {

// The path buffers of the shell and directory calls (GetTempPathW gives up
// to MAX_PATH + 1 characters and its NUL).
constexpr DWORD kPathBuffer = MAX_PATH + 2;

// COM is started once for the program's (single) window thread and stays
// up for its lifetime.
void ensureCom() {
    static const bool started = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)started;
}

// Owns an item list that the shell allocated.
class ItemList {
public:
    ItemList() = default;
    ~ItemList() { CoTaskMemFree(list_); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    LPITEMIDLIST* out() { return &list_; }
    void reset(LPITEMIDLIST list) {
        CoTaskMemFree(list_);
        list_ = list;
    }
    LPCITEMIDLIST get() const { return list_; }

private:
    LPITEMIDLIST list_ = nullptr;
};

// The text of a path buffer up to its first NUL.
std::optional<std::string> pathOf(const ItemList& list) {
    wchar_t buffer[kPathBuffer] = {};
    if (!list.get() || !SHGetPathFromIDListW(list.get(), buffer)) return std::nullopt;
    buffer[kPathBuffer - 1] = L'\0';
    return fromSystemPath(buffer);
}

// One of the calls that write a folder into a buffer, with the buffer's
// size; returns the length written.
using DirectoryCall = UINT (*)(LPWSTR buffer, UINT size);

std::string directoryText(const char* callName, DirectoryCall call) {
    wchar_t buffer[kPathBuffer] = {};
    const UINT length = call(buffer, kPathBuffer);
    // 0 is failure; a result of the buffer's size or more means it did not
    // fit and the buffer holds nothing usable.
    if (length == 0) {
        traceLastError(callName);
        return {};
    }
    if (length >= kPathBuffer) {
        traceFailure(callName, ERROR_INSUFFICIENT_BUFFER, std::to_string(length) + " characters");
        return {};
    }
    return fromSystemPath(buffer, static_cast<int>(length)).value_or(std::string());
}

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    Interface** out() { return &p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

// A path the shell takes: its calls keep the system's MAX_PATH limit, and
// a longer one is refused here (ERROR_FILENAME_EXCED_RANGE) rather than cut
// or misread by them.
WideText shellPath(const std::string& path, const char* call) {
    WideText wide = toWide(path, call);
    if (wide && wide.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        traceLastError(call, path);
        return {};
    }
    return wide;
}

constexpr int kLinkSaveAttempts = 40;
constexpr DWORD kLinkSaveWaitMs = 50;

bool isSharingConflict(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) || result == HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);
}

} // namespace

// Not traced: many folders are missing on one system or another, and the
// callers ask for them to learn just that.
std::optional<std::string> Win32Shell::specialFolder(int csidl) {
    ItemList list;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, list.out()))) return std::nullopt;
    return pathOf(list);
}

std::string Win32Shell::windowsDirectory() {
    return directoryText("GetWindowsDirectoryW",
                         [](LPWSTR buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); });
}

std::string Win32Shell::systemDirectory() {
    return directoryText("GetSystemDirectoryW",
                         [](LPWSTR buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

std::string Win32Shell::temporaryDirectory() {
    return directoryText("GetTempPathW", [](LPWSTR buffer, UINT size) -> UINT { return GetTempPathW(size, buffer); });
}

namespace {

// A known folder's path, made when missing; empty when the shell has none.
std::string knownFolder(const KNOWNFOLDERID& id, const char* name) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
    std::string text;
    if (SUCCEEDED(result) && path)
        text = fromSystemPath(path).value_or(std::string());
    else
        traceFailure("SHGetKnownFolderPath", static_cast<unsigned long>(result), name);
    CoTaskMemFree(path);
    return text;
}

} // namespace

std::string Win32Shell::userProgramFiles() {
    static const KNOWNFOLDERID kUserProgramFiles = {
        0x5cd7aee2, 0x2219, 0x4a67, {0xb8, 0x5d, 0x6c, 0x9c, 0xe1, 0x56, 0x60, 0xcb}};
    static const KNOWNFOLDERID kLocalAppData = {
        0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};
    std::string folder = knownFolder(kUserProgramFiles, "UserProgramFiles");
    // A shell that does not know the folder (Wine's, for one) is given its
    // defined place: Programs in the user's local application data.
    if (folder.empty()) {
        folder = knownFolder(kLocalAppData, "LocalAppData");
        if (!folder.empty()) folder += "\\Programs";
    }
    return folder;
}

bool Win32Shell::writeShellLink(const std::string& linkPath, const std::string& target,
                                const platform::ShellLinkDetails& details) {
    // A link, and the program it starts, stay within the shell's limit: the
    // Start menu and the desktop cannot use a longer one.
    const auto widePath = shellPath(linkPath, "IPersistFile::Save");
    const auto wideTarget = shellPath(target, "IShellLinkW::SetPath");
    const auto wideArguments = toWide(details.arguments, "IShellLinkW::SetArguments");
    const auto wideFolder = shellPath(details.workingDirectory, "IShellLinkW::SetWorkingDirectory");
    const auto wideIcon = shellPath(details.iconPath, "IShellLinkW::SetIconLocation");
    const auto wideDescription = toWide(details.description, "IShellLinkW::SetDescription");
    if (!widePath || !wideTarget || !wideArguments || !wideFolder || !wideIcon || !wideDescription) return false;
    ensureCom();
    ComPtr<IShellLinkW> link;
    // The failing call and its HRESULT go to the trace.
    auto failed = [&](const char* call, HRESULT result) {
        if (FAILED(result)) traceFailure(call, static_cast<unsigned long>(result), linkPath);
        return FAILED(result);
    };
    if (failed("CoCreateInstance(ShellLink)", CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                               IID_IShellLinkW, reinterpret_cast<void**>(link.out()))))
        return false;
    if (failed("IShellLinkW::SetPath", link->SetPath(wideTarget.c_str()))) return false;
    if (!details.arguments.empty() && failed("IShellLinkW::SetArguments", link->SetArguments(wideArguments.c_str())))
        return false;
    if (!details.workingDirectory.empty() &&
        failed("IShellLinkW::SetWorkingDirectory", link->SetWorkingDirectory(wideFolder.c_str())))
        return false;
    if (!details.iconPath.empty() &&
        failed("IShellLinkW::SetIconLocation", link->SetIconLocation(wideIcon.c_str(), details.iconIndex)))
        return false;
    if (!details.description.empty() &&
        failed("IShellLinkW::SetDescription", link->SetDescription(wideDescription.c_str())))
        return false;
    ComPtr<IPersistFile> file;
    if (failed("QueryInterface(IPersistFile)", link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()))))
        return false;
    // Another program writing the same link (a second setup of the same
    // application, the shell indexing it) holds it for a moment: wait for it
    // rather than report a shortcut not written.
    HRESULT saved = file->Save(widePath.c_str(), TRUE);
    for (int attempt = 0; attempt < kLinkSaveAttempts && isSharingConflict(saved); ++attempt) {
        Sleep(kLinkSaveWaitMs);
        saved = file->Save(widePath.c_str(), TRUE);
    }
    return !failed("IPersistFile::Save", saved);
}

std::string Win32Shell::browseForFolder(const std::string& title) {
    const auto wideTitle = toWide(title, "SHBrowseForFolderW");
    if (!wideTitle) return {};
    ensureCom();
    wchar_t displayName[kPathBuffer] = {};
    BROWSEINFOW info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    ItemList list;
    list.reset(SHBrowseForFolderW(&info));
    return pathOf(list).value_or(std::string());
}

std::string Win32Shell::groupingSeparator() {
    // Up to four characters and the NUL.
    wchar_t buffer[5] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 5)) {
        traceLastError("GetLocaleInfoW", "LOCALE_STHOUSAND");
        return {};
    }
    buffer[4] = L'\0';
    return toUtf8(buffer).value_or(std::string());
}

bool Win32Shell::moveToRecycleBin(const std::string& path) {
    // Where there is no Recycle Bin (network, removable and RAM drives) the
    // shell would delete the file for good, without a word under the flags
    // below: such a file stays instead.
    // The shell's file operation takes no path beyond its limit: such a
    // file stays where it is.
    const auto wide = shellPath(path, "SHFileOperationW");
    if (!wide) return false;
    wchar_t volume[kPathBuffer] = {};
    if (!GetVolumePathNameW(wide.c_str(), volume, kPathBuffer)) {
        traceLastError("GetVolumePathNameW", path);
        return false;
    }
    if (const UINT type = GetDriveTypeW(volume); type != DRIVE_FIXED) {
        traceFailure("GetDriveTypeW", ERROR_NOT_SUPPORTED,
                     "drive type " + std::to_string(type) + ", no Recycle Bin: " + path);
        return false;
    }
    // A Recycle Bin that cannot be reached (switched off, or under Wine a
    // trash folder that cannot be made) would also mean deletion for good.
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    if (const HRESULT result = SHQueryRecycleBinW(volume, &bin); FAILED(result)) {
        traceFailure("SHQueryRecycleBinW", static_cast<unsigned long>(result), path);
        return false;
    }
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    // A list of one path: it ends with a second NUL, as every WideText does.
    operation.pFrom = wide.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int result = SHFileOperationW(&operation);
    if (result != 0) {
        traceFailure("SHFileOperationW", static_cast<unsigned long>(result), path);
        return false;
    }
    if (operation.fAnyOperationsAborted) {
        traceFailure("SHFileOperationW", ERROR_CANCELLED, "aborted: " + path);
        return false;
    }
    return true;
}

} // namespace win32
