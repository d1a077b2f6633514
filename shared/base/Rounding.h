// Whole numbers from doubles, exactly as the C library's llround, round,
// trunc, floor and nearbyint give them, and doubles split into and built from
// their binary parts as frexp and ldexp do, without their code (some 2 KB of
// each program, and the unwind tables the library's copies carry, which
// would be the program's only ones): a double's distance to its truncation
// is exact, and from 2^52 on every double is whole already.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace shared {

namespace detail {
inline constexpr double kAllWhole = 4503599627370496.0;  // 2^52
} // namespace detail

// Towards zero, as trunc (the sign of a zero result kept).
inline double truncated(double x) {
    if (!(std::fabs(x) < detail::kAllWhole)) return x;  // whole, infinite or NaN
    return std::copysign(static_cast<double>(static_cast<long long>(x)), x);
}

// To the nearest, halves away from zero, as round.
inline double rounded(double x) {
    if (!(std::fabs(x) < detail::kAllWhole)) return x;
    const double whole = truncated(x);
    const double rest = x - whole;
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

// The same as a whole number, as llround (x within its range).
inline long long roundedWhole(double x) { return static_cast<long long>(rounded(x)); }

// Downwards, as floor.
inline double floored(double x) {
    const double whole = truncated(x);
    return whole > x ? whole - 1 : whole;
}

// To the nearest, halves to the even neighbour, as nearbyint in the
// rounding mode the programs keep (round to nearest).
inline double roundedEven(double x) {
    if (!(std::fabs(x) < detail::kAllWhole)) return x;
    const double whole = truncated(x);
    const double rest = x - whole;
    const double away = x < 0 ? whole - 1 : whole + 1;
    if (std::fabs(rest) > 0.5) return away;
    if (std::fabs(rest) < 0.5) return whole;
    return static_cast<long long>(whole) % 2 == 0 ? whole : away;
}

// A finite nonzero |x| as mantissa * 2^exponent with a 53-bit mantissa
// (its top bit set), as frexp's fraction scaled by 2^53 gives it.
struct BinaryParts {
    std::uint64_t mantissa;
    int exponent;
};
inline BinaryParts binaryParts(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) return {mantissa | std::uint64_t{1} << 52, biased - 1075};
    int exponent = -1074;  // below the smallest normal double: shifted up to 53 bits
    for (; (mantissa >> 52) == 0; mantissa <<= 1) --exponent;
    return {mantissa, exponent};
}

// x * 2^exponent, as ldexp: rounded once where the result falls below the
// normal doubles (exponent from -1074 on for a whole x below 2^64), infinite
// beyond the largest.
inline double timesPowerOfTwo(double x, int exponent) {
    const auto power = [](int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); };
    for (; exponent > 1023; exponent -= 1023) x *= power(1023);
    for (; exponent < -1022; exponent += 1022) x *= power(-1022);
    return x * power(exponent);
}

} // namespace shared
