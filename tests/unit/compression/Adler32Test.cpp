// Adler-32 as zlib states it (its own adler32 is the reference), for every
// length around the vector width and the modulo interval, any alignment,
// bytes that push the sums to their largest, and sums carried on.
#include "shared/base/Adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

TEST(Adler32, MatchesZlibForEveryLengthAlignmentAndStart) {
    // Room for the longest length at the largest offset below.
    constexpr std::size_t kSize = 40000 + 16;
    std::mt19937 rng(7);
    std::vector<std::uint8_t> random(kSize);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    const std::vector<std::uint8_t> ones(kSize, 0xFF);
    const std::vector<std::uint8_t> zeros(kSize, 0);
    struct Input {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    };
    const Input inputs[] = {{"random", random}, {"0xFF", ones}, {"zeros", zeros}};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
    for (std::size_t n : {5535, 5536, 5537, 5551, 5552, 5553, 11072, 11104, 11105, 39990}) lengths.push_back(n);
    for (const Input& in : inputs) {
        for (std::size_t offset : {0, 1, 7, 15}) {
            for (std::size_t n : lengths) {
                for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u & 0xFFF0FFF0u}) {
                    const std::uint8_t* p = in.bytes.data() + offset;
                    const auto want = static_cast<std::uint32_t>(::adler32(start, p, static_cast<uInt>(n)));
                    ASSERT_EQ(shared::adler32(start, p, n), want)
                        << in.name << ", offset " << offset << ", " << n << " bytes, start " << start;
                }
            }
        }
    }
    // Carried on in pieces: the same as at once.
    std::uint32_t pieces = 1;
    for (std::size_t at = 0; at < random.size(); at += 4097)
        pieces = shared::adler32(pieces, random.data() + at, std::min<std::size_t>(4097, random.size() - at));
    EXPECT_EQ(pieces, static_cast<std::uint32_t>(::adler32(1, random.data(), static_cast<uInt>(random.size()))));
}

} // namespace
