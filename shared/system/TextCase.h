// Comparing texts without regard to case, as Windows compares paths, key
// names and placeholders: byte by byte, ASCII letters folded.
#pragma once

#include <string_view>

bool Text_EqualsIgnoringCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`.
bool Text_StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
