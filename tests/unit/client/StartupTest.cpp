/*
 * Tests for the wizard's start-up: page one of the configured application appears, the window is
 * painted before its buttons are enabled, and the setup folder, program path and script paths are
 * derived from where the program was started. The tests also decide where the setup unpacks. A
 * writable setup folder that no one else holds is used as it is, and otherwise a private folder
 * below the temporary folder is used. When the window is shown and the setup folder is
 * write-protected, the user is asked whether to copy the installer elsewhere. The Relocation
 * fixture scripts the answers to that question, to the folder browser, and to the overwrite,
 * copy-failed and start-failed messages that can follow.
 */
#include "tests/unit/client/WizardFixture.h"
#include "client/MfrmMessages.h"

namespace wizardtest {
namespace {

using platform::MessageResult;

// load() runs the whole start-up. The checks cover the name and required size read from the pack,
// the page-one texts, and that only page-one controls are visible with Back hidden. They also
// cover the page bookkeeping (previous 0, current 1, pages 1 to 3), a single animation run that
// has already finished, and no message box.
TEST_F(WizardTest, StartUpShowsPageOneOfTheConfiguredApplication) {
    load();
    EXPECT_EQ(wizard.AppName, "Demo");
    EXPECT_EQ(wizard.RequiredSize, 1536);
    EXPECT_EQ(form.text(platform::kFormItself), "Demo Installation v2.2");
    EXPECT_EQ(form.text(GUI1WelcomeLabel), "Welcome!");
    EXPECT_EQ(form.text(GUI1IntroLabel), "Congratulations for purchasing Demo.");
    EXPECT_EQ(form.text(GUI1NextLabel), "Press 'Next' to start the installation now. \r\n"
                                        "If you wish to leave Setup without installing then press 'Abort'.");
    EXPECT_TRUE(form.isVisible(platform::kFormItself));
    EXPECT_TRUE(form.isEnabled(platform::kFormItself));
    for (auto id : {GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel}) EXPECT_TRUE(form.isVisible(id));
    for (auto id : {GUI2LicenseText, GUI3UserDirText, GUI4ProgressBarPicture, GUI5Label, GUI6LaunchCheck})
        EXPECT_FALSE(form.isVisible(id));
    EXPECT_FALSE(form.isVisible(GUIBackCommand));
    EXPECT_TRUE(form.isEnabled(GUIAbortCommand));
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
    EXPECT_EQ(wizard.palette().Palette_GetCurrent(1), 1);
    EXPECT_EQ(wizard.palette().count(), 22);
    // The four page numbers are compared as one vector, so a failure prints all of them together.
    EXPECT_EQ((std::vector<int>{wizard.PreviousPage, wizard.CurrentPage, wizard.FirstPage, wizard.LastPage}),
              (std::vector<int>{0, 1, 1, 3}));
    EXPECT_EQ(wizard.AnimationRuns, 1);
    EXPECT_FALSE(wizard.AnimationBusy);
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(canvas.foreColour(GUI4ProgressBarPicture), platform::systemColour(13));
    // The write test left nothing behind.
    for (const auto& path : m.files.allPaths()) EXPECT_EQ(path.find(".TMP"), std::string::npos) << path;
}

// The pending-events hook is called whenever loading lets the thread's events run. Only its first
// call is recorded, so the vector describes the first paint: the form is visible, Abort and Next
// are still disabled, and the page-one label is not yet shown.
TEST_F(WizardTest, WindowIsPaintedWithItsButtonsDisabledBeforeTheyAreEnabled) {
    std::vector<bool> atFirstPaint;
    m.windows.onPendingEvents = [&] {
        // Later calls keep the first snapshot.
        if (!atFirstPaint.empty()) return;
        atFirstPaint = {form.isVisible(platform::kFormItself), form.isEnabled(GUIAbortCommand),
                        form.isEnabled(GUINextCommand), form.isVisible(GUI1WelcomeLabel)};
    };
    load();
    // load() must have let events run at least once; an empty vector would fail this comparison.
    EXPECT_EQ(atFirstPaint, (std::vector<bool>{true, false, false, false}));
}

// One row of the path table: the folder and base name the fake process reports, and the setup
// folder and program path Setup_InitPaths must derive from them.
struct PathCase {
    const char* directory;
    const char* baseName;
    const char* setupDir;
    const char* exePath;
};
// Google Test uses this overload to name a parameter in its output; only the two inputs are
// printed.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.directory << " + " << c.baseName; }

// The wizard fixture combined with a PathCase parameter.
class SetupPaths : public WizardTest, public ::testing::WithParamInterface<PathCase> {};

// Setup_InitPaths is called without load(), so only the path derivation runs. The script and
// uninstall files are the setup folder plus a fixed name, and the target folder stays empty.
TEST_P(SetupPaths, DerivesTheSetupDirectoryAndFiles) {
    const auto& c = GetParam();
    m.processes.info.directory = c.directory;
    m.processes.info.baseName = c.baseName;
    wizard.Setup_InitPaths();
    EXPECT_EQ(wizard.SetupDir, c.setupDir);
    EXPECT_EQ(wizard.SetupExePath, c.exePath);
    EXPECT_EQ(wizard.InstallFilePath, std::string(c.setupDir) + "Install.dat");
    EXPECT_EQ(wizard.UninstallFilePath, std::string(c.setupDir) + "Uninstall.dat");
    EXPECT_EQ(wizard.TargetDir, "");
}

// A folder that already ends in a backslash ("C:\\", "D:\\My Setup\\") gets none added, and
// "C:\\SETUP" gets one. A base name ending in ".exe" in any case keeps its own spelling
// ("SETUP.Exe"). Other base names get ".EXE" appended, so "exe", which has no dot, becomes
// "C:\\S\\exe.EXE".
INSTANTIATE_TEST_SUITE_P(Cases, SetupPaths,
                         ::testing::Values(PathCase{"C:\\", "setup", "C:\\", "C:\\setup.EXE"},
                                           PathCase{"C:\\SETUP", "setupclient", "C:\\SETUP\\", "C:\\SETUP\\setupclient.EXE"},
                                           PathCase{"D:\\My Setup\\", "x", "D:\\My Setup\\", "D:\\My Setup\\x.EXE"},
                                           PathCase{"C:\\S", "setup.exe", "C:\\S\\", "C:\\S\\setup.exe"},
                                           PathCase{"C:\\S", "SETUP.Exe", "C:\\S\\", "C:\\S\\SETUP.Exe"},
                                           PathCase{"C:\\S", "exe", "C:\\S\\", "C:\\S\\exe.EXE"}));

// ---------------------------------------------------------------- the folder the setup unpacks into

TEST_F(WizardTest, AWritableSetupFolderIsTheWorkFolderWithTheScriptsNameHeld) {
    // With a writable setup folder and no Install.dat in it, the setup folder itself is the work
    // folder and no private folder is made. %currentdir% expands to the setup folder.
    load();
    EXPECT_EQ(wizard.WorkDir, "C:\\SETUP\\");
    EXPECT_EQ(wizard.InstallFilePath, "C:\\SETUP\\Install.dat");
    EXPECT_EQ(wizard.UninstallFilePath, "C:\\SETUP\\Uninstall.dat");
    EXPECT_TRUE(work.privateFolder().empty());
    // Taken for other setups, no script yet for this one.
    EXPECT_EQ(m.files.fileText("C:\\SETUP\\Install.dat"), "");
    EXPECT_FALSE(machine.files.attributes("C:\\SETUP\\Install.dat"));
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), "C:\\SETUP\\Install.dat");
}

