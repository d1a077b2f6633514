#include "shared/system/SizeText.h"

#include <cmath>
#include <cstdio>

namespace shared {

namespace {

// A whole number in plain decimal digits (exact for any finite double).
std::string wholeNumber(double value) {
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, "%.0f", value);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string grouped(const std::string& digits, const std::string& separator) {
    std::string out;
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
        if (size == std::trunc(size)) return wholeNumber(size == 0 ? 0.0 : size) + " bytes";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", size);
        return std::string(buffer) + " bytes";
    }
    // std::round rounds halves away from zero.
    std::string kilobytes = wholeNumber(std::round(size / 1024));
    if (kilobytes.empty()) return {};
    if (size <= 1048576) return kilobytes + " KB";
    return grouped(kilobytes, machine.shell.groupingSeparator()) + " KB";
}

} // namespace shared
