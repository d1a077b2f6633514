// A file system that hands every call to another one: the base of views
// that change a few calls (a log of changes, names held by the program) and
// must pass every other call on, new ones included, unchanged.
#pragma once

#include "shared/platform/Platform.h"

namespace platform {

class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

    std::optional<FileAttributes> attributes(const std::string& path) override { return inner_.attributes(path); }
    std::unique_ptr<InputFile> openRead(const std::string& path) override { return inner_.openRead(path); }
    std::unique_ptr<OutputFile> openWrite(const std::string& path) override { return inner_.openWrite(path); }
    std::unique_ptr<OutputFile> createNew(const std::string& path) override { return inner_.createNew(path); }
    bool deleteFile(const std::string& path) override { return inner_.deleteFile(path); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override {
        return inner_.copyFile(from, to, failIfExists);
    }
    bool moveFile(const std::string& from, const std::string& to) override { return inner_.moveFile(from, to); }
    bool moveToFreeName(const std::string& from, const std::string& to) override {
        return inner_.moveToFreeName(from, to);
    }
    bool replaceFile(const std::string& from, const std::string& to) override { return inner_.replaceFile(from, to); }
    bool setReadOnly(const std::string& path, bool readOnly) override { return inner_.setReadOnly(path, readOnly); }
    bool createDirectory(const std::string& path) override { return inner_.createDirectory(path); }
    bool removeDirectory(const std::string& path) override { return inner_.removeDirectory(path); }
    std::optional<std::vector<std::string>> listFiles(const std::string& directory) override {
        return inner_.listFiles(directory);
    }
    FileError lastError() override { return inner_.lastError(); }
    std::optional<FileIdentity> identity(const std::string& path) override { return inner_.identity(path); }
    bool isLink(const std::string& path) override { return inner_.isLink(path); }

protected:
    FileSystem& inner_;
};

} // namespace platform
