// Names Windows does not take as written, whatever folder they are in.
#pragma once

#include "shared/base/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace shared {

// Windows opens a device for these names with any extension ("nul.txt")
// and trailing blanks before it.
inline bool namesDevice(const std::string& part) {
    std::string stem = toUpper(part.substr(0, part.find('.')));
    stem.erase(stem.find_last_not_of(' ') + 1);
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
    if (stem.size() < 4 || (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)) return false;
    // a digit, or a superscript 1, 2 or 3 (one byte in the ANSI code page, two in UTF-8)
    const std::string digit = stem.substr(3);
    static constexpr std::array<std::string_view, 6> superscripts = {"\xB9", "\xB2", "\xB3",
                                                                     "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (digit.size() == 1 && std::isdigit(static_cast<unsigned char>(digit[0]))) ||
           std::find(superscripts.begin(), superscripts.end(), digit) != superscripts.end();
}

// "." and "..": a step in place or up, never a folder of that name.
inline bool isDotPart(std::string_view part) { return part == "." || part == ".."; }

} // namespace shared
