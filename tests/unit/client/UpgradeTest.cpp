// A setup whose application is already installed for the user: it goes
// where that installation is, refuses to go back to an older version
// without asking, and leaves none of the old version's files behind.
#include "client/MfrmMessages.h"
#include "client/Unattended.h"
#include "shared/installfile/AppsEntry.h"
#include "tests/unit/client/InstallFixture.h"

namespace wizardtest {
namespace {

using client::SetupExitCode;
using platform::MessageResult;

constexpr char kInstalledAt[] = "D:\\Tools\\Demo";

class InstalledVersionTest : public InstallTest {
protected:
    const std::string key = shared::AppsEntry_KeyPath("Demo");

    // Version `carried` of the application, registered like the build tool does.
    void buildVersion(const std::string& carried) {
        addFile("demo.exe", "zlib", sample(2000, 1));
        addFile("new.dll", "", sample(300, 2));
        script.RegistryEntries = shared::AppsEntry_ScriptEntries("Demo", "Demo", carried, "", 2300);
        buildSetup();
    }
    // What an earlier setup left: its entry, its files and its log.
    void installed(const std::string& version) {
        m.files.addDirectory("D:\\");
        m.drives.drives["D:\\"] = {3, 1u << 30, true};
        auto stringBytes = [](const std::string& s) { return bytesOf(s + std::string(1, '\0')); };
        m.registry.addValue(0x80000001u, key, "InstallLocation", 1, stringBytes(kInstalledAt));
        m.registry.addValue(0x80000001u, key, "DisplayVersion", 1, stringBytes(version));
        shared::InstallScript old;
        old.Application = {"", "Demo", "%userdir%\\demo.exe", ""};
        old.Files = {{"", "%userdir%\\demo.exe", false}, {"", "%userdir%\\old.txt", false},
                     {"", "%userdir%\\docs\\old.htm", false}, {"", "%userdir%\\settings.ini", true}};
        old.RegistryEntries = shared::AppsEntry_ScriptEntries("Demo", "Demo", version, "", 1);
        const std::string folder = std::string(kInstalledAt) + "\\";
        for (const char* name : {"demo.exe", "old.txt", "docs\\old.htm", "settings.ini"})
            m.files.addFile(folder + name, std::string("from version ") + version);
        m.files.addFile(folder + "Uninstall.dat", InstallFile_Serialize(old));
    }
};

TEST_F(InstalledVersionTest, PageThreeProposesTheInstalledFolderAndTheUpgradeReplacesTheOldVersion) {
    installed("1.0");
    buildVersion("2.0");
    toPage3();
    EXPECT_EQ(form.text(GUI3UserDirText), "D:\\Tools\\Demo\\");
    m.messages.answers = {MessageResult::Yes};  // the folder exists: may files be overwritten?
    next();
    ASSERT_EQ(wizard.CurrentPage, 4);
    m.messages.shown.clear();
    press(GUI4InstallCommand);
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    ASSERT_TRUE(m.messages.shown.empty()) << m.messages.shown[0].text;

    const std::string folder = std::string(kInstalledAt) + "\\";
    EXPECT_EQ(m.files.fileBytes(folder + "demo.exe"), expected[std::string(kTarget) + "demo.exe"]);
    EXPECT_TRUE(m.files.isFile(folder + "new.dll"));
    // Only the old version had these; the one kept on removal stays.
    EXPECT_FALSE(m.files.isFile(folder + "old.txt"));
    EXPECT_FALSE(m.files.isDirectory(folder + "docs"));
    EXPECT_EQ(m.files.fileText(folder + "settings.ini"), "from version 1.0");
    // The new log replaced the old one; the entry shows the new version.
    shared::InstallScript log;
    platform::Machine machine = m.machine();
    ASSERT_EQ(InstallFile_Read(machine, folder + "Uninstall.dat", log), shared::InstallFileStatus::Ok);
    EXPECT_EQ(log.Files.size(), 2u);
    EXPECT_EQ(m.registry.stringValue(0x80000001u, key, "DisplayVersion"), "2.0");
    EXPECT_EQ(m.registry.stringValue(0x80000001u, key, "InstallLocation"), kInstalledAt);
}

TEST_F(InstalledVersionTest, UnattendedUpgradeTakesTheInstalledFolderWithoutD) {
    installed("1.0");
    buildVersion("1.1");
    platform::Machine machine = m.machine();
    ASSERT_EQ(client::Setup_MainUnattended(machine, nullptr, shared::CommandLine_Parse("/S", true)),
              SetupExitCode::Installed);
    EXPECT_TRUE(m.files.isFile("D:\\Tools\\Demo\\new.dll"));
    EXPECT_FALSE(m.files.isFile("D:\\Tools\\Demo\\old.txt"));
    EXPECT_FALSE(m.files.isDirectory("C:\\Program Files\\Demo"));
}

TEST_F(InstalledVersionTest, AnOlderSetupAsksWithTheWindowAndIsRefusedWithoutIt) {
    installed("3.0");
    buildVersion("2.0");
    // With the window: the question; No leaves everything as it was.
    toPage4();
    m.messages.answers = {MessageResult::No};
    press(GUI4InstallCommand);
    ASSERT_EQ(messageTexts(), (std::vector<std::string>{client::mfrm::OlderVersionQuestion("Demo", "3.0", "2.0")}));
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_TRUE(form.isEnabled(GUI4InstallCommand));
    EXPECT_EQ(m.files.fileText("D:\\Tools\\Demo\\old.txt"), "from version 3.0");
    // Without: exit code 7 and nothing written.
    platform::Machine machine = m.machine();
    EXPECT_EQ(client::Setup_MainUnattended(machine, nullptr, shared::CommandLine_Parse("/S", true)),
              SetupExitCode::OlderThanInstalled);
    EXPECT_EQ(m.files.fileText("D:\\Tools\\Demo\\demo.exe"), "from version 3.0");
    EXPECT_FALSE(m.files.isFile("D:\\Tools\\Demo\\new.dll"));
    // The switch that allows it.
    EXPECT_EQ(client::Setup_MainUnattended(machine, nullptr, shared::CommandLine_Parse("/S /DOWNGRADE", true)),
              SetupExitCode::Installed);
    EXPECT_TRUE(m.files.isFile("D:\\Tools\\Demo\\new.dll"));
}

// A second folder would leave one of two copies without an entry: the
// wizard and /S refuse it before making anything, and take it once the
// first installation is gone.
TEST_F(InstalledVersionTest, AnotherFolderIsRefusedWhileTheInstalledVersionIsThere) {
    installed("1.0");
    buildVersion("2.0");
    toPage3();
    form.setText(GUI3UserDirText, "C:\\Elsewhere\\Demo");
    next();
    EXPECT_EQ(wizard.CurrentPage, 3);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{client::mfrm::InstalledElsewhereText("Demo", "D:\\Tools\\Demo\\")});
    EXPECT_EQ(form.text(GUI3UserDirText), "D:\\Tools\\Demo\\");
    EXPECT_FALSE(m.files.isDirectory("C:\\Elsewhere"));
    // The same folder spelled otherwise is the installed one.
    m.messages.shown.clear();
    form.setText(GUI3UserDirText, "d:\\tools\\DEMO");
    m.messages.answers = {MessageResult::Yes};
    next();
    EXPECT_EQ(wizard.CurrentPage, 4);

