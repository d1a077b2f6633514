// The decimal texts against the C library's printf, and their values
// against its strtod (both exact on this build machine), on chosen values
// and on many drawn from all magnitudes.
#include "shared/base/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Same double, bit for bit (the sign of a zero and infinities included).
void expectValueAsStrtod(const std::string& text) {
    EXPECT_EQ(bitsOf(shared::decimalTextValue(text)), bitsOf(std::strtod(text.c_str(), nullptr))) << text;
}

TEST(DecimalText, ValueAsStrtod) {
    // Ties to even at 2^53 and below the smallest normal, the borders of the
    // range and past them, signed zeros, long and zero-padded digit runs.
    for (const char* text :
         {"0", "-0", "+0", "0.0", "-0e5", "1", "-1", "12.5", "-.5", "5.", "+3e2", "1e-1", "0.1", "0.30000000000000004",
          "9007199254740993", "9007199254740995", "9007199254740993.0000000000000000000000001", "18014398509481987",
          "1e22", "1e23", "8.98846567431158e307", "1.7976931348623157e308", "1.7976931348623158e308",
          "1.797693134862315807e308", "1.7976931348623159e308", "1e309", "-1e400", "2.2250738585072014e-308",
          "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
          "2.4703282292062327e-324", "2.4703282292062327208828439643411068618e-324", "1e-324", "3e-324",
          "1e-400", "0e999999999999", "1e-99999999999999999999", "123456789012345678901234567890",
          "0.000000000000000000000000000000000000001e39", "00000000000000000000000000000042.0000000000000",
          "1E5", "1e+5", "2.5e-3", "32767.5", "32768.5", "-32768.5", "2147483647.5", "999", "999.4999999"}) {
        expectValueAsStrtod(text);
    }
    // The exact halfway point between 1 and the next double, with a digit
    // past 800 that decides; and long runs of digits on both sides.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    expectValueAsStrtod(half);
    expectValueAsStrtod(half + std::string(900, '0') + "1");
    expectValueAsStrtod(half + std::string(900, '0'));
    expectValueAsStrtod(std::string(1000, '9'));
    expectValueAsStrtod(std::string(400, '9') + "e-700");
    expectValueAsStrtod("0." + std::string(1000, '0') + "17e1005");

    std::mt19937_64 random(13);
    std::uniform_int_distribution<int> digitCount(1, 40), exponent(-340, 320), digit(0, 9);
    for (int i = 0; i < 5000; ++i) {
        // Shortest and longer texts of doubles from all exponents, and random
        // digit strings near every magnitude.
        const double v = fromBits(random() & 0xFFEFFFFFFFFFFFFFull);
        expectValueAsStrtod(printed("%.17g", v));
        expectValueAsStrtod(printed("%.25e", v));
        std::string text = random() % 2 ? "-" : "";
        const int n = digitCount(random);
        for (int d = 0; d < n; ++d) {
            if (d == n / 2 && random() % 2) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        expectValueAsStrtod(text + "e" + std::to_string(exponent(random)));
    }
}

} // namespace
