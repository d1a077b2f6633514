// Letter case as Windows treats it in paths, key names, placeholders and
// window titles: two names are the same when their upper-case forms are,
// each character upper-cased on its own with the system's table (one
// character to one, only characters of the Basic Multilingual Plane; see
// UpperCaseTable.h). Texts are UTF-8; a byte that is not part of a valid
// character is kept as it is.
//
// upperLetter, lowerLetter and toLower fold ASCII letters only: for words
// of the tool and of file formats (method names, markers), never for names.
#pragma once

#include "shared/base/TextEncoding.h"
#include "shared/base/UpperCaseTable.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

inline char upperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
inline char lowerLetter(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

inline std::string toLower(std::string text) {
    for (char& c : text) c = lowerLetter(c);
    return text;
}

// A character's upper-case partner in Windows' table, or the character.
inline char32_t upperCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c > 0xFFFF) return c;
    const auto* run = std::upper_bound(std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), c,
                                       [](char32_t value, const UpperCaseRun& r) { return value < r.first; });
    if (run == std::begin(kUpperCaseRuns)) return c;
    --run;
    const char32_t offset = c - run->first;
    if (offset % run->step != 0 || offset / run->step >= run->count) return c;
    return static_cast<char32_t>(run->upperOfFirst + offset);
}

inline std::string toUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) {
            out += text[at++];
            continue;
        }
        appendUtf8(out, upperCodePoint(step.codePoint));
        at += step.length;
    }
    return out;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) { return toUpper(a) == toUpper(b); }

// The length of the beginning of `text` that equals `prefix` but for letter
// case; nothing when it does not begin so. Upper-case partners may differ
// in length ("ı" and "I"), so the caller cuts the text at this length, not
// at the prefix's.
inline std::optional<std::size_t> prefixIgnoringCase(std::string_view text, std::string_view prefix) {
    const std::string wanted = toUpper(prefix);
    std::string seen;
    std::size_t at = 0;
    while (seen.size() < wanted.size() && at < text.size()) {
        const Utf8Step step = decodeUtf8At(text, at);
        const std::size_t length = step.length == 0 ? 1 : step.length;
        seen += toUpper(text.substr(at, length));
        at += length;
    }
    if (seen != wanted) return std::nullopt;
    return at;
}

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return prefixIgnoringCase(text, prefix).has_value();
}

} // namespace shared