// An Install.dat placed there before start-up belongs to the user. The wizard neither asks nor
// overwrites it; it moves its work below the fake temporary folder, and %currentdir% follows the
// move.
TEST_F(WizardTest, AUsersOwnInstallDatSendsTheSetupToAPrivateFolderWithoutAQuestion) {
    m.files.addFile("C:\\SETUP\\Install.dat", "the user's own");
    load();
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_TRUE(wizard.WorkDir.starts_with(fakes::kTempFolder)) << wizard.WorkDir;
    EXPECT_EQ(wizard.InstallFilePath, wizard.WorkDir + "Install.dat");
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), wizard.InstallFilePath);
    // The setup program's own drive stays the root placeholder's.
    EXPECT_EQ(packmod.GFSPack_ExpandPath("%rootdir%\\x.txt"), "C:\\x.txt");
    // The user's own file keeps its text.
    EXPECT_EQ(m.files.fileText("C:\\SETUP\\Install.dat"), "the user's own");
}

// A second wizard is built by hand with its own work folder, generator, forms, packmod and
// decompressor, but on the same raw machine and canvas. The first has already claimed C:\SETUP\,
// so Setup_Prepare(true) for the second must end up in its private folder without showing a
// message.
TEST_F(WizardTest, ASecondSetupFromTheSameFolderWorksInAFolderOfItsOwn) {
    load();
    ASSERT_EQ(wizard.WorkDir, "C:\\SETUP\\");
    client::WorkFolder work2{rawMachine};
    compression::RandomGenerator random2;
    fakes::MemoryForm form2, extractorForm2;
    pack::GFSPackmod packmod2{work2.machine(), extractorForm2};
    compression::Decompressor decompressor2{work2.machine(), random2, nullptr};
    client::Mfrm second{form2, canvas, work2.machine(), random2, packmod2, decompressor2, [] {}};
    // The second wizard's WorkFiles points at its own work folder, which is the folder WorkDir is
    // then expected to equal.
    second.WorkFiles = &work2;
    ASSERT_EQ(second.Setup_Prepare(true), client::Mfrm::PrepareOutcome::Ready);
    EXPECT_EQ(second.WorkDir, work2.privateFolder());
    EXPECT_TRUE(second.WorkDir.starts_with(fakes::kTempFolder)) << second.WorkDir;
    EXPECT_TRUE(m.messages.shown.empty());
}

