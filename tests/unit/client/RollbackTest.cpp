// A run that fails, is cancelled or meets a file in use puts the machine back
// as it was before "Install now": an upgrade over an installed version keeps
// that version whole; no half-written or still compressed file ever stands
// under a real name; the failure names its cause; the wizard never reports
// success after it.
#include "client/MfrmMessages.h"
#include "tests/unit/client/InstallFixture.h"

namespace wizardtest {
namespace {

using client::SetupExitCode;
using platform::MessageButtons;
using platform::MessageResult;

// An installed version 1: its program, a file only it has, its registry
// value; version 2 (the setup) brings a new program, a new file and changes
// the value.
class UpgradeTest : public InstallTest {
public:
    const std::string program = std::string(kTarget) + "demo.exe";
    const std::string onlyOld = std::string(kTarget) + "old.txt";
    const std::string onlyNew = std::string(kTarget) + "new.dll";

    void installVersionOne() {
        m.files.addFile(program, "version 1 program");
        m.files.addFile(onlyOld, "version 1 notes");
        m.registry.addValue(0x80000001u, "Software\\Demo", "Version", 1, bytesOf(std::string("1.0\0", 4)));
    }
    void buildVersionTwo() {
        addFile("demo.exe", "lz77", sample(300000, 1));
        addFile("new.dll", "zlib", sample(2000, 2));
        script.RegistryEntries = {{kHkcu, "Software\\Demo", "Version", "2.0"},
                                  {kHkcu, "Software\\Demo\\New", "Added", "x"}};
        buildSetup();
    }
    void expectVersionOneWhole() {
        EXPECT_EQ(m.files.fileText(program), "version 1 program");
        EXPECT_EQ(m.files.fileText(onlyOld), "version 1 notes");
        EXPECT_FALSE(m.files.isFile(onlyNew));
        EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo", "Version"), "1.0");
        EXPECT_FALSE(m.registry.keyExists(0x80000001u, "Software\\Demo\\New"));
        // No temporary or moved-aside file is left beside them.
        EXPECT_EQ(filesBelow(kTarget), (std::vector<std::string>{"C:\\PROGRAM FILES\\DEMO\\DEMO.EXE",
                                                                 "C:\\PROGRAM FILES\\DEMO\\OLD.TXT"}));
    }
};

TEST_F(UpgradeTest, NoRealNameEverHoldsBytesOfNeitherVersion) {
    installVersionOne();
    buildVersionTwo();
    readyToInstall();
    int looks = 0;
    m.windows.onPendingEvents = [&] {
        ++looks;
        for (const auto& [path, bytes] : expected) {
            const auto now = m.files.fileBytes(path);
            if (!now) continue;
            const bool before = path == program && m.files.fileText(path) == "version 1 program";
            EXPECT_TRUE(before || *now == bytes) << path << " holds bytes of neither version";
        }
    };
    press(GUI4InstallCommand);
    m.windows.onPendingEvents = nullptr;
    EXPECT_GT(looks, 3);
    ASSERT_EQ(wizard.CurrentPage, 5);
    for (const auto& [path, bytes] : expected) EXPECT_EQ(m.files.fileBytes(path), bytes) << path;
    EXPECT_EQ(m.registry.stringValue(0x80000001u, "Software\\Demo", "Version"), "2.0");
    // The moved-aside version 1 program is gone after the success.
    EXPECT_EQ(filesBelow(kTarget).size(), 3u);
}

struct FaultCase {
    const char* name;
    std::function<void(UpgradeTest&, fakes::MemoryMachine&)> arrange;
    std::function<std::string(const UpgradeTest&)> message;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
class UpgradeFault : public UpgradeTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpgradeFault, FailsWithItsCauseAndLeavesVersionOneWhole) {
    installVersionOne();
    buildVersionTwo();
    readyToInstall();
    GetParam().arrange(*this, m);
    m.messages.unscriptedAnswer = MessageResult::Cancel;
    press(GUI4InstallCommand);

