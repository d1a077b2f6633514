// The setup program's check of its own file at start: a damaged one is
// refused with one message and nothing written; an old pack, and a setup
// program without a pack, go on.
#include "client/SetupFileCheck.h"
#include "client/pack/PackWriter.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/FixtureFiles.h"

#include <gtest/gtest.h>

namespace {

struct SetupFileCheck : ::testing::Test {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    // FakeProcesses names the program C:\SETUP\setupclient.
    const std::string setupFile = "C:\\SETUP\\setupclient.EXE";

    void put(const pack::PackWriter& w, bool sealed, std::size_t cutBy = 0, std::size_t flipAt = 0) {
        std::vector<std::uint8_t> bytes(3000, 'p');
        const auto packBytes = sealed ? w.sealed() : w.bytes();
        bytes.insert(bytes.end(), packBytes.begin(), packBytes.end());
        if (flipAt) bytes[flipAt] ^= 0x04;
        bytes.resize(bytes.size() - cutBy);
        m.files.addFile(setupFile, bytes);
    }
};

TEST_F(SetupFileCheck, ADamagedSetupFileShowsOneMessageAndWritesNothing) {
    EXPECT_EQ(client::Setup_ProgramFilePath(m.processes.info), setupFile);
    pack::PackWriter w(pack::PackChecks::Crc32c);
    w.writeFile("%userdir%\\app.exe", std::vector<std::uint8_t>(5000, 'a'));
    w.writeFile("%currentdir%\\Install.dat", std::vector<std::uint8_t>(300, 'i'));

    pack::PackWriter notUtf8(pack::PackChecks::Crc32c);
    notUtf8.writeFile("%userdir%\\caf\xE9.exe", std::vector<std::uint8_t>(50, 'a'));

    const struct {
        const char* name;
        std::size_t cutBy, flipAt;
        const pack::PackWriter* pack;
    } damages[] = {{"a byte of data", 0, 3000 + 2000, &w},
                   {"a byte of a record", 0, 3000 + 100, &w},
                   {"cut off", 1000, 0, &w},
                   {"whole, marked UTF-8, a target that is not", 0, 0, &notUtf8}};
    for (const auto& d : damages) {
        m.messages.shown.clear();
        put(*d.pack, true, d.cutBy, d.flipAt);
        const auto before = m.files.allPaths();
        EXPECT_FALSE(client::Setup_VerifySetupFile(machine)) << d.name;
        ASSERT_EQ(m.messages.shown.size(), 1u) << d.name;
        EXPECT_EQ(m.messages.shown[0].text, "The setup file is damaged or incomplete. Please download it again.");
        EXPECT_EQ(m.messages.shown[0].title, "Setup");
        EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(m.files.allPaths(), before) << d.name;
    }

    // Whole, the same pack without check records, and a program without a
    // pack go on without a word.
    m.messages.shown.clear();
    put(w, true);
    EXPECT_TRUE(client::Setup_VerifySetupFile(machine));
    pack::PackWriter old;
    old.writeFile("%userdir%\\app.exe", std::vector<std::uint8_t>(5000, 'a'));
    put(old, false);
    EXPECT_TRUE(client::Setup_VerifySetupFile(machine));
    m.files.addFile(setupFile, std::string(3000, 'p'));
    EXPECT_TRUE(client::Setup_VerifySetupFile(machine));
    // A setup made before texts became UTF-8 (tests/fixtures/cp1252).
    m.files.addFile(setupFile, fixtures::fixtureBytes("cp1252/Setup.exe"));
    EXPECT_TRUE(client::Setup_VerifySetupFile(machine));
    EXPECT_TRUE(m.messages.shown.empty());
}

} // namespace
