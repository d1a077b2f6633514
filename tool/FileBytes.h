// Whole files as bytes, for the tool's commands.
#pragma once

#include "shared/platform/Platform.h"
#include "tool/Command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes; nothing when it cannot be opened or read completely.
std::optional<Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path);

// The same for a command's input file, reporting "cannot read 'PATH'" for
// COMMAND when it fails.
std::optional<Bytes> ReadInputFile(Context& context, std::string_view command, const std::string& path);

// Writes beside the target first (path + ".partial"), then renames, so a
// failure never leaves a half-written file under the target's name.
bool WriteFileReplacing(platform::FileSystem& files, const std::string& path, const Bytes& bytes);

// Whether the bytes hold the pack start marker in any letter case: the
// extractor would take it for the start of a pack.
bool HoldsPackStartMarker(const Bytes& bytes);

} // namespace tool
