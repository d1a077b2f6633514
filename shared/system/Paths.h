// Path routines of the programs by the names their callers look for; the
// plain path-text helpers live in shared/base/PathText.h.
#pragma once

#include "shared/base/PathText.h"

#include <string>

namespace shared {

// The drive root ("C:\", the first three characters, whatever they are) or,
// for a path starting with "\\", the share root "\\server\share\" (empty when
// the path names no share). The path is first cut to 32767 characters.
std::string Path_GetRoot(const std::string& path);

// The path up to and including its last "\", or empty when it holds none.
inline std::string Path_GetParent(const std::string& path) { return shared::directoryOfPath(path); }

// The text after the last "\"; empty when the path holds none.
inline std::string FileNameOfPath(const std::string& path) { return shared::fileNameOfPath(path); }

} // namespace shared
