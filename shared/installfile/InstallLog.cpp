#include "shared/installfile/InstallLog.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/installfile/InstallFile.h"

namespace shared {

bool InstallLog_Write(platform::Machine& machine, InstallLogPaths paths, const InstallScript& script) {
    std::string dir = paths.targetDir;
    dir = shared::withBackslashUnlessEmpty(std::move(dir));
    paths.uninstallFilePath = dir + "Uninstall.dat";
    bool written = InstallFile_Write(machine, paths.uninstallFilePath, script);
    File_DeleteIfPresent(machine, paths.installFilePath);
    return written;
}

bool File_DeleteIfPresent(platform::Machine& machine, const std::string& path) {
    if (!shared::isPlainFile(machine.files, path)) return false;
    return machine.files.deleteFile(path);
}

} // namespace shared
