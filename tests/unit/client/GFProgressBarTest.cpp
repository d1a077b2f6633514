/*
 * Checks that GFProgressBar draws a bar as a row of equal blocks in a picture, fills as many
 * blocks as a percentage covers, and remembers for each name how many blocks it last filled. Init
 * runs on the picture first and sets its fore and back colours. Draw paints all 25 blocks and
 * repaints the control only when the count stored under that name changes. ComputeTiling is tested
 * on its own: it turns a width and height in twips into a block count, a pitch and a gap factor.
 */
#include "client/GFProgressBar.h"

#include "tests/fakes/MemoryCanvas.h"
#include "tests/fakes/MemoryForm.h"
#include "tests/fakes/MemoryMachine.h"

#include <gtest/gtest.h>

namespace {

using client::GFProgressBar;
constexpr platform::ControlId kBar = 7;

// A bar whose drawing area is 277 x 13 pixels: 4155 x 195 twips at 15 twips
// per pixel.
class ProgressBarTest : public ::testing::Test {
protected:
    fakes::MemoryForm form;
    fakes::MemoryCanvas canvas;
    fakes::MemoryMachine m;
    platform::Machine machine = m.machine();
    GFProgressBar bar{form, canvas, machine};

    void SetUp() override {
        canvas.addPicture(kBar, 277, 13, 2);
        bar.GFProgressBar_Init(kBar);
    }
    std::vector<fakes::MemoryCanvas::Fill>& fills() { return canvas.pictures.at(kBar).fills; }
    int filledBlocks() {
        int n = 0;
        for (const auto& f : fills())
            if (f.colour == GFProgressBar::kFilledColour) ++n;
        return n;
    }
};

TEST_F(ProgressBarTest, InitSetsHighlightAndButtonFaceColours) {
    EXPECT_EQ(canvas.foreColour(kBar), platform::systemColour(13));
    EXPECT_EQ(canvas.backColour(kBar), platform::systemColour(15));
}

// Block i starts at 15 + 165 i, and 25 pitches of 165 make 4125. A gap of 0.2 x 165 = 33 leaves
// blocks of 132 twips. Half of 25 blocks is 12.5, so 12 are filled.
TEST_F(ProgressBarTest, WorkedExampleTilesTwentyFiveBlocksOf132TwipsWith33TwipGaps) {
    bar.GFProgressBar_Draw("GUI4ProgressBar", kBar, 50);
    ASSERT_EQ(fills().size(), 25u);
    for (std::size_t i = 0; i < fills().size(); ++i) {
        const auto& f = fills()[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(f.x1, 165.0 * i + 15);
        EXPECT_NEAR(f.x2 - f.x1, 132.0, 1e-3);
        EXPECT_DOUBLE_EQ(f.y1, 15);
        EXPECT_DOUBLE_EQ(f.y2, 165);
        EXPECT_EQ(f.colour, i < 12 ? GFProgressBar::kFilledColour : GFProgressBar::kEmptyColour);
    }
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("GUI4ProgressBar"), 12);
    // One draw repaints the control once.
    EXPECT_EQ(form.control(kBar).repaints, 1);
    // In pixels: block 1 covers columns 1..8 of rows 1..10; the gap after it is empty.
    auto& p = canvas.pictures.at(kBar);
    EXPECT_EQ(p.at(1, 1), GFProgressBar::kFilledColour);
    EXPECT_EQ(p.at(9, 10), GFProgressBar::kFilledColour);
    EXPECT_EQ(p.at(10, 5), GFProgressBar::kEmptyColour);
    EXPECT_EQ(p.at(5, 11), GFProgressBar::kEmptyColour);
}

struct PercentCase {
    float percent;
    int filled;
};
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.percent << "%"; }
class ProgressBarPercent : public ProgressBarTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(ProgressBarPercent, FillsTheBlocksThePercentageCovers) {
    bar.GFProgressBar_Draw("bar", kBar, GetParam().percent);
    EXPECT_EQ(filledBlocks(), GetParam().filled);
    EXPECT_EQ(fills().size(), 25u);
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("bar"), GetParam().filled);
}

