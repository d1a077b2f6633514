// Free space on a drive.
#pragma once

#include "shared/platform/Platform.h"

#include <string>

namespace shared {

// Bytes free for the current user on the drive of `root` ("C:\" or
// "\\server\share\"); 0 when the system cannot tell.
double GFFileAccess_GetFreeSpace(platform::Machine& machine, const std::string& root);

} // namespace shared
