#include "win32/platform/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>

namespace win32 {
namespace {

// Largest single ReadFile/WriteFile request (the calls count in DWORDs).
constexpr std::size_t kMaxTransfer = 1u << 30;

class Win32InputFile final : public platform::InputFile {
public:
    Win32InputFile(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~Win32InputFile() override { CloseHandle(handle_); }
    Win32InputFile(const Win32InputFile&) = delete;
    Win32InputFile& operator=(const Win32InputFile&) = delete;

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) return 0;
        std::size_t total = 0;
        while (total < buffer.size()) {
            const DWORD want = static_cast<DWORD>(std::min(buffer.size() - total, kMaxTransfer));
            DWORD got = 0;
            if (!ReadFile(handle_, buffer.data() + total, want, &got, nullptr) || got == 0) break;
            total += got;
        }
        return total;
    }

private:
    HANDLE handle_;
    std::uint64_t size_;
};

class Win32OutputFile final : public platform::OutputFile {
public:
    explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}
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
                failed_ = true;
                return false;
            }
            done += written;
        }
        return true;
    }

    bool flush() override {
        if (handle_ == INVALID_HANDLE_VALUE || failed_) return false;
        return FlushFileBuffers(handle_) != 0;
    }

    bool close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed && !failed_;
    }

private:
    HANDLE handle_;
    bool failed_ = false;
};

} // namespace

std::optional<platform::FileAttributes> Win32FileSystem::attributes(const std::string& path) {
    const DWORD found = GetFileAttributesA(path.c_str());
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
    // files (the setup program reads itself while it runs).
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Win32InputFile>(handle, static_cast<std::uint64_t>(size.QuadPart));
}

std::unique_ptr<platform::OutputFile> Win32FileSystem::openWrite(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(handle);
}

std::unique_ptr<platform::OutputFile> Win32FileSystem::createNew(const std::string& path) {
    // CREATE_NEW fails on any existing name; with FILE_FLAG_OPEN_REPARSE_POINT
    // a planted link counts as that name instead of being followed.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(handle);
}

bool Win32FileSystem::deleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0;
}

bool Win32FileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    return CopyFileA(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != 0;
}

bool Win32FileSystem::moveFile(const std::string& from, const std::string& to) {
    // A rename across drives becomes a copy and delete, as a rename in
    // place would be expected to work wherever the target lies.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool Win32FileSystem::replaceFile(const std::string& from, const std::string& to) {
    // A read-only target stays, as Windows itself refuses it (Wine would
    // replace it): asked here so that every system answers the same.
    const DWORD target = GetFileAttributesA(to.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // No MOVEFILE_COPY_ALLOWED: only a rename replaces in one step.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32FileSystem::setReadOnly(const std::string& path, bool readOnly) {
    const DWORD found = GetFileAttributesA(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_DIRECTORY)) return false;
    DWORD wanted = readOnly ? (found | FILE_ATTRIBUTE_READONLY) : (found & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    return wanted == found || SetFileAttributesA(path.c_str(), wanted) != 0;
}

bool Win32FileSystem::createDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool Win32FileSystem::removeDirectory(const std::string& path) {
    return RemoveDirectoryA(path.c_str()) != 0;
}

std::optional<std::vector<std::string>> Win32FileSystem::listFiles(const std::string& directory) {
    std::string pattern = directory;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty directory still has "." and "..", so this is a failure,
        // except on a drive root, which has neither.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!complete) return std::nullopt;
    return names;
}

} // namespace win32
