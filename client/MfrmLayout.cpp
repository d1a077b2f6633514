/*
 * Builds the wizard form's design-time description from a constant table instead of per-control
 * code. MfrmLayout walks kRows in order and copies each row into a ControlSpec, then patches it: a
 * caption from the text table when kCaptions lists the id, the carried licence for the licence
 * box, a font from the row's font code, booleans from the flag bits, and pixel-to-twips sizing for
 * the hidden animation pictures. The table and the loop share only the Font and Flag codes, so a
 * new flag needs both a row value and a branch in the loop.
 */
#include "client/MfrmLayout.h"

#include "client/MfrmControls.h"
#include "client/MfrmImages.h"
#include "client/pack/CarriedTexts.h"
#include "shared/texts/Texts.h"

#include <cstdint>

namespace client {

using namespace mfrm;
using platform::ControlKind;
using platform::ControlSpec;

namespace {

// The layout as data, one row a control: a table is a fraction of the code
// that builds each control with its own calls, and the setup program's size
// is limited.
enum Font : std::uint8_t { kFormFont, kBigBold, kStatus };
// Bits that are combined with |, so one row can carry several; the scene surface uses kHidden |
// kSceneColour, which is 24.
enum Flag : std::uint8_t {
    kChecked = 1,
    kMultiLineReadOnly = 2,
    kBorder = 4,
    kHidden = 8,     // a picture sized for its image (pixels) below the pages
    kSceneColour = 16,
    kInFrame = 32,   // inside the target folder frame
};

// The controls whose design-time caption is a text of the table (the
// setup's own words when it carries them).
constexpr struct {
    // Compared against Row::id in MfrmLayout's lookup, so an id listed here but missing from kRows
    // has no effect.
    std::int16_t id;
    texts::TextId text;
} kCaptions[] = {
    {GUI1WelcomeLabel, texts::TextId::Page1Welcome},
    {GUI2LicenseLabel, texts::TextId::Page2Caption},
    {GUI2LicenseCheck, texts::TextId::Page2Accept},
    {GUI3UserDirFrame, texts::TextId::Page3Caption},
    {GUI3UserDirBrowseCommand, texts::TextId::Page3Browse},
    {GUI4InstallCommand, texts::TextId::Page4Install},
    {GUI5StartMenuFolderEnabledCheck, texts::TextId::Page5StartMenu},
    {GUI5CreateDesktopShortCutCheck, texts::TextId::Page5Desktop},
    {GUI6LaunchCheck, texts::TextId::Page6Launch},
    {GUIAbortCommand, texts::TextId::ButtonAbort},
    {GUIBackCommand, texts::TextId::ButtonBack},
    {GUINextCommand, texts::TextId::ButtonNext},
};

// Positions and sizes are in twips, relative to the form, or to GUI3UserDirFrame when kInFrame is
// set (hence the small left of 120 for the folder box).
struct Row {
    std::int16_t id;
    ControlKind kind;
    std::int16_t left, top, width, height; // kHidden: width and height in pixels
    const char* caption;
    std::uint8_t font;
    std::uint8_t flags;
    // A bitmap resource id from client/MfrmImages.h; rows without an image carry 0.
    std::uint8_t image;
    std::uint8_t lineColour; // a line's system colour, 0 for none
};

// Each row becomes one entry of form.controls, in this order.
constexpr Row kRows[] = {
    {GUI1WelcomeLabel, ControlKind::Label, 2460, 780, 4515, 435, "", kBigBold, 0, 0, 0},
    {GUI1IntroLabel, ControlKind::Label, 2460, 1740, 4515, 795, "[...]", kFormFont, 0, 0, 0},
    {GUI1NextLabel, ControlKind::Label, 2460, 2700, 4515, 915, "", kFormFont, 0, 0, 0},

    {GUI2LicenseLabel, ControlKind::Label, 2460, 180, 4515, 255, "",
     kFormFont, 0, 0, 0},
    // Read-only: the agreement is shown, not edited.
    {GUI2LicenseText, ControlKind::TextBox, 2460, 480, 4515, 2775, "", kFormFont, kMultiLineReadOnly,
     0, 0},
    {GUI2LicenseCheck, ControlKind::CheckBox, 2460, 3360, 4515, 255, "", kFormFont, 0,
     0, 0},

    {GUI3Label, ControlKind::Label, 2460, 180, 4260, 1875, "", kFormFont, 0, 0, 0},
    {GUI3UserDirFrame, ControlKind::Frame, 2460, 2340, 4215, 855, "",
     kFormFont, 0, 0, 0},
    {GUI3UserDirText, ControlKind::TextBox, 120, 360, 2775, 315, "", kFormFont, kInFrame, 0, 0},
    {GUI3UserDirBrowseCommand, ControlKind::Button, 3000, 360, 1095, 315, "", kFormFont, kInFrame, 0, 0},

    {GUI4Label, ControlKind::Label, 2460, 180, 4275, 1575, "", kFormFont, 0, 0, 0},
    {GUI4InstallCommand, ControlKind::Button, 2460, 1320, 1335, 375, "", kFormFont, 0, 0, 0},
    {GUI4ProgressLabel, ControlKind::Label, 2460, 1920, 4215, 255, "", kStatus, 0, 0, 0},
    {GUI4ProgressBarPicture, ControlKind::Picture, 2460, 2340, 4215, 255, "", kFormFont, kBorder, 0, 0},
    {GUI4SpaceRequiredLabel, ControlKind::Label, 2460, 3000, 4515, 255, "[...]", kStatus, 0, 0, 0},
    {GUI4SpaceAvailableLabel, ControlKind::Label, 2460, 3360, 4515, 255, "[...]", kStatus, 0, 0, 0},

    {GUI5Label, ControlKind::Label, 2460, 180, 4215, 1575, "", kFormFont, 0, 0, 0},
    {GUI5StartMenuFolderEnabledCheck, ControlKind::CheckBox, 2460, 1860, 3195, 195, "",
     kFormFont, kChecked, 0, 0},
    {GUI5StartMenuFolderNameText, ControlKind::TextBox, 2460, 2280, 3195, 285, "", kFormFont, 0, 0, 0},
    {GUI5CreateDesktopShortCutCheck, ControlKind::CheckBox, 2460, 2820, 3195, 195, "",
     kFormFont, kChecked, 0, 0},

    {GUI6Label, ControlKind::Label, 2460, 180, 4215, 1575, "", kFormFont, 0, 0, 0},
    {GUI6LaunchCheck, ControlKind::CheckBox, 2460, 2820, 3195, 195, "", kFormFont, kChecked, 0, 0},

    {SetupPicture, ControlKind::Picture, 180, 180, 1860, 3540, "", kFormFont, kSceneColour, 0, 0},
    {GUIAbortCommand, ControlKind::Button, 2520, 4080, 1275, 375, "", kFormFont, 0, 0, 0},
    {GUIBackCommand, ControlKind::Button, 4320, 4080, 1275, 375, "", kFormFont, 0, 0, 0},
    {GUINextCommand, ControlKind::Button, 5700, 4080, 1275, 375, "", kFormFont, 0, 0, 0},

    // Lines: their two end points x1, y1, x2, y2.
    {GUILine1, ControlKind::Line, 180, 3900, 6960, 3900, "", kFormFont, 0, 0, 21},
    {GUILine2, ControlKind::Line, 195, 3915, 6975, 3915, "", kFormFont, 0, 0, 22},

    {SetupCreationPicture, ControlKind::Picture, 180, 0, 130, 240, "", kFormFont, kHidden | kSceneColour,
     MFRM_IMAGE_SCENE, 0},
    {SetupComputerPicture, ControlKind::Picture, 2280, 0, 88, 75, "", kFormFont, kHidden, MFRM_IMAGE_COMPUTER, 0},
    {SetUpComputerMaskPicture, ControlKind::Picture, 3720, 0, 88, 75, "", kFormFont, kHidden,
     MFRM_IMAGE_COMPUTER_MASK, 0},
};

} // namespace

platform::FormSpec MfrmLayout() {
    platform::FormSpec form;
    form.caption = "Setup";
    form.clientWidth = 7155;
    form.clientHeight = 4575;
    form.font = {"MS Sans Serif", 8, false};

    for (const Row& row : kRows) {
        ControlSpec c;
        c.id = row.id;
        c.kind = row.kind;
        c.left = row.left;
        c.top = row.top;
        c.width = row.width;
        c.height = row.height;
        c.caption = row.caption;
        // A match replaces the row's own caption, so a caption written in kRows survives only for
        // ids not listed in kCaptions, such as the "[...]" placeholders.
        for (const auto& caption : kCaptions)
            if (caption.id == row.id) c.caption = texts::Text(caption.text);
        // The licence box takes the agreement the setup file carries, read after
        // Setup_LoadCarriedTexts has applied it.
        if (row.id == GUI2LicenseText) c.caption = pack::CarriedTexts_Licence();
        // kFormFont assigns nothing here, so those controls keep whatever font ControlSpec starts
        // with.
        if (row.font == kBigBold) c.font = {"Arial", 12, true};
        if (row.font == kStatus) c.font = {"MS Sans Serif", 9.75, false};
        c.checked = row.flags & kChecked;
        // One flag sets both, because the table only ever needs the two together.
        c.multiLine = c.readOnly = row.flags & kMultiLineReadOnly;
        c.border = row.flags & kBorder;
        if (row.flags & kInFrame) c.container = GUI3UserDirFrame;
        // The row's top of 0 is replaced by 4320, while its left is kept, so the three surfaces
        // sit side by side at x 180, 2280 and 3720.
        if (row.flags & kHidden) {
            // Sized for its image at 15 twips per pixel, below the pages;
            // the window layer gives a picture with an image the image's
            // own size.
            c.top = 4320;
            // 15 twips per pixel: the 88 by 75 pixel computer images become 1320 by 1125 twips,
            // and the 130 by 240 scene becomes 1950 by 3600.
            c.width *= 15;
            c.height *= 15;
            c.visible = false;
        }
        c.image = row.image;
        // Both the visible SetupPicture and the hidden scene surface get the same RGB(0, 128, 128)
        // background.
        if (row.flags & kSceneColour) {
            c.hasBackColour = true;
            c.backColour = platform::rgbColour(0, 128, 128);
        }
        // A line's colour is stored in backColour without setting hasBackColour; the two lines get
        // system colours 21 and 22.
        if (row.lineColour != 0) c.backColour = platform::systemColour(row.lineColour);
        // The abort button is the only control given a tool tip.
        if (row.id == GUIAbortCommand) c.toolTip = texts::Text(texts::TextId::ButtonAbortTip);
        form.controls.push_back(std::move(c));
    }
    return form;
}

} // namespace client
