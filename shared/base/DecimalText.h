// Decimal texts of doubles, byte for byte as the C library's "%.0f" and
// "%.Ng" print them (rounding to nearest, ties to even), and the value of a
// decimal text as strtod reads it, without the C library's floating-point
// formatting and reading: each would add some 20 KB to every program. The
// work is done in whole numbers, so every value is exact or rounded once,
// as the C library rounds it.
#pragma once

#include "shared/base/Rounding.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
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
    const BinaryParts parts = binaryParts(value);
    auto mantissa = parts.mantissa;
    int binaryExponent = parts.exponent;  // |value| = mantissa * 2^binaryExponent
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

// A whole number of any size in 32-bit limbs, least significant first.
class WholeNumber {
public:
    bool isZero() const { return limbs_.empty(); }
    int bitLength() const {
        if (limbs_.empty()) return 0;
        int bits = 32 * static_cast<int>(limbs_.size() - 1);
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }
    bool bit(int index) const {
        const auto limb = static_cast<std::size_t>(index / 32);
        return index >= 0 && limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1u) != 0;
    }
    // this * factor + add
    void multiplyAdd(std::uint32_t factor, std::uint32_t add) {
        std::uint64_t carry = add;
        for (auto& limb : limbs_) {
            carry += static_cast<std::uint64_t>(limb) * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void shiftLeft(int bits) {
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
        for (int i = 0; i < bits % 32; ++i) multiplyAdd(2, 0);
    }
    // this / divisor, rounded down; true when something was left over.
    bool divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (auto i = limbs_.size(); i-- > 0;) {
            rest = rest << 32 | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(rest / divisor);
            rest %= divisor;
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
        return rest != 0;
    }
    // The bits from index on (at most 64 of them).
    std::uint64_t bitsFrom(int index) const {
        std::uint64_t out = 0;
        for (int i = 63; i >= 0; --i) out = out << 1 | (bit(index + i) ? 1u : 0u);
        return out;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

} // namespace detail

// The value of a decimal text made of an optional sign, digits with an
// optional decimal point (at least one digit) and an optional exponent ("e",
// optional sign, digits), rounded to the nearest double, ties to even, as
// strtod rounds it: an infinity when it is too large for a double.
inline double decimalTextValue(std::string_view text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // value = digits * 10^exponent10. Past 800 significant digits only
    // whether any of the rest is not 0 counts: a double and every point
    // halfway between two of them have at most 768 significant digits, so
    // the rest cannot move the value across one; it stands as a last "1".
    constexpr std::size_t kKeptDigits = 800;
    std::string digits;
    std::int64_t exponent10 = 0;
    bool restNotZero = false;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (digits.size() < kKeptDigits) {
            if (c != '0' || !digits.empty()) digits.push_back(c);
            if (fraction) --exponent10;
        } else {
            restNotZero = restNotZero || c != '0';
            if (!fraction) ++exponent10;
        }
    }
    if (restNotZero) {
        digits.push_back('1');
        --exponent10;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool below = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::int64_t e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (e < 100000000) e = e * 10 + (text[i] - '0');
        }
        exponent10 += below ? -e : e;
    }
    const double zero = negative ? -0.0 : 0.0;
    if (digits.empty()) return zero;
    // The value lies in [10^(magnitude-1), 10^magnitude).
    const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + exponent10;
    if (magnitude > 310) return negative ? -HUGE_VAL : HUGE_VAL;
    if (magnitude < -325) return zero;  // below half the smallest double

    // value = (whole + a part below 1, not 0 when below) * 2^exponent2
    detail::WholeNumber whole;
    // Nine decimal digits at a time.
    for (std::size_t at = 0; at < digits.size(); at += 9) {
        std::uint32_t factor = 1, part = 0;
        for (std::size_t j = at; j < digits.size() && j < at + 9; ++j) {
            factor *= 10;
            part = part * 10 + static_cast<std::uint32_t>(digits[j] - '0');
        }
        whole.multiplyAdd(factor, part);
    }
    int exponent2 = 0;
    bool below = false;
    if (exponent10 >= 0) {
        for (auto left = exponent10; left > 0; left -= 9) {
            std::uint32_t factor = 1;
            for (int j = 0; j < (left < 9 ? left : 9); ++j) factor *= 10;
            whole.multiplyAdd(factor, 0);
        }
    } else {
        // 10^-k = 2^-k / 5^k: shifted first so that at least 65 bits are
        // left after the division by 5^k (5^k < 2^(7k/3)).
        const int k = static_cast<int>(-exponent10);
        const int shift = 66 + (7 * k + 2) / 3 - whole.bitLength();
        if (shift > 0) {
            whole.shiftLeft(shift);
            exponent2 -= shift;
        }
        for (int left = k; left > 0; left -= 13) {
            std::uint32_t divisor = 1;
            for (int j = 0; j < (left < 13 ? left : 13); ++j) divisor *= 5;
            below = whole.divide(divisor) || below;
        }
        exponent2 -= k;
    }
    // Keep the bits from 2^lowest up: 53 of them, or fewer for a value
    // below the smallest normal double (its last bit weighs 2^-1074).
    const int length = whole.bitLength();
    const int top = exponent2 + length - 1;
    const int lowest = top - 52 < -1074 ? -1074 : top - 52;
    const int drop = lowest - exponent2;
    std::uint64_t kept = whole.bitsFrom(drop > 0 ? drop : 0);
    if (drop > 0) {
        bool rest = below;
        for (int b = 0; b < drop - 1 && !rest; ++b) rest = whole.bit(b);
        if (whole.bit(drop - 1) && (rest || (kept & 1u) != 0)) ++kept;
    }
    const double value = timesPowerOfTwo(static_cast<double>(kept), drop > 0 ? lowest : exponent2);
    return negative ? -value : value;
}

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
