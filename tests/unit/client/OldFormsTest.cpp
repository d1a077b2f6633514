// Setups and installations made before texts became UTF-8
// (tests/fixtures/cp1252): the old setup still installs, with its code page
// 1252 names in UTF-8, and a new version installs over what it left.
#include "client/Unattended.h"
#include "shared/installfile/AppsEntry.h"
#include "tests/unit/FixtureFiles.h"
#include "tests/unit/client/InstallFixture.h"

namespace wizardtest {
namespace {

using client::SetupExitCode;

constexpr char kFolder[] = "C:\\Program Files\\Caf\u00e9 Men\u00fc\\";
constexpr char kRunLog[] = "C:\\setup log.txt";
const std::string kAppsKey = shared::AppsEntry_KeyPath("CafeMenu");

class OldSetupTest : public InstallTest {
protected:
    SetupExitCode runQuietly(const std::string& setupBytesOf) {
        m.files.addFile("C:\\SETUP\\setupclient.exe", fixtures::fixtureBytes(setupBytesOf));
        return client::Setup_MainUnattended(rawMachine, nullptr,
                                            shared::CommandLine_Parse("/S /LOG=\"C:\\setup log.txt\"", true));
    }
    std::string linkTarget(const std::string& path) {
        const auto link = m.shell.links.find(fakes::MemoryFileSystem::key(path));
        return link == m.shell.links.end() ? "(none)" : link->second.target;
    }
};

TEST_F(OldSetupTest, InstallsWithItsNamesInUtf8) {
    ASSERT_EQ(runQuietly("cp1252/Setup.exe"), SetupExitCode::Installed);
    EXPECT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;
    const std::string folder = kFolder;
    EXPECT_EQ(m.files.fileText(folder + "Caf\u00e9 Men\u00fc.txt"), "Tagesmen\u00fc: Cr\u00e8me br\u00fbl\u00e9e, K\u00e4sekuchen.\r\n");
    EXPECT_EQ(m.files.fileText(folder + "\u00dcbersicht\\Stra\u00dfe.txt"), "Die Stra\u00dfe f\u00fchrt zum Caf\u00e9.\r\n");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Caf\u00e9 Men\u00fc", "Gr\u00fc\u00dfe"), "Stra\u00dfe");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, kAppsKey, "DisplayName"), "Caf\u00e9 Men\u00fc");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, kAppsKey, "Publisher"), "B\u00e4ckerei Gr\u00f6\u00dfe");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, kAppsKey, "InstallLocation"), "C:\\Program Files\\Caf\u00e9 Men\u00fc");
    EXPECT_EQ(linkTarget(std::string(fakes::kDesktopFolder) + "\\Caf\u00e9 Men\u00fc.lnk"), folder + "Caf\u00e9 Men\u00fc.txt");
    EXPECT_EQ(linkTarget(std::string(fakes::kProgramsFolder) + "\\Caf\u00e9 Men\u00fc\\\u00dcbersicht.lnk"),
              folder + "\u00dcbersicht\\Stra\u00dfe.txt");
    const auto lines = m.files.fileLines(kRunLog);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Application: Caf\u00e9 Men\u00fc"), lines.end());

    // The new log holds the old script's texts in UTF-8, marked so.
    shared::InstallScript log;
    shared::TextForm form = shared::TextForm::CodePage1252;
    ASSERT_EQ(InstallFile_Read(rawMachine, folder + "Uninstall.dat", log, &form), shared::InstallFileStatus::Ok);
    EXPECT_EQ(form, shared::TextForm::Utf8);
    shared::InstallScript old;
    m.files.addFile("C:\\old.dat", fixtures::fixtureBytes("cp1252/Uninstall.dat"));
    ASSERT_EQ(InstallFile_Read(rawMachine, "C:\\old.dat", old), shared::InstallFileStatus::Ok);
    // What the old setup wrote, read today, is what today's setup writes.
    EXPECT_EQ(log, old);
}

// A new version over the installation an old setup left: the old log's names
// compare with the new ones as Windows compares them, so a file both
// versions install is never taken for one only the old version had, even
// where the new version writes its name in another letter case.
TEST_F(OldSetupTest, ANewVersionReplacesTheOldOneAndKeepsWhatBothInstall) {
    ASSERT_EQ(runQuietly("cp1252/Setup.exe"), SetupExitCode::Installed);
    const std::string folder = kFolder;
    // The old setup's own log, as it wrote it.
    m.files.addFile(folder + "Uninstall.dat", fixtures::fixtureBytes("cp1252/Uninstall.dat"));

    script.Application = {"", "Caf\u00e9 Men\u00fc", "%userdir%\\CAF\u00c9 MEN\u00dc.txt", "Caf\u00e9 Men\u00fc"};
    carried.emplace_back("%userdir%\\CAF\u00c9 MEN\u00dc.txt", bytesOf("version 2"));
    script.Files.push_back({"", "%userdir%\\CAF\u00c9 MEN\u00dc.txt", false});
    carried.emplace_back("%userdir%\\Neu.txt", bytesOf("new in 2"));
    script.Files.push_back({"", "%userdir%\\Neu.txt", false});
    script.RegistryEntries = shared::AppsEntry_ScriptEntries("CafeMenu", "Caf\u00e9 Men\u00fc", "2.0", "", 20);
    buildSetup();
    ASSERT_EQ(client::Setup_MainUnattended(rawMachine, nullptr, shared::CommandLine_Parse("/S", true)),
              SetupExitCode::Installed);

    EXPECT_EQ(m.files.fileText(folder + "Caf\u00e9 Men\u00fc.txt"), "version 2");
    EXPECT_EQ(m.files.fileText(folder + "Neu.txt"), "new in 2");
    // Only the old version had these.
    EXPECT_FALSE(m.files.isFile(folder + "\u00dcbersicht\\Stra\u00dfe.txt"));
    EXPECT_FALSE(m.files.isDirectory(folder + "\u00dcbersicht"));
    EXPECT_EQ(m.registry.stringValue(0x80000001u, kAppsKey, "DisplayVersion"), "2.0");
}

} // namespace
} // namespace wizardtest
