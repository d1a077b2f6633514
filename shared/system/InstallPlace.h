// Where an application is installed by default, and whether the user who
// runs the setup may put it there: Program Files needs administrator rights
// on every current Windows, the user's own programs folder does not.
#pragma once

#include "shared/platform/Platform.h"

#include <functional>
#include <string>

namespace shared {

// The Program Files folder on the drive of the Windows directory, ending
// with "\".
std::string InstallPlace_ProgramFiles(platform::Machine& machine);

// Whether this user can make a folder in `folder`. Tried for real: a folder
// of a name from `probeName` (a new one for each attempt) is created and
// removed again. A try tells what the later creation of the application's
// folder will meet (rights, a write-protected or read-only medium, a
// virtualised or redirected folder), which an access check of the folder's
// security alone does not.
bool InstallPlace_CanCreateFolderIn(platform::Machine& machine, const std::string& folder,
                                    const std::function<std::string()>& probeName);

// The folder proposed for the application `appName`, ending with "\":
// Program Files\appName for a setup for all users, and for one user where
// that user can make folders in Program Files; otherwise the user's own
// programs folder (normally %LOCALAPPDATA%\Programs)\appName, or Program
// Files\appName on a system without one.
std::string InstallPlace_Proposed(platform::Machine& machine, const std::string& appName, bool machineScope,
                                  const std::function<std::string()>& probeName);

// Whether this process may write the machine's part of the registry: the key
// of the installed programs' entries under HKEY_LOCAL_MACHINE opens for
// writing (nothing is written).
bool InstallPlace_CanWriteMachineRegistry(platform::Machine& machine);

} // namespace shared