// Setup_Prepare(false), without a window, asks no relocation question for a protected setup
// folder. It goes straight to the private folder and still reads the application name.
TEST_F(WizardTest, WithoutAWindowAWriteProtectedSetupFolderIsNotOfferedForRelocation) {
    m.files.protect("C:\\SETUP");
    ASSERT_EQ(wizard.Setup_Prepare(false), client::Mfrm::PrepareOutcome::Ready);
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(wizard.WorkDir, work.privateFolder());
    EXPECT_EQ(wizard.AppName, "Demo");
}

// ---------------------------------------------------------------- relocation

constexpr char kReadOnlyQuestion[] =
    "Sorry, installing from the current directory is not possible as the current directory is write-protected. "
    "Do you want to copy the Installer to an other directory ?";
// Follow-up messages during relocation: the overwrite question, the copy-failure report, and the
// retry question after a copy could not be started.
constexpr char kOverwrite[] = "File already exists in the selected directory, overwrite ?";
constexpr char kCopyFailed[] = "Copying failed !";
constexpr char kStartFailed[] = "Starting Installer failed, retry copying ?";

// Every relocation test starts with the setup folder protected, an existing empty D:\New, and a D:
// drive entry, so a copy into D:\New can succeed.
class Relocation : public WizardTest {
protected:
    Relocation() {
        m.files.protect("C:\\SETUP");
        m.files.addDirectory("D:\\New");
        m.drives.drives["D:\\"] = {3, 1000000, true};
    }
    // Form_Load reports ProgramEnds, the window stays hidden, and the end callback is never
    // called.
    void loadExpectingEnd() {
        ASSERT_EQ(wizard.Form_Load(), client::Mfrm::LoadOutcome::ProgramEnds);
        EXPECT_FALSE(form.isVisible(platform::kFormItself));
        EXPECT_EQ(endCalls, 0);
    }
    // No copy was started: the wizard goes on, unpacking into a new folder
    // of its own below the temporary folder.
    void loadGoingOn() {
        ASSERT_EQ(wizard.Form_Load(), client::Mfrm::LoadOutcome::WizardShown);
        EXPECT_TRUE(form.isVisible(platform::kFormItself));
        EXPECT_EQ(wizard.WorkDir, work.privateFolder());
        EXPECT_TRUE(wizard.WorkDir.starts_with(fakes::kTempFolder)) << wizard.WorkDir;
        EXPECT_TRUE(m.files.isDirectory(wizard.WorkDir));
        EXPECT_EQ(wizard.InstallFilePath, wizard.WorkDir + "Install.dat");
        EXPECT_EQ(wizard.UninstallFilePath, wizard.WorkDir + "Uninstall.dat");
        EXPECT_EQ(packmod.GFSPack_ExpandPath("%currentdir%\\Install.dat"), wizard.InstallFilePath);
    }
};

