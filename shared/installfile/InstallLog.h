// The install log: the script as installed, written as Uninstall.dat into the
// target directory, after which Install.dat is removed.
#pragma once

#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <string>

namespace shared {

// The wizard's fields the log needs. targetDir ends with "\" (one is added
// when missing); uninstallFilePath is set to targetDir + "Uninstall.dat".
struct InstallLogPaths {
    const std::string& targetDir;
    const std::string& installFilePath;
    std::string& uninstallFilePath;
};

// Writes the log and deletes the script. Returns whether the log was written
// (a failure has already been shown by InstallFile_Write); the script is
// deleted either way, as it is of no use after the install run.
bool InstallLog_Write(platform::Machine& machine, InstallLogPaths paths, const InstallScript& script);

// Deletes `path` when it names an existing plain file; otherwise, or when the
// deletion fails, nothing happens. True when the file was deleted.
bool File_DeleteIfPresent(platform::Machine& machine, const std::string& path);

} // namespace shared
