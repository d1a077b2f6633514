// The Win32 forms layer under Wine: windows built from the control table,
// the state calls, event routing and picture drawing.
#include "client/MfrmControls.h"
#include "client/MfrmLayout.h"
#include "win32/forms/Win32Form.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

using platform::ControlId;
using platform::ControlKind;

// Records the form's notifications in order of arrival so that tests can compare whole sequences.
// closeRequested counts each call and answers keepOpen; the close-box test expects the window to
// survive with the default of true.
struct RecordingEvents : platform::FormEvents {
    std::vector<ControlId> clicks, changes;
    int closeRequests = 0;
    bool keepOpen = true;
    void click(ControlId id) override { clicks.push_back(id); }
    void change(ControlId id) override { changes.push_back(id); }
    bool closeRequested() override {
        ++closeRequests;
        return keepOpen;
    }
};

// 64 chars is enough for the class names compared here, which include the tooltip class.
std::string className(HWND w) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof(name));
    return name;
}

// Converts the screen rectangle to the parent's client coordinates by treating the RECT as two
// POINTs, so that positions can be compared with the layout's pixel values.
RECT rectInParent(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Dispatches every queued message so that notifications the form posts rather than sends reach the
// events object before the assertions run.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Each test gets a fresh form built from the layout and shown to a fresh recorder. events is
// declared before form so that it is constructed before being passed to the form's constructor.
class WizardFormTest : public ::testing::Test {
protected:
    RecordingEvents events;
    win32forms::Win32Form form{GetModuleHandleA(nullptr), client::MfrmLayout(), events};
    void SetUp() override { ASSERT_TRUE(form.create()); }
};

TEST_F(WizardFormTest, EveryControlIsAWindowOfItsClassWithItsIdAndCaption) {
    for (const auto& spec : client::MfrmLayout().controls) {
        SCOPED_TRACE(spec.id);
        HWND w = form.controlWindow(spec.id);
        // Line controls get no window of their own, so controlWindow answers null for them.
        if (spec.kind == ControlKind::Line) {
            EXPECT_EQ(w, nullptr);
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetDlgCtrlID(w), spec.id);
        EXPECT_EQ(GetParent(w), form.window());
        // Buttons, check boxes and frames share the Button class; pictures and other kinds are not
        // checked by class.
        switch (spec.kind) {
        case ControlKind::Label: EXPECT_EQ(className(w), "Static"); break;
        case ControlKind::TextBox: EXPECT_EQ(className(w), "Edit"); break;
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::Frame: EXPECT_EQ(className(w), "Button"); break;
        default: break;
        }
        // A picture's caption is not compared, since it shows an image rather than text.
        if (spec.kind != ControlKind::Picture) {
            EXPECT_EQ(form.text(spec.id), spec.caption);
        }
    }
}

TEST_F(WizardFormTest, ControlsSitAtTheirTwipsPositionsAndTheClientAreaHasTheFormSize) {
    // At 96 DPI one pixel is 1440 / 96 = 15 twips. For example, the Next button's left edge of 380
    // pixels is 5700 twips in the layout.
    ASSERT_EQ(form.twipsPerPixelX(), 15);
    RECT client;
    GetClientRect(form.window(), &client);
    EXPECT_EQ(client.right, 477);
    EXPECT_EQ(client.bottom, 305);
    RECT next = rectInParent(form.controlWindow(client::mfrm::GUINextCommand));
    EXPECT_EQ(next.left, 380);
    EXPECT_EQ(next.top, 272);
    EXPECT_EQ(next.right - next.left, 85);
    EXPECT_EQ(next.bottom - next.top, 25);
    // Inside the frame: frame (2460, 2340) + (3000, 360).
    RECT browse = rectInParent(form.controlWindow(client::mfrm::GUI3UserDirBrowseCommand));
    EXPECT_EQ(browse.left, 364);
    EXPECT_EQ(browse.top, 180);
}

TEST_F(WizardFormTest, ProgressBarPictureHasTheDrawingAreaOfItsBorderedBox) {
    // Scale sizes are in twips and exclude the border. The outer width of 1860 twips is 124 pixels
    // at 15 twips per pixel.
    EXPECT_EQ(form.scaleWidth(client::mfrm::GUI4ProgressBarPicture), 4155);
    EXPECT_EQ(form.scaleHeight(client::mfrm::GUI4ProgressBarPicture), 195);
    EXPECT_EQ(form.outerWidth(client::mfrm::SetupPicture), 1860);
    // Pictures with an image take the image's size.
    EXPECT_EQ(form.pixelWidth(client::mfrm::SetupCreationPicture), 130);
    EXPECT_EQ(form.pixelHeight(client::mfrm::SetupCreationPicture), 240);
    EXPECT_EQ(form.pixelWidth(client::mfrm::SetUpComputerMaskPicture), 88);
    EXPECT_EQ(form.pixelHeight(client::mfrm::SetUpComputerMaskPicture), 75);
}

TEST_F(WizardFormTest, DesignTimeStatesAreSet) {
    using namespace client::mfrm;
    EXPECT_FALSE(form.isChecked(GUI2LicenseCheck));
    EXPECT_TRUE(form.isChecked(GUI5StartMenuFolderEnabledCheck));
    EXPECT_TRUE(form.isChecked(GUI5CreateDesktopShortCutCheck));
    EXPECT_TRUE(form.isChecked(GUI6LaunchCheck));
    EXPECT_FALSE(form.isVisible(SetupCreationPicture));
    EXPECT_TRUE(form.text(GUI2LicenseText).starts_with("THIS SOFTWARE IS LICENSED"));
    // 1218 is the length of the layout's license text, read back from the edit control in full.
    EXPECT_EQ(form.text(GUI2LicenseText).size(), 1218u);
    // The form is hidden after create until a caller shows it.
    EXPECT_FALSE(form.isVisible(platform::kFormItself));
}

TEST_F(WizardFormTest, ClicksChangesAndTheCloseBoxReachTheFormLogic) {
    using namespace client::mfrm;
    // BM_CLICK on a button or check box must give a click event; on the check box it also toggles
    // the check.
    SendMessageA(form.controlWindow(GUINextCommand), BM_CLICK, 0, 0);
    SendMessageA(form.controlWindow(GUI2LicenseCheck), BM_CLICK, 0, 0);
    EXPECT_TRUE(form.isChecked(GUI2LicenseCheck));
    form.setText(GUI3UserDirText, "C:\\x");  // the program's own change counts
    // A picture gets its click from a button-down followed by a button-up, and pump lets any
    // posted part of it arrive.
    SendMessageA(form.controlWindow(SetupPicture), WM_LBUTTONDOWN, 0, 0);
    SendMessageA(form.controlWindow(SetupPicture), WM_LBUTTONUP, 0, 0);
    pump();
    EXPECT_EQ(events.clicks, (std::vector<ControlId>{GUINextCommand, GUI2LicenseCheck, SetupPicture}));
    EXPECT_EQ(events.changes, (std::vector<ControlId>{GUI3UserDirText}));

    // With keepOpen true the close box reaches the logic once and the window survives.
    SendMessageA(form.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(events.closeRequests, 1);
    EXPECT_TRUE(IsWindow(form.window()));
}

TEST_F(WizardFormTest, LabelsAndFramesLieBeneathTheControlsOverlappingThem) {
    using namespace client::mfrm;
    std::vector<HWND> topDown;
    // GW_CHILD returns the topmost child and GW_HWNDNEXT walks downward, so a smaller index means
    // higher in the z-order.
    for (HWND w = GetWindow(form.window(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) topDown.push_back(w);
    auto depth = [&](ControlId id) {
        return std::find(topDown.begin(), topDown.end(), form.controlWindow(id)) - topDown.begin();
    };
    // Keeping the overlapping controls above the label and frame lets them receive the mouse and
    // paint over them.
    EXPECT_LT(depth(GUI4InstallCommand), depth(GUI4Label));
    EXPECT_LT(depth(GUI3UserDirText), depth(GUI3UserDirFrame));
    EXPECT_LT(depth(GUI3UserDirBrowseCommand), depth(GUI3UserDirFrame));
}

TEST_F(WizardFormTest, AbortButtonCarriesItsToolTip) {
    HWND tip = nullptr;
    // Searches this thread's windows for the tooltip class; if there were several, the last one
    // found would be kept.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
            if (className(w) == TOOLTIPS_CLASSA) *reinterpret_cast<HWND*>(found) = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), form.window());
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    char text[128] = {};
    TOOLINFOA ti{};
    // The V2 size is passed as cbSize for the TTM_GETTEXTA request.
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.hwnd = form.window();
    // The tool is looked up with the form as hwnd and the abort button's handle as uId.
    ti.uId = reinterpret_cast<UINT_PTR>(form.controlWindow(client::mfrm::GUIAbortCommand));
    ti.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "press to leave Setup without installing");
}

TEST_F(WizardFormTest, StateCallsAct) {
    using namespace client::mfrm;
    form.setEnabled(GUIBackCommand, false);
    EXPECT_FALSE(IsWindowEnabled(form.controlWindow(GUIBackCommand)));
    EXPECT_FALSE(form.isEnabled(GUIBackCommand));
    form.setVisible(GUI1IntroLabel, false);
    EXPECT_FALSE(form.isVisible(GUI1IntroLabel));
    form.setText(platform::kFormItself, "Demo Installation v2.2");
    char caption[64];
    GetWindowTextA(form.window(), caption, sizeof(caption));
    EXPECT_STREQ(caption, "Demo Installation v2.2");
    form.setChecked(GUI6LaunchCheck, false);
    EXPECT_FALSE(form.isChecked(GUI6LaunchCheck));
}

TEST_F(WizardFormTest, PicturesDrawAndBlitInTheirOwnMemory) {
    using namespace client::mfrm;
    const auto red = platform::rgbColour(255, 0, 0);
    // Fill the whole scene buffer red, copy a part onto the visible picture.
    form.fillRectangle(SetupCreationPicture, 0, 0, 130 * 15, 240 * 15, red);
    EXPECT_TRUE(form.blit(SetupPicture, 0, 0, 10, 10, SetupCreationPicture, 0, 0, platform::RasterOp::SrcCopy));
    // The mask is white where the computer is: OR-ing it in turns those pixels white.
    EXPECT_TRUE(form.blit(SetupCreationPicture, 0, 0, 88, 75, SetUpComputerMaskPicture, 0, 0,
                          platform::RasterOp::SrcPaint));
    // An id that names no control makes blit return false.
    EXPECT_FALSE(form.blit(SetupPicture, 0, 0, 1, 1, 12345, 0, 0, platform::RasterOp::SrcCopy));
    // The form must be shown and repainted before the screen pixel can show the copied red. The
    // mask is OR-ed in only after the copy, so the visible picture stays red.
    form.setVisible(platform::kFormItself, true);
    form.repaint(platform::kFormItself);
    // What the visible picture shows on screen.
    HDC dc = GetDC(form.controlWindow(SetupPicture));
    COLORREF shown = GetPixel(dc, 2, 2);
    ReleaseDC(form.controlWindow(SetupPicture), dc);
    EXPECT_EQ(shown, RGB(255, 0, 0));
}

TEST_F(WizardFormTest, ImagesLoadWithTheirOwnColours) {
    using namespace client::mfrm;
    // One pixel of each region the image script draws, from the top row to
    // the bottom one (the images are stored run-length encoded, bottom row
    // first): each is copied onto the visible picture and read on screen.
    struct Sample {
        ControlId picture;
        int x, y;
        COLORREF colour;
    };
    const Sample samples[] = {
        {SetupCreationPicture, 0, 0, RGB(0, 112, 112)},       {SetupCreationPicture, 5, 100, RGB(0, 128, 128)},
        {SetupCreationPicture, 100, 40, RGB(176, 216, 232)},  {SetupCreationPicture, 106, 70, RGB(255, 224, 96)},
        {SetupCreationPicture, 60, 178, RGB(150, 96, 48)},    {SetupCreationPicture, 60, 185, RGB(112, 70, 34)},
        {SetupCreationPicture, 13, 200, RGB(120, 76, 38)},    {SetupCreationPicture, 129, 239, RGB(0, 96, 96)},
        {SetupComputerPicture, 0, 0, RGB(255, 0, 255)},       {SetupComputerPicture, 60, 30, RGB(32, 64, 160)},
        {SetupComputerPicture, 65, 44, RGB(64, 200, 64)},     {SetupComputerPicture, 43, 53, RGB(184, 176, 152)},
        {SetupComputerPicture, 30, 10, RGB(224, 224, 224)},   {SetupComputerPicture, 27, 26, RGB(255, 255, 96)},
        {SetupComputerPicture, 40, 72, RGB(216, 208, 184)},   {SetupComputerPicture, 87, 74, RGB(255, 0, 255)},
        {SetUpComputerMaskPicture, 0, 0, RGB(0, 0, 0)},       {SetUpComputerMaskPicture, 60, 30, RGB(255, 255, 255)},
    };
    // Each sample goes to its own pixel two columns apart on row 0: the 18 samples land at x = 0,
    // 2, and so on up to 34, inside the picture's 124-pixel width.
    int at = 0;
    for (const auto& s : samples) {
        EXPECT_TRUE(form.blit(SetupPicture, at, 0, 1, 1, s.picture, s.x, s.y, platform::RasterOp::SrcCopy));
        at += 2;
    }
    form.setVisible(platform::kFormItself, true);
    form.repaint(platform::kFormItself);
    HDC dc = GetDC(form.controlWindow(SetupPicture));
    at = 0;
    for (const auto& s : samples) {
        // The picture id and source point are streamed so that a failure names the sample.
        EXPECT_EQ(GetPixel(dc, at, 0), s.colour) << "picture " << s.picture << " at " << s.x << "," << s.y;
        at += 2;
    }
    ReleaseDC(form.controlWindow(SetupPicture), dc);
}

// The form on a monitor of another DPI: the system sends the new DPI and a
// window rectangle for it, as when the user drags the window there.
class WizardFormDpiTest : public WizardFormTest, public ::testing::WithParamInterface<int> {
protected:
    // Scales the current frame's size by dpi / 96 while keeping its top-left corner. At 144 DPI a
    // 500-pixel-wide frame is suggested at 750. The new DPI is sent for both axes.
    void moveToDpi(int dpi) {
        RECT frame;
        GetWindowRect(form.window(), &frame);
        RECT suggested{frame.left, frame.top, frame.left + MulDiv(frame.right - frame.left, dpi, 96),
                       frame.top + MulDiv(frame.bottom - frame.top, dpi, 96)};
        SendMessageW(form.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    // Returns the font's logical height, which is negative when it gives the character height in
    // pixels.
    static LONG fontHeight(HWND control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
        return font.lfHeight;
    }
};

TEST_P(WizardFormDpiTest, ControlsFontsAndPicturesScaleToTheNewDpi) {
    using namespace client::mfrm;
    const int dpi = GetParam();
    // The fill is made before the DPI change, so the check below shows that existing drawing
    // survives the rescale.
    form.fillRectangle(SetupPicture, 0, 0, 1860, 3540, platform::rgbColour(255, 0, 0));
    moveToDpi(dpi);
    // The Next button: 85 x 25 at (380, 272) in the layout's pixels.
    struct Expected {
        int dpi;
        RECT next;
        LONG formFont, bigBoldFont;
        SIZE picture;
    };
    // At 144 DPI the Next button scales by 1.5: 465 * 1.5 = 697.5 rounds to 698, and the picture
    // becomes 124 * 1.5 = 186 by 354.
    const Expected table[] = {
        {96, {380, 272, 465, 297}, -11, -16, {124, 236}},
        {144, {570, 408, 698, 446}, -16, -24, {186, 354}},
        {192, {760, 544, 930, 594}, -21, -32, {248, 472}},
    };
    const auto* expected = std::find_if(std::begin(table), std::end(table), [&](auto& e) { return e.dpi == dpi; });
    // Every value given in the test instantiation needs a row in this table.
    ASSERT_NE(expected, std::end(table));
    const RECT next = rectInParent(form.controlWindow(GUINextCommand));
    EXPECT_EQ(next.left, expected->next.left);
    EXPECT_EQ(next.top, expected->next.top);
    EXPECT_EQ(next.right, expected->next.right);
    EXPECT_EQ(next.bottom, expected->next.bottom);
    EXPECT_EQ(fontHeight(form.controlWindow(GUINextCommand)), expected->formFont);
    EXPECT_EQ(fontHeight(form.controlWindow(GUI1WelcomeLabel)), expected->bigBoldFont);

    // The drawing programs see the layout's units whatever the screen.
    EXPECT_EQ(form.twipsPerPixelX(), 15);
    EXPECT_EQ(form.outerWidth(SetupPicture), 1860);
    EXPECT_EQ(form.pixelWidth(SetupCreationPicture), 130);

    // What was drawn on the visible picture fills it at its new size; an
    // image copied onto it is scaled with it, its colours kept inside
    // their regions.
    form.setVisible(platform::kFormItself, true);
    HWND picture = form.controlWindow(SetupPicture);
    RECT client;
    GetClientRect(picture, &client);
    EXPECT_EQ(client.right, expected->picture.cx);
    EXPECT_EQ(client.bottom, expected->picture.cy);
    form.repaint(SetupPicture);
    HDC dc = GetDC(picture);
    // The bottom-right pixel being red shows the drawing was scaled to fill the larger picture.
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(255, 0, 0));
    ReleaseDC(picture, dc);
    // The sky at (100, 40) and the floor at (60, 185) of the scene.
    EXPECT_TRUE(form.blit(SetupPicture, 0, 0, 124, 236, SetupCreationPicture, 0, 0, platform::RasterOp::SrcCopy));
    form.repaint(SetupPicture);
    dc = GetDC(picture);
    EXPECT_EQ(GetPixel(dc, MulDiv(100, dpi, 96), MulDiv(40, dpi, 96)), RGB(176, 216, 232));
    EXPECT_EQ(GetPixel(dc, MulDiv(60, dpi, 96), MulDiv(185, dpi, 96)), RGB(112, 70, 34));
    ReleaseDC(picture, dc);
}

// Every caption fits its control in the control's own font: a label's
// wrapped lines its height, a button's, check box's or frame's one line its
// width beside the box or inside the border (as drawn at 96 DPI: 16 pixels
// for the box and its gap, 4 for a button's border, 8 for a frame's).
TEST_P(WizardFormDpiTest, NoCaptionIsClipped) {
    const int dpi = GetParam();
    moveToDpi(dpi);
    for (const auto& spec : client::MfrmLayout().controls) {
        // Text boxes, pictures, lines and empty captions are skipped, since there is no caption
        // text to fit.
        if (spec.caption.empty() || spec.kind == ControlKind::TextBox || spec.kind == ControlKind::Picture ||
            spec.kind == ControlKind::Line)
            continue;
        SCOPED_TRACE(spec.caption);
        HWND control = form.controlWindow(spec.id);
        RECT client;
        GetClientRect(control, &client);
        // At 144 DPI a check box loses 24 pixels of room, a button 2 * 6 = 12, and a frame 2 * 12
        // = 24. The default branch takes frames and any other kind not skipped above.
        int room = client.right;
        UINT format = DT_CALCRECT | DT_NOPREFIX;
        switch (spec.kind) {
        case ControlKind::Label: format |= DT_WORDBREAK; break;
        case ControlKind::CheckBox: room -= MulDiv(16, dpi, 96); format |= DT_SINGLELINE; break;
        case ControlKind::Button: room -= 2 * MulDiv(4, dpi, 96); format |= DT_SINGLELINE; break;
        default: room -= 2 * MulDiv(8, dpi, 96); format |= DT_SINGLELINE; break;
        }
        wchar_t text[512] = {};
        // The caption is read from the window, so the check covers the text as the form actually
        // set it.
        GetWindowTextW(control, text, 512);
        HDC dc = GetDC(control);
        // The control's own font is selected before measuring, since the DC's default font would
        // give other sizes.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, room, 0};
        // DT_CALCRECT only measures: a word-wrapped label grows downward within the given width,
        // and a single line grows to its full width.
        DrawTextW(dc, text, -1, &needed, format);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        EXPECT_LE(needed.right, room);
        EXPECT_LE(needed.bottom, client.bottom);
    }
}

// Runs each DPI test at 100%, 150% and 200% of 96 DPI.
INSTANTIATE_TEST_SUITE_P(Dpi, WizardFormDpiTest, ::testing::Values(96, 144, 192));

} // namespace
