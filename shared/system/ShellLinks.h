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

#include <optional>
#include <string>

namespace shared {

inline constexpr int kSpecialFolderPrograms = 2;
inline constexpr int kSpecialFolderDesktop = 0x10;

// The full path of the folder a folder text names (no trailing "\"), or
// nothing when the text is refused or the special folder is not available.
std::optional<std::string> ShellLink_FolderPath(platform::Machine& machine, const std::string& folder);

// The full path of the link file (folder\linkName.lnk), or nothing.
std::optional<std::string> ShellLink_Path(platform::Machine& machine, const std::string& folder,
                                          const std::string& linkName);

// Writes folder\linkName.lnk pointing to target with the given arguments; the
// folder must exist. True on success.
bool ShellLink_Create(platform::Machine& machine, const std::string& folder, const std::string& linkName,
                      const std::string& target, const std::string& arguments);

// Creates the folder a folder text names below the programs folder, with its
// missing levels; nothing above or beside it (the programs folder and the
// desktop are never made). True when the folder exists afterwards; false
// also for a refused text.
bool ShellLink_CreateFolder(platform::Machine& machine, const std::string& folder);

// Removes the folder a folder text names below the programs folder, then the
// levels above it up to the programs folder (never that one, nor the
// desktop), each only when it is empty; stops at the first that stays.
void ShellLink_RemoveEmptyFolders(platform::Machine& machine, const std::string& folder);

// Deletes folder\linkName.lnk. True when it was deleted.
bool ShellLink_Remove(platform::Machine& machine, const std::string& folder, const std::string& linkName);

} // namespace shared
