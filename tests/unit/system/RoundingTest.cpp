// The whole numbers of shared/base/Rounding.h against the C library's, bit
// for bit: halves, the doubles next to them, the edge of the whole doubles,
// signed zeros, infinities, NaN and a sweep of doubles of every size.
#include "shared/base/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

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
    for (const double v : {0.5, 1.5, 2.5, 1023.5, 4503599627370495.5}) {
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, inf));
        values.push_back(-std::nextafter(v, 0.0));
    }
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const int exponent = static_cast<int>(state >> 58) - 8;  // -8 .. 55
        const double fraction = static_cast<double>(state >> 11 & 0xFFFFF) / 1048576.0;
        values.push_back((state & 1 ? -1 : 1) * std::ldexp(1 + fraction, exponent));
    }
    for (const double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(bits(shared::truncated(v)), bits(std::trunc(v)));
        EXPECT_EQ(bits(shared::rounded(v)), bits(std::round(v)));
        if (std::fabs(v) < 9e18) {
            EXPECT_EQ(shared::roundedWhole(v), std::llround(v));
        }
    }
    EXPECT_TRUE(std::isnan(shared::truncated(std::nan(""))));
    EXPECT_TRUE(std::isnan(shared::rounded(std::nan(""))));
}

} // namespace
