#include "win32/platform/Win32FileSystem.h"

#include "shared/base/PathText.h"
#include "shared/base/TextCase.h"
#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace win32 {
namespace {

// Largest single ReadFile/WriteFile request (the calls count in DWORDs).
constexpr std::size_t kMaxTransfer = 1u << 30;

class Win32InputFile final : public platform::InputFile {
public:
    Win32InputFile(HANDLE handle, std::uint64_t size, std::string path)
        : handle_(handle), size_(size), path_(std::move(path)) {}
    ~Win32InputFile() override { CloseHandle(handle_); }
    Win32InputFile(const Win32InputFile&) = delete;
    Win32InputFile& operator=(const Win32InputFile&) = delete;

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) {
            traceLastError("SetFilePointerEx", path_);
            return 0;
        }
        std::size_t total = 0;
        while (total < buffer.size()) {
            const DWORD want = static_cast<DWORD>(std::min(buffer.size() - total, kMaxTransfer));
            DWORD got = 0;
            if (!ReadFile(handle_, buffer.data() + total, want, &got, nullptr)) {
                traceLastError("ReadFile", path_);
                break;
            }
            if (got == 0) break; // the end of the file
            total += got;
        }
        return total;
    }

private:
    HANDLE handle_;
    std::uint64_t size_;
    std::string path_;
};

class Win32OutputFile final : public platform::OutputFile {
public:
    // renamable: opened with DELETE access, so closeAs may rename it.
    Win32OutputFile(HANDLE handle, std::string path, bool renamable = false)
        : handle_(handle), path_(std::move(path)), renamable_(renamable) {}
    ~Win32OutputFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Win32OutputFile(const Win32OutputFile&) = delete;
    Win32OutputFile& operator=(const Win32OutputFile&) = delete;

    bool write(std::span<const std::uint8_t> bytes) override {
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data() + done, want, &written, nullptr) || written == 0) {
                traceLastError("WriteFile", path_);
                failed_ = true;
                return false;
            }
            done += written;
        }
        return true;
    }

    bool flush() override {
        if (handle_ == INVALID_HANDLE_VALUE || failed_) return false;
        if (FlushFileBuffers(handle_)) return true;
        traceLastError("FlushFileBuffers", path_);
        return false;
    }

    bool close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        const bool closed = CloseHandle(handle_) != 0;
        if (!closed) traceLastError("CloseHandle", path_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed && !failed_;
    }

    bool closeAs(const std::string& to, bool& renamed) override {
        renamed = handle_ != INVALID_HANDLE_VALUE && renamable_ && !failed_ && renameOpen(to);
        return close();
    }

private:
    // Without "replace" the rename refuses a taken name, as MoveFileExW
    // without it does.
    bool renameOpen(const std::string& to) {
        const WideText name = systemName(to);
        if (!name) return false;
        const std::size_t bytes = name.size() * sizeof(wchar_t);
        const std::size_t size = offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]());
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.get());
        info->ReplaceIfExists = FALSE;
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(bytes);
        std::memcpy(info->FileName, name.c_str(), bytes);
        if (SetFileInformationByHandle(handle_, FileRenameInfo, info, static_cast<DWORD>(size))) {
            path_ = to;
            return true;
        }
        traceLastError("SetFileInformationByHandle", path_ + " to " + to, {ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS});
        return false;
    }

    // The rename takes the system's own form of a full path ("\??\C:\x",
    // "\??\UNC\server\x"), not the forms the file calls take.
    static WideText systemName(const std::string& path) {
        const WideText wide = toWide(path, "SetFileInformationByHandle");
        if (!wide) return {};
        const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        WideText full(size);
        const DWORD length = size ? GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) : 0;
        if (length == 0 || length >= size) return {};
        const wchar_t* text = full.c_str();
        std::wstring_view rest(text, length);
        std::wstring_view prefix = L"\\??\\";
        if (rest.starts_with(L"\\\\?\\")) {
            rest.remove_prefix(4);
        } else if (rest.starts_with(L"\\\\")) {
            rest.remove_prefix(2);
            prefix = L"\\??\\UNC\\";
        }
        WideText name(prefix.size() + rest.size());
        std::memcpy(name.data(), prefix.data(), prefix.size() * sizeof(wchar_t));
        std::memcpy(name.data() + prefix.size(), rest.data(), rest.size() * sizeof(wchar_t));
        return name;
    }

    HANDLE handle_;
    std::string path_;
    bool renamable_;
    bool failed_ = false;
};

// A handle for asking about a file or folder (never reading or changing it),
// links followed; anyone may go on using it meanwhile.
HANDLE openForQuery(const std::string& path) {
    const auto wide = toSystemPath(path, "CreateFileW");
    if (!wide) return INVALID_HANDLE_VALUE;
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Nothing there is an answer.
    if (handle == INVALID_HANDLE_VALUE)
        traceLastError("CreateFileW", "query: " + path, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND});
    return handle;
}

