// The install log: the script as installed, written as Uninstall.dat into the
// target directory, after which Install.dat is removed.
#pragma once

#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"

#include <string>
#include <vector>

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
// deleted either way, as it is of no use after the install run. The log is
// the script with the folders the installation created added behind its
// files (InstallLog_FolderEntries).
bool InstallLog_Write(platform::Machine& machine, InstallLogPaths paths, const InstallScript& script,
                      const std::vector<std::string>& createdFolders = {});

// The records of the folders an installation created: one file record per
// folder, its path ending with "\", no carried path, not kept; written with
// %userdir%\ for a folder at or below the target folder ("%userdir%\" is the
// target folder itself). Readers that know no such records pass them over: a
// path ending with "\" names no file, and its folder is only removed when
// empty. Parents come before their subfolders; a folder named twice (in any
// letter case) is recorded once. At most `room` records.
std::vector<FileEntry> InstallLog_FolderEntries(const std::string& targetDir,
                                                const std::vector<std::string>& createdFolders,
                                                std::size_t room = kInstallScriptMaxEntries);

// Deletes `path` when it names an existing plain file; otherwise, or when the
// deletion fails, nothing happens. True when the file was deleted.
bool File_DeleteIfPresent(platform::Machine& machine, const std::string& path);

} // namespace shared
