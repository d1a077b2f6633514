/*
 * Extracts the drive or share root of a path.
 */
#include "shared/system/Paths.h"

namespace shared {

std::string Path_GetRoot(const std::string& pathIn) {
    std::string path = pathIn.substr(0, 32767);
    if (path.compare(0, 2, "\\\\") != 0) return path.substr(0, 3);
    // The added "\" ends a share that has none, e.g. "\\srv\share" gives "\\srv\share\".
    path += '\\';
    auto server = path.find('\\', 2);
    if (server == std::string::npos) return {};
    auto share = path.find('\\', server + 1);
    if (share == std::string::npos) return {};
    return path.substr(0, share + 1);
}

} // namespace shared
