// Names Windows does not take as written, whatever folder they are in.
#pragma once

#include "shared/base/TextCase.h"
#include "shared/base/TextEncoding.h"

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
    // a digit, or a superscript 1, 2 or 3
    const std::string digit = stem.substr(3);
    static constexpr std::array<std::string_view, 3> superscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (digit.size() == 1 && std::isdigit(static_cast<unsigned char>(digit[0]))) ||
           std::find(superscripts.begin(), superscripts.end(), digit) != superscripts.end();
}

// "." and "..": a step in place or up, never a folder of that name.
inline bool isDotPart(std::string_view part) { return part == "." || part == ".."; }

// Characters no file or folder name may hold (besides the control characters).
inline constexpr std::string_view kNotInWindowsNames = "<>:\"/\\|?*";

enum class NameFault {
    None,
    Empty,
    NotUtf8,            // the bytes are no UTF-8 text (nor, so, any UTF-16 name)
    DotPart,            // "." or ".."
    Device,             // CON, NUL, COM1, ... with any extension
    ControlCharacter,   // U+0001..U+001F (and NUL)
    ForbiddenCharacter, // one of kNotInWindowsNames
    EndsWithDotOrBlank, // Windows drops them: "a." and "a " become "a"
};

struct NameCheck {
    NameFault fault = NameFault::None;
    char32_t character = 0; // ControlCharacter, ForbiddenCharacter: the first such
};

// Whether Windows takes one file or folder name (one part of a path, no
// "\" in it) as it is written.
inline NameCheck checkWindowsName(std::string_view name) {
    if (name.empty()) return {NameFault::Empty};
    const auto codePoints = decodeUtf8(name);
    if (!codePoints) return {NameFault::NotUtf8};
    if (isDotPart(name)) return {NameFault::DotPart};
    for (const char32_t c : *codePoints) {
        if (c < 0x20) return {NameFault::ControlCharacter, c};
        if (c < 0x80 && kNotInWindowsNames.find(static_cast<char>(c)) != std::string_view::npos)
            return {NameFault::ForbiddenCharacter, c};
    }
    if (namesDevice(std::string(name))) return {NameFault::Device};
    if (name.back() == '.' || name.back() == ' ') return {NameFault::EndsWithDotOrBlank};
    return {};
}

} // namespace shared
