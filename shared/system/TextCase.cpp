/*
 * Compares texts case-insensitively byte by byte through std::tolower, widening each char to
 * unsigned char so bytes above 127 are valid arguments; lengths must match before any byte is
 * compared.
 */
#include "shared/system/TextCase.h"

#include <algorithm>
#include <cctype>

bool Text_EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Text_StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Text_EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
