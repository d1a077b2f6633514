#include "tests/unit/client/WizardFixture.h"

#include <algorithm>

namespace wizardtest {
namespace {

using platform::RasterOp;

constexpr char kEnough[] = "Ok, it's enough now !";

TEST_F(WizardTest, AnimationFlashesDropsAndShakesWithPacedFrames) {
    load();
    // Flash 1000; the first drop frame comes long after midnight's 0 and is
    // not paced; 47 drop frames of 4 ms, 20 shake frames of 5 ms; the labels
    // 100, 100, 100, then 200.
    std::vector<std::uint32_t> expected{1000};
    expected.insert(expected.end(), 47, 4);
    expected.insert(expected.end(), 20, 5);
    expected.insert(expected.end(), {100, 100, 100, 200});
    EXPECT_EQ(m.clock.sleeps, expected);

    // 48 drop frames of three masked blits and a copy, then 20 shaken copies.
    ASSERT_EQ(canvas.blits.size(), 48u * 4 + 20);
    for (int frame = 0; frame < 48; ++frame) {
        const auto* b = &canvas.blits[frame * 4];
        EXPECT_EQ(b[0].op, RasterOp::SrcPaint);
        EXPECT_EQ(b[0].destination, SetupCreationPicture);
        EXPECT_EQ(b[0].source, SetUpComputerMaskPicture);
        EXPECT_EQ(b[0].x, 15);
        EXPECT_EQ(b[0].y, -135 + 5 * frame);
        EXPECT_EQ(b[0].width, 88);
        EXPECT_EQ(b[0].height, 75);
        EXPECT_EQ(b[1].op, RasterOp::MergePaint);
        EXPECT_EQ(b[1].destination, SetupComputerPicture);
        EXPECT_EQ(b[2].op, RasterOp::SrcAnd);
        EXPECT_EQ(b[2].source, SetupComputerPicture);
        EXPECT_EQ(b[3].op, RasterOp::SrcCopy);
        EXPECT_EQ(b[3].destination, SetupPicture);
        EXPECT_EQ(b[3].width, 124);
        EXPECT_EQ(b[3].height, 236);
    }
    for (std::size_t i = 48 * 4; i < canvas.blits.size(); ++i) {
        const auto& b = canvas.blits[i];
        EXPECT_EQ(b.destination, SetupPicture);
        EXPECT_EQ(b.source, SetupCreationPicture);
        EXPECT_GE(b.sourceX, 0);
        EXPECT_LE(b.sourceX, 10);
        EXPECT_GE(b.sourceY, 0);
        EXPECT_LE(b.sourceY, 10);
    }
    EXPECT_EQ(m.windows.pendingEventRuns, 1 + 48 + 20);
}

TEST_F(WizardTest, MaskedBlitShowsTheComputerOnlyWhereItsMaskIsWhite) {
    load();
    auto& scene = canvas.pictures.at(SetupCreationPicture);
    // The last drop frame put the computer's top left at (15, 100).
    EXPECT_EQ(scene.at(15, 100), kComputerColour);
    EXPECT_EQ(scene.at(54, 129), kComputerColour);
    EXPECT_EQ(scene.at(55, 100), kSceneColour);   // transparent part of the sprite
    EXPECT_EQ(scene.at(15, 130), kSceneColour);
    EXPECT_EQ(scene.at(14, 100), kSceneColour);
    EXPECT_EQ(scene.at(15, 99), kSceneColour);
    // A clear brings the scene back without the computer.
    canvas.clear(SetupCreationPicture);
    EXPECT_EQ(scene.at(15, 100), kSceneColour);
}

TEST_F(WizardTest, ShakeOffsetsRepeatFromOneRunOfTheProgramToTheNext) {
    load();
    std::vector<std::pair<int, int>> first;
    for (std::size_t i = 48 * 4; i < canvas.blits.size(); ++i)
        first.emplace_back(canvas.blits[i].sourceX, canvas.blits[i].sourceY);

    // A second run of the program: fresh machine and generator.
    fakes::MemoryForm form2;
    fakes::MemoryCanvas canvas2 = canvas;
    canvas2.blits.clear();
    fakes::MemoryMachine m2;
    m2.processes.info = m.processes.info;
    m2.files.addFile("C:\\SETUP\\setupclient.exe", setupProgramBytes("Demo", "1"));
    platform::Machine rawMachine2 = m2.machine();
    client::WorkFolder work2{rawMachine2};
    platform::Machine& machine2 = work2.machine();
    compression::RandomGenerator random2;
    fakes::MemoryForm extractorForm2;
    pack::GFSPackmod packmod2{machine2, extractorForm2};
    compression::Decompressor decompressor2{machine2, random2, nullptr};
    client::Mfrm second{form2, canvas2, machine2, random2, packmod2, decompressor2, [] {}};
    second.WorkFiles = &work2;
    ASSERT_EQ(second.Form_Load(), client::Mfrm::LoadOutcome::WizardShown);
    std::vector<std::pair<int, int>> again;
    for (std::size_t i = 48 * 4; i < canvas2.blits.size(); ++i)
        again.emplace_back(canvas2.blits[i].sourceX, canvas2.blits[i].sourceY);
    EXPECT_EQ(first, again);
    // And they do shake.
    EXPECT_NE(std::count(first.begin(), first.end(), first.front()), static_cast<long>(first.size()));
}

TEST_F(WizardTest, FourthClickOnThePictureRemarksAndStillPlays) {
    load();
    for (int click = 1; click <= 3; ++click) wizard.click(SetupPicture);
    EXPECT_TRUE(m.messages.shown.empty());
    EXPECT_EQ(wizard.AnimationRuns, 4);
    const auto blitsBefore = canvas.blits.size();
    wizard.click(SetupPicture);
    ASSERT_EQ(messageTexts(), std::vector<std::string>{kEnough});
    EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(m.messages.shown[0].title, "Setup");
    EXPECT_EQ(canvas.blits.size(), blitsBefore + 48 * 4 + 20);
    wizard.click(SetupPicture);
    EXPECT_EQ(m.messages.shown.size(), 2u);
}

TEST_F(WizardTest, RunCounterWrapsToOne) {
    load();
    wizard.AnimationRuns = 32766;
    wizard.click(SetupPicture);
    EXPECT_EQ(wizard.AnimationRuns, 1);
}

TEST_F(WizardTest, WhilePlayingButtonsAreDisabledLabelsHiddenAndClicksIgnored) {
    load();
    int checks = 0;
    m.windows.onPendingEvents = [&] {
        ++checks;
        EXPECT_TRUE(wizard.AnimationBusy);
        EXPECT_FALSE(form.isEnabled(GUIAbortCommand));
        EXPECT_FALSE(form.isEnabled(GUINextCommand));
        EXPECT_FALSE(form.isVisible(GUI1IntroLabel));
        wizard.click(SetupPicture);  // ignored: it plays already
    };
    const auto blitsBefore = canvas.blits.size();
    wizard.click(SetupPicture);
    m.windows.onPendingEvents = nullptr;
    EXPECT_EQ(checks, 68);
    EXPECT_EQ(wizard.AnimationRuns, 2);
    EXPECT_EQ(canvas.blits.size(), blitsBefore + 48 * 4 + 20);
    EXPECT_FALSE(wizard.AnimationBusy);
    EXPECT_TRUE(form.isEnabled(GUIAbortCommand));
    EXPECT_TRUE(form.isEnabled(GUINextCommand));
    EXPECT_FALSE(form.isVisible(GUIBackCommand));
    for (auto id : {GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel}) EXPECT_TRUE(form.isVisible(id));
}

TEST_F(WizardTest, OnPageThreeTheLabelsStayAloneAndButtonStatesComeBack) {
    toPage3();
    form.setText(GUI3UserDirText, "C:");  // Next disabled
    const auto sleepsBefore = m.clock.sleeps.size();
    wizard.click(SetupPicture);
    EXPECT_TRUE(form.isEnabled(GUIBackCommand));
    EXPECT_FALSE(form.isEnabled(GUINextCommand));
    EXPECT_TRUE(form.isEnabled(GUIAbortCommand));
    for (auto id : {GUI1WelcomeLabel, GUI1IntroLabel, GUI1NextLabel}) EXPECT_FALSE(form.isVisible(id));
    // The flash's second counts against the first frame's budget; no label
    // pauses at the end.
    std::vector<std::uint32_t> expected{1000, 3};
    expected.insert(expected.end(), 47, 4);
    expected.insert(expected.end(), 20, 5);
    EXPECT_EQ(std::vector<std::uint32_t>(m.clock.sleeps.begin() + sleepsBefore, m.clock.sleeps.end()), expected);
}

TEST_F(WizardTest, FramePacingPausesTheBudgetWhenTheClockPassedMidnight) {
    load();
    m.clock.sleeps.clear();
    // The pacing reading of each frame comes just after midnight, the frame
    // time just before it.
    bool late = false;
    m.clock.onRead = [&](fakes::FakeClock& c) {
        c.now = late ? 86399.5 : 1.0;
        late = !late;
    };
    wizard.click(SetupPicture);
    m.clock.onRead = nullptr;
    // Every frame sees a negative difference and pauses its whole budget.
    std::vector<std::uint32_t> frames(m.clock.sleeps.begin() + 1, m.clock.sleeps.begin() + 1 + 68);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 4u), 48);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 5u), 20);
}

} // namespace
} // namespace wizardtest

namespace wizardtest {
namespace {

// A click posted to Next just before the animation disabled the buttons is
// still delivered while it plays; the user then goes on to page 4. The end
// of the animation must not give page 4 the Next button of page 1.
TEST_F(WizardTest, PagesTurnedWhileItPlaysKeepTheirOwnButtons) {
    bool walked = false;
    m.windows.onPendingEvents = [&] {
        if (!wizard.AnimationBusy || walked) return;
        walked = true;
        wizard.click(GUINextCommand);
        form.setChecked(GUI2LicenseCheck, true);
        wizard.click(GUINextCommand);
        m.messages.answers.push_back(platform::MessageResult::Yes);
        wizard.click(GUINextCommand);
    };
    load();
    m.windows.onPendingEvents = nullptr;
    ASSERT_TRUE(walked);
    ASSERT_EQ(wizard.CurrentPage, 4);
    EXPECT_FALSE(form.isEnabled(GUINextCommand)) << "page 4 leaves only through Install now";
    EXPECT_TRUE(form.isEnabled(GUIBackCommand));
    EXPECT_TRUE(form.isEnabled(GUIAbortCommand));
}

} // namespace
} // namespace wizardtest
