// Removal of what the install log records: placeholders, registry keys,
// files, folders, shortcuts. The uninstaller's form runs the steps in the
// order they are declared here, once, after the user confirmed.
#pragma once

#include "shared/installfile/InstallScript.h"
#include "shared/platform/Platform.h"
#include "shared/system/ShellLinks.h"
#include "shared/texts/Texts.h"

#include <cstdint>
#include <string>
#include <vector>

// The title of the uninstaller's messages.
// The title of the uninstaller's message boxes.
inline std::string UninstallTitle() { return texts::Text(texts::TextId::UninstallTitle); }

// The directories the placeholders stand for; each ends with "\".
struct UninstallDirectories {
    std::string WindowsDir;
    std::string SystemDir;
    std::string OwnDir;
    std::string LogPath;  // OwnDir + "Uninstall.dat"
};

// ---------------------------------------------------------------- helpers

// Everything up to and including the last "\"; empty when there is none.
std::string Uninstall_GetDirectory(const std::string& path);

// The drive root (the first three characters) or, for "\\server\share\...",
// the share root "\\server\share\"; empty when the share has no name.
std::string Uninstall_GetRootDirectory(const std::string& path);

// Replaces a placeholder at the very start of `path` (any case): the rows
// %windir%\, %winsysdir%\, %currentdir%\, %rootdir%\, %userdir%\, the same
// five without "\", then %userfolder%, each tried on what the rows before
// left. The short forms stand for the same directory with its "\";
// %userfolder% for the Start-menu folder name as recorded.
void Uninstall_ExpandPath(std::string& path, const UninstallDirectories& directories,
                          const std::string& startMenuFolder);

// Expands the files' and shortcuts' paths and the application's CarriedPath
// and ProgramPath in place; names and registry fields stay as recorded.
void Uninstall_ExpandScriptPlaceholders(shared::InstallScript& script, const UninstallDirectories& directories);

// ---------------------------------------------------------------- working lists

// One entry of the key list or the folder list. Keys are grouped by their
// root; all folders are in one group.
struct RemovalListEntry {
    std::int32_t Group = 0;
    std::string Text;

    bool operator==(const RemovalListEntry&) const = default;
};

// Both lists count in 16-bit signed integers.
inline constexpr std::size_t kRemovalListMaxEntries = 32767;

// Adds the texts that lie between an entry and its ancestors: whenever an
// entry has an ancestor in its group (a shorter text of the group that its
// text begins with, case counting) but its parent text (the directory part of
// the text without its last character) is not in the group, the parent is
// appended and the search begins again with the first entry. Stops adding
// once the list holds kRemovalListMaxEntries entries.
void Uninstall_CloseAncestors(std::vector<RemovalListEntry>& list);

// Selection by length: the longest text first, ties in the order the
// selection's swaps leave them; empty texts stay behind all others.
void Uninstall_OrderLongestFirst(std::vector<RemovalListEntry>& list);

// ---------------------------------------------------------------- the steps

// Deletes each recorded value, then the recorded keys and the keys between
// them, longest first, each with a trailing "\". A key that still holds a
// value the log does not record (another program's value in a shared key)
// is left in place, as is a key whose values cannot be read.
void Uninstall_RemoveRegistryKeys(platform::Machine& machine, const std::vector<shared::RegistryEntry>& entries);

// Deletes the recorded files that exist, skipping those marked
// KeepOnUninstall and a link found in a file's place; a file that resists
// brings the Retry/Cancel box. False when the user cancelled for at least
// one file.
bool Uninstall_RemoveFiles(platform::Machine& machine, const std::vector<shared::FileEntry>& files);

// The folders the log records as created by the installation (a record
// whose path ends with "\" and that is not kept), as they stand in the
// (expanded) list. A log of an older setup records none.
std::vector<std::string> Uninstall_CreatedFolders(const std::vector<shared::FileEntry>& files);

// Removes the folders of the recorded files and the created folders when
// they are empty, deepest first; a folder that holds more than the
// application (see Uninstall_IsSharedFolder) is never removed. The
// application folder (the directory of programPath) is cleared first, once,
// but only when the installation created it and it is no such folder: its
// recorded files, the install log and the running uninstaller's own program
// file are deleted, every other file (one the user saved there) goes to the
// Recycle Bin; the files `kept` names and links stay where they are. A folder that
// existed before the installation keeps every file the log does not record.
// Folders are compared as folders (their identities), not as texts.
void Uninstall_RemoveFolders(platform::Machine& machine, const std::vector<shared::FileEntry>& files,
                             const std::string& programPath, const UninstallDirectories& directories,
                             const std::vector<std::string>& kept = {});

// True for the folders whose other files are never cleared (see above):
// the drive or share roots, the Windows and system folders and the special
// folders of the user and the system, whatever path leads to them (another
// letter case, a link); and any folder reached through a link or junction
// (its own name or one on the way), or that cannot be opened to tell.
bool Uninstall_IsSharedFolder(platform::Machine& machine, const std::string& folder,
                              const UninstallDirectories& directories);

// Removes the desktop shortcut named applicationName, every recorded
// shortcut from its (expanded) folder, then each shortcut's folder below the
// programs folder with the levels above it up to the programs folder, and
// the application's Start-menu folder, each when it is empty; in the Start
// menu and on the desktop of all users for an application installed for
// all of them.
void Uninstall_RemoveShortcuts(platform::Machine& machine, const std::vector<shared::ShortcutEntry>& shortcuts,
                               const std::string& applicationName, const std::string& startMenuFolder,
                               shared::LinkOwner owner = shared::LinkOwner::User);