// One No answers the read-only question. No folder browser opens, nothing is started, and the
// Install.dat in the protected folder keeps its text. The box's title is the program's base name.
TEST_F(Relocation, NoToTheFirstQuestionGoesOnInAPrivateFolder) {
    m.files.addFile("C:\\SETUP\\Install.dat", "script");
    m.messages.answers = {MessageResult::No};
    loadGoingOn();
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kReadOnlyQuestion});
    EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(m.messages.shown[0].title, "setupclient");
    EXPECT_TRUE(m.shell.browseTitles.empty());
    EXPECT_TRUE(m.processes.started.empty());
    EXPECT_EQ(m.files.fileText("C:\\SETUP\\Install.dat"), "script");
}

// Yes opens the browser, but no browse answer is queued, so it comes back without a folder and the
// wizard goes on as if No had been given.
TEST_F(Relocation, CancelledFolderBrowserGoesOn) {
    m.messages.answers = {MessageResult::Yes};
    loadGoingOn();
    EXPECT_EQ(m.shell.browseTitles, std::vector<std::string>{"Select Installer target directory:"});
    EXPECT_TRUE(m.processes.started.empty());
}

// An empty temporary folder path leaves nowhere to unpack. After the No, an exclamation box titled
// "Setup" follows, and the wizard ends with TargetNotUsable.
TEST_F(Relocation, WithoutAFolderOfItsOwnTheWizardEndsWithTargetNotUsable) {
    m.shell.tempDir = "";
    m.messages.answers = {MessageResult::No};
    loadExpectingEnd();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kReadOnlyQuestion, client::mfrm::NoWorkFolderText()}));
    EXPECT_EQ(m.messages.shown[1].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(m.messages.shown[1].title, "Setup");
    EXPECT_EQ(wizard.exitCode(), client::SetupExitCode::TargetNotUsable);
}

// The copy in D:\New takes the base name with ".EXE" and has the same bytes as the running
// program. It is started once, its path in quotes, with focus.
TEST_F(Relocation, CopiesAndStartsTheCopyQuoted) {
    m.messages.answers = {MessageResult::Yes};
    m.shell.browseAnswers = {"D:\\New"};
    loadExpectingEnd();
    EXPECT_EQ(m.processes.started, std::vector<std::string>{"\"D:\\New\\setupclient.EXE\""});
    EXPECT_EQ(m.processes.startedWithFocus, std::vector<bool>{true});
    EXPECT_EQ(m.files.fileText("D:\\New\\setupclient.EXE"), m.files.fileText("C:\\SETUP\\setupclient.exe"));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{kReadOnlyQuestion});
}

