// Creating a directory together with its missing parents.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shared {

// How deep the current chain of nested creations is. Owned by the caller (the
// wizard form) for its lifetime; 0 whenever Directory_CreateRecursive returns.
struct DirectoryCreationDepth {
    std::int16_t value = 0;
};

inline constexpr std::int16_t kDirectoryCreationMaxDepth = 100;

// True when the directory exists afterwards. At most 100 missing levels are
// created in one call; a path that needs more creates nothing. Levels created
// before a failure further down stay in place. Each level this call created
// is appended to `created` (when given), ending with "\", parents first.
bool Directory_CreateRecursive(platform::Machine& machine, DirectoryCreationDepth& depth, const std::string& path,
                               std::vector<std::string>* created = nullptr);

// True when `path` names an existing directory.
bool Directory_Exists(platform::Machine& machine, const std::string& path);

} // namespace shared
