// Files and folders through the kernel32 "W" calls, at any path length.
#pragma once

#include "shared/platform/Platform.h"

namespace win32 {

// Holds no fields, so a temporary made for one call, as Win32Processes::start makes for
// attributes, serves as well as the member of Win32Machine.
class Win32FileSystem final : public platform::FileSystem {
public:
    // Win32Processes::start takes an empty result as no such path, and reads the directory flag of
    // a present one to tell a program file from a folder.
    std::optional<platform::FileAttributes> attributes(const std::string& path) override;
    std::unique_ptr<platform::InputFile> openRead(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> openWrite(const std::string& path) override;
    std::unique_ptr<platform::OutputFile> createNew(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool moveToFreeName(const std::string& from, const std::string& to) override;
    bool replaceFile(const std::string& from, const std::string& to) override;
    bool setReadOnly(const std::string& path, bool readOnly) override;
    bool createDirectory(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;
    // The optional lets a caller tell a listing that failed from a folder without files.
    std::optional<std::vector<std::string>> listFiles(const std::string& directory) override;
    platform::FileError lastError() override;
    std::optional<platform::FileIdentity> identity(const std::string& path) override;
    bool isLink(const std::string& path) override;
};

} // namespace win32
