/*
 * Drives the wizard through its pages with simulated clicks and text edits on the WizardTest
 * fixture, then checks which controls are visible or enabled, which messages appear and which page
 * is current. Prompts take their answers in order from m.messages.answers, and endCalls counts how
 * often the program ended. The tests cover the forward path, license and directory checks, Browse,
 * the install page's space texts, and Abort from either the button or the close box.
 */
#include "tests/unit/client/WizardFixture.h"

namespace wizardtest {
namespace {

using platform::MessageResult;

// Compared word for word with the text shown when Next is pressed on page 2 while the license box
// is unchecked.
constexpr char kLicenseMessage[] =
    "Sorry, you cannot continue the installation if you do not accept the license agreement !\n"
    "Please enable the check box or press 'Abort'.";
// Besides the Abort tests, the forward-path test uses it to prove that Finish ends the program
// without asking this.
constexpr char kAbortQuestion[] = "Are you sure you want to abort the installation ?";

// What the user sees after entering each page on the forward path.
struct PageState {
    int page;
    // Page 6 differs here: its Next button reads "Finish".
    const char* nextCaption;
    // backEnabled is checked only where backVisible holds, because start-up enables Back while it
    // is hidden on page 1.
    bool backVisible, backEnabled, nextEnabled;
    // Every control in kAllPageControls that is missing from this list must be hidden on the page.
    std::vector<platform::ControlId> shown;  // the page's own controls
};

// The rows must stay in page order, because the loop reaches each row from the previous page by
// the step its branch takes. Next is off on page 4 until a run ends, and Back is off on pages 5
// and 6 because FirstPage has moved forward.
const std::vector<PageState> kForwardPath = {
    {1, "Next >", false, false, true, {GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel}},
    {2, "Next >", true, true, true, {GUI2LicenseLabel, GUI2LicenseText, GUI2LicenseCheck}},
    {3, "Next >", true, true, true, {GUI3Label, GUI3UserDirFrame, GUI3UserDirText, GUI3UserDirBrowseCommand}},
    {4, "Next >", true, true, false,
     {GUI4Label, GUI4InstallCommand, GUI4ProgressLabel, GUI4ProgressBarPicture, GUI4SpaceRequiredLabel,
      GUI4SpaceAvailableLabel}},
    {5, "Next >", true, false, true,
     {GUI5Label, GUI5StartMenuFolderEnabledCheck, GUI5StartMenuFolderNameText, GUI5CreateDesktopShortCutCheck}},
    {6, "Finish", true, false, true, {GUI6Label, GUI6LaunchCheck}},
};

// Holds every page's own controls. A new page control must be added here, or the visibility check
// will never see it.
const std::vector<platform::ControlId> kAllPageControls = {
    GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel, GUI2LicenseLabel, GUI2LicenseText, GUI2LicenseCheck,
    GUI3Label, GUI3UserDirFrame, GUI3UserDirText, GUI3UserDirBrowseCommand, GUI4Label, GUI4InstallCommand,
    GUI4ProgressLabel, GUI4ProgressBarPicture, GUI4SpaceRequiredLabel, GUI4SpaceAvailableLabel, GUI5Label,
    GUI5StartMenuFolderEnabledCheck, GUI5StartMenuFolderNameText, GUI5CreateDesktopShortCutCheck, GUI6Label,
    GUI6LaunchCheck};

TEST_F(WizardTest, ForwardPathShowsEachPageWithItsButtons) {
    load();
    for (const PageState& row : kForwardPath) {
        SCOPED_TRACE(row.page);
        if (row.page == 2) next();
        if (row.page == 3) {
            form.setChecked(GUI2LicenseCheck, true);
            next();
        }
        if (row.page == 4) {
            // This answer goes to the question whether to create the default directory, which does
            // not exist yet.
            m.messages.answers.push_back(MessageResult::Yes);  // create the directory
            next();
        }
        if (row.page == 5) {
            // After a successful run the wizard moves on by itself.
            endInstallRun();
            // Called directly, so page 5 is entered without the next() helper.
            wizard.GUINextCommand_Click();
        }
        if (row.page == 6) next();
        ASSERT_EQ(wizard.CurrentPage, row.page);
        EXPECT_EQ(form.text(GUINextCommand), row.nextCaption);
        EXPECT_EQ(form.isVisible(GUIBackCommand), row.backVisible);
        // Start-up enables Back while it is hidden on page 1.
        if (row.backVisible) {
            EXPECT_EQ(form.isEnabled(GUIBackCommand), row.backEnabled);
        }
        EXPECT_EQ(form.isEnabled(GUINextCommand), row.nextEnabled);
        EXPECT_TRUE(form.isVisible(GUIAbortCommand));
        EXPECT_TRUE(form.isVisible(SetupPicture));
        for (auto id : kAllPageControls) {
            // A control counts as the page's own when a linear search finds it in the row's list.
            bool own = std::find(row.shown.begin(), row.shown.end(), id) != row.shown.end();
            EXPECT_EQ(form.isVisible(id), own) << "control " << id;
        }
    }
    // With FirstPage at 6, Back cannot move below page 6.
    EXPECT_EQ(wizard.FirstPage, 6);
    // Back is impossible from page 6.
    back();
    EXPECT_EQ(wizard.CurrentPage, 6);
    // Finish ends the program without a question.
    next();
    EXPECT_EQ(endCalls, 1);
    const auto texts = messageTexts();
    // A question that never appeared leaves find at texts.end().
    EXPECT_EQ(std::find(texts.begin(), texts.end(), kAbortQuestion), texts.end());
}

TEST_F(WizardTest, UnacceptedLicenseKeepsPageTwo) {
    load();
    next();
    // The box was never checked, so this second Next stops on page 2 with the license message.
    next();
    ASSERT_EQ(messageTexts(), std::vector<std::string>{kLicenseMessage});
    EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(m.messages.shown[0].title, "Setup");
    EXPECT_EQ(wizard.CurrentPage, 2);
    EXPECT_TRUE(form.isVisible(GUI2LicenseText));
    EXPECT_FALSE(form.isVisible(GUI3Label));
    // Going back never checks the box.
    back();
    EXPECT_EQ(wizard.CurrentPage, 1);
    EXPECT_EQ(m.messages.shown.size(), 1u);
    // Back is hidden again once page 1 is shown.
    EXPECT_FALSE(form.isVisible(GUIBackCommand));
}

TEST_F(WizardTest, PageThreeIsTheLastUntilTheDirectoryHasThreeCharacters) {
    toPage3();
    EXPECT_EQ(form.text(GUI3UserDirText), "C:\\Program Files\\Demo\\");
    EXPECT_EQ(form.text(GUI3Label),
              "You now have the opportunity to select the folder Setup will use for installing.\r\n\r\n"
              "If you do not agree with the default folder then you can enter a new path or press 'Browse' to "
              "select an existing folder.\r\n\r\n"
              "You generally can leave Setup without installing through pressing 'Abort'.");
    EXPECT_EQ(wizard.LastPage, 4);
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
    // Clearing the text sets LastPage to 3 and disables Next. "D:" has two characters and still
    // leaves Next off, while "D:\\" has three and turns it back on.
    form.setText(GUI3UserDirText, "");
    EXPECT_EQ(wizard.LastPage, 3);
    EXPECT_FALSE(form.isEnabled(GUINextCommand));
    form.setText(GUI3UserDirText, "D:");
    EXPECT_FALSE(form.isEnabled(GUINextCommand));
    form.setText(GUI3UserDirText, "D:\\");
    EXPECT_EQ(wizard.LastPage, 4);
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
}

TEST_F(WizardTest, DirectoryTextOfAnEarlierVisitIsKept) {
    toPage3();
    form.setText(GUI3UserDirText, "C:\\Mine");
    back();
    EXPECT_EQ(wizard.CurrentPage, 2);
    // Leaving page 3, even backwards, appends a backslash, so "C:\\Mine" becomes "C:\\Mine\\", and
    // the next visit keeps it.
    EXPECT_EQ(form.text(GUI3UserDirText), "C:\\Mine\\");
    next();
    EXPECT_EQ(form.text(GUI3UserDirText), "C:\\Mine\\");
}

TEST_F(WizardTest, LeavingPageThreeBackwardsNeverValidates) {
    toPage3();
    // The star is refused on Next, but going back skips validation and shows no message.
    form.setText(GUI3UserDirText, "C:\\a*b");
    back();
    EXPECT_EQ(wizard.CurrentPage, 2);
    EXPECT_TRUE(m.messages.shown.empty());
}

TEST_F(WizardTest, RefusedDirectoryKeepsPageThree) {
    toPage3();
    form.setText(GUI3UserDirText, "C:\\a*b");
    next();
    EXPECT_EQ(wizard.CurrentPage, 3);
    EXPECT_EQ(m.messages.shown.size(), 1u);
    EXPECT_TRUE(form.isVisible(GUI3UserDirText));
    // The backslash is appended even when the directory is refused.
    EXPECT_EQ(form.text(GUI3UserDirText), "C:\\a*b\\");
    // No to creating the directory: still page 3, no further message.
    form.setText(GUI3UserDirText, "C:\\New");
    // The second message is the question whether to create C:\\New. Answering No leaves no
    // directory and keeps page 3.
    m.messages.answers = {MessageResult::No};
    next();
    EXPECT_EQ(wizard.CurrentPage, 3);
    EXPECT_EQ(m.messages.shown.size(), 2u);
    EXPECT_FALSE(m.files.isDirectory("C:\\New"));
}

TEST_F(WizardTest, AcceptedDirectoryIsCreatedAndPageFourShown) {
    toPage3();
    m.messages.answers = {MessageResult::Yes};
    next();
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_TRUE(m.files.isDirectory("C:\\Program Files\\Demo"));
}

struct BrowseCase {
    const char* chosen;
    const char* text;
};
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << '"' << c.chosen << '"'; }
class Browse : public WizardTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, PutsTheApplicationFolderIntoTheText) {
    toPage3();
    // Browse takes the answer queued here. The empty string is the cancelled case and leaves the
    // text unchanged.
    m.shell.browseAnswers = {GetParam().chosen};
    wizard.click(GUI3UserDirBrowseCommand);
    EXPECT_EQ(m.shell.browseTitles, std::vector<std::string>{"Select target directory:"});
    EXPECT_EQ(form.text(GUI3UserDirText), GetParam().text);
}

