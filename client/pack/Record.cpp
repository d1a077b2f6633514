/*
 * Turns record texts to and from their stored form and splits a record line into its fields.
 * Record_Encode and Record_Decode XOR each character with the key through a fresh KeyCursor per
 * call, so every text starts at the key's first character. Record_Parse uses them to recognise the
 * tag in plain or scrambled form and, for a scrambled record, to decode every field. The code
 * field goes through Record_LeadingNumber and Record_RoundToInt16, so any text that starts with a
 * number rounding to a non-zero int16 names a code.
 */
#include "client/pack/Record.h"

#include "shared/base/DecimalText.h"
#include "shared/base/Rounding.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace pack {
namespace {

// Key characters are taken 1, 2, ..., n, 1, 2, ... from the first character
// of every call. An empty key scrambles nothing.
class KeyCursor {
public:
    explicit KeyCursor(const std::string& key) : key_(key) {}
    unsigned next() {
        if (key_.empty()) return 0;
        // k_ runs 1..n and then wraps back to 1; with key "AB" the calls give 'A', 'B', 'A', 'B'.
        k_ = (k_ >= key_.size()) ? 1 : k_ + 1;
        return static_cast<unsigned char>(key_[k_ - 1]);
    }

private:
    const std::string& key_;
    std::size_t k_ = 0;
};

bool inScrambleRange(unsigned x) { return x >= 32 && x <= 127; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Value of the two-digit number "high low", read until its first non-digit.
unsigned pairValue(char high, char low) {
    // A non-hex high digit makes the pair 0; a non-hex low digit leaves the high digit on its own,
    // e.g. pairValue('3', 'Z') is 3.
    const int h = hexValue(high);
    if (h < 0) return 0;
    const int l = hexValue(low);
    if (l < 0) return static_cast<unsigned>(h);
    return static_cast<unsigned>(h * 16 + l);
}

// Only spaces are trimmed, not tabs; a text of spaces only becomes empty.
std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

} // namespace

std::string Record_Encode(const std::string& text, const std::string& key) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    KeyCursor cursor(key);
    for (char c : text) {
        const unsigned p = static_cast<unsigned char>(c);
        const unsigned x = p ^ cursor.next();
        // Example: key character '1' (0x31) and 'A' (0x41) give x = 0x70, inside the range, so
        // 0x70 is stored as "07", low digit first. When x falls outside 32..127 the plain code is
        // stored, and decoding keeps it because the XOR falls outside again.
        const unsigned v = inScrambleRange(x) ? x : p;
        out.push_back(digits[v & 0x0F]);
        out.push_back(digits[(v >> 4) & 0x0F]);
    }
    return out;
}

std::string Record_Decode(const std::string& text, const std::string& key) {
    std::string out;
    out.reserve(text.size() / 2);
    KeyCursor cursor(key);
    for (std::size_t j = 0; j + 1 < text.size(); j += 2) {
        // The second character of a pair is the high digit, the reverse of written order, matching
        // what Encode writes.
        const unsigned v = pairValue(text[j + 1], text[j]);
        const unsigned x = v ^ cursor.next();
        out.push_back(static_cast<char>(inScrambleRange(x) ? x : v));
    }
    return out;
}

std::optional<double> Record_LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++mantissaDigits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++mantissaDigits; }
    }
    // A sign or a point without digits is no number: "-" and "." give nothing, while "-.5" gives
    // -0.5.
    if (mantissaDigits == 0) return std::nullopt;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) { ++j; ++expDigits; }
        // So "12e" and "12e+" read as 12, while "1e3x" reads as 1000.
        if (expDigits > 0) i = j;
    }
    const double value = shared::decimalTextValue(std::string_view(text).substr(start, i - start));
    // Text that overflows, such as "1e999", gives nothing rather than infinity.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {
// To even, as nearbyint in the rounding mode our programs leave at
// round-to-nearest-even.
template <typename Int>
std::optional<Int> roundToEven(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = shared::roundedEven(value);
    // The range is checked on the rounded value: for int16, 32767.4 becomes 32767 and fits, while
    // 32767.5 rounds to 32768 and gives nothing.
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(r);
}
} // namespace

std::optional<std::int16_t> Record_RoundToInt16(double value) { return roundToEven<std::int16_t>(value); }
std::optional<std::int32_t> Record_RoundToInt32(double value) { return roundToEven<std::int32_t>(value); }

ParsedRecord Record_Parse(const std::string& r, const std::string& storedTag, const std::string& key) {
    const ParsedRecord invalid;
    // The default ParsedRecord has Code 0, which marks it invalid.
    if (r.empty() || r[0] != '<') return invalid;
    std::string rest = r.substr(1);

    // Cuts the text before the next "|" off rest; nothing when there is none.
    auto nextField = [&rest]() -> std::optional<std::string> {
        const auto bar = rest.find('|');
        if (bar == std::string::npos) return std::nullopt;
        std::string field = trimSpaces(rest.substr(0, bar));
        rest.erase(0, bar + 1);
        return field;
    };

    const auto tag = nextField();
    if (!tag) return invalid;
    const std::string plainTag = Record_Decode(storedTag, key);
    ParsedRecord out;
    // The tag field must be the plain tag or its scrambled form, inside single quotes; which form
    // matched decides whether every other field, the code included, is decoded.
    if (*tag == "'" + plainTag + "'") {
        out.Scrambled = false;
    } else if (*tag == "'" + Record_Encode(plainTag, key) + "'") {
        out.Scrambled = true;
    } else {
        return invalid;
    }
    auto field = [&](const std::string& s) { return out.Scrambled ? Record_Decode(s, key) : s; };

    const auto code = nextField();
    const auto text1 = code ? nextField() : std::nullopt;
    const auto text2 = text1 ? nextField() : std::nullopt;
    // Code, Text1 and Text2 each need a closing '|'. Text3 is everything up to the last '>', so it
    // may hold '|', and anything behind that '>' is dropped.
    if (!text2) return invalid;
    const auto close = rest.rfind('>');
    if (close == std::string::npos) return invalid;

    const auto number = Record_LeadingNumber(field(*code));
    // A code field that is not a number counts as 0; 0, or a value outside int16, makes the record
    // invalid.
    const auto code16 = number ? Record_RoundToInt16(*number) : std::optional<std::int16_t>(0);
    if (!code16 || *code16 == 0) return invalid;

    out.Code = *code16;
    out.Text1 = field(*text1);
    out.Text2 = field(*text2);
    out.Text3 = field(trimSpaces(rest.substr(0, close)));
    return out;
}

} // namespace pack
