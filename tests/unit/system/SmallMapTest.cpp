// The small map behaves as std::map does for what the programs use: the
// same entries, walked in key order, after any order of inserts, lookups
// and erasures.
#include "shared/base/SmallMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

TEST(SmallMap, FollowsStdMapThroughInsertsLookupsAndErasures) {
    shared::SmallMap<int, std::string> small;
    std::map<int, std::string> reference;
    // Keys before, between and after the ones present, repeated ones, and
    // erasures of present and absent keys.
    const int steps[] = {5, 1, 9, 5, -3, 7, 0, -9, 9, 4, -1, 1, 2, -5, 8, 100, -100, 3};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const int key = steps[i];
        SCOPED_TRACE(i);
        if (key < 0) {
            small.erase(-key);
            reference.erase(-key);
        } else {
            small[key] += std::to_string(i) + ",";
            reference[key] += std::to_string(i) + ",";
        }
        const auto found = small.find(key < 0 ? -key : key);
        EXPECT_EQ(found == small.end(), reference.find(key < 0 ? -key : key) == reference.end());
        const Entries walked(small.begin(), small.end());
        EXPECT_EQ(walked, Entries(reference.begin(), reference.end()));
    }
    const auto& constant = small;
    ASSERT_NE(constant.find(8), constant.end());
    EXPECT_EQ(constant.find(8)->second, "14,");
    EXPECT_EQ(constant.find(6), constant.end());
}

} // namespace
