// An in-memory machine for native tests: files and folders, registry,
// shell, message boxes with scripted answers, clock, processes and windows.
// Paths behave as on Windows: "\" (or "/") separators, case-insensitive,
// a file or folder can only be created in an existing folder.
// Links (addLink) are followed by every call the way Wine follows a link:
// through a folder on the way and at the last name too, so that deleting or
// removing a link deletes or removes what it leads to; only createNew,
// moveFile and replaceFile act on the name itself, and isLink tells it.
#pragma once

#include "shared/platform/Platform.h"

#include <deque>
#include <functional>
#include <map>
#include <set>

namespace fakes {

// The user's temporary folder the default machine has, as the system gives
// it (with its "\").
inline constexpr const char* kTempFolder = "C:\\Users\\user\\AppData\\Local\\Temp\\";

class MemoryFileSystem final : public platform::FileSystem {
public:
    // Creates the folder and all its parents (a drive root like "C:\" too).
    void addDirectory(const std::string& path);
    // Creates the file, and the folders above it.
    void addFile(const std::string& path, const std::string& content,
                 platform::FileAttributes attributes = {});
    void addFile(const std::string& path, const std::vector<std::uint8_t>& content,
                 platform::FileAttributes attributes = {});
    // A link at path (its folder must exist) that leads to target, a full
    // path; the target need not exist (a link leading nowhere).
    void addLink(const std::string& path, const std::string& target);
    std::optional<std::vector<std::uint8_t>> fileBytes(const std::string& path) const;
    std::optional<std::string> fileText(const std::string& path) const;
    // The file's text in lines (ended by LF or CR LF); empty when there is no file.
    std::vector<std::string> fileLines(const std::string& path) const;
    bool isFile(const std::string& path) const;
    bool isDirectory(const std::string& path) const;
    // Everything that exists, in the fake's own (upper-case) spelling.
    std::vector<std::string> allPaths() const;
    // Writes, creations and deletions at or below this path fail (a
    // write-protected medium).
    void protect(const std::string& path);
    // The disk fills up after this many more written bytes: a write that
    // passes it stores what fits and fails. Nothing: no limit.
    void setFreeSpace(std::optional<std::uint64_t> bytes);
    // Files held open by a running program: they cannot be deleted, opened
    // for writing, renamed or replaced (the cause given is InUse).
    void lockFile(const std::string& path);
    void unlockFile(const std::string& path);

