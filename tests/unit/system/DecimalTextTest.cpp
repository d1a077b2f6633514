// The decimal texts against the C library's printf (exact on this build
// machine), on chosen values and on many drawn from all magnitudes.
#include "shared/base/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::string printed(const char* format, double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

double fromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(DecimalText, WholeNumbersAsPercentDotZeroF) {
    const double max = std::numeric_limits<double>::max();
    for (double v : {0.0, -0.0, 1.0, -5.0, 1023.0, 1e15, 9007199254740993.0, 1e22, 1e23, 18446744073709551616.0,
                     -1e300, max, -max}) {
        EXPECT_EQ(shared::wholeNumberText(v), printed("%.0f", v)) << v;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        const double v = std::trunc(fromBits(random() & 0x7FEFFFFFFFFFFFFFull));  // finite, from all exponents
        EXPECT_EQ(shared::wholeNumberText(v), printed("%.0f", v)) << v;
    }
}

TEST(DecimalText, SignificantDigitsAsPercentG) {
    const double min = std::numeric_limits<double>::denorm_min();
    // Ties to even, a carry into a new digit, both layouts and their borders.
    for (double v : {0.0, -0.0, 0.5, 1.5, -2.25, 0.1, 1023.9999999999999, 999999999999999.5, 999999999999999.4,
                     0.0001, 0.00009999999999999999, 1e-5, 123456789012345678.0, 1e15, 1e16, 0.30000000000000004,
                     min, -min, std::numeric_limits<double>::max()}) {
        EXPECT_EQ(shared::generalNumberText(v, 15), printed("%.15g", v)) << v;
        EXPECT_EQ(shared::generalNumberText(v, 1), printed("%.1g", v)) << v;
        EXPECT_EQ(shared::generalNumberText(v, 17), printed("%.17g", v)) << v;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 3000; ++i) {
        const double v = fromBits(random() & 0xFFEFFFFFFFFFFFFFull);
        EXPECT_EQ(shared::generalNumberText(v, 15), printed("%.15g", v)) << v;
        // Halves of small whole numbers: exact ties at few digits.
        const double half = static_cast<double>(random() % 2000000) / 2 - 500000;
        EXPECT_EQ(shared::generalNumberText(half, 6), printed("%.6g", half)) << half;
    }
}

} // namespace