// The application folder "Demo" is appended unless the chosen path already ends in it. The match
// is case-sensitive, so "D:\\Apps\\demo" still gets "Demo" added.
INSTANTIATE_TEST_SUITE_P(Cases, Browse,
                         ::testing::Values(BrowseCase{"D:\\Apps", "D:\\Apps\\Demo\\"},
                                           BrowseCase{"D:\\Apps\\Demo", "D:\\Apps\\Demo\\"},
                                           BrowseCase{"D:", "D:\\Demo\\"},
                                           BrowseCase{"D:\\Apps\\demo", "D:\\Apps\\demo\\Demo\\"},
                                           BrowseCase{"", "C:\\Program Files\\Demo\\"}));  // cancelled

TEST_F(WizardTest, InstallPageShowsTextsAndSpace) {
    // 10 × 1024³ bytes is 10,485,760 KB, the figure the available-space label must show with
    // thousands separators.
    m.drives.drives["C:\\"].freeBytes = 10ull * 1024 * 1024 * 1024;
    toPage4();
    EXPECT_EQ(form.text(GUI4Label), "You are now ready to install Demo.\r\n\r\n"
                                    "Press 'Install now' to install or 'Abort' if you wish to leave Setup without "
                                    "installing.");
    EXPECT_EQ(form.text(GUI4SpaceRequiredLabel), "Space required: 2 KB");
    EXPECT_EQ(form.text(GUI4SpaceAvailableLabel), "Space available: 10,485,760 KB");
    EXPECT_EQ(wizard.ExtractedBytes, 0);
    EXPECT_EQ(wizard.progressBar().GFProgressBar_GetDrawnBlockNumber("GUI4ProgressBar"), 0);
    // The bar is drawn as 25 fills, and none of them is a drawn block yet.
    EXPECT_EQ(canvas.pictures.at(GUI4ProgressBarPicture).fills.size(), 25u);
    EXPECT_EQ(wizard.LastPage, 4);
    EXPECT_FALSE(form.isEnabled(GUINextCommand));
    EXPECT_TRUE(form.isEnabled(GUIBackCommand));
}

