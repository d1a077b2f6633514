// Decimal texts of doubles, byte for byte as the C library's "%.0f" and
// "%.Ng" print them (rounding to nearest, ties to even), without the printf
// family: its floating-point formatting would add some 20 KB to every
// program. The value's exact decimal expansion is worked out in whole
// numbers, so every finite value is written exactly as printf writes it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace shared {

namespace detail {

// |value| (finite) as decimal digits without leading zeros ("0" for zero)
// and the number of them before the decimal point (it may be 0 or negative:
// "15", -1 is 0.015).
struct ExactDecimal {
    std::string digits;
    int point = 0;
};

inline ExactDecimal exactDecimal(double value) {
    if (value == 0) return {"0", 1};
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int binaryExponent = exponent - 53;  // |value| = mantissa * 2^binaryExponent
    constexpr std::uint32_t kLimb = 1000000000;  // base of the limbs, least significant first
    std::vector<std::uint32_t> limbs;
    for (; mantissa != 0; mantissa /= kLimb) limbs.push_back(static_cast<std::uint32_t>(mantissa % kLimb));
    auto multiply = [&](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            carry += static_cast<std::uint64_t>(limb) * factor;
            limb = static_cast<std::uint32_t>(carry % kLimb);
            carry /= kLimb;
        }
        for (; carry != 0; carry /= kLimb) limbs.push_back(static_cast<std::uint32_t>(carry % kLimb));
    };
    // A negative power of two is a power of five over the same power of ten.
    int fives = 0;
    if (binaryExponent < 0) fives = -binaryExponent;
    for (; binaryExponent >= 30; binaryExponent -= 30) multiply(1u << 30);
    if (binaryExponent > 0) multiply(1u << binaryExponent);
    for (int left = fives; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < (left < 13 ? left : 13); ++i) factor *= 5;
        multiply(factor);
    }
    ExactDecimal out;
    out.digits = std::to_string(limbs.back());
    for (auto i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        out.digits += std::string(9 - part.size(), '0') + part;
    }
    out.point = static_cast<int>(out.digits.size()) - fives;
    return out;
}

} // namespace detail

// "%.0f" of a finite whole number.
inline std::string wholeNumberText(double value) {
    const auto exact = detail::exactDecimal(value);
    std::string text = exact.point > 0 ? exact.digits.substr(0, static_cast<std::size_t>(exact.point)) : "0";
    return std::signbit(value) ? "-" + text : text;
}

// "%.<precision>g" of a finite value, precision 1 to 17.
inline std::string generalNumberText(double value, int precision) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const auto exact = detail::exactDecimal(value);
    const auto p = static_cast<std::size_t>(precision);
    std::string kept = exact.digits.substr(0, p);
    kept.resize(p, '0');
    int exponent = exact.point - 1;  // of the first digit
    if (exact.digits.size() > p) {
        const char next = exact.digits[p];
        const bool beyondHalf = exact.digits.find_first_not_of('0', p + 1) != std::string::npos;
        const bool odd = (kept.back() - '0') % 2 != 0;
        if (next > '5' || (next == '5' && (beyondHalf || odd))) {
            std::size_t i = p;
            while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                kept.pop_back();
                ++exponent;
            } else {
                ++kept[i - 1];
            }
        }
    }
    auto withoutTrailingZeros = [](std::string text) {
        if (text.find('.') == std::string::npos) return text;
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    if (exponent < -4 || exponent >= precision) {
        std::string text = withoutTrailingZeros(kept.substr(0, 1) + "." + kept.substr(1));
        const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
        return sign + text + (exponent < 0 ? "e-" : "e+") + (digits.size() < 2 ? "0" : "") + digits;
    }
    std::string text;
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent + 1);
        text = kept.substr(0, whole) + "." + kept.substr(whole);
    } else {
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + kept;
    }
    return sign + withoutTrailingZeros(text);
}

} // namespace shared
