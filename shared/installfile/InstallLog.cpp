#include "shared/installfile/InstallLog.h"

#include "shared/base/PathText.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/installfile/InstallFile.h"


namespace shared {

std::vector<FileEntry> InstallLog_FolderEntries(const std::string& targetDir,
                                                const std::vector<std::string>& createdFolders, std::size_t room) {
    const std::string target = shared::withBackslashUnlessEmpty(targetDir);
    const auto depth = [](const std::string& folder) {
        std::size_t levels = 0;
        for (char c : folder) levels += c == '\\';
        return levels;
    };
    // Each folder goes behind the shallower ones, so parents come first; a
    // plain search drops one named twice (a set or a sort would cost the
    // setup program more code than the search costs time).
    std::vector<std::string> folders;
    for (const std::string& folder : createdFolders) {
        if (folder.empty()) continue;
        const std::string path = shared::withBackslash(folder);
        bool seen = false;
        for (const std::string& earlier : folders) seen = seen || shared::equalsIgnoringCase(earlier, path);
        if (seen) continue;
        auto at = folders.begin();
        while (at != folders.end() && depth(*at) <= depth(path)) ++at;
        folders.insert(at, path);
    }
    std::vector<FileEntry> entries;
    for (const std::string& path : folders) {
        if (entries.size() >= room) break;
        const bool inTarget = !target.empty() && shared::startsWithIgnoringCase(path, target);
        entries.push_back({"", inTarget ? "%userdir%\\" + path.substr(target.size()) : path, false});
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
