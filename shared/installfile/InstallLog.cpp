#include "shared/installfile/InstallLog.h"

#include "shared/installfile/InstallFile.h"
#include "shared/system/PlainFile.h"

bool InstallLog_Write(platform::Machine& machine, InstallLogPaths paths, const InstallScript& script) {
    std::string dir = paths.targetDir;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    paths.uninstallFilePath = dir + "Uninstall.dat";
    bool written = InstallFile_Write(machine, paths.uninstallFilePath, script);
    File_DeleteIfPresent(machine, paths.installFilePath);
    return written;
}

bool File_DeleteIfPresent(platform::Machine& machine, const std::string& path) {
    if (!File_IsPlain(machine.files, path)) return false;
    return machine.files.deleteFile(path);
}
