// Files of the build machine through std::filesystem: what the build tool
// uses to read and write installations on Linux. Paths are native paths.
#pragma once

#include "shared/platform/Platform.h"

#include <filesystem>
#include <string>

namespace platform {

// The build machine's path of a UTF-8 path text, and back: on Windows the
// UTF-16 form (the narrow form there is the ANSI code page, which cannot
// hold every name), elsewhere the bytes as they are.
std::filesystem::path HostPath(const std::string& utf8);
std::string HostPathText(const std::filesystem::path& path);

class HostFileSystem final : public FileSystem {
public:
    std::optional<FileAttributes> attributes(const std::string& path) override;
    std::unique_ptr<InputFile> openRead(const std::string& path) override;
    std::unique_ptr<OutputFile> openWrite(const std::string& path) override;
    std::unique_ptr<OutputFile> createNew(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    // A file without any write permission counts as read-only and is not
    // replaced, as on Windows.
    bool replaceFile(const std::string& from, const std::string& to) override;
    bool setReadOnly(const std::string& path, bool readOnly) override;
    bool createDirectory(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;
};

} // namespace platform
