// The list of a solid block's files: what the tool writes reads back as it
// was, and every list that is cut, or states more than it holds or than a
// file may be, is no list at all.
#include "client/pack/SolidList.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using pack::SolidListEntry;

const std::vector<SolidListEntry> kEntries = {
    {"%userdir%\\GL\\gl.h", 45301, 0x66350DA9},
    {"%userdir%\\GL\\glaux.h", 0, 0},
    {"%userdir%\\GL\\glaux.h.bak", 2147483647, 0xFFFFFFFF},
    {"%windir%\\x", 127, 1},            // shares only "%"
    {"%windir%\\x\\\xC3\xA9t\xC3\xA9", 128, 0x80000000}, // UTF-8, a size needing a second byte
    {"?\\other", 16384, 7},
};

bool same(const std::vector<SolidListEntry>& a, const std::vector<SolidListEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].target != b[i].target || a[i].size != b[i].size || a[i].crc != b[i].crc) return false;
    return true;
}

TEST(SolidList, ReadsBackWhatWasWrittenAndSharesCommonStarts) {
    const Bytes bytes = pack::SolidList_Write(kEntries);
    const auto read = pack::SolidList_Parse(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(same(*read, kEntries));
    // The second entry costs its target's 5 new bytes ("aux.h"), two
    // counts, its size and checksum: 12 bytes, less than its target alone.
    const auto first = pack::SolidList_Write({kEntries[0]}).size();
    EXPECT_EQ(pack::SolidList_Write({kEntries[0], kEntries[1]}).size() - first, 12u);
    // No files: an empty list.
    EXPECT_TRUE(pack::SolidList_Write({}).empty());
    EXPECT_TRUE(pack::SolidList_Parse({}).has_value());
}

// A list cut at any byte but an entry's end is refused; cut at an entry's
// end it is the entries before (the block then holds more bytes than its
// files, and the extractor refuses the block).
TEST(SolidList, EveryCutInsideAnEntryIsRefused) {
    const Bytes bytes = pack::SolidList_Write(kEntries);
    std::vector<std::size_t> ends;
    for (std::size_t n = 1; n <= kEntries.size(); ++n)
        ends.push_back(pack::SolidList_Write(std::vector(kEntries.begin(), kEntries.begin() + static_cast<std::ptrdiff_t>(n))).size());
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        const auto read = pack::SolidList_Parse(std::span(bytes).first(cut));
        const bool atEnd = std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(read.has_value(), atEnd) << "cut at " << cut;
    }
}

TEST(SolidList, ValuesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"shares more than the target before", {1, 1, 'a', 0, 0, 0, 0, 0}},
        {"a size beyond 2^31-1", {0, 1, 'a', 0x80, 0x80, 0x80, 0x80, 0x08, 0, 0, 0, 0}},
        {"a varint of six bytes", {0, 1, 'a', 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0, 0, 0, 0}},
        {"a varint beyond 32 bits", {0, 1, 'a', 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0, 0, 0}},
        {"rest longer than the bytes", {0, 9, 'a', 0, 0, 0, 0, 0}},
        {"an empty target", {0, 0, 5, 0, 0, 0, 0}},
        {"a control character", {0, 2, 'a', '\n', 5, 0, 0, 0, 0}},
        {"the checksum cut", {0, 1, 'a', 5, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_FALSE(pack::SolidList_Parse(c.bytes)) << c.what;
    // The largest size, in five bytes, is a size.
    const Bytes largest = {0, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 1, 2, 3, 4};
    const auto read = pack::SolidList_Parse(largest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).size, 2147483647);
    EXPECT_EQ(read->at(0).crc, 0x04030201u);
}

} // namespace
