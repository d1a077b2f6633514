// Shortcuts in folders named relative to the current user's Start-menu
// programs folder (special folder 2):
//   "" or "\"           the programs folder itself
//   "Demo", "\Demo\Sub" folders below it ("/" is taken as "\" too)
//   "..\..\Desktop"     (any case) the user's desktop (special folder 0x10),
//                       which ..\..\ from the programs folder no longer reaches
// Any other ".." refuses the folder: a script may only place links below the
// programs folder or on the desktop. A link name must be a plain file name.
#pragma once

#include "shared/platform/Platform.h"

#include <cstddef>
#include <optional>
#include <string>

namespace shared {

inline constexpr int kSpecialFolderPrograms = 2;
inline constexpr int kSpecialFolderDesktop = 0x10;
inline constexpr int kSpecialFolderCommonPrograms = 0x17;
inline constexpr int kSpecialFolderCommonDesktop = 0x19;

// Whose Start menu and desktop the folder texts name: the current user's, or
// those every user of the machine sees (special folders 0x17 and 0x19), for
// an application installed for all of them.
enum class LinkOwner { User, AllUsers };

// The longest paths the shell takes, in UTF-16 units as the system counts
// them: of a link and of the file it starts, MAX_PATH less its NUL; of a
// folder for links, less room for an 8.3 name too (CreateDirectory's own
// limit). Files and folders elsewhere may be longer; the Start menu and the
// desktop keep these, so that the shell can show and start what is there.
inline constexpr std::size_t kShellLinkPathLimit = 259;
inline constexpr std::size_t kShellFolderPathLimit = 247;

// An icon as a shortcut names it: a file, optionally followed by "," and
// the icon's index in it (negative: a resource id).
struct IconLocation {
    std::string path;
    int index = 0;
};
// "file" or "file,index"; a text after the last "," that is no whole
// number belongs to the file's name.
IconLocation IconLocation_Parse(const std::string& text);

// Whether a Start-menu folder's full path stays within
// kShellFolderPathLimit; when not, says so (ShellLinksMessages.h).
bool ShellLink_FolderFits(platform::Machine& machine, const std::string& folderPath);

// The full path of the folder a folder text names (no trailing "\"), or
// nothing when the text is refused or the special folder is not available.
std::optional<std::string> ShellLink_FolderPath(platform::Machine& machine, const std::string& folder,
                                                LinkOwner owner = LinkOwner::User);

// The full path of the link file (folder\linkName.lnk), or nothing.
std::optional<std::string> ShellLink_Path(platform::Machine& machine, const std::string& folder,
                                          const std::string& linkName, LinkOwner owner = LinkOwner::User);

// Writes folder\linkName.lnk pointing to target with the given details; the
// folder must exist. A link or target path beyond kShellLinkPathLimit is
// refused with a message (ShellLinksMessages.h). True on success.
bool ShellLink_Create(platform::Machine& machine, const std::string& folder, const std::string& linkName,
                      const std::string& target, const platform::ShellLinkDetails& details,
                      LinkOwner owner = LinkOwner::User);

// Creates the folder a folder text names below the programs folder, with its
// missing levels; nothing above or beside it (the programs folder and the
// desktop are never made). True when the folder exists afterwards; false
// also for a refused text and, with a message, for a folder whose path is
// longer than kShellFolderPathLimit.
bool ShellLink_CreateFolder(platform::Machine& machine, const std::string& folder,
                            LinkOwner owner = LinkOwner::User);

// Removes the folder a folder text names below the programs folder, then the
// levels above it up to the programs folder (never that one, nor the
// desktop), each only when it is empty; stops at the first that stays.
void ShellLink_RemoveEmptyFolders(platform::Machine& machine, const std::string& folder,
                                  LinkOwner owner = LinkOwner::User);

// Deletes folder\linkName.lnk. True when it was deleted.
bool ShellLink_Remove(platform::Machine& machine, const std::string& folder, const std::string& linkName,
                      LinkOwner owner = LinkOwner::User);

} // namespace shared
