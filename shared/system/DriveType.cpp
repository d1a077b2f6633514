/*
 * Maps the numeric drive type reported by Drives::driveType to a short name, following the Windows
 * drive-type codes.
 */
#include "shared/system/DriveType.h"

namespace shared {

std::string DriveTypeName(std::uint32_t type) {
    switch (type) {
    case 0: return "unknown";
    case 2: return "removable";
    case 3: return "hd";
    case 4: return "network";
    case 5: return "cdrom";
    case 6: return "ramdisk";
    // Every other value, 1 included, gives "ERROR".
    default: return "ERROR";
    }
}

std::string Drive_GetTypeName(platform::Machine& machine, const std::string& root) {
    return DriveTypeName(machine.drives.driveType(root));
}

} // namespace shared
