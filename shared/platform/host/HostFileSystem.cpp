/*
 * Implements the FileSystem interface on the build machine's own files through std::filesystem and
 * C stdio. Path text arrives as UTF-8, and HostPath turns it into a filesystem path, which on
 * Windows feeds the wide-character calls; elsewhere some calls take the narrow text directly.
 * openRead, openWrite and createNew wrap a stdio stream in HostInputFile or HostOutputFile, which
 * own the stream and close it when destroyed. The other operations pass an error_code to each
 * std::filesystem call and report failure as false or an empty optional.
 */
#include "shared/platform/host/HostFileSystem.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#ifdef _WIN32
// setupmaker.exe: paths are UTF-8 inside and reach Windows as UTF-16.
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {
namespace fs = std::filesystem;

fs::path HostPath(const std::string& utf8) {
    // Reinterpreting the bytes as char8_t makes the path read them as UTF-8 rather than in the
    // narrow code page.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The inverse of HostPath: the path's UTF-8 form is copied byte for byte into a std::string.
std::string HostPathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

namespace {

fs::path native(const std::string& path) { return HostPath(path); }

// Binary mode keeps bytes unaltered; "wb" creates or truncates.
std::FILE* openFile(const std::string& path, bool write) {
#ifdef _WIN32
    return _wfopen(native(path).c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

// The size is fixed when the file is opened, so reads are bounded by that recorded size even if
// the file changes later.
class HostInputFile final : public InputFile {
public:
    HostInputFile(std::FILE* f, std::uint64_t size) : file_(f), size_(size) {}
    ~HostInputFile() override { std::fclose(file_); }
    std::uint64_t size() const override { return size_; }
    // Seeks before every read, so calls need not come in order. Returns the bytes read, or 0 for
    // an empty buffer, a failed seek, or an offset at or past the size; e.g. size 10, offset 8,
    // buffer 4 gives 2.
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (offset >= size_ || buffer.empty()) return 0;
#ifdef _WIN32
        // The 64-bit seek reaches offsets past 2 GiB, where long is 32 bits.
        if (_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) return 0;
#else
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
#endif
        return std::fread(buffer.data(), 1, buffer.size(), file_);
    }

private:
    std::FILE* file_;
    std::uint64_t size_;
};

// failed_ is sticky: once a write, flush or close fails, every later write, flush and close
// reports false.
class HostOutputFile final : public OutputFile {
public:
    explicit HostOutputFile(std::FILE* f) : file_(f) {}
    // The destructor's result is lost, so a caller that needs it must call close first.
    ~HostOutputFile() override { close(); }
    bool write(std::span<const std::uint8_t> bytes) override {
        if (!file_) return false;
        // An empty write succeeds without touching the stream, even after an earlier failure.
        if (bytes.empty()) return true;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
        return !failed_;
    }
    bool flush() override {
        if (!file_ || failed_) return false;
#ifdef _WIN32
        // Empties stdio's buffer, then asks the system to commit the data to disk.
        if (std::fflush(file_) != 0 || _commit(_fileno(file_)) != 0) failed_ = true;
#else
        if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) failed_ = true;
#endif
        return !failed_;
    }
    bool close() override {
        if (file_) {
            if (std::fclose(file_) != 0) failed_ = true;
            // Clearing the pointer makes a second close, the destructor's included, only report
            // the stored result.
            file_ = nullptr;
        }
        return !failed_;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

} // namespace

std::optional<FileAttributes> HostFileSystem::attributes(const std::string& path) {
    std::error_code ec;
    auto st = fs::status(native(path), ec);
    // A link that leads nowhere still takes its name, as on Windows.
    if (ec || !fs::exists(st)) st = fs::symlink_status(native(path), ec);
    if (ec || !fs::exists(st)) return std::nullopt;
    FileAttributes a;
    a.directory = fs::is_directory(st);
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Read-only means no write bit for owner, group or others, and a directory never counts; e.g.
    // mode 0444 gives true, 0644 false.
    a.readOnly = !a.directory && (st.permissions() & write) == fs::perms::none;
    return a;
}

std::unique_ptr<InputFile> HostFileSystem::openRead(const std::string& path) {
    std::error_code ec;
    // Only regular files are opened; a directory or missing name gives nullptr.
    if (!fs::is_regular_file(native(path), ec)) return nullptr;
    std::FILE* f = openFile(path, false);
    if (!f) return nullptr;
    // No HostInputFile owns the stream yet, so on failure it is closed here.
    auto size = fs::file_size(native(path), ec);
    if (ec) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<HostInputFile>(f, size);
}

std::unique_ptr<OutputFile> HostFileSystem::openWrite(const std::string& path) {
    std::FILE* f = openFile(path, true);
    if (!f) return nullptr;
    return std::make_unique<HostOutputFile>(f);
}

std::unique_ptr<OutputFile> HostFileSystem::createNew(const std::string& path) {
#ifdef _WIN32
    // CREATE_NEW fails on any existing name, a link's too.
    HANDLE h = CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // From here the descriptor owns the handle, which is why later failures close fd rather than
    // h.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) {
        _close(fd);
        return nullptr;
    }
#else
    // O_CREAT with O_EXCL fails on any existing name, a dangling link included, so the file is
    // new; O_CLOEXEC keeps the descriptor from child processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
#endif
    return std::make_unique<HostOutputFile>(f);
}

// Only a regular file is removed, so a directory is never deleted here.
bool HostFileSystem::deleteFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(native(path), ec)) return false;
    return fs::remove(native(path), ec) && !ec;
}

bool HostFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    // With failIfExists an existing target makes copy_file fail; otherwise it is overwritten.
    auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(native(from), native(to), options, ec) && !ec;
}

bool HostFileSystem::moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(native(from), native(to), ec);
    return !ec;
}

bool HostFileSystem::replaceFile(const std::string& from, const std::string& to) {
    // A missing target passes, so this also works as a plain move; a read-only file or directory
    // at the target stops it.
    if (const auto target = attributes(to); target && (target->readOnly || target->directory)) return false;
#ifdef _WIN32
    return MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool HostFileSystem::setReadOnly(const std::string& path, bool readOnly) {
    std::error_code ec;
    // Clearing read-only adds only the owner's write bit, e.g. 0444 becomes 0644; any one write
    // bit already ends read-only for attributes.
    if (!fs::is_regular_file(native(path), ec)) return false;
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (readOnly) fs::permissions(native(path), write, fs::perm_options::remove, ec);
    else fs::permissions(native(path), fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}

bool HostFileSystem::createDirectory(const std::string& path) {
    std::error_code ec;
    // Creates one level only; an existing directory makes create_directory return false, so this
    // reports false.
    return fs::create_directory(native(path), ec) && !ec;
}

bool HostFileSystem::removeDirectory(const std::string& path) {
    std::error_code ec;
    // fs::remove fails on a non-empty directory, so nothing beneath it is deleted.
    if (!fs::is_directory(native(path), ec)) return false;
    return fs::remove(native(path), ec) && !ec;
}

} // namespace platform
