// Whole numbers from doubles, exactly as the C library's llround, round and
// trunc give them, without their code (some 1.5 KB of each program): a
// double's distance to its truncation is exact, and from 2^52 on every
// double is whole already.
#pragma once

#include <cmath>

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

} // namespace shared
