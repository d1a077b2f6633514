#include "shared/system/InstallPlace.h"

#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

using namespace shared;

namespace {

constexpr char kOwnPrograms[] = "C:\\Users\\user\\AppData\\Local\\Programs";

class InstallPlaceTest : public ::testing::Test {
protected:
    InstallPlaceTest() {
        m.files.addDirectory("C:\\Program Files");
        m.shell.userProgramsDir = kOwnPrograms;
    }

    // Names as a program draws them: a new one each time.
    std::string nextProbeName() { return "probe-" + std::to_string(++probes); }

    fakes::MemoryMachine m;
    int probes = 0;
};

TEST(InstallPlace, ProposalFollowsWhetherProgramFilesTakesAFolder) {
    struct Case {
        const char* what;
        bool programFilesWritable;
        bool machineScope;
        std::string ownPrograms;
        std::string expected;
    };
    const Case cases[] = {
        {"writable, for the user", true, false, kOwnPrograms, "C:\\Program Files\\Demo App\\"},
        {"standard user", false, false, kOwnPrograms, std::string(kOwnPrograms) + "\\Demo App\\"},
        {"own folder given with its backslash", false, false, std::string(kOwnPrograms) + "\\",
         std::string(kOwnPrograms) + "\\Demo App\\"},
        {"a system without an own programs folder", false, false, "", "C:\\Program Files\\Demo App\\"},
        // A setup for all users stays with Program Files; its rights are
        // checked at start-up.
        {"for all users", false, true, kOwnPrograms, "C:\\Program Files\\Demo App\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::MemoryMachine m;
        m.files.addDirectory("C:\\Program Files");
        if (!c.programFilesWritable) m.files.protect("C:\\Program Files");
        m.shell.userProgramsDir = c.ownPrograms;
        const auto before = m.files.allPaths();
        auto machine = m.machine();
        int probes = 0;
        EXPECT_EQ(InstallPlace_Proposed(machine, "Demo App", c.machineScope,
                                        [&] { return "probe-" + std::to_string(++probes); }),
                  c.expected);
        // The probe leaves nothing behind; a setup for all users makes none.
        EXPECT_EQ(m.files.allPaths(), before);
        if (c.machineScope) EXPECT_EQ(probes, 0);
    }
}

TEST_F(InstallPlaceTest, TheProbeIsRemovedAndNeverTakesAPlantedFolder) {
    auto machine = m.machine();
    const auto before = m.files.allPaths();
    EXPECT_TRUE(InstallPlace_CanCreateFolderIn(machine, "C:\\Program Files", [this] { return nextProbeName(); }));
    EXPECT_EQ(m.files.allPaths(), before);

    // Folders of the next names exist already: fresh names are tried, and
    // the planted ones stay.
    m.files.addDirectory("C:\\Program Files\\probe-2");
    m.files.addDirectory("C:\\Program Files\\probe-3");
    const auto planted = m.files.allPaths();
    EXPECT_TRUE(InstallPlace_CanCreateFolderIn(machine, "C:\\Program Files\\", [this] { return nextProbeName(); }));
    EXPECT_EQ(probes, 4);
    EXPECT_EQ(m.files.allPaths(), planted);

    // Only planted names: no answer but no.
    m.files.addDirectory("C:\\Taken\\same");
    EXPECT_FALSE(InstallPlace_CanCreateFolderIn(machine, "C:\\Taken", [] { return std::string("same"); }));
    EXPECT_TRUE(m.files.isDirectory("C:\\Taken\\same"));

    m.files.protect("C:\\Program Files");
    EXPECT_FALSE(InstallPlace_CanCreateFolderIn(machine, "C:\\Program Files", [this] { return nextProbeName(); }));
    EXPECT_FALSE(InstallPlace_CanCreateFolderIn(machine, "C:\\Missing", [this] { return nextProbeName(); }));
}

TEST_F(InstallPlaceTest, MachineRegistryNeedsTheInstalledProgramsKeyForWriting) {
    auto machine = m.machine();
    EXPECT_FALSE(InstallPlace_CanWriteMachineRegistry(machine));
    m.registry.addKey(0x80000002u, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    EXPECT_TRUE(InstallPlace_CanWriteMachineRegistry(machine));
    EXPECT_EQ(m.registry.openHandles(), 0u);
    // The user's own key does not count.
    m.registry.deleteKey(0x80000002u, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    m.registry.addKey(0x80000001u, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    EXPECT_FALSE(InstallPlace_CanWriteMachineRegistry(machine));
}

} // namespace