// The path the system reaches through the handle, every link resolved, as
// "C:\x" or "\\server\share\x"; empty when the system cannot say.
std::string finalPath(HANDLE handle) {
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    WideText path(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), kFlags);
    if (length >= path.size()) {
        path = WideText(length);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), kFlags);
    }
    if (length == 0 || length >= path.size()) {
        traceLastError("GetFinalPathNameByHandleW");
        return {};
    }
    // "\\?\UNC\server\x" comes back as "\\server\x", "\\?\C:\x" as "C:\x".
    return fromSystemPath(path.c_str(), static_cast<int>(length)).value_or(std::string());
}

std::string finalPath(const std::string& path) {
    HANDLE handle = openForQuery(path);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::string result = finalPath(handle);
    CloseHandle(handle);
    return result;
}

} // namespace

std::optional<platform::FileAttributes> Win32FileSystem::attributes(const std::string& path) {
    const auto wide = toSystemPath(path, "GetFileAttributesW");
    if (!wide) return std::nullopt;
    const DWORD found = GetFileAttributesW(wide.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    platform::FileAttributes result;
    result.directory = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.hidden = (found & FILE_ATTRIBUTE_HIDDEN) != 0;
    result.system = (found & FILE_ATTRIBUTE_SYSTEM) != 0;
    result.readOnly = (found & FILE_ATTRIBUTE_READONLY) != 0;
    return result;
}

std::unique_ptr<platform::InputFile> Win32FileSystem::openRead(const std::string& path) {
    // Others may read and write meanwhile, as with the core's own open
    // files (the setup program reads itself while it runs); a file held
    // open for its deletion can be read too (the uninstaller's copy reads
    // its own file).
    const auto wide = toSystemPath(path, "CreateFileW");
    if (!wide) return nullptr;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        traceLastError("CreateFileW", path);
        return nullptr;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        traceLastError("GetFileSizeEx", path);
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Win32InputFile>(handle, static_cast<std::uint64_t>(size.QuadPart), path);
}

std::unique_ptr<platform::OutputFile> Win32FileSystem::openWrite(const std::string& path) {
    const auto wide = toSystemPath(path, "CreateFileW");
    if (!wide) return nullptr;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        traceLastError("CreateFileW", path);
        return nullptr;
    }
    return std::make_unique<Win32OutputFile>(handle, path);
}

std::unique_ptr<platform::OutputFile> Win32FileSystem::createNew(const std::string& path) {
    // CREATE_NEW fails on any existing name; with FILE_FLAG_OPEN_REPARSE_POINT
    // a planted link counts as that name instead of being followed.
    const auto wide = toSystemPath(path, "CreateFileW");
    if (!wide) return nullptr;
    // DELETE: the file may be renamed while open (closeAs).
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A name in use is an answer: the caller picks another.
        traceLastError("CreateFileW", path, {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS});
        return nullptr;
    }
    return std::make_unique<Win32OutputFile>(handle, path, true);
}

bool Win32FileSystem::deleteFile(const std::string& path) {
    const auto wide = toSystemPath(path, "DeleteFileW");
    if (!wide) return false;
    if (DeleteFileW(wide.c_str())) return true;
    // Nothing there to delete is what the caller wanted.
    traceLastError("DeleteFileW", path, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND});
    return false;
}

bool Win32FileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    const auto wideFrom = toSystemPath(from, "CopyFileW");
    const auto wideTo = toSystemPath(to, "CopyFileW");
    if (!wideFrom || !wideTo) return false;
    if (CopyFileW(wideFrom.c_str(), wideTo.c_str(), failIfExists ? TRUE : FALSE)) return true;
    traceLastError("CopyFileW", from + " to " + to);
    return false;
}

bool Win32FileSystem::moveFile(const std::string& from, const std::string& to) {
    // A rename across drives becomes a copy and delete, as a rename in
    // place would be expected to work wherever the target lies.
    const auto wideFrom = toSystemPath(from, "MoveFileExW");
    const auto wideTo = toSystemPath(to, "MoveFileExW");
    if (!wideFrom || !wideTo) return false;
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    traceLastError("MoveFileExW", from + " to " + to);
    return false;
}

bool Win32FileSystem::moveToFreeName(const std::string& from, const std::string& to) {
    // Without "replace" the rename itself refuses a taken name.
    const auto wideFrom = toSystemPath(from, "MoveFileExW");
    const auto wideTo = toSystemPath(to, "MoveFileExW");
    if (!wideFrom || !wideTo) return false;
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_COPY_ALLOWED)) return true;
    traceLastError("MoveFileExW", from + " to " + to, {ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS});
    return false;
}