    std::optional<platform::FileAttributes> attributes(const std::string& path) override;
    std::unique_ptr<platform::InputFile> openRead(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> openWrite(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> createNew(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    // Refuses any taken name, a link's too (as createNew does). A file that
    // createNew made renames itself the same way when it closes (closeAs).
    bool moveToFreeName(const std::string& from, const std::string& to) override;
    bool replaceFile(const std::string& from, const std::string& to) override;
    bool setReadOnly(const std::string& path, bool readOnly) override;
    bool createDirectory(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;
    // Names in the fake's own (upper-case) spelling. A folder set with
    // failListing cannot be listed.
    std::optional<std::vector<std::string>> listFiles(const std::string& directory) override;
    void failListing(const std::string& path) { unlistable_.insert(at(path)); }
    // Paths longer than this cannot be created (PathTooLong), as with the
    // system's 260-character limit.
    void setMaxPathLength(std::size_t length) { maxPathLength_ = length; }
    // Renames to or from this path fail (AccessDenied).
    void failMoves(const std::string& path) { unmovable_.insert(at(path)); }
    platform::FileError lastError() override { return *lastError_; }
    // The volume is the drive letter; the number is the file's own, kept
    // through renames.
    std::optional<platform::FileIdentity> identity(const std::string& path) override;
    bool isLink(const std::string& path) override;

    static std::string key(const std::string& path);

private:
    struct Node {
        bool directory = false;
        platform::FileAttributes attributes;
        std::shared_ptr<std::vector<std::uint8_t>> bytes;
        std::string linkTarget;  // a link's target as a key; empty for a file or folder
        std::uint64_t id = 0;
    };
    // The key with every link on the way replaced by its target; the last
    // name too when followLast. Empty for links that lead in a circle.
    std::string resolve(std::string key, bool followLast = true) const;
    std::string at(const std::string& path) const { return resolve(key(path)); }
    std::uint64_t nextId_ = 1;
    bool parentExists(const std::string& key) const;
    bool isProtected(const std::string& key) const;
    bool hasChildren(const std::string& key) const;

    std::map<std::string, Node> nodes_;
    std::set<std::string> protected_;
    std::set<std::string> locked_;
    std::set<std::string> unlistable_;
    std::set<std::string> unmovable_;
    std::size_t maxPathLength_ = 0;
    std::shared_ptr<platform::FileError> lastError_ = std::make_shared<platform::FileError>(platform::FileError::None);
    // Sets the cause that lastError reports; always false.
    bool fail(platform::FileError error);
    bool tooLong(const std::string& key) const { return maxPathLength_ != 0 && key.size() > maxPathLength_; }
    std::shared_ptr<std::optional<std::uint64_t>> freeSpace_ = std::make_shared<std::optional<std::uint64_t>>();
};

class MemoryDrives final : public platform::Drives {
public:
    struct Drive {
        std::uint32_t type = 3;
        std::uint64_t freeBytes = 0;
        bool ok = true;
    };
    std::map<std::string, Drive> drives; // by root, upper case, e.g. "C:\"
    bool extendedCallAvailable = true;
    std::vector<std::string> queriedRoots;

    std::uint32_t driveType(const std::string& root) override;
    platform::FreeSpaceQuery freeBytesAvailable(const std::string& root, std::uint64_t& bytes) override;
    bool diskFreeSpace(const std::string& root, std::uint32_t& bytesPerSector,
                       std::uint32_t& sectorsPerCluster, std::uint32_t& freeClusters) override;
};

class MemoryRegistry final : public platform::Registry {
public:
    struct Value {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
    };
    // Key path below a root -> value name (upper case) -> value.
    bool keyExists(std::uint32_t root, const std::string& path) const;
    std::optional<Value> value(std::uint32_t root, const std::string& path, const std::string& name) const;
    std::optional<std::string> stringValue(std::uint32_t root, const std::string& path,
                                           const std::string& name) const;
    void addKey(std::uint32_t root, const std::string& path);
    // Sets a value directly (as another program would have).
    void addValue(std::uint32_t root, const std::string& path, const std::string& name, std::uint32_t type,
                  const std::vector<std::uint8_t>& data);
    std::size_t openHandles() const { return handles_.size(); }
    std::size_t keyCount() const { return keys_.size(); }

    std::int32_t createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
    std::int32_t openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
    std::int32_t setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                          std::span<const std::uint8_t> data) override;
    std::int32_t closeKey(platform::RegistryKey key) override;
    std::int32_t deleteKey(std::uint32_t root, const std::string& path) override;
    // Names in the fake's own (upper-case) spelling.
    std::int32_t valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) override;
    std::int32_t deleteValue(std::uint32_t root, const std::string& path, const std::string& name) override;
    std::int32_t queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                            std::uint32_t& type, std::vector<std::uint8_t>& data) override;

private:
    using KeyName = std::pair<std::uint32_t, std::string>;
    static bool validRoot(std::uint32_t root);
    static KeyName name(std::uint32_t root, const std::string& path);
    std::map<KeyName, std::map<std::string, Value>> keys_;
    std::map<platform::RegistryKey, KeyName> handles_;
    platform::RegistryKey nextHandle_ = 0x100;
};

class MemoryShell final : public platform::Shell {
public:
    explicit MemoryShell(MemoryFileSystem& files) : files_(files) {}
    struct Link {
        std::string target;
        platform::ShellLinkDetails details;
    };
    std::map<int, std::string> specialFolders;  // as the system would give them
    std::string windowsDir = "C:\\WINDOWS";
    std::string systemDir = "C:\\WINDOWS\\SYSTEM32";
    std::string tempDir = kTempFolder;
    std::string userProgramsDir;               // empty: the system has none
    std::string separator = ",";
    std::deque<std::string> browseAnswers;     // empty answer: cancelled
    std::vector<std::string> browseTitles;
    std::map<std::string, Link> links;         // by MemoryFileSystem::key of the .lnk path
    struct RecycledFile {
        std::string path;  // as given
        std::vector<std::uint8_t> bytes;
    };
    std::vector<RecycledFile> recycleBin;      // in the order the files went there
    bool recycleBinAvailable = true;           // false: a drive without one

