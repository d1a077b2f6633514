// A 32-bit value as "%08X" prints it (eight upper-case hexadecimal digits),
// without the printf family, which would bring its floating-point
// formatting into every program.
#pragma once

#include <cstdint>
#include <string>

namespace shared {

inline std::string hexText8(std::uint32_t value) {
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
    return text;
}

} // namespace shared
