#include "shared/installfile/InstallLog.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/InstallFile.h"

#include <algorithm>
#include <set>

namespace shared {

namespace {

std::size_t depthOf(const std::string& folder) {
    return static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '\\'));
}

} // namespace

std::vector<FileEntry> InstallLog_FolderEntries(const std::string& targetDir,
                                                const std::vector<std::string>& createdFolders, std::size_t room) {
    const std::string target = shared::withBackslashUnlessEmpty(targetDir);
    std::vector<std::string> folders;
    std::set<std::string> named;
    for (const std::string& folder : createdFolders) {
        if (folder.empty()) continue;
        std::string path = shared::withBackslash(folder);
        if (named.insert(shared::toUpper(path)).second) folders.push_back(std::move(path));
    }
    // A parent is shorter by at least one level: ordered by depth, it comes first.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return depthOf(a) < depthOf(b); });

    std::vector<FileEntry> entries;
    for (const std::string& folder : folders) {
        if (entries.size() >= room) break;
        const bool inTarget = !target.empty() && shared::startsWithIgnoringCase(folder, target);
        entries.push_back({"", inTarget ? "%userdir%\\" + folder.substr(target.size()) : folder, false});
    }
    return entries;
}

bool InstallLog_Write(platform::Machine& machine, InstallLogPaths paths, const InstallScript& script,
                      const std::vector<std::string>& createdFolders) {
    std::string dir = paths.targetDir;
    dir = shared::withBackslashUnlessEmpty(std::move(dir));
    paths.uninstallFilePath = dir + "Uninstall.dat";
    // The reader keeps at most so many records of a kind: folder records
    // beyond that are left out rather than the files' (without its folder
    // records the uninstaller clears nothing).
    InstallScript log = script;
    const std::size_t room =
        log.Files.size() < kInstallScriptMaxEntries ? kInstallScriptMaxEntries - log.Files.size() : 0;
    for (FileEntry& entry : InstallLog_FolderEntries(dir, createdFolders, room)) log.Files.push_back(std::move(entry));
    bool written = InstallFile_Write(machine, paths.uninstallFilePath, log);
    File_DeleteIfPresent(machine, paths.installFilePath);
    return written;
}

bool File_DeleteIfPresent(platform::Machine& machine, const std::string& path) {
    if (!shared::isPlainFile(machine.files, path)) return false;
    return machine.files.deleteFile(path);
}

} // namespace shared
