/*
 * Formats a byte count for display, switching from bytes to rounded kilobytes at 1024, and
 * grouping the kilobyte digits with the shell's separator only above 1048576.
 */
#include "shared/system/SizeText.h"

#include "shared/base/DecimalText.h"
#include "shared/base/Rounding.h"

#include <cmath>

namespace shared {

namespace {

std::string grouped(const std::string& digits, const std::string& separator) {
    std::string out;
    // The first group takes the leftover digits: "1953" gives "1" then ",953", while "123456"
    // starts with a full group of three.
    std::size_t first = digits.size() % 3;
    if (first == 0) first = 3;
    out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) out += separator + digits.substr(i, 3);
    return out;
}

} // namespace

std::string Size_FormatText(platform::Machine& machine, double size) {
    if (!std::isfinite(size)) return {};
    if (size < 1024) {
        if (size == truncated(size)) return wholeNumberText(size == 0 ? 0.0 : size) + " bytes";
        return generalNumberText(size, 15) + " bytes";
    }
    // Halves away from zero.
    const std::string kilobytes = wholeNumberText(rounded(size / 1024));
    if (size <= 1048576) return kilobytes + " KB";
    // For 2000000 bytes, 1953.125 rounds to 1953 and is shown as "1,953 KB".
    return grouped(kilobytes, machine.shell.groupingSeparator()) + " KB";
}

} // namespace shared
