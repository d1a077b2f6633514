/*
 * Checks that a new in-memory machine starts with a c:\windows folder.
 */
#include <gtest/gtest.h>
#include "tests/fakes/MemoryMachine.h"
TEST(Smoke, Fs) { fakes::MemoryMachine m; EXPECT_TRUE(m.files.isDirectory("c:\\windows")); }
