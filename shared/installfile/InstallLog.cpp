#include "shared/installfile/InstallLog.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/InstallFile.h"

#include <algorithm>

namespace shared {

std::vector<FileEntry> InstallLog_FolderEntries(const std::string& targetDir,
                                                const std::vector<std::string>& createdFolders, std::size_t room) {
    const std::string target = shared::withBackslashUnlessEmpty(targetDir);
    // Plain lists and loops: a set or a sort would bring tree and sorting
    // code (and with it the runtime's exception machinery) into the setup
    // program, for a handful of folders.
    std::vector<std::string> folders;
    for (const std::string& folder : createdFolders) {
        if (folder.empty()) continue;
        std::string path = shared::withBackslash(folder);
        const bool named = std::any_of(folders.begin(), folders.end(),
                                       [&](const std::string& f) { return shared::equalsIgnoringCase(f, path); });
        if (!named) folders.push_back(std::move(path));
    }
    auto depthOf = [](const std::string& folder) { return std::count(folder.begin(), folder.end(), '\\'); };
    std::ptrdiff_t deepest = 0;
    for (const std::string& folder : folders) deepest = std::max(deepest, depthOf(folder));

    // A parent is shorter by at least one level: level by level, it comes
    // first; folders of one level keep their order.
    std::vector<FileEntry> entries;
    for (std::ptrdiff_t depth = 1; depth <= deepest; ++depth)
        for (const std::string& folder : folders) {
            if (depthOf(folder) != depth) continue;
            if (entries.size() >= room) return entries;
            const auto inTarget = target.empty() ? std::nullopt : shared::prefixIgnoringCase(folder, target);
            entries.push_back({"", inTarget ? "%userdir%\\" + folder.substr(*inTarget) : folder, false});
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
