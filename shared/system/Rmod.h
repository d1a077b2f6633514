// Registry access of both programs. A root is the predefined root's Windows
// handle value as stored in the script (0x80000000 .. 0x80000003); it goes to
// the system unchanged. Keys are opened with KEY_WRITE and closed again within
// each call. No call shows a message.
#pragma once

#include "shared/platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shared {

// Value types of Registry_SetValue.
inline constexpr std::int32_t kRegistryString = 1;  // REG_SZ, with its terminating NUL
inline constexpr std::int32_t kRegistryBinary = 3;  // REG_BINARY, the text's bytes
inline constexpr std::int32_t kRegistryDword = 4;   // REG_DWORD, the text as a number

// Creates the key, or opens an existing one; true on success.
bool Registry_CreateKey(platform::Machine& machine, std::int32_t root, const std::string& keyPath);

// Writes one value (an empty name is the key's default value), creating the
// key when it cannot be opened. A type other than 1, 3 and 4 writes nothing and
// succeeds when the key could be opened. For type 4 the text must be a decimal
// 32-bit number (spaces around it allowed); any other text fails unwritten.
bool Registry_SetValue(platform::Machine& machine, std::int32_t root, const std::string& keyPath,
                       const std::string& valueName, const std::string& value, std::int32_t valueType);

// Deletes the key; whether a key with subkeys goes is the system's rule.
bool Registry_DeleteKey(platform::Machine& machine, std::int32_t root, const std::string& keyPath);

// Deletes one value of the key (an empty name is the key's default value);
// true on success.
bool Registry_DeleteValue(platform::Machine& machine, std::int32_t root, const std::string& keyPath,
                          const std::string& valueName);

// The names of the key's values (the default value, when set, as the empty
// name), or nothing when the key cannot be read.
std::optional<std::vector<std::string>> Registry_ValueNames(platform::Machine& machine, std::int32_t root,
                                                            const std::string& keyPath);

} // namespace shared