    std::optional<std::string> specialFolder(int csidl) override;
    std::string windowsDirectory() override { return windowsDir; }
    std::string systemDirectory() override { return systemDir; }
    std::string temporaryDirectory() override { return tempDir; }
    bool writeShellLink(const std::string& linkPath, const std::string& target,
                        const platform::ShellLinkDetails& details) override;
    std::string userProgramFiles() override { return userProgramsDir; }
    std::string browseForFolder(const std::string& title) override;
    std::string groupingSeparator() override { return separator; }
    // A plain file, hidden or not, that can be deleted (not locked or
    // protected); its bytes are kept in recycleBin.
    bool moveToRecycleBin(const std::string& path) override;
    // The paths in the bin, in the fake's own (upper-case) spelling.
    std::vector<std::string> recycledPaths() const;

private:
    MemoryFileSystem& files_;
};

class ScriptedMessageBoxes final : public platform::MessageBoxes {
public:
    struct Shown {
        std::string text;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
        std::string title;
    };
    std::vector<Shown> shown;
    // Answers taken in order; when none is left an OK box answers Ok and any
    // other box answers `unscriptedAnswer`.
    std::deque<platform::MessageResult> answers;
    platform::MessageResult unscriptedAnswer = platform::MessageResult::Cancel;
    // Runs when a box is shown, before it is answered.
    std::function<void(const Shown&)> onShow;

    platform::MessageResult show(const std::string& text, platform::MessageButtons buttons,
                                 platform::MessageIcon icon, const std::string& title) override;
};

class FakeClock final : public platform::Clock {
public:
    double now = 12 * 3600.0;           // seconds since midnight
    std::vector<std::uint32_t> sleeps;  // every sleep asked for, in ms
    // Runs on every reading of the clock, before it is returned.
    std::function<void(FakeClock&)> onRead;

    double secondsSinceMidnight() override;
    void sleepMilliseconds(std::uint32_t ms) override;
    void advance(double seconds);
};

class FakeProcesses final : public platform::Processes {
public:
    platform::ProgramInfo info{"C:\\SETUP", "setupclient", "setupclient", ""};
    std::string currentDir;  // the folder the program was started in; empty: unknown
    std::vector<std::string> started;
    std::vector<bool> startedWithFocus;
    bool failStarts = false;

    platform::ProgramInfo program() override { return info; }
    std::string currentDirectory() override { return currentDir; }
    std::uint32_t start(const std::string& commandLine, bool focus) override;
};

class FakeWindowList final : public platform::WindowList {
public:
    struct Window {
        platform::WindowId id;
        std::string title;
        bool closesOnRequest = true;
    };
    std::vector<Window> windows;
    std::vector<platform::WindowId> closeRequests;
    int pendingEventRuns = 0;
    std::function<void()> onPendingEvents;

    std::vector<platform::WindowId> topLevelWindows() override;
    std::string windowTitle(platform::WindowId window) override;
    bool postClose(platform::WindowId window) override;
    void processPendingEvents() override;
};

// All fakes together, with a C: drive, Windows folders and the usual
// special folders already present.
class MemoryMachine {
public:
    MemoryMachine();
    MemoryFileSystem files;
    MemoryDrives drives;
    MemoryRegistry registry;
    MemoryShell shell{files};
    ScriptedMessageBoxes messages;
    FakeClock clock;
    FakeProcesses processes;
    FakeWindowList windows;

    platform::Machine machine() {
        return {files, drives, registry, shell, messages, clock, processes, windows};
    }
};

// Folders the default machine has.
inline constexpr const char* kProgramsFolder =
    "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
inline constexpr const char* kDesktopFolder = "C:\\Users\\user\\Desktop";
// Those of all users, and the user's own programs folder.
inline constexpr const char* kCommonProgramsFolder = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
inline constexpr const char* kCommonDesktopFolder = "C:\\Users\\Public\\Desktop";
inline constexpr const char* kUserProgramFilesFolder = "C:\\Users\\user\\AppData\\Local\\Programs";

} // namespace fakes
