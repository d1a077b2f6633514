// The whole numbers of shared/base/Rounding.h against the C library's, bit
// for bit: halves, the doubles next to them, the edge of the whole doubles,
// signed zeros, infinities, NaN and a sweep of doubles of every size; and its
// binary parts against frexp and ldexp, subnormal doubles and overflow
// included.
#include "shared/base/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Compares doubles by their raw bits, so -0.0 differs from 0.0 and no tolerance is involved.
std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

TEST(Rounding, SameAsTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 1e-300, -1e-300, 4503599627370495.5, -4503599627370495.5,
                                  4503599627370496.0, 9007199254740993.0, 1e18, -1e18, 1e300, inf, -inf};
    // For each value near a half, the neighbour toward zero, the neighbour toward infinity and the
    // negated neighbour toward zero are added. These catch a half-way test that misfires on the
    // double just below or above the half.
    for (const double v : {0.5, 1.5, 2.5, 1023.5, 4503599627370495.5}) {
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, inf));
        values.push_back(-std::nextafter(v, 0.0));
    }
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A 64-bit linear congruential step. The top six bits give an exponent from -8 to 55, so
        // magnitudes run from below 1/256 to past 2^53, where every double is whole. Twenty bits
        // give the fraction and the lowest bit gives the sign.
        state = state * 6364136223846793005u + 1442695040888963407u;
        const int exponent = static_cast<int>(state >> 58) - 8;  // -8 .. 55
        const double fraction = static_cast<double>(state >> 11 & 0xFFFFF) / 1048576.0;
        values.push_back((state & 1 ? -1 : 1) * std::ldexp(1 + fraction, exponent));
    }
    for (const double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(bits(shared::truncated(v)), bits(std::trunc(v)));
        EXPECT_EQ(bits(shared::rounded(v)), bits(std::round(v)));
        EXPECT_EQ(bits(shared::floored(v)), bits(std::floor(v)));
        // nearbyint follows the current rounding mode, which this test leaves at its default of
        // round-half-to-even.
        EXPECT_EQ(bits(shared::roundedEven(v)), bits(std::nearbyint(v)));
        // llround overflows long long beyond about 9.2e18, so larger values and the infinities are
        // skipped.
        if (std::fabs(v) < 9e18) {
            EXPECT_EQ(shared::roundedWhole(v), std::llround(v));
        }
    }
    // NaN is only checked to stay NaN, not bit for bit.
    EXPECT_TRUE(std::isnan(shared::truncated(std::nan(""))));
    EXPECT_TRUE(std::isnan(shared::rounded(std::nan(""))));
    EXPECT_TRUE(std::isnan(shared::floored(std::nan(""))));
    EXPECT_TRUE(std::isnan(shared::roundedEven(std::nan(""))));
}

TEST(Rounding, BinaryPartsAsFrexpAndLdexp) {
    const double smallest = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    std::vector<double> values = {1.0, -1.0, 0.1, 3.0, 1e-310, -1e-310, 1e300, smallest, 3 * smallest,
                                  std::numeric_limits<double>::min(), std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                  largest};
    std::uint64_t state = 777;
    for (int i = 0; i < 5000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Random bits with the sign cleared. An all-ones exponent (infinity or NaN) loses its top
        // exponent bit and so becomes finite, and zero is left out.
        std::uint64_t b = state & ~(std::uint64_t{1} << 63);
        if ((b >> 52) == 0x7FF) b &= ~(std::uint64_t{1} << 62);  // finite only
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (v != 0) values.push_back(v);
    }
    for (const double v : values) {
        SCOPED_TRACE(v);
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(v), &exponent);
        const shared::BinaryParts parts = shared::binaryParts(v);
        // frexp gives a fraction in [0.5, 1), so times 2^53 it is the whole mantissa. For example,
        // 3.0 = 0.75 * 2^2 gives the mantissa 0.75 * 2^53 and the exponent 2 - 53 = -51.
        EXPECT_EQ(parts.mantissa, static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
        EXPECT_EQ(parts.exponent, exponent - 53);
        // Scaling the parts back must give exactly the magnitude that was split.
        EXPECT_EQ(bits(shared::timesPowerOfTwo(static_cast<double>(parts.mantissa), parts.exponent)), bits(std::fabs(v)));
    }
    // Whole numbers scaled into the subnormal doubles (rounded once, halves
    // to even), past the largest, and by the exponents at both ends.
    struct Case {
        double whole;
        int exponent;
    };
    // {1, -1074} is the smallest subnormal. {3, -1075} is 1.5 of it and rounds to even, giving 2,
    // while 1.25 and 1.75 of it give 1 and 2. {1, 2000} overflows to infinity and {0, 5000} stays
    // zero.
    const Case cases[] = {{1, -1074}, {3, -1075}, {5, -1076}, {7, -1076}, {9007199254740993.0, -1126},
                          {9007199254740991.0, -1100}, {1, 1023}, {2, 1023}, {9007199254740991.0, 971},
                          {9007199254740991.0, 972}, {1, -1022}, {12345, 0}, {1, 2000}, {0, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exponent);
        EXPECT_EQ(bits(shared::timesPowerOfTwo(c.whole, c.exponent)), bits(std::ldexp(c.whole, c.exponent)));
    }
}

} // namespace
