/*
 * Writes, creates, deletes and lists registry keys and values through machine.registry, each call
 * opening and closing its own key so that no handle outlives it. Roots arrive as signed script
 * numbers and pass on to the system bit for bit. A value text is turned into the bytes of its type
 * before a single setValue call. A zero status from the registry counts as success.
 */
#include "shared/system/Rmod.h"

#include "shared/base/LittleEndian.h"

#include <charconv>
#include <optional>
#include <vector>

namespace shared {

namespace {

// The cast keeps the bit pattern: a root stored as -2147483648 passes on as 0x80000000.
std::uint32_t rootValue(std::int32_t root) { return static_cast<std::uint32_t>(root); }

// Trims spaces at both ends, drops one leading '+', and accepts the rest only when from_chars
// consumes all of it as a 32-bit signed decimal: "  42 " gives 42, while "4x" or a text of spaces
// only gives nothing.
std::optional<std::int32_t> dwordOf(const std::string& text) {
    auto begin = text.find_first_not_of(' ');
    auto end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

std::span<const std::uint8_t> bytesOf(const std::string& text, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), size};
}

} // namespace

bool Registry_CreateKey(platform::Machine& machine, std::int32_t root, const std::string& keyPath) {
    platform::RegistryKey key = 0;
    if (machine.registry.createKey(rootValue(root), keyPath, key) != 0) return false;
    machine.registry.closeKey(key);
    return true;
}

bool Registry_SetValue(platform::Machine& machine, std::int32_t root, const std::string& keyPath,
                       const std::string& valueName, const std::string& value, std::int32_t valueType) {
    auto& registry = machine.registry;
    platform::RegistryKey key = 0;
    // When the key cannot be opened it is created; the create's own result is not checked, because
    // the second open decides whether anything can be written.
    if (registry.openKey(rootValue(root), keyPath, key) != 0) {
        Registry_CreateKey(machine, root, keyPath);
        if (registry.openKey(rootValue(root), keyPath, key) != 0) return false;
    }

    bool ok = true;
    switch (valueType) {
    case kRegistryString:
        // c_str() holds the terminating NUL, which the size counts.
        ok = registry.setValue(key, valueName, 1, bytesOf(value, value.size() + 1)) == 0;
        break;
    case kRegistryBinary:
        ok = registry.setValue(key, valueName, 3, bytesOf(value, value.size())) == 0;
        break;
    case kRegistryDword:
        if (auto number = dwordOf(value)) {
            std::uint8_t data[4];
            // A negative number keeps its two's-complement bits, so -1 is stored as four 0xFF
            // bytes.
            shared::storeLe32(data, static_cast<std::uint32_t>(*number));
            ok = registry.setValue(key, valueName, 4, data) == 0;
        } else {
            ok = false;
        }
        break;
    default:
        break;  // nothing to write
    }
    registry.closeKey(key);
    return ok;
}

bool Registry_DeleteKey(platform::Machine& machine, std::int32_t root, const std::string& keyPath) {
    return machine.registry.deleteKey(rootValue(root), keyPath) == 0;
}

bool Registry_DeleteValue(platform::Machine& machine, std::int32_t root, const std::string& keyPath,
                          const std::string& valueName) {
    return machine.registry.deleteValue(rootValue(root), keyPath, valueName) == 0;
}

std::optional<std::vector<std::string>> Registry_ValueNames(platform::Machine& machine, std::int32_t root,
                                                            const std::string& keyPath) {
    std::vector<std::string> names;
    if (machine.registry.valueNames(rootValue(root), keyPath, names) != 0) return std::nullopt;
    return names;
}

} // namespace shared
