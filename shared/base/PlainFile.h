// What counts as an existing file for the programs: the path is not empty,
// does not end with "\", and names something that is neither a directory nor
// hidden nor a system file.
#pragma once

#include "shared/base/PathText.h"
#include "shared/platform/Platform.h"

#include <string>

namespace shared {

inline bool isPlainFile(platform::FileSystem& files, const std::string& path) {
    if (path.empty() || endsWithBackslash(path)) return false;
    const auto found = files.attributes(path);
    return found && !found->directory && !found->hidden && !found->system;
}

} // namespace shared
