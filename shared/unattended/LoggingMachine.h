// The machine as a logged run sees it: every call goes on to the real
// machine, and what changed it is written to the log as it succeeds:
//   "Written: PATH"            a file written whole (the setup's extracted
//                              files, the install log), "Not written: PATH"
//                              when it could not be
//   "Folder: PATH"             a folder created
//   "Registry: HKCU\KEY\NAME"  a registry value set
//   "Shortcut: PATH"           a shell link written ("Not written: PATH")
// and, for a program that removes (the uninstaller):
//   "Removed: PATH", "Removed folder: PATH", "Removed registry key: HKCU\KEY",
//   "Removed registry value: HKCU\KEY\NAME", "Recycled: PATH" (a file moved
//   to the Recycle Bin).
// Temporary files are made with createNew: a file written under one and
// then moved to its real name is logged as written there ("Written: PATH");
// one that replaces its file in one step is no action of its own.
// Message boxes go through the LoggedMessageBoxes given.
#pragma once

#include "shared/base/SmallMap.h"
#include "shared/platform/ForwardingFileSystem.h"
#include "shared/platform/Platform.h"
#include "shared/unattended/ActionLog.h"

#include <vector>
#include <utility>

namespace shared {

class LoggingMachine {
public:
    LoggingMachine(platform::Machine& inner, ActionLog& log, platform::MessageBoxes& messages, bool logRemovals);
    LoggingMachine(const LoggingMachine&) = delete;
    LoggingMachine& operator=(const LoggingMachine&) = delete;

    platform::Machine& machine() { return machine_; }

private:
    class Files final : public platform::ForwardingFileSystem {
    public:
        Files(platform::FileSystem& inner, ActionLog& log, bool logRemovals)
            : ForwardingFileSystem(inner), log_(log), logRemovals_(logRemovals) {}
        std::unique_ptr<platform::OutputFile> openWrite(const std::string& path) override;
        std::unique_ptr<platform::OutputFile> createNew(const std::string& path) override;
        bool deleteFile(const std::string& path) override;
        bool moveFile(const std::string& from, const std::string& to) override;
        bool moveToFreeName(const std::string& from, const std::string& to) override;
        bool replaceFile(const std::string& from, const std::string& to) override;
        bool createDirectory(const std::string& path) override;
        bool removeDirectory(const std::string& path) override;

    private:
        ActionLog& log_;
        bool logRemovals_;
        // Files made under a new name that have not been moved yet (upper
        // case): moved to their real name, they are written. A list, not a
        // set: the set's code would cost every program more than the search.
        std::vector<std::string> madeNew_;
        bool forget(const std::string& path);
        // A file went from one name to another (by name, or as it closed).
        void moved(const std::string& from, const std::string& to);
    };

    class Registry final : public platform::Registry {
    public:
        Registry(platform::Registry& inner, ActionLog& log, bool logRemovals)
            : inner_(inner), log_(log), logRemovals_(logRemovals) {}
        std::int32_t createKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
        std::int32_t openKey(std::uint32_t root, const std::string& path, platform::RegistryKey& key) override;
        std::int32_t setValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                              std::span<const std::uint8_t> data) override;
        std::int32_t closeKey(platform::RegistryKey key) override;
        std::int32_t deleteKey(std::uint32_t root, const std::string& path) override;
        std::int32_t valueNames(std::uint32_t root, const std::string& path, std::vector<std::string>& names) override {
            return inner_.valueNames(root, path, names);
        }
        std::int32_t deleteValue(std::uint32_t root, const std::string& path, const std::string& name) override;
        std::int32_t queryValue(std::uint32_t root, const std::string& path, const std::string& name,
                                std::uint32_t& type, std::vector<std::uint8_t>& data) override {
            return inner_.queryValue(root, path, name, type, data);
        }

    private:
        platform::Registry& inner_;
        ActionLog& log_;
        bool logRemovals_;
        // The open keys' names, for the lines of their values.
        SmallMap<platform::RegistryKey, std::pair<std::uint32_t, std::string>> open_;
    };

    class Shell final : public platform::Shell {
    public:
        Shell(platform::Shell& inner, ActionLog& log, bool logRemovals)
            : inner_(inner), log_(log), logRemovals_(logRemovals) {}
        std::optional<std::string> specialFolder(int csidl) override { return inner_.specialFolder(csidl); }
        std::string windowsDirectory() override { return inner_.windowsDirectory(); }
        std::string systemDirectory() override { return inner_.systemDirectory(); }
        std::string temporaryDirectory() override { return inner_.temporaryDirectory(); }
        bool writeShellLink(const std::string& linkPath, const std::string& target,
                            const platform::ShellLinkDetails& details) override;
        std::string userProgramFiles() override { return inner_.userProgramFiles(); }
        std::string browseForFolder(const std::string& title) override { return inner_.browseForFolder(title); }
        std::string groupingSeparator() override { return inner_.groupingSeparator(); }
        bool moveToRecycleBin(const std::string& path) override;

    private:
        platform::Shell& inner_;
        ActionLog& log_;
        bool logRemovals_;
    };

    Files files_;
    Registry registry_;
    Shell shell_;
    platform::Machine machine_;
};

} // namespace shared