    ASSERT_FALSE(m.messages.shown.empty());
    EXPECT_EQ(m.messages.shown.back().text, GetParam().message(*this));
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_EQ(form.text(GUI4ProgressLabel), "Error during installation !");
    m.files.unlockFile(program);
    expectVersionOneWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeFault,
    ::testing::Values(
        FaultCase{"DiskFull", [](UpgradeTest&, fakes::MemoryMachine& m) { m.files.setFreeSpace(100000); },
                  [](const UpgradeTest&) { return std::string(kFailureMessage); }},
        // The path of the new file's temporary name is the longest the run makes.
        FaultCase{"PathTooLong",
                  [](UpgradeTest& t, fakes::MemoryMachine& m) { m.files.setMaxPathLength(t.onlyNew.size()); },
                  [](const UpgradeTest& t) { return client::mfrm::InstallFailedPathTooLongText(t.program); }},
        FaultCase{"AccessDenied",
                  [](UpgradeTest& t, fakes::MemoryMachine& m) { m.files.failMoves(t.onlyNew); },
                  [](const UpgradeTest& t) { return client::mfrm::InstallFailedAccessDeniedText(t.onlyNew); }},
        // The running program holds its file; the Retry/Cancel box is answered Cancel.
        FaultCase{"ProgramRunning", [](UpgradeTest& t, fakes::MemoryMachine& m) { m.files.lockFile(t.program); },
                  [](const UpgradeTest& t) { return client::mfrm::InstallFailedInUseText(t.program); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeTest, ProgramClosedAfterTheQuestionIsReplacedOnRetry) {
    installVersionOne();
    buildVersionTwo();
    readyToInstall();
    m.files.lockFile(program);
    m.messages.answers = {MessageResult::Retry, MessageResult::Retry};
    int asked = 0;
    m.messages.onShow = [&](const auto& shown) {
        EXPECT_EQ(shown.text, client::mfrm::FileInUseQuestion(program));
        EXPECT_EQ(shown.buttons, MessageButtons::RetryCancel);
        if (++asked == 2) m.files.unlockFile(program);  // closed only after the second question
    };
    press(GUI4InstallCommand);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(wizard.CurrentPage, 5);
    EXPECT_EQ(m.files.fileBytes(program), expected[program]);
}

TEST_F(InstallTest, AfterAFailedRunTheFinishPageSaysSoAndLaunchesNothing) {
    addFile("demo.exe", "", sample(1000, 1));
    script.Files.push_back({"", "%userdir%\\missing.bin", false});
    buildSetup();
    install();
    ASSERT_EQ(wizard.CurrentPage, 4);
    next();
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    ASSERT_EQ(wizard.CurrentPage, 6);
    EXPECT_EQ(form.text(GUI6Label), client::mfrm::NotInstalledText("Demo"));
    EXPECT_FALSE(form.isChecked(GUI6LaunchCheck));
    EXPECT_FALSE(form.isEnabled(GUI6LaunchCheck));
    form.setChecked(GUI6LaunchCheck, true);  // even if ticked somehow
    next();
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(m.processes.started.empty());
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::InstallRunFailed);
    // Page 5 made no shortcut and no install log for what is not there.
    EXPECT_TRUE(m.shell.links.empty());
    EXPECT_EQ(filesBelow(kTarget), std::vector<std::string>{});
}

TEST_F(InstallTest, ARunRetriedAfterAFailureInstallsAndReportsSuccess) {
    addFile("demo.exe", "zlib", sample(5000, 1));
    buildSetup();
    readyToInstall();
    m.files.setFreeSpace(100);
    press(GUI4InstallCommand);
    ASSERT_EQ(wizard.CurrentPage, 4);
    m.files.setFreeSpace(std::nullopt);
    press(GUI4InstallCommand);
    ASSERT_EQ(wizard.CurrentPage, 5);
    next();
    EXPECT_EQ(form.text(GUI6Label).rfind("Demo has been installed successfully !", 0), 0u);
    EXPECT_EQ(wizard.exitCode(), SetupExitCode::Installed);
}

} // namespace
} // namespace wizardtest
