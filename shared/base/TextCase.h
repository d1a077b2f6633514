// Letter case as Windows treats it in paths, key names, placeholders and
// window titles: byte by byte, only ASCII letters folded.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace shared {

inline char upperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
inline char lowerLetter(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

inline std::string toUpper(std::string text) {
    for (char& c : text) c = upperLetter(c);
    return text;
}

inline std::string toLower(std::string text) {
    for (char& c : text) c = lowerLetter(c);
    return text;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerLetter(x) == lowerLetter(y); });
}

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

} // namespace shared
