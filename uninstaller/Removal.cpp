#include "uninstaller/Removal.h"

#include "shared/base/NameIndex.h"
#include "shared/base/PlainFile.h"
#include "shared/base/TextCase.h"
#include "shared/system/DirectoryCreation.h"
#include "shared/system/Paths.h"
#include "shared/system/Rmod.h"
#include "shared/system/ShellLinks.h"
#include "shared/system/ShellRegistration.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

using namespace shared;

namespace {

// Special folders whose other contents belong to the user or the system
// (CSIDL numbers): desktop, programs, documents, favourites, startup,
// recent, send to, start menu, music, videos, desktop directory, network
// and printer shortcuts, fonts, templates, the common start menu, programs,
// startup and desktop, the alternate startup folders, application data
// (roaming, local, common), internet cache, cookies, history, Windows,
// system, Program Files, pictures, profile, system x86, Program Files x86,
// common files (both), common templates and documents, administrative tools
// (both), common music, pictures and videos, resources, the CD burning area.
constexpr int kSharedSpecialFolders[] = {
    0x00, 0x02, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0b, 0x0d, 0x0e, 0x10, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
    0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x35, 0x36, 0x37, 0x38, 0x3b,
};

// Whether the folder is reached through a link: its own name or a folder
// on the way to it below its root is a link or junction. What such a path
// shows lies elsewhere (the user's Documents, another drive), and removing
// it removes what it leads to under some systems, so no sweep goes there.
bool reachedThroughLink(platform::FileSystem& files, const std::string& folder) {
    const std::string root = Path_GetRoot(folder);
    for (std::string path = shared::withoutTrailingBackslashes(folder);
         path.size() > shared::withoutTrailingBackslashes(root).size() && path.find('\\') != std::string::npos;
         path = shared::withoutTrailingBackslashes(shared::directoryOfPath(path)))
        if (files.isLink(path)) return true;
    return false;
}

// The folders whose other files belong to the user or the system, as
// folders: a path of any spelling that leads to one of them is one of them.
class ProtectedFolders {
public:
    ProtectedFolders(platform::Machine& machine, const UninstallDirectories& directories) : machine_(machine) {
        add(directories.WindowsDir);
        add(directories.SystemDir);
        for (int number : kSharedSpecialFolders) add(GFShellRegistration_GetSpecialFolder(machine, number));
    }

    // A folder that cannot be told apart from them (reached through a link,
    // or not to be opened) counts as one of them. Asked once per folder:
    // the folder list names a folder once for each of its files.
    bool contains(const std::string& folder) {
        const auto [number, added] = asked_.add(0, shared::toUpper(shared::withBackslash(folder)));
        if (added) answers_.push_back(ask(folder));
        return answers_[number] != 0;
    }

private:
    bool ask(const std::string& folder) const {
        if (reachedThroughLink(machine_.files, folder)) return true;
        const auto identity = machine_.files.identity(folder);
        if (!identity || identity == machine_.files.identity(Path_GetRoot(folder))) return true;
        return std::find(identities_.begin(), identities_.end(), *identity) != identities_.end();
    }

    void add(const std::string& folder) {
        if (folder.empty()) return;
        if (const auto identity = machine_.files.identity(folder)) identities_.push_back(*identity);
    }

    platform::Machine& machine_;
    std::vector<platform::FileIdentity> identities_;
    shared::NameIndex asked_;  // the folders' texts, upper case, with their "\"
    std::vector<std::uint8_t> answers_;  // by the folder's number in asked_
};

bool sameFolder(platform::FileSystem& files, const std::string& a, const std::optional<platform::FileIdentity>& b) {
    if (!b) return false;
    return files.identity(a) == b;
}

} // namespace

// ---------------------------------------------------------------- helpers

std::string Uninstall_GetDirectory(const std::string& path) { return Path_GetParent(path); }

std::string Uninstall_GetRootDirectory(const std::string& path) { return Path_GetRoot(path); }

