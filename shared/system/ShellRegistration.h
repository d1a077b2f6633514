// The shell module of both programs: special folders, shortcuts, and the
// Windows and system directories. Directory results end with "\".
#pragma once

#include "shared/platform/Platform.h"
#include "shared/system/ShellLinks.h"

#include <string>

namespace shared {

// The special folder's path ending with "\", or empty when the system has none.
std::string GFShellRegistration_GetSpecialFolder(platform::Machine& machine, int folderNumber);

// Creates the link `linkName` in `folder` (relative to the Start-menu programs
// folder, or "..\..\Desktop"; see ShellLinks.h) to `targetPath` with the
// given details (none: no arguments). True on success.
bool GFShellRegistration_CreateShellLink(platform::Machine& machine, const std::string& folder,
                                         const std::string& linkName, const std::string& targetPath,
                                         const platform::ShellLinkDetails& details = {},
                                         LinkOwner owner = LinkOwner::User);

// Removes that link again. True on success.
bool GFShellRegistration_RemoveShellLink(platform::Machine& machine, const std::string& folder,
                                         const std::string& linkName, LinkOwner owner = LinkOwner::User);

// Empty only when the system gives no directory at all.
std::string GFShellRegistration_GetWindowsDirectory(platform::Machine& machine);
std::string GFShellRegistration_GetSystemDirectory(platform::Machine& machine);

} // namespace shared