// The filled count is 25 x percent / 100, cut down to a whole number and kept within 0..25. So 3%
// gives 0.75 and fills 0, 4% fills 1, 99% gives 24.75 and fills 24, -5% fills 0 and 150% fills 25.
INSTANTIATE_TEST_SUITE_P(Percentages, ProgressBarPercent,
                         ::testing::Values(PercentCase{-5, 0}, PercentCase{0, 0}, PercentCase{3, 0},
                                           PercentCase{4, 1}, PercentCase{40, 10}, PercentCase{50, 12},
                                           PercentCase{99, 24}, PercentCase{100, 25}, PercentCase{150, 25}));

TEST_F(ProgressBarTest, DrawsOnlyWhenTheFilledCountOfTheNameChanges) {
    bar.GFProgressBar_Draw("a", kBar, 40);
    EXPECT_EQ(fills().size(), 25u);
    // A second call with the same name and count draws nothing, so the fills and the repaint count
    // stay at one draw's worth.
    bar.GFProgressBar_Draw("a", kBar, 40);
    bar.GFProgressBar_Draw("a", kBar, 41);  // still 10 blocks
    EXPECT_EQ(fills().size(), 25u);
    EXPECT_EQ(form.control(kBar).repaints, 1);
    bar.GFProgressBar_Draw("b", kBar, 40);  // a name of its own paints again
    EXPECT_EQ(fills().size(), 50u);
    bar.GFProgressBar_Draw("a", kBar, 45);  // 11 blocks: every block redrawn
    EXPECT_EQ(fills().size(), 75u);
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("a"), 11);
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("b"), 10);
}

TEST_F(ProgressBarTest, NamesAreExactAndUnknownNamesReportMinusOne) {
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("x"), -1);
    bar.GFProgressBar_SetDrawnBlockNumber("Bar", 3);
    // The count is stored under the exact name, so a name that differs only in case reads as
    // unknown.
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("bar"), -1);
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("Bar"), 3);
    bar.GFProgressBar_SetDrawnBlockNumber("Bar", 4);
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("Bar"), 4);
}

// A 10 x 20 picture gets no blocks: it has no fills, and no count is recorded for its name.
TEST_F(ProgressBarTest, PictureNarrowerThanHighDrawsNothing) {
    canvas.addPicture(8, 10, 20);
    bar.GFProgressBar_Draw("tall", 8, 50);
    EXPECT_TRUE(canvas.pictures.at(8).fills.empty());
    EXPECT_EQ(bar.GFProgressBar_GetDrawnBlockNumber("tall"), -1);
}

struct TilingCase {
    float width, height;
    int blocks;
    float pitch, gapFactor;
};
void PrintTo(const TilingCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }
class ProgressBarTiling : public ::testing::TestWithParam<TilingCase> {};

TEST_P(ProgressBarTiling, FindsBlockCountAndGap) {
    const auto& c = GetParam();
    const auto t = GFProgressBar::ComputeTiling(c.width, c.height);
    EXPECT_EQ(t.blocks, c.blocks);
    EXPECT_NEAR(t.pitch, c.pitch, 1e-3);
    EXPECT_NEAR(t.gapFactor, c.gapFactor, 1e-6);
}

// For 1000 x 165, 7 blocks give a pitch of about 142.9, while 8 give 125, whose 0.2 gap of 25
// twips is whole. For 301 x 100 the pitch is 301 / 7 = 43, and the factor ends at 0.35 because no
// gap on 43 is whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBarTiling,
    ::testing::Values(
        TilingCase{4125, 165, 25, 165, 0.2f},        // divides at once
        TilingCase{1000, 165, 8, 125, 0.2f},         // 6 and 7 blocks do not tile, 8 do
        // No count from 6 to 13 tiles: the count moves on once more, the
        // pitch stays that of 13 blocks, and no gap is whole: 0.35.
        TilingCase{1003, 165, 14, 1003.0f / 13, 0.35f},
        TilingCase{301, 100, 7, 43, 0.35f}));        // 43 * g is never whole

} // namespace
