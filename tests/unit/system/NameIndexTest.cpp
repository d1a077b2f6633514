// shared/base/NameIndex.h: numbers in the order names first came, the same
// number for a name added again, group and text both part of the name, and
// everything still found after the table has grown many times.
#include "shared/base/NameIndex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameIndex, NumbersNamesInTheOrderTheyFirstCame) {
    shared::NameIndex index;
    EXPECT_FALSE(index.contains(0, ""));
    struct Step {
        std::int32_t group;
        std::string text;
        std::size_t number;
        bool added;
    };
    const Step steps[] = {
        {0, "C:\\APP", 0, true},   {0, "C:\\APP", 0, false},   {1, "C:\\APP", 1, true},
        {0, "", 2, true},          {0, "C:\\AP", 3, true},     {0, std::string("A\0B", 3), 4, true},
        {0, "A", 5, true},         {-1, "", 6, true},          {1, "C:\\APP", 1, false},
        {0, std::string("A\0B", 3), 4, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        const auto [number, added] = index.add(step.group, step.text);
        EXPECT_EQ(number, step.number);
        EXPECT_EQ(added, step.added);
        EXPECT_EQ(index[number].group, step.group);
        EXPECT_EQ(index[number].text, step.text);
    }
    EXPECT_EQ(index.size(), 7u);
    EXPECT_EQ(index.find(0, ""), 2u);
    EXPECT_FALSE(index.find(2, "C:\\APP"));
    EXPECT_FALSE(index.contains(0, "C:\\A"));
    EXPECT_FALSE(index.contains(0, "a"));
}

TEST(NameIndex, FindsEveryNameAfterGrowing) {
    shared::NameIndex index;
    const std::size_t count = 40000;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [number, added] = index.add(static_cast<std::int32_t>(i % 3), "K\\" + std::to_string(i / 3));
        ASSERT_TRUE(added);
        ASSERT_EQ(number, i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(index.find(static_cast<std::int32_t>(i % 3), "K\\" + std::to_string(i / 3)), i);
        ASSERT_FALSE(index.contains(static_cast<std::int32_t>(i % 3 + 3), "K\\" + std::to_string(i / 3)));
    }
    EXPECT_FALSE(index.add(1, "K\\0").second);
    EXPECT_EQ(index.size(), count);
}

} // namespace
