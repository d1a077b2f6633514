#include "win32/platform/Win32Shell.h"

#include "win32/platform/Win32Trace.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>


namespace win32 {
namespace {

// The path buffers of the shell and directory calls.
constexpr DWORD kPathBuffer = 260;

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
    char buffer[kPathBuffer] = {};
    if (!list.get() || !SHGetPathFromIDListA(list.get(), buffer)) return std::nullopt;
    buffer[kPathBuffer - 1] = '\0';
    return std::string(buffer);
}

template <typename Call>
std::string directoryText(const char* callName, Call call) {
    char buffer[kPathBuffer] = {};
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
    return std::string(buffer);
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

std::wstring toWide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) {
        traceLastError("MultiByteToWideChar", text);
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);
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
    return directoryText("GetWindowsDirectoryA",
                         [](LPSTR buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

std::string Win32Shell::systemDirectory() {
    return directoryText("GetSystemDirectoryA",
                         [](LPSTR buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

std::string Win32Shell::temporaryDirectory() {
    return directoryText("GetTempPathA", [](LPSTR buffer, UINT size) { return GetTempPathA(size, buffer); });
}

bool Win32Shell::writeShellLink(const std::string& linkPath, const std::string& target,
                                const std::string& arguments) {
    ensureCom();
    ComPtr<IShellLinkA> link;
    // The failing call and its HRESULT go to the trace.
    auto failed = [&](const char* call, HRESULT result) {
        if (FAILED(result)) traceFailure(call, static_cast<unsigned long>(result), linkPath);
        return FAILED(result);
    };
    if (failed("CoCreateInstance(ShellLink)", CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                               IID_IShellLinkA, reinterpret_cast<void**>(link.out()))))
        return false;
    if (failed("IShellLinkA::SetPath", link->SetPath(target.c_str()))) return false;
    if (!arguments.empty() && failed("IShellLinkA::SetArguments", link->SetArguments(arguments.c_str()))) return false;
    ComPtr<IPersistFile> file;
    if (failed("QueryInterface(IPersistFile)", link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()))))
        return false;
    const std::wstring widePath = toWide(linkPath);
    if (widePath.empty()) return false;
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
    ensureCom();
    char displayName[kPathBuffer] = {};
    BROWSEINFOA info{};
    info.hwndOwner = nullptr;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    ItemList list;
    list.reset(SHBrowseForFolderA(&info));
    return pathOf(list).value_or(std::string());
}

std::string Win32Shell::groupingSeparator() {
    char buffer[8] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, sizeof buffer)) {
        traceLastError("GetLocaleInfoA", "LOCALE_STHOUSAND");
        return {};
    }
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

bool Win32Shell::moveToRecycleBin(const std::string& path) {
    // Where there is no Recycle Bin (network, removable and RAM drives) the
    // shell would delete the file for good, without a word under the flags
    // below: such a file stays instead.
    char volume[kPathBuffer] = {};
    if (!GetVolumePathNameA(path.c_str(), volume, kPathBuffer)) {
        traceLastError("GetVolumePathNameA", path);
        return false;
    }
    if (const UINT type = GetDriveTypeA(volume); type != DRIVE_FIXED) {
        traceFailure("GetDriveTypeA", ERROR_NOT_SUPPORTED,
                     "drive type " + std::to_string(type) + ", no Recycle Bin: " + path);
        return false;
    }
    // A Recycle Bin that cannot be reached (switched off, or under Wine a
    // trash folder that cannot be made) would also mean deletion for good.
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    if (const HRESULT result = SHQueryRecycleBinA(volume, &bin); FAILED(result)) {
        traceFailure("SHQueryRecycleBinA", static_cast<unsigned long>(result), volume);
        return false;
    }
    // The list of paths ends with a second NUL.
    std::string from = path;
    from.push_back('\0');
    from.push_back('\0');
    SHFILEOPSTRUCTA operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int result = SHFileOperationA(&operation);
    if (result != 0) {
        traceFailure("SHFileOperationA", static_cast<unsigned long>(result), path);
        return false;
    }
    if (operation.fAnyOperationsAborted) {
        traceFailure("SHFileOperationA", ERROR_CANCELLED, "aborted: " + path);
        return false;
    }
    return true;
}

} // namespace win32
