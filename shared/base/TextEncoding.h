// Text encodings. Inside the programs and the tool every text is UTF-8;
// files written before that hold single-byte code page 1252 texts, and the
// Windows side speaks UTF-16. These are the only conversions between them.
//
// UTF-8 here is the strict form: no overlong sequences, no encoded
// surrogates (U+D800..U+DFFF, which no UTF-16 text can hold), nothing above
// U+10FFFF. So a valid UTF-8 text always has a UTF-16 form and back.
//
// Code page 1252 maps every byte: the five bytes it leaves undefined (81, 8D,
// 8F, 90, 9D) stand for the control characters of the same number, as
// Windows converts them, so an old text of any bytes converts and comes back
// unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

inline constexpr char32_t kLastCodePoint = 0x10FFFF;

// How a stored file (a pack, a script, a log, the setup's configuration)
// holds its texts: UTF-8 when it carries its format's UTF-8 mark, code page
// 1252 when it was written before texts became UTF-8.
enum class TextForm { Utf8, CodePage1252 };

inline bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

struct Utf8Step {
    char32_t codePoint = 0;
    std::size_t length = 0; // bytes taken; 0: no valid character starts at this place
};

// The character that starts at `at`.
inline Utf8Step decodeUtf8At(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || text.size() - at < length) return {};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {};
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000}; // fewer bytes would do: overlong
    if (code < kShortest[length] || code > kLastCodePoint || isSurrogate(code)) return {};
    return {code, length};
}

inline bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) return false;
        at += step.length;
    }
    return true;
}

// The code points of a valid UTF-8 text; nothing otherwise.
inline std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) return std::nullopt;
        out += step.codePoint;
        at += step.length;
    }
    return out;
}

// A code point that is no surrogate and at most U+10FFFF.
inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 1252's characters for the bytes 80..9F; 00..7F and A0..FF are
// the code points of the same number.
inline constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        appendUtf8(out, byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte);
    }
    return out;
}

// A text read from a stored file, in UTF-8: converted from code page 1252,
// or, when the file says UTF-8, taken as it is; false when it is not UTF-8.
inline bool storedTextToUtf8(std::string& text, TextForm form) {
    if (form == TextForm::CodePage1252) {
        text = cp1252ToUtf8(text);
        return true;
    }
    return isValidUtf8(text);
}

// Nothing when the text is not UTF-8 or holds a character code page 1252
// has no byte for.
inline std::optional<std::string> utf8ToCp1252(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) return std::nullopt;
        at += step.length;
        const char32_t c = step.codePoint;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        std::size_t k = 0;
        while (k < kCp1252High.size() && kCp1252High[k] != c) ++k;
        if (k == kCp1252High.size()) return std::nullopt;
        out += static_cast<char>(0x80 + k);
    }
    return out;
}

// Hands the UTF-16 units of a UTF-8 text to `put`, one by one; false at the
// first byte that starts no character. Templates so that the Windows side
// writes straight into its own buffers.
template <class Put>
bool forEachUtf16Unit(std::string_view text, Put&& put) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) return false;
        at += step.length;
        if (step.codePoint < 0x10000) {
            put(static_cast<char16_t>(step.codePoint));
        } else {
            const char32_t v = step.codePoint - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return true;
}

// `count` UTF-16 units as UTF-8; nothing when a surrogate stands without
// its partner.
template <class Unit>
std::optional<std::string> utf16UnitsToUtf8(const Unit* units, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        char32_t c = static_cast<char16_t>(units[at]);
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char32_t low = at + 1 < count ? static_cast<char16_t>(units[at + 1]) : 0;
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++at;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Nothing when the text is not UTF-8.
inline std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    if (!forEachUtf16Unit(text, [&](char16_t unit) { out += unit; })) return std::nullopt;
    return out;
}

inline std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    return utf16UnitsToUtf8(text.data(), text.size());
}

// The text with every byte that is not part of a valid UTF-8 character
// written \xHH, for showing names that came from outside as they are.
inline std::string utf8Shown(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8At(text, at);
        if (step.length == 0) {
            const auto byte = static_cast<unsigned char>(text[at++]);
            out += "\\x";
            out += "0123456789ABCDEF"[byte >> 4];
            out += "0123456789ABCDEF"[byte & 0xF];
            continue;
        }
        out.append(text.substr(at, step.length));
        at += step.length;
    }
    return out;
}

} // namespace shared
