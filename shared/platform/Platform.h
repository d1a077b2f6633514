// The machine as the portable core sees it: small interfaces of our own,
// implemented with the real Windows API in win32/, with std::filesystem in
// shared/platform/host/ (for the build tool) and in memory in tests/fakes/.
//
// Texts are UTF-8; the Win32 layer hands them to the Windows "W" calls as
// UTF-16 and refuses one that is not UTF-8. No Windows type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- files

// A file opened for reading at arbitrary positions (0-based offsets).
class InputFile {
public:
    virtual ~InputFile() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to buffer.size() bytes at offset; returns the count read
    // (short only at the end of the file or on a read failure).
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

// A file opened for writing; bytes are appended in order.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Pushes the bytes written so far to the disk, so that a rename that
    // makes this file the real one can never expose a file cut short.
    virtual bool flush() = 0;
    // Closes; false when any write or the close failed.
    virtual bool close() = 0;
    // Closes the file under the name `to` (a full path on its volume) when
    // nothing has that name yet: the file is renamed while still open, which
    // spares the system the second open a rename by name costs. `renamed`
    // tells whether the file has the name `to` now, whatever the result;
    // it keeps its own name when anything has `to` (a file, a folder, a
    // link), when a write failed, when the file was not made by createNew,
    // or on a system that cannot rename an open file. Returns what close()
    // returns.
    virtual bool closeAs(const std::string& to, bool& renamed) {
        (void)to;
        renamed = false;
        return close();
    }
};

// Why the last call that failed did, as far as the caller can act on it.
enum class FileError { None, NotFound, AccessDenied, InUse, PathTooLong, DiskFull, Other };

struct FileAttributes {
    bool directory = false;
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
};

// Which file or folder a path leads to: two paths with equal identities name
// the same one, whatever their texts (links, letter case, other spellings).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity&) const = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Attributes of whatever the path names, or nothing when it names nothing.
    virtual std::optional<FileAttributes> attributes(const std::string& path) = 0;
    virtual std::unique_ptr<InputFile> openRead(const std::string& path) = 0;
    // Creates or truncates.
    virtual std::unique_ptr<OutputFile> openWrite(const std::string& path) = 0;
    // Creates a file that did not exist: fails when anything (a file, a
    // folder, a link, even one leading nowhere) already has the name, so a
    // planted name is never followed or truncated.
    virtual std::unique_ptr<OutputFile> createNew(const std::string& path) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    // CopyFileA semantics: failIfExists false replaces an existing target.
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    // Renames; replaces an existing target.
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;
    // Renames onto a name nothing has yet; fails, changing nothing, when
    // something has it. A system that can refuse a taken name in the rename
    // itself looks the name up once (a check first costs a second lookup,
    // which on some systems reads the whole folder).
    virtual bool moveToFreeName(const std::string& from, const std::string& to) {
        return !attributes(to) && moveFile(from, to);
    }
    // Puts `from` in the place of the file `to` in one step, on the same
    // volume: `to` is at any time either the old file whole or the new one.
    // Fails, leaving both as they were, when `to` is read-only or in use.
    virtual bool replaceFile(const std::string& from, const std::string& to) = 0;
    // Sets or clears the read-only attribute of a file.
    virtual bool setReadOnly(const std::string& path, bool readOnly) = 0;
    // One level, default security (CreateDirectoryA).
    virtual bool createDirectory(const std::string& path) = 0;
    virtual bool removeDirectory(const std::string& path) = 0;
    // Names of the files directly in a directory (no subdirectories; hidden
    // and system files included), or nothing when it cannot be listed.
    virtual std::optional<std::vector<std::string>> listFiles(const std::string& directory) {
        (void)directory;
        return std::nullopt;
    }
    // The cause of the last failed call of this file system or of a file it
    // opened (GetLastError); Other when the system names none.
    virtual FileError lastError() { return FileError::Other; }
    // The identity of what the path leads to, links followed (the volume and
    // the file's number on it); nothing when it names nothing or cannot be
    // opened, and on a system that cannot tell.
    virtual std::optional<FileIdentity> identity(const std::string& path) {
        (void)path;
        return std::nullopt;
    }
    // Whether the path's last name is a link (a symbolic link, a junction, a
    // mount point) that leads elsewhere, rather than a file or folder of its
    // own; false when it names nothing. A system without links answers false.
    virtual bool isLink(const std::string& path) {
        (void)path;
        return false;
    }
};

// ---------------------------------------------------------------- drives

enum class FreeSpaceQuery { Ok, Failed, NotAvailable };

class Drives {
public:
    virtual ~Drives() = default;
    // GetDriveTypeA: 0 unknown, 1 no root dir, 2 removable, 3 fixed,
    // 4 remote, 5 cdrom, 6 ramdisk.
    virtual std::uint32_t driveType(const std::string& root) = 0;
    // GetDiskFreeSpaceExA, bytes available to the caller. NotAvailable when
    // the system does not offer the call at all.
    virtual FreeSpaceQuery freeBytesAvailable(const std::string& root, std::uint64_t& bytes) = 0;
    // GetDiskFreeSpaceA.
    virtual bool diskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                               std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) = 0;
};

// ---------------------------------------------------------------- registry

using RegistryKey = std::uintptr_t;

