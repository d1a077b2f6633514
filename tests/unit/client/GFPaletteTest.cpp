/*
 * Checks that GFPalette groups form controls under a palette, shows only the controls of the group
 * it is asked for, and hides the other grouped controls. Controls never added keep their own
 * visibility. The fixture fills palette 1 with groups 1 and 2, two controls each, and leaves
 * control 99 ungrouped; visibility() reads the five controls in that order. A separate test fills
 * the table to kMaxEntries and checks that one more addition is refused with an exclamation
 * message titled with the application title.
 */
#include "client/GFPalette.h"

#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using client::GFPalette;

class PaletteTest : public ::testing::Test {
protected:
    fakes::MemoryForm form;
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    GFPalette palette{form, machine};

    void SetUp() override {
        // Two pages of two controls, one control (99) in no group.
        palette.Palette_AddControl(1, 11, 1);
        palette.Palette_AddControl(1, 12, 1);
        palette.Palette_AddControl(1, 21, 2);
        palette.Palette_AddControl(1, 22, 2);
        form.control(99).visible = true;
    }
    std::vector<bool> visibility() {
        return {form.isVisible(11), form.isVisible(12), form.isVisible(21), form.isVisible(22), form.isVisible(99)};
    }
};

TEST_F(PaletteTest, ShowsExactlyOneGroupAndLeavesUngroupedControlsAlone) {
    // Before any Palette_Show, the current group of a palette reads 0.
    EXPECT_EQ(palette.Palette_GetCurrent(1), 0);
    palette.Palette_Show(1, 2);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(palette.Palette_GetCurrent(1), 2);
    palette.Palette_Show(1, 1);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(palette.Palette_GetCurrent(1), 1);
}

TEST_F(PaletteTest, PaletteWithoutControlsHidesEveryGroupedControl) {
    // A group with no controls still becomes current: all four grouped controls are hidden and 7
    // is recorded.
    palette.Palette_Show(1, 7);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(palette.Palette_GetCurrent(1), 7);
}

TEST_F(PaletteTest, ControlInTwoGroupsIsShownWithEither) {
    palette.Palette_AddControl(1, 11, 2);
    palette.Palette_Show(1, 2);
    EXPECT_TRUE(form.isVisible(11));
    EXPECT_FALSE(form.isVisible(12));
}

TEST(PaletteOverflow, EntryBeyondTheLastIsRefusedWithAMessage) {
    fakes::MemoryForm form;
    fakes::MemoryMachine m;
    m.processes.info.applicationTitle = "setupclient";
    platform::Machine machine = m.machine();
    GFPalette palette{form, machine};
    // Each call takes a slot even when it repeats the same control and group, so kMaxEntries
    // identical entries fill the table without any message.
    for (int i = 0; i < GFPalette::kMaxEntries; ++i) palette.Palette_AddControl(1, 1000, 1);
    EXPECT_TRUE(m.messages.shown.empty());
    form.control(5).visible = true;
    palette.Palette_AddControl(1, 5, 2);
    ASSERT_EQ(m.messages.shown.size(), 1u);
    EXPECT_EQ(m.messages.shown[0].text, "internal error in Palette_AddControl() (GFPalette): overflow !");
    EXPECT_EQ(m.messages.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(m.messages.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(m.messages.shown[0].title, "setupclient");
    // The refused entry is not counted.
    EXPECT_EQ(palette.count(), GFPalette::kMaxEntries);
    // Not grouped: showing its would-be palette leaves it as it was.
    palette.Palette_Show(1, 1);
    EXPECT_TRUE(form.isVisible(5));
}

} // namespace
