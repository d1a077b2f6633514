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
    const char32_t step = run->stepAndDistance & 0x80 ? 2 : 1;
    if (offset % step != 0 || offset / step >= run->count) return c;
    return (c + kUpperCaseDistances[run->stepAndDistance & 0x7F]) & 0xFFFF;
}

// The next character of a text, upper-cased, from `at` on (which moves past
// it); a byte that is no UTF-8 stands for itself as U+DC00 + byte, which no
// character decodes to.
inline char32_t nextUpperCodePoint(std::string_view text, std::size_t& at) {
    const Utf8Step step = decodeUtf8At(text, at);
    if (step.length == 0) return 0xDC00 + static_cast<unsigned char>(text[at++]);
    at += step.length;
    return upperCodePoint(step.codePoint);
}

inline std::string toUpper(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextUpperCodePoint(text, at);
        if (isSurrogate(c))
            out += static_cast<char>(c - 0xDC00);
        else
            appendUtf8(out, c);
    }
    return out;
}

// The length of the beginning of `text` that equals `prefix` but for letter
// case; nothing when it does not begin so. Upper-case partners may differ
// in length ("ı" and "I"), so the caller cuts the text at this length, not
// at the prefix's.
inline std::optional<std::size_t> prefixIgnoringCase(std::string_view text, std::string_view prefix) {
    std::size_t at = 0;
    for (std::size_t p = 0; p < prefix.size();)
        if (at == text.size() || nextUpperCodePoint(text, at) != nextUpperCodePoint(prefix, p)) return std::nullopt;
    return at;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    const auto length = prefixIgnoringCase(a, b);
    return length && *length == a.size();
}

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return prefixIgnoringCase(text, prefix).has_value();
}

} // namespace shared