void Uninstall_ExpandPath(std::string& path, const UninstallDirectories& directories,
                          const std::string& startMenuFolder) {
    const std::string rootDir = Uninstall_GetRootDirectory(directories.OwnDir);
    const std::string userDir = Uninstall_GetDirectory(directories.LogPath);
    const std::pair<const char*, const std::string*> rows[] = {
        {"%windir%\\", &directories.WindowsDir}, {"%winsysdir%\\", &directories.SystemDir},
        {"%currentdir%\\", &directories.OwnDir}, {"%rootdir%\\", &rootDir},
        {"%userdir%\\", &userDir},               {"%windir%", &directories.WindowsDir},
        {"%winsysdir%", &directories.SystemDir}, {"%currentdir%", &directories.OwnDir},
        {"%rootdir%", &rootDir},                 {"%userdir%", &userDir},
        {"%userfolder%", &startMenuFolder},
    };
    for (const auto& [placeholder, replacement] : rows) {
        const std::string_view name(placeholder);
        if (const auto length = shared::prefixIgnoringCase(path, name)) path = *replacement + path.substr(*length);
    }
}

void Uninstall_ExpandScriptPlaceholders(InstallScript& script, const UninstallDirectories& directories) {
    const std::string& folder = script.Application.StartMenuFolder;
    for (FileEntry& file : script.Files) {
        Uninstall_ExpandPath(file.CarriedPath, directories, folder);
        Uninstall_ExpandPath(file.FilePath, directories, folder);
    }
    for (ShortcutEntry& shortcut : script.Shortcuts) {
        Uninstall_ExpandPath(shortcut.Folder, directories, folder);
        Uninstall_ExpandPath(shortcut.TargetPath, directories, folder);
    }
    Uninstall_ExpandPath(script.Application.CarriedPath, directories, folder);
    Uninstall_ExpandPath(script.Application.ProgramPath, directories, folder);
}

// ---------------------------------------------------------------- working lists

void Uninstall_CloseAncestors(std::vector<RemovalListEntry>& list) {
    // Whether an entry needs its parent depends only on its group and text,
    // and duplicates answer as their first occurrence does. So each pass
    // looks at the distinct texts in the order of their first occurrence,
    // which finds the same first entry as a pass over the whole list.
    // The distinct names, numbered in the order of their first occurrence.
    shared::NameIndex known;
    // An entry whose parent is in the list stays so: nothing is ever removed.
    // (Bytes, not std::vector<bool>, whose bit code the program would carry
    // for this one list.)
    std::vector<std::uint8_t> parentPresent;
    auto remember = [&](const RemovalListEntry& entry) {
        if (known.add(entry.Group, entry.Text).second) parentPresent.push_back(false);
    };
    for (const RemovalListEntry& entry : list) remember(entry);

    // An ancestor is a shorter text of the group that the text begins with,
    // the empty text included.
    auto hasAncestor = [&](const shared::NameIndex::Name& name) {
        const std::string_view text = name.text;
        for (std::size_t length = 0; length < text.size(); ++length)
            if (known.contains(name.group, text.substr(0, length))) return true;
        return false;
    };

    for (bool appended = true; appended;) {
        appended = false;
        for (std::size_t d = 0; d < known.size(); ++d) {
            if (parentPresent[d] || !hasAncestor(known[d])) continue;
            const std::string& text = known[d].text;
            RemovalListEntry parent{known[d].group, Uninstall_GetDirectory(text.substr(0, text.size() - 1))};
            if (known.contains(parent.Group, parent.Text)) {
                parentPresent[d] = true;
                continue;
            }
            if (list.size() >= kRemovalListMaxEntries) return;
            list.push_back(std::move(parent));
            remember(list.back());
            appended = true;
            break;
        }
    }
}

