// Where `extract` may write a pack's file: below its output directory and
// nowhere else, whatever the target path in the pack says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tool {

// The place below the output directory for a target path of a pack (its
// placeholder, drive or "\\" becomes the first folder), or nothing when the
// path names no file, would lead out of the directory, or has a part that
// Windows would read as something else: a stream ("name:stream"), a device
// ("CON", "nul.txt"), or a name it shortens (trailing dots or spaces).
std::optional<std::filesystem::path> outputPlace(const std::string& target);

// Whether p lies strictly below base (both compared after normalising).
bool inside(const std::filesystem::path& base, const std::filesystem::path& p);

// Creates the directories of place below outDir one by one, refusing any
// that exists but resolves (through a link) outside outDir, and a target
// that is itself a link. The full target path on success.
std::optional<std::filesystem::path> makeDirectoriesFor(const std::filesystem::path& outDir,
                                                        const std::filesystem::path& place);

} // namespace tool