class Registry {
public:
    virtual ~Registry() = default;
    // Results are Windows status codes: 0 is success.
    // RegCreateKeyExA, non-volatile, KEY_WRITE, default security.
    virtual std::int32_t createKey(std::uint32_t root, const std::string& path, RegistryKey& key) = 0;
    // RegOpenKeyExA with KEY_WRITE.
    virtual std::int32_t openKey(std::uint32_t root, const std::string& path, RegistryKey& key) = 0;
    // RegSetValueExA; type is the Windows value type (REG_SZ 1, REG_BINARY 3, REG_DWORD 4).
    virtual std::int32_t setValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                  std::span<const std::uint8_t> data) = 0;
    virtual std::int32_t closeKey(RegistryKey key) = 0;
    // RegDeleteKeyA.
    virtual std::int32_t deleteKey(std::uint32_t root, const std::string& path) = 0;
    // The names of the key's values (RegEnumValueA; the default value is the
    // empty name), the key opened for reading. A system without it answers
    // ERROR_CALL_NOT_IMPLEMENTED (120).
    virtual std::int32_t valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) {
        (void)root, (void)path;
        names.clear();
        return 120;
    }
    // RegQueryValueExA on the key opened for reading: the value's type and
    // bytes. ERROR_FILE_NOT_FOUND (2) when the key or the value is missing.
    virtual std::int32_t queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                                    std::uint32_t& type, std::vector<std::uint8_t>& data) {
        (void)root, (void)path, (void)name, (void)type;
        data.clear();
        return 120;
    }
    // RegDeleteValueA on the key opened with KEY_SET_VALUE.
    virtual std::int32_t deleteValue(std::uint32_t root, const std::string& path, const std::string& name) {
        (void)root, (void)path, (void)name;
        return 120;
    }
};

// ---------------------------------------------------------------- shell

// What a shell link holds besides its target.
struct ShellLinkDetails {
    std::string arguments;
    std::string workingDirectory;  // empty: none
    std::string iconPath;          // empty: the target's own icon
    int iconIndex = 0;
    std::string description;

    bool operator==(const ShellLinkDetails&) const = default;
};

class Shell {
public:
    virtual ~Shell() = default;
    // SHGetSpecialFolderLocation + SHGetPathFromIDListA; nothing on failure.
    // The text is returned as the system gives it (no "\" added).
    virtual std::optional<std::string> specialFolder(int csidl) = 0;
    // GetWindowsDirectoryA / GetSystemDirectoryA, as the system gives them.
    virtual std::string windowsDirectory() = 0;
    virtual std::string systemDirectory() = 0;
    // GetTempPathA: the user's temporary folder, as the system gives it;
    // empty when it cannot be had.
    virtual std::string temporaryDirectory() = 0;
    // Writes a shell link file at linkPath (a full path ending in ".lnk").
    virtual bool writeShellLink(const std::string& linkPath, const std::string& target,
                                const ShellLinkDetails& details) = 0;
    // The user's own folder for programs (SHGetKnownFolderPath of
    // FOLDERID_UserProgramFiles, made when missing), as the system gives it;
    // empty on a system without one.
    virtual std::string userProgramFiles() { return {}; }
    // SHBrowseForFolderA (file-system directories only) + SHGetPathFromIDListA;
    // empty when cancelled or when no path can be had.
    virtual std::string browseForFolder(const std::string& title) = 0;
    // The user's digit grouping separator (for "##,##0").
    virtual std::string groupingSeparator() = 0;
    // Moves a file (a full path) to the Recycle Bin, where the user can get
    // it back. False, the file left in place, when it cannot go there: in
    // use, or on a drive without a Recycle Bin (it is never deleted instead).
    // A system without one answers false.
    virtual bool moveToRecycleBin(const std::string& path) {
        (void)path;
        return false;
    }
};

// ---------------------------------------------------------------- message boxes

enum class MessageButtons { Ok, YesNo, RetryCancel };
enum class MessageIcon { None, Question, Exclamation, Information };
enum class MessageResult { Ok, Cancel, Yes, No, Retry };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Modal; returns the button pressed.
    virtual MessageResult show(const std::string& text, MessageButtons buttons, MessageIcon icon,
                               const std::string& title) = 0;
};

// ---------------------------------------------------------------- clock

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fractions.
    virtual double secondsSinceMidnight() = 0;
    // Blocks the thread.
    virtual void sleepMilliseconds(std::uint32_t ms) = 0;
};

// ---------------------------------------------------------------- processes

struct ProgramInfo {
    std::string directory;        // the program file's directory, as the system gives it
    std::string baseName;         // file name without extension
    std::string applicationTitle; // see win32/ProgramTitle.h
    std::string commandLineTail;  // the arguments as one text
};

class Processes {
public:
    virtual ~Processes() = default;
    virtual ProgramInfo program() = 0;
    // Starts a command line in a normal window (with the focus when asked);
    // does not wait. Non-zero task identifier on success, 0 on failure.
    virtual std::uint32_t start(const std::string& commandLine, bool focus) = 0;
    // The folder the program's caller meant relative names in (the current
    // folder it was started in), as the system gives it; empty when unknown.
    virtual std::string currentDirectory() { return {}; }
};

// ---------------------------------------------------------------- windows

using WindowId = std::uintptr_t;

class WindowList {
public:
    virtual ~WindowList() = default;
    // Top-level windows in the system's z-order.
    virtual std::vector<WindowId> topLevelWindows() = 0;
    virtual std::string windowTitle(WindowId window) = 0;
    // PostMessageA(WM_CLOSE); true when posted.
    virtual bool postClose(WindowId window) = 0;
    // Runs pending window events once (the forms runtime's DoEvents).
    virtual void processPendingEvents() = 0;
};

// ---------------------------------------------------------------- all together

// What a routine of the core needs from the machine; each member is a
// reference owned by the program (or the test).
struct Machine {
    FileSystem& files;
    Drives& drives;
    Registry& registry;
    Shell& shell;
    MessageBoxes& messages;
    Clock& clock;
    Processes& processes;
    WindowList& windows;
};

} // namespace platform