void Uninstall_OrderLongestFirst(std::vector<RemovalListEntry>& list) {
    // The selection takes, from position k on, the first entry of the
    // greatest length and swaps it with the entry at k. The positions at k
    // and after are kept per length, each length's in a heap with the
    // smallest on top, so that each pick is a lookup instead of a scan of the
    // rest of the list. No position below k is in a heap, so the entry at k
    // is always the top of its length's heap.
    struct OfLength {
        std::size_t length;
        std::vector<std::size_t> positions;
    };
    std::vector<std::size_t> lengths;
    for (const RemovalListEntry& entry : list)
        if (!entry.Text.empty()) lengths.push_back(entry.Text.size());
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<OfLength> groups;  // the greatest length first
    for (const std::size_t length : lengths) groups.push_back({length, {}});
    const auto groupOf = [&](std::size_t length) -> std::vector<std::size_t>& {
        return std::lower_bound(groups.begin(), groups.end(), length,
                                [](const OfLength& g, std::size_t l) { return g.length > l; })
            ->positions;
    };
    // Rising positions make a heap already.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].Text.empty()) groupOf(list[i].Text.size()).push_back(i);
    const auto takeTop = [](std::vector<std::size_t>& heap) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const std::size_t top = heap.back();
        heap.pop_back();
        return top;
    };

    std::size_t k = 0;
    for (OfLength& group : groups) {
        while (!group.positions.empty()) {
            const std::size_t pick = takeTop(group.positions);
            if (pick != k) {
                // The entry at k moves to where the pick was.
                const std::size_t movedLength = list[k].Text.size();
                if (movedLength != 0) {
                    std::vector<std::size_t>& moved = groupOf(movedLength);
                    takeTop(moved);  // k
                    moved.push_back(pick);
                    std::push_heap(moved.begin(), moved.end(), std::greater<>());
                }
                std::swap(list[k], list[pick]);
            }
            ++k;
        }
        // Positions count from 1 up to 32,767 in the 16-bit list.
        if (k + 1 >= kRemovalListMaxEntries) return;
    }
}

// ---------------------------------------------------------------- the steps

void Uninstall_RemoveRegistryKeys(platform::Machine& machine, const std::vector<RegistryEntry>& entries) {
    if (entries.empty()) return;
    // Root, key and value name of every recorded value, to tell them from
    // values of other programs in the same key.
    // Key and value name in one text: a key's name holds no NUL.
    const auto valueText = [](const std::string& key, const std::string& name) {
        return shared::toUpper(shared::withoutTrailingBackslashes(key)) + '\0' + shared::toUpper(name);
    };
    shared::NameIndex recorded;
    std::vector<RemovalListEntry> keys;
    for (const RegistryEntry& entry : entries) {
        Registry_DeleteValue(machine, entry.RootKey, entry.KeyPath, entry.ValueName);
        recorded.add(entry.RootKey, valueText(entry.KeyPath, entry.ValueName));
        keys.push_back({entry.RootKey, entry.KeyPath});
    }
    Uninstall_CloseAncestors(keys);
    Uninstall_OrderLongestFirst(keys);

    for (const RemovalListEntry& key : keys) {
        const std::string path = shared::withBackslash(key.Text);
        const auto names = Registry_ValueNames(machine, key.Group, path);
        if (!names) continue;
        bool othersValue = false;
        for (const std::string& name : *names)
            if (!recorded.contains(key.Group, valueText(key.Text, name))) othersValue = true;
        if (othersValue) continue;
        Registry_DeleteKey(machine, key.Group, path);
    }
}

bool Uninstall_RemoveFiles(platform::Machine& machine, const std::vector<FileEntry>& files) {
    bool allFilesRemoved = true;
    for (const FileEntry& file : files) {
        if (file.KeepOnUninstall) continue;
        if (!shared::isPlainFile(machine.files, file.FilePath)) continue;
        // A link in the place of a recorded file is no file the installation
        // wrote, and deleting it deletes what it leads to on some systems.
        if (machine.files.isLink(file.FilePath)) continue;
        for (;;) {
            machine.files.deleteFile(file.FilePath);
            if (!shared::isPlainFile(machine.files, file.FilePath)) break;
            const auto answer = machine.messages.show(
                texts::Say(texts::TextId::UninstallDeleteFailed, {{"path", file.FilePath}}),
                platform::MessageButtons::RetryCancel, platform::MessageIcon::Exclamation, UninstallTitle());
            if (answer != platform::MessageResult::Retry) {
                allFilesRemoved = false;
                break;
            }
        }
    }
    return allFilesRemoved;
}

bool Uninstall_IsSharedFolder(platform::Machine& machine, const std::string& folder,
                              const UninstallDirectories& directories) {
    return ProtectedFolders(machine, directories).contains(folder);
}

std::vector<std::string> Uninstall_CreatedFolders(const std::vector<FileEntry>& files) {
    std::vector<std::string> created;
    for (const FileEntry& file : files)
        if (shared::endsWithBackslash(file.FilePath) && !file.KeepOnUninstall && !file.FilePath.starts_with('%'))
            created.push_back(file.FilePath);
    return created;
}

