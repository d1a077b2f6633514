#include "client/compression/TempFiles.h"

#include "shared/base/PathText.h"
#include "shared/base/Rounding.h"

#include <cmath>
#include <string>

namespace compression {

namespace {
// Full-period constants for a modulus of 2^24 (a = 1 mod 4, c odd).
constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kMask = 0xFFFFFF;
constexpr int kMaxTempNameTries = 32767;
} // namespace

float RandomGenerator::next() {
    state_ = (state_ * kMultiplier + kIncrement) & kMask;
    // Exact in single precision: 24 significant bits.
    return static_cast<float>(state_) / 16777216.0f;
}

std::string TempFileDigits(float r) {
    const float scaled = r * 100000000.0f;
    const long value = static_cast<long>(shared::roundedWhole(scaled));
    // As "%08ld" would print it, without the printf family (which brings its
    // floating-point formatting into every program).
    const bool negative = value < 0;
    const auto magnitude = static_cast<unsigned long long>(value);
    std::string digits = std::to_string(negative ? 0 - magnitude : magnitude);
    const std::size_t width = negative ? 7 : 8;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string MakeTempFileName(platform::FileSystem& files, RandomGenerator& random,
                             std::string directory) {
    directory = shared::withBackslashUnlessEmpty(std::move(directory));
    std::string candidate;
    for (int attempt = 0; attempt < kMaxTempNameTries; ++attempt) {
        candidate = directory + TempFileDigits(random.next()) + ".tmp";
        if (!files.attributes(candidate)) break;
    }
    return candidate;
}

TempFile CreateTempFile(platform::FileSystem& files, RandomGenerator& random, std::string directory) {
    directory = shared::withBackslashUnlessEmpty(std::move(directory));
    for (int attempt = 0; attempt < kMaxTempNameTries; ++attempt) {
        TempFile temp{directory + TempFileDigits(random.next()) + ".tmp", nullptr};
        temp.file = files.createNew(temp.path);
        if (temp.file) return temp;
        if (!files.attributes(temp.path)) break; // not taken, yet not creatable
    }
    return {};
}

} // namespace compression
