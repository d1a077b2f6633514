// Names of the drive types that Drives::driveType reports.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <string>

namespace shared {

// "unknown", "ERROR", "removable", "hd", "network", "cdrom", "ramdisk"; any
// value the system might add later is "ERROR".
std::string DriveTypeName(std::uint32_t type);

// The name for the drive of `root` (a drive or share root ending in "\").
std::string Drive_GetTypeName(platform::Machine& machine, const std::string& root);

} // namespace shared
