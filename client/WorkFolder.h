// The folder the setup program unpacks its own files into: what its pack
// puts beside the program (the installation script Install.dat, with
// "%currentdir%\"). That is the setup program's folder only when the setup
// can write there and the folder holds no file of that name: a user's own
// Install.dat is never touched, and two setups started from one folder never
// share one script. The setup takes the name by creating it exclusively;
// whoever comes second, and a setup on a write-protected medium, works in a
// new folder of its own below the user's temporary folder instead, removed
// with what the setup put into it when the program ends.
//
// A name the setup took for itself is an empty file until the pack writes
// it; the setup's own machine sees no file there until then, so that a pack
// without a script is reported as such.
#pragma once

#include "shared/platform/ForwardingFileSystem.h"
#include "shared/platform/Platform.h"

#include <string>
#include <vector>

namespace client {

class WorkFolder {
public:
    explicit WorkFolder(platform::Machine& machine);
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The machine the setup runs on: names it holds and has not written yet
    // are absent there.
    platform::Machine& machine() { return machine_; }

    // Takes the name `path` for this program by creating it, empty, where
    // nothing had it before. False when anything has the name already or it
    // cannot be created.
    bool hold(const std::string& path);

    // A new folder of this program's own below the user's temporary folder,
    // its path ending in "\"; empty when none can be made.
    std::string makePrivateFolder();
    const std::string& privateFolder() const { return privateFolder_; }

    // The program's end, whatever its outcome: a held name still unwritten
    // is deleted, and the private folder is removed with the files and
    // folders the setup made in it.
    void clear();

private:
    class Files final : public platform::ForwardingFileSystem {
    public:
        Files(platform::FileSystem& inner, WorkFolder& owner) : ForwardingFileSystem(inner), owner_(owner) {}
        std::optional<platform::FileAttributes> attributes(const std::string& path) override;
        std::unique_ptr<platform::InputFile> openRead(const std::string& path) override;
        std::unique_ptr<platform::OutputFile> openWrite(const std::string& path) override;
        bool deleteFile(const std::string& path) override;
        bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
        bool moveFile(const std::string& from, const std::string& to) override;
        bool moveToFreeName(const std::string& from, const std::string& to) override;
        bool replaceFile(const std::string& from, const std::string& to) override;
        bool createDirectory(const std::string& path) override;
        std::optional<std::vector<std::string>> listFiles(const std::string& directory) override;

    private:
        WorkFolder& owner_;
    };

    bool isHeld(const std::string& path) const;
    // The name is the program's file from now on (written, replaced, deleted).
    void release(const std::string& path);

    platform::Machine& inner_;
    Files files_;
    platform::Machine machine_;
    std::vector<std::string> held_;  // upper case
    std::string privateFolder_;
    // Folders made below the private folder, in the order they were made.
    std::vector<std::string> madeFolders_;
};

} // namespace client
