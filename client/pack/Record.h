// Records: one line of text "<'Tag'|Code|Text1|Text2|Text3>" whose fields may
// be stored scrambled by a keyed hexadecimal scrambler. The setup program's
// configuration records and every command of a pack are records; the same
// code serves both, each caller with its own key and tag.
//
// Scrambled text: two upper-case hex digits per character, LOW digit first.
// A character whose XOR with its key character falls outside 32..127 is
// stored as its own code, so with a key of codes below 128 every text of
// codes 32..255 round-trips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pack {

struct ParsedRecord {
    std::int16_t Code = 0; // 0: invalid record
    std::string Text1;
    std::string Text2;
    std::string Text3;
    bool Scrambled = false;
};

std::string Record_Encode(const std::string& text, const std::string& key);

// Odd length: the lone last digit is ignored (the result has length/2
// characters). A pair that is not two hex digits is read like a number that
// stops at its first non-hex digit: "G1" counts as 0, "1G" as 1.
std::string Record_Decode(const std::string& text, const std::string& key);

// storedTag is the tag in scrambled form, as the program holds it.
ParsedRecord Record_Parse(const std::string& recordText, const std::string& storedTag,
                          const std::string& key);

// The leading decimal number of a text (optional spaces, sign, digits,
// fraction, exponent); nothing when the text does not start with a number.
std::optional<double> Record_LeadingNumber(const std::string& text);

// Rounds halves to the even neighbour; nothing when the result does not fit.
std::optional<std::int16_t> Record_RoundToInt16(double value);
std::optional<std::int32_t> Record_RoundToInt32(double value);

} // namespace pack
