// An installation made before texts became UTF-8: its install log
// (tests/fixtures/cp1252) holds code page 1252 names, and the uninstaller
// removes everything it records, by the names Windows gives in UTF-8.
#include "uninstaller/Unattended.h"

#include "shared/system/ShellRegistration.h"
#include "tests/fakes/MemoryMachine.h"
#include "tests/unit/FixtureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shared;

namespace {

using uninstaller::UninstallExitCode;

const std::string kApp = "C:\\Program Files\\Caf\u00e9 Men\u00fc\\";
const std::string kAppsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CafeMenu";

TEST(OldInstallLog, EverythingItRecordsIsRemoved) {
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    m.processes.info = {"C:\\Program Files\\Caf\u00e9 Men\u00fc", "Uninstall", "Uninstall", ""};
    // What the old setup left (tests/fixtures/cp1252/README.md).
    m.files.addFile(kApp + "Caf\u00e9 Men\u00fc.txt", "menu");
    m.files.addFile(kApp + "\u00dcbersicht\\Stra\u00dfe.txt", "street");
    m.files.addFile(kApp + "Uninstall.exe", "uninstaller");
    m.files.addFile(kApp + "Uninstall.dat", fixtures::fixtureBytes("cp1252/Uninstall.dat"));
    m.files.addFile(kApp + "notizen.txt", "the user's");
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end() + 1); };
    m.registry.addValue(0x80000001u, "Software\\Caf\u00e9 Men\u00fc", "Gr\u00fc\u00dfe", 1, text("Stra\u00dfe"));
    m.registry.addValue(0x80000001u, kAppsKey, "DisplayName", 1, text("Caf\u00e9 Men\u00fc"));
    m.registry.addValue(0x80000001u, kAppsKey, "InstallLocation", 1, text("C:\\Program Files\\Caf\u00e9 Men\u00fc"));
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "..\\..\\Desktop", "Caf\u00e9 Men\u00fc",
                                                    kApp + "Caf\u00e9 Men\u00fc.txt"));
    m.files.addDirectory(std::string(fakes::kProgramsFolder) + "\\Caf\u00e9 Men\u00fc");
    ASSERT_TRUE(GFShellRegistration_CreateShellLink(machine, "Caf\u00e9 Men\u00fc", "\u00dcbersicht",
                                                    kApp + "\u00dcbersicht\\Stra\u00dfe.txt"));

    ASSERT_EQ(uninstaller::Uninstall_MainUnattended(machine, CommandLine_Parse("/S /LOG=C:\\remove.txt", false)),
              UninstallExitCode::Removed);
    EXPECT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;
    EXPECT_FALSE(m.files.isDirectory(kApp));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Caf\u00e9 Men\u00fc"));
    EXPECT_FALSE(m.registry.keyExists(0x80000001u, kAppsKey));
    EXPECT_FALSE(m.files.isFile(std::string(fakes::kDesktopFolder) + "\\Caf\u00e9 Men\u00fc.lnk"));
    EXPECT_FALSE(m.files.isDirectory(std::string(fakes::kProgramsFolder) + "\\Caf\u00e9 Men\u00fc"));
    // The folder was the installation's: the user's file went to the Recycle Bin.
    EXPECT_EQ(m.shell.recycledPaths(), std::vector<std::string>{fakes::MemoryFileSystem::key(kApp + "notizen.txt")});
    const auto lines = m.files.fileLines("C:\\remove.txt");
    for (const std::string& line : std::vector<std::string>{"Application: Caf\u00e9 Men\u00fc", "Removed: " + kApp + "Caf\u00e9 Men\u00fc.txt",
                                   "Removed: " + kApp + "\u00dcbersicht\\Stra\u00dfe.txt",
                                   "Removed folder: " + kApp + "\u00dcbersicht\\", "Result: 0 removed"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

} // namespace
