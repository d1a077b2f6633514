// The system's folder browser.
#pragma once

#include "shared/platform/Platform.h"

#include <string>

namespace shared {

// The chosen folder without a trailing "\" (so a drive root comes back as
// "D:"), or empty when the user cancels or no path can be had.
std::string Folder_Browse(platform::Machine& machine, const std::string& title);

} // namespace shared