TEST_F(WizardTest, InstallPageEnteredAgainRecomputesForTheNewDrive) {
    toPage4();
    back();
    ASSERT_EQ(wizard.CurrentPage, 3);
    m.drives.drives["D:\\"] = {3, 512, true};
    m.files.addDirectory("D:\\Apps");
    form.setText(GUI3UserDirText, "D:\\Apps");
    m.messages.answers = {MessageResult::Yes};  // it exists: overwrite?
    next();
    ASSERT_EQ(wizard.CurrentPage, 4);
    // This drive's 512 free bytes are shown in bytes, not in KB.
    EXPECT_EQ(form.text(GUI4SpaceAvailableLabel), "Space available: 512 bytes");
    // Re-entering page 4 queries the new target's root, D:\\, again.
    EXPECT_EQ(m.drives.queriedRoots.back(), "D:\\");
}

TEST_F(WizardTest, LeavingPageFourForwardClosesTheWayBack) {
    toPage4();
    // This sets up the state after a finished run, so Next is enabled on page 4.
    endInstallRun();
    next();
    EXPECT_EQ(wizard.CurrentPage, 5);
    // Moving FirstPage to 5 is what makes the back() below a no-op.
    EXPECT_EQ(wizard.FirstPage, 5);
    EXPECT_FALSE(form.isEnabled(GUIBackCommand));
    back();
    EXPECT_EQ(wizard.CurrentPage, 5);
}