    platform::Machine machine = m.machine();
    EXPECT_EQ(client::Setup_MainUnattended(machine, nullptr, shared::CommandLine_Parse("/S /D=C:\\Elsewhere\\Demo", true)),
              SetupExitCode::TargetNotUsable);
    EXPECT_FALSE(m.files.isDirectory("C:\\Elsewhere"));
    EXPECT_EQ(m.files.fileText("D:\\Tools\\Demo\\demo.exe"), "from version 1.0");

    // An entry whose installation was deleted by hand holds nothing back.
    m.files.deleteFile("D:\\Tools\\Demo\\Uninstall.dat");
    EXPECT_EQ(client::Setup_MainUnattended(machine, nullptr, shared::CommandLine_Parse("/S /D=C:\\Elsewhere\\Demo", true)),
              SetupExitCode::Installed);
    EXPECT_TRUE(m.files.isFile("C:\\Elsewhere\\Demo\\new.dll"));
    EXPECT_EQ(m.registry.stringValue(0x80000001u, key, "InstallLocation"), "C:\\Elsewhere\\Demo");
}

struct VersionCase {
    const char* a;
    const char* b;
    int order;
};

TEST(VersionCompare, NumbersAsNumbersAndMissingPartsAsZero) {
    const VersionCase cases[] = {{"1.9", "1.10", -1}, {"2.0", "2", 0}, {"2.0.1", "2.0", 1},
                                 {"10", "9", 1},      {"1.0b", "1.0a", 1}, {"", "0", 0}};
    for (const auto& c : cases) {
        const int order = client::Version_Compare(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace wizardtest
