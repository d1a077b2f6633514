// The check of the target directory that the user chose.
#pragma once

#include "shared/platform/Platform.h"
#include "shared/system/DirectoryCreation.h"

#include <string>
#include <vector>

namespace shared {

// True when the directory may be used: a drive path ("X:\...") or a network
// path ("\\..."), no forbidden character, on a hard disk, removable or network
// drive; a missing directory is created when the user agrees, an existing one
// is used when the user agrees to overwrite. A drive or share root itself, a
// path with a "." or ".." part and a device name ("CON", "nul.txt") are not
// valid directories; levels created for a directory whose creation then
// failed are removed again. Each rejection shows its message
// (title "Setup"); a No answer rejects without one. The levels of the path it
// created are appended to `created` (when given), parents first, each ending
// with "\".
bool TargetDir_Validate(platform::Machine& machine, DirectoryCreationDepth& depth, const std::string& path,
                        std::vector<std::string>* created = nullptr);

} // namespace shared