// The browse answer has a trailing backslash and still yields "D:\\New\\setupclient.EXE". No to
// the overwrite leads back to the first question, which the second No answers, so the browser
// opened only once and the old copy stays.
TEST_F(Relocation, ExistingCopyAnsweredNoGoesBackToTheFirstQuestion) {
    m.files.addFile("D:\\New\\setupclient.EXE", "older");
    m.messages.answers = {MessageResult::Yes, MessageResult::No, MessageResult::No};
    m.shell.browseAnswers = {"D:\\New\\"};
    loadGoingOn();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kReadOnlyQuestion, kOverwrite, kReadOnlyQuestion}));
    EXPECT_EQ(m.shell.browseTitles.size(), 1u);
    EXPECT_EQ(m.files.fileText("D:\\New\\setupclient.EXE"), "older");
}

// Yes to the overwrite replaces the old copy with the program's bytes and starts it.
TEST_F(Relocation, ExistingCopyAnsweredYesIsReplaced) {
    m.files.addFile("D:\\New\\setupclient.EXE", "older");
    m.messages.answers = {MessageResult::Yes, MessageResult::Yes};
    m.shell.browseAnswers = {"D:\\New"};
    loadExpectingEnd();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kReadOnlyQuestion, kOverwrite}));
    EXPECT_EQ(m.files.fileText("D:\\New\\setupclient.EXE"), m.files.fileText("C:\\SETUP\\setupclient.exe"));
    EXPECT_EQ(m.processes.started.size(), 1u);
}

// E:\Missing is neither a folder nor a known drive, so the copy fails. Ok dismisses the report,
// the first question comes again, and No then goes on.
TEST_F(Relocation, FailedCopyIsReportedAndAskedAgain) {
    m.messages.answers = {MessageResult::Yes, MessageResult::Ok, MessageResult::No};
    m.shell.browseAnswers = {"E:\\Missing"};
    loadGoingOn();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{kReadOnlyQuestion, kCopyFailed, kReadOnlyQuestion}));
    EXPECT_EQ(m.messages.shown[1].icon, platform::MessageIcon::Exclamation);
    EXPECT_TRUE(m.processes.started.empty());
}

// Every start fails. The answers are Yes (copy), Yes (retry), Yes (copy again) and No (do not
// retry). After the last answer the wizard goes on without asking the first question again; two
// starts were tried, and the copy was removed after each.
TEST_F(Relocation, CopyThatCannotStartIsDeletedWhetherRetriedOrNot) {
    m.processes.failStarts = true;
    m.messages.answers = {MessageResult::Yes, MessageResult::Yes, MessageResult::Yes, MessageResult::No};
    m.shell.browseAnswers = {"D:\\New", "D:\\New"};
    loadGoingOn();
    EXPECT_EQ(messageTexts(),
              (std::vector<std::string>{kReadOnlyQuestion, kStartFailed, kReadOnlyQuestion, kStartFailed}));
    EXPECT_EQ(m.messages.shown[1].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(m.processes.started.size(), 2u);
    EXPECT_FALSE(m.files.isFile("D:\\New\\setupclient.EXE"));
}

// probe is a copy of the wizard's generator, so it draws the same numbers the write test will
// draw.
TEST_F(WizardTest, WriteTestLeavesAnExistingFileAloneWhenEveryNameIsTaken) {
    wizard.Setup_InitPaths();
    // Every one of the 32767 names the generator will draw already exists.
    compression::RandomGenerator probe = random;
    std::string last;
    for (int i = 0; i < 32767; ++i) {
        // Each candidate name is the setup folder, the digits of one drawn number, and ".tmp".
        last = "C:\\SETUP\\" + compression::TempFileDigits(probe.next()) + ".tmp";
        m.files.addFile(last, "keep");
    }
    EXPECT_FALSE(wizard.Setup_IsSetupDirWritable());
    EXPECT_EQ(m.files.fileText(last), "keep");
}

} // namespace
} // namespace wizardtest
