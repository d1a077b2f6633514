/*
 * Checks the generator that names temporary files, how a draw becomes eight digits, and the search
 * that draws names until it finds a free one in an in-memory file system. Both name functions
 * advance the caller's generator in place. Each test therefore advances a copied generator by hand
 * and compares states, which shows exactly how many draws a call used. A name is the directory, a
 * backslash if it lacks one, eight digits and ".tmp".
 */
#include "client/compression/TempFiles.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two generators built by default must give the same draws, so temporary names repeat from run to
// run. Every draw must fall in [0, 1).
TEST(RandomGenerator, SameSequenceEveryRunAndInUnitInterval) {
    compression::RandomGenerator a, b;
    for (int i = 0; i < 1000; ++i) {
        const float r = a.next();
        EXPECT_EQ(r, b.next());
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

// The limit of 4 * 32767 draws is four times the number of names one search may try.
TEST(RandomGenerator, NoCycleShorterThanManyNameSearches) {
    // The generator is a permutation of its states: a short cycle would
    // bring the first state back and repeat temporary names early.
    compression::RandomGenerator g;
    const std::uint32_t start = g.state();
    // ASSERT stops at the first return of the starting state, and the message reports how many
    // draws it took.
    for (int i = 0; i < 4 * 32767; ++i) {
        g.next();
        ASSERT_NE(g.state(), start) << "after " << i + 1 << " draws";
    }
}

TEST(TempFileDigits, ZeroPaddedWholeNumber) {
    EXPECT_EQ(compression::TempFileDigits(0.0f), "00000000");
    EXPECT_EQ(compression::TempFileDigits(0.5f), "50000000");
    EXPECT_EQ(compression::TempFileDigits(0.00000123f), "00000123");
    // The product is rounded in single precision (steps of 8 near 10^8).
    EXPECT_EQ(compression::TempFileDigits(16777215.0f / 16777216.0f), "99999992");
}

struct TempNameTest : ::testing::Test {
    fakes::MemoryMachine m;
    compression::RandomGenerator random;
};

// The first candidate is planted as an existing file, so the second draw supplies the name. The
// copy advanced twice must then match the generator's state, which proves that exactly two draws
// were used.
TEST_F(TempNameTest, FirstFreeNameInDirectoryWithBackslashAdded) {
    m.files.addDirectory("C:\\SETUP");
    compression::RandomGenerator copy = random;
    const std::string first = "C:\\SETUP\\" + compression::TempFileDigits(copy.next()) + ".tmp";
    const std::string second = "C:\\SETUP\\" + compression::TempFileDigits(copy.next()) + ".tmp";
    m.files.addFile(first, "taken");

    const std::string name = compression::MakeTempFileName(m.files, random, "C:\\SETUP");
    EXPECT_EQ(name, second);
    // The 12 extra characters are the eight digits plus ".tmp".
    EXPECT_EQ(name.size(), std::string("C:\\SETUP\\").size() + 12);
    // MakeTempFileName only chooses a name; it creates nothing.
    EXPECT_FALSE(m.files.isFile(name)); // nothing is created
    EXPECT_EQ(random.state(), copy.state());
}

// "C:\\" already ends in a backslash, so no second one is added. An empty directory gives a bare
// name with no prefix at all.
TEST_F(TempNameTest, KeepsGivenBackslashAndEmptyDirectory) {
    compression::RandomGenerator copy = random;
    EXPECT_EQ(compression::MakeTempFileName(m.files, random, "C:\\"),
              "C:\\" + compression::TempFileDigits(copy.next()) + ".tmp");
    EXPECT_EQ(compression::MakeTempFileName(m.files, random, ""),
              compression::TempFileDigits(copy.next()) + ".tmp");
}

// All 32767 possible candidates already exist. The search returns the last name it tried instead
// of failing, after exactly 32767 draws.
TEST_F(TempNameTest, GivesUpAfter32767ExistingNames) {
    m.files.addDirectory("C:\\FULL");
    compression::RandomGenerator copy = random;
    std::string last;
    for (int i = 0; i < 32767; ++i) {
        last = "C:\\FULL\\" + compression::TempFileDigits(copy.next()) + ".tmp";
        m.files.addFile(last, "");
    }
    EXPECT_EQ(compression::MakeTempFileName(m.files, random, "C:\\FULL\\"), last);
    EXPECT_EQ(random.state(), copy.state());
}

// CreateTempFile passes over an existing name rather than opening it. It returns an open handle
// for the next free name together with that name's path.
TEST_F(TempNameTest, CreatesTheFileAndPassesOverNamesThatAreTaken) {
    m.files.addDirectory("C:\\SETUP");
    compression::RandomGenerator copy = random;
    const std::string first = "C:\\SETUP\\" + compression::TempFileDigits(copy.next()) + ".tmp";
    const std::string second = "C:\\SETUP\\" + compression::TempFileDigits(copy.next()) + ".tmp";
    m.files.addFile(first, "planted");

    compression::TempFile temp = compression::CreateTempFile(m.files, random, "C:\\SETUP");
    ASSERT_TRUE(temp.file);
    EXPECT_EQ(temp.path, second);
    EXPECT_EQ(m.files.fileText(first), "planted"); // never opened, never truncated
    const std::uint8_t byte = 'w';
    EXPECT_TRUE(temp.file->write(std::span(&byte, 1)) && temp.file->close());
    EXPECT_EQ(m.files.fileText(second), "w");
}

// In a protected directory the first creation fails, and the copy advanced once shows that the
// search stopped there instead of walking through all 32767 names.
TEST_F(TempNameTest, NoFileWhereNothingCanBeCreatedWithoutTryingEveryName) {
    m.files.addDirectory("C:\\CDROM");
    m.files.protect("C:\\CDROM");
    compression::RandomGenerator copy = random;
    copy.next();
    const compression::TempFile temp = compression::CreateTempFile(m.files, random, "C:\\CDROM");
    EXPECT_FALSE(temp.file);
    EXPECT_EQ(random.state(), copy.state());
}

} // namespace