void Uninstall_RemoveFolders(platform::Machine& machine, const std::vector<FileEntry>& files,
                             const std::string& programPath, const UninstallDirectories& directories,
                             const std::vector<std::string>& kept) {
    if (files.empty()) return;
    // A created folder's record is its own path, so it joins the list as
    // the folder of that record.
    std::vector<RemovalListEntry> folders;
    for (const FileEntry& file : files) {
        if (file.FilePath.starts_with('%') || file.KeepOnUninstall) continue;
        folders.push_back({0, Uninstall_GetDirectory(file.FilePath)});
    }
    Uninstall_CloseAncestors(folders);
    Uninstall_OrderLongestFirst(folders);

    ProtectedFolders protectedFolders(machine, directories);
    const std::string applicationFolder = Uninstall_GetDirectory(programPath);
    const auto application =
        applicationFolder.empty() ? std::nullopt : machine.files.identity(applicationFolder);
    const std::vector<std::string> created = Uninstall_CreatedFolders(files);
    const bool applicationFolderCreated = std::any_of(created.begin(), created.end(), [&](const std::string& folder) {
        return sameFolder(machine.files, folder, application);
    });
    // What the log accounts for goes for good: the recorded files, the log
    // itself and the uninstaller's own program (recorded by today's setups,
    // not by every script). Everything else in the folder is the user's.
    // A file the log marks to keep is no more ours to delete than the
    // user's: when the folder is cleared it goes to the Recycle Bin too.
    shared::NameIndex ours;
    for (const FileEntry& file : files)
        if (!file.KeepOnUninstall) ours.add(0, shared::toUpper(file.FilePath));
    ours.add(0, shared::toUpper(directories.LogPath));
    const platform::ProgramInfo program = machine.processes.program();
    ours.add(0, shared::toUpper(shared::withBackslash(program.directory) + program.baseName + ".exe"));
    std::vector<platform::FileIdentity> keptFiles;
    for (const std::string& path : kept)
        if (const auto identity = machine.files.identity(path)) keptFiles.push_back(*identity);
    const auto isKept = [&](const std::string& path) {
        if (keptFiles.empty()) return false;
        const auto identity = machine.files.identity(path);
        return identity && std::find(keptFiles.begin(), keptFiles.end(), *identity) != keptFiles.end();
    };

    bool applicationFolderCleared = false;
    for (const RemovalListEntry& entry : folders) {
        if (!Directory_Exists(machine, entry.Text)) continue;
        const std::string folder = shared::withBackslash(entry.Text);
        // Neither cleared nor removed.
        if (protectedFolders.contains(folder)) continue;
        // A folder that cannot be listed may hold anything: left alone.
        const auto listing = machine.files.listFiles(folder);
        if (!listing) continue;
        if (applicationFolderCreated && !applicationFolderCleared && sameFolder(machine.files, folder, application)) {
            applicationFolderCleared = true;
            for (const std::string& name : *listing) {
                const std::string path = folder + name;
                if (isKept(path) || machine.files.isLink(path)) continue;
                if (ours.contains(0, shared::toUpper(path)))
                    machine.files.deleteFile(path);
                else
                    machine.shell.moveToRecycleBin(path);
            }
        }
        if (listing->empty()) machine.files.removeDirectory(folder);
    }
}

void Uninstall_RemoveShortcuts(platform::Machine& machine, const std::vector<ShortcutEntry>& shortcuts,
                               const std::string& applicationName, const std::string& startMenuFolder,
                               LinkOwner owner) {
    GFShellRegistration_RemoveShellLink(machine, "..\\..\\Desktop", applicationName, owner);
    for (const ShortcutEntry& shortcut : shortcuts)
        GFShellRegistration_RemoveShellLink(machine, shortcut.Folder, shortcut.LinkName, owner);
    // After all links are gone, so that a folder shared by several is empty.
    for (const ShortcutEntry& shortcut : shortcuts) ShellLink_RemoveEmptyFolders(machine, shortcut.Folder, owner);
    if (startMenuFolder.empty()) return;
    const std::string programs = GFShellRegistration_GetSpecialFolder(
        machine, owner == LinkOwner::AllUsers ? kSpecialFolderCommonPrograms : kSpecialFolderPrograms);
    if (programs.empty()) return;
    const std::string folder = shared::withBackslash(programs) + startMenuFolder;
    if (Directory_Exists(machine, folder)) machine.files.removeDirectory(folder);
}