// ---------------------------------------------------------------- abort

class Abort : public WizardTest, public ::testing::WithParamInterface<bool> {
protected:
    // Abort button or the window's close box.
    bool request() {
        // The parameter picks the Abort button (true) or the close box (false).
        if (GetParam()) {
            wizard.click(GUIAbortCommand);
            // Returns whether the program is still running: true when the question was answered
            // No.
            return endCalls == 0;
        }
        // On No, closeRequested returns true, so both ways agree on the result.
        return wizard.closeRequested();
    }
};

TEST_P(Abort, NoLeavesEverythingAsItWas) {
    toPage4();
    // The script file lets the test prove that a No answer does not delete it.
    m.files.addFile("C:\\SETUP\\Install.dat", "script");
    m.messages.answers = {MessageResult::No};
    EXPECT_TRUE(request());
    ASSERT_EQ(messageTexts(), std::vector<std::string>{kAbortQuestion});
    EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(m.messages.shown[0].title, "Setup");
    EXPECT_EQ(endCalls, 0);
    EXPECT_EQ(wizard.CurrentPage, 4);
    EXPECT_TRUE(form.isVisible(platform::kFormItself));
    EXPECT_TRUE(form.isVisible(GUI4InstallCommand));
    EXPECT_TRUE(m.files.isFile("C:\\SETUP\\Install.dat"));
}

TEST_P(Abort, YesHidesTheWindowDeletesTheScriptAndEnds) {
    toPage4();
    m.files.addFile("C:\\SETUP\\Install.dat", "script");
    m.files.addFile("C:\\Program Files\\Demo\\app.exe", "installed");
    m.messages.answers = {MessageResult::Yes};
    EXPECT_FALSE(request());
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(form.isVisible(platform::kFormItself));
    EXPECT_FALSE(form.isEnabled(platform::kFormItself));
    // Yes deletes only the script; the installed app.exe below stays.
    EXPECT_FALSE(m.files.isFile("C:\\SETUP\\Install.dat"));
    EXPECT_TRUE(m.files.isFile("C:\\Program Files\\Demo\\app.exe"));
}

TEST_P(Abort, YesWithoutScriptJustEnds) {
    load();
    m.messages.answers = {MessageResult::Yes};
    // The return value is ignored. There is no script file to delete, and the only message shown
    // is the question.
    request();
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(m.messages.shown.size(), 1u);
}

// The names tell the two ways of asking apart in test output.
INSTANTIATE_TEST_SUITE_P(ButtonOrCloseBox, Abort, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AbortButton" : "CloseBox"; });

} // namespace
} // namespace wizardtest