bool Win32FileSystem::replaceFile(const std::string& from, const std::string& to) {
    // A read-only target stays, as Windows itself refuses it (Wine would
    // replace it): asked here so that every system answers the same.
    const auto wideFrom = toSystemPath(from, "MoveFileExW");
    const auto wideTo = toSystemPath(to, "MoveFileExW");
    if (!wideFrom || !wideTo) return false;
    const DWORD target = GetFileAttributesW(wideTo.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        traceLastError("MoveFileExW", to + ": the target is read-only");
        return false;
    }
    // No MOVEFILE_COPY_ALLOWED: only a rename replaces in one step.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    traceLastError("MoveFileExW", from + " to " + to);
    return false;
}

bool Win32FileSystem::setReadOnly(const std::string& path, bool readOnly) {
    const auto wide = toSystemPath(path, "GetFileAttributesW");
    if (!wide) return false;
    const DWORD found = GetFileAttributesW(wide.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        traceLastError("GetFileAttributesW", path);
        return false;
    }
    if (found & FILE_ATTRIBUTE_DIRECTORY) return false;
    DWORD wanted = readOnly ? (found | FILE_ATTRIBUTE_READONLY) : (found & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (wanted == found || SetFileAttributesW(wide.c_str(), wanted)) return true;
    traceLastError("SetFileAttributesW", path);
    return false;
}

bool Win32FileSystem::createDirectory(const std::string& path) {
    const auto wide = toSystemPath(path, "CreateDirectoryW");
    if (!wide) return false;
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    traceLastError("CreateDirectoryW", path);
    return false;
}

bool Win32FileSystem::removeDirectory(const std::string& path) {
    const auto wide = toSystemPath(path, "RemoveDirectoryW");
    if (!wide) return false;
    if (RemoveDirectoryW(wide.c_str())) return true;
    // A folder that still holds something stays, as the caller meant.
    traceLastError("RemoveDirectoryW", path, {ERROR_DIR_NOT_EMPTY});
    return false;
}

std::optional<std::vector<std::string>> Win32FileSystem::listFiles(const std::string& directory) {
    const std::string pattern = shared::withBackslash(directory) + '*';
    const auto wide = toSystemPath(pattern, "FindFirstFileW");
    if (!wide) return std::nullopt;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty directory still has "." and "..", so this is a failure,
        // except on a drive root, which has neither.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
        traceLastError("FindFirstFileW", pattern);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // A name that UTF-8 cannot carry fails the listing: a file the caller
    // cannot name must not look like no file.
    bool named = true;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        auto name = toUtf8(found.cFileName);
        if (!name) {
            named = false;
            break;
        }
        names.push_back(std::move(*name));
    } while (FindNextFileW(search, &found));
    const bool complete = named && GetLastError() == ERROR_NO_MORE_FILES;
    if (!complete) traceLastError(named ? "FindNextFileW" : "WideCharToMultiByte", pattern);
    FindClose(search);
    if (!complete) return std::nullopt;
    return names;
}

std::optional<platform::FileIdentity> Win32FileSystem::identity(const std::string& path) {
    HANDLE handle = openForQuery(path);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (!known) traceLastError("GetFileInformationByHandle", path);
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return platform::FileIdentity{info.dwVolumeSerialNumber,
                                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool Win32FileSystem::isLink(const std::string& path) {
    const std::string name = shared::withoutTrailingBackslashes(path);
    const std::string parent = shared::directoryOfPath(name);
    // A root, or a name without a folder, is no link of its own.
    if (parent.empty() || shared::fileNameOfPath(name).empty() || name.find_first_of("*?") != std::string::npos)
        return false;
    const auto wideName = toSystemPath(name, "FindFirstFileW");
    if (!wideName) return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wideName.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;  // nothing there
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Symbolic links, junctions and mount points stand for another name
        // (Wine gives no tag for its links); the other kinds of reparse point
        // (a file kept in the cloud, a deduplicated one) are the file itself.
        return found.dwReserved0 == 0 || IsReparseTagNameSurrogate(found.dwReserved0);
    }
    // Wine shows a link to a file as the file: the name then leads to
    // another path than its folder's with its own name (a short 8.3 name is
    // compared in its long form).
    const std::string reached = finalPath(name);
    const std::string folder = finalPath(parent);
    if (reached.empty() || folder.empty()) return false;
    std::string longName = name;
    const DWORD length = GetLongPathNameW(wideName.c_str(), nullptr, 0);
    if (length > 0) {
        WideText buffer(length);
        const DWORD written = GetLongPathNameW(wideName.c_str(), buffer.data(), length);
        if (written > 0 && written < length)
            longName = fromSystemPath(buffer.c_str(), static_cast<int>(written)).value_or(name);
    }
    return !shared::equalsIgnoringCase(reached, shared::withBackslash(folder) + shared::fileNameOfPath(longName));
}

platform::FileError Win32FileSystem::lastError() {
    switch (GetLastError()) {
    case ERROR_SUCCESS: return platform::FileError::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return platform::FileError::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return platform::FileError::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return platform::FileError::InUse;
    case ERROR_FILENAME_EXCED_RANGE: return platform::FileError::PathTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return platform::FileError::DiskFull;
    default: return platform::FileError::Other;
    }
}

} // namespace win32
