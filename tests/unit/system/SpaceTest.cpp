/*
 * Checks the size text and free-space helpers on an in-memory machine. Sizes below 1024 are shown
 * in bytes. Larger sizes are divided by 1024, rounded half away from zero and shown in KB with the
 * separator the machine reports; NaN and infinity give an empty text. Free space comes from the
 * 64-bit drive query, and the sector-and-cluster count is used only when that query is not
 * available at all.
 */
#include "shared/system/FreeSpace.h"
#include "shared/system/SizeText.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shared;

namespace {

TEST(SizeText, Table) {
    fakes::MemoryMachine m;
    auto machine = m.machine();
    struct Case {
        double size;
        const char* text;
    };
    // Worked cases: 1535 / 1024 = 1.499 gives 1 KB, while 1536 gives exactly 1.5 and so 2 KB.
    // 2000000 / 1024 = 1953.1 gives 1,953 KB.
    for (const auto& c : std::vector<Case>{
             {0, "0 bytes"},
             {512, "512 bytes"},
             {1023, "1023 bytes"},
             {-5, "-5 bytes"},
             {1024, "1 KB"},
             {1535, "1 KB"},
             {1536, "2 KB"},  // half rounds away from zero
             {2560, "3 KB"},  // not to even
             {1048575, "1024 KB"},
             {1048576, "1024 KB"},
             {1048577, "1,024 KB"},
             {2000000, "1,953 KB"},
             {1024.0 * 999999.5, "1,000,000 KB"},
             {5.0 * 1024 * 1024 * 1024 * 1024, "5,368,709,120 KB"},
         }) {
        EXPECT_EQ(Size_FormatText(machine, c.size), c.text) << c.size;
    }
    m.shell.separator = ".";
    EXPECT_EQ(Size_FormatText(machine, 2000000), "1.953 KB");
    EXPECT_EQ(Size_FormatText(machine, std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(Size_FormatText(machine, std::numeric_limits<double>::infinity()), "");
}

TEST(FreeSpace, UsesTheSixtyFourBitCountAndFallsBackOnlyWhenItIsMissing) {
    fakes::MemoryMachine m;
    auto machine = m.machine();
    // Six GB plus one byte needs more than 32 bits, and the double result still keeps the extra
    // byte exactly.
    m.drives.drives["C:\\"].freeBytes = 6ull * 1024 * 1024 * 1024 + 1;  // above 4 GB
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "C:\\"), 6.0 * 1024 * 1024 * 1024 + 1);

    m.drives.drives["\\\\SRV\\SHARE"] = {4, 123456789, true};
    // The share is stored in upper case but queried in lower case with a trailing backslash. The
    // last recorded query shows the root is passed on exactly as given.
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "\\\\srv\\share\\"), 123456789.0);
    EXPECT_EQ(m.drives.queriedRoots.back(), "\\\\srv\\share\\");

    // A failing call gives 0, without the fallback.
    m.drives.drives["C:\\"].ok = false;
    // The 64-bit query is still available here and reports failure, so the result is 0 rather than
    // a fallback count.
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "C:\\"), 0.0);
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, ""), 0.0);

    // No 64-bit call on the system: sectors x clusters, in floating point.
    m.drives.extendedCallAvailable = false;
    m.drives.drives["C:\\"] = {3, 5000ull * 1024 * 1024 * 1024, true};
    // Even 5000 GB from the fallback comes out exact, because it is computed in floating point.
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "C:\\"), 5000.0 * 1024 * 1024 * 1024);
    EXPECT_EQ(GFFileAccess_GetFreeSpace(machine, "Q:\\"), 0.0);
}

} // namespace
