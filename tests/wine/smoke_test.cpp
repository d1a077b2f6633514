/*
 * Checks that the Wine prefix reports C:\windows as its Windows directory.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, WindowsDir) { char b[260]; ASSERT_GT(GetWindowsDirectoryA(b, 260), 0u); EXPECT_STREQ(b, "C:\\windows"); }
