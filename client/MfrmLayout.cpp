#include "client/MfrmLayout.h"

#include "client/LicenseText.h"
#include "client/MfrmControls.h"
#include "client/MfrmImages.h"

namespace client {

using namespace mfrm;
using platform::ControlKind;
using platform::ControlSpec;
using platform::FontSpec;

namespace {

ControlSpec control(platform::ControlId id, ControlKind kind, int left, int top, int width, int height,
                    std::string caption = {}) {
    ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.caption = std::move(caption);
    return c;
}

ControlSpec withFont(ControlSpec c, FontSpec font) {
    c.font = std::move(font);
    return c;
}

ControlSpec checked(ControlSpec c) {
    c.checked = true;
    return c;
}

ControlSpec hiddenPicture(platform::ControlId id, int left, int widthPx, int heightPx, int image) {
    // Sized for its image at 15 twips per pixel; the window layer gives a
    // picture with an image the image's own size.
    ControlSpec c = control(id, ControlKind::Picture, left, 4320, widthPx * 15, heightPx * 15);
    c.visible = false;
    c.image = image;
    return c;
}

} // namespace

platform::FormSpec MfrmLayout() {
    const FontSpec bigBold{"Arial", 12, true};
    const FontSpec status{"MS Sans Serif", 9.75, false};

    platform::FormSpec form;
    form.caption = "Setup";
    form.clientWidth = 7155;
    form.clientHeight = 4575;
    form.font = {"MS Sans Serif", 8, false};

    auto& c = form.controls;
    c.push_back(withFont(control(GUI1WelcomeLabel, ControlKind::Label, 2460, 780, 4515, 435, "Welcome!"), bigBold));
    c.push_back(control(GUI1IntroLabel, ControlKind::Label, 2460, 1740, 4515, 795, "[...]"));
    c.push_back(control(GUI1NextLabel, ControlKind::Label, 2460, 2700, 4515, 915));

    c.push_back(control(GUI2LicenseLabel, ControlKind::Label, 2460, 180, 4515, 255,
                        "Please read the license agreement carefully:"));
    ControlSpec license = control(GUI2LicenseText, ControlKind::TextBox, 2460, 480, 4515, 2775, kLicenseAgreement);
    license.multiLine = true;
    // Read-only: the agreement is shown, not edited.
    license.readOnly = true;
    c.push_back(license);
    c.push_back(control(GUI2LicenseCheck, ControlKind::CheckBox, 2460, 3360, 4515, 255,
                        "I accept the license agreement"));

    c.push_back(control(GUI3Label, ControlKind::Label, 2460, 180, 4260, 1875));
    c.push_back(control(GUI3UserDirFrame, ControlKind::Frame, 2460, 2340, 4215, 855,
                        "Please select installation directory:"));
    ControlSpec dirText = control(GUI3UserDirText, ControlKind::TextBox, 120, 360, 2775, 315);
    dirText.container = GUI3UserDirFrame;
    c.push_back(dirText);
    ControlSpec browse = control(GUI3UserDirBrowseCommand, ControlKind::Button, 3000, 360, 1095, 315, "Browse...");
    browse.container = GUI3UserDirFrame;
    c.push_back(browse);

    c.push_back(control(GUI4Label, ControlKind::Label, 2460, 180, 4275, 1575));
    c.push_back(control(GUI4InstallCommand, ControlKind::Button, 2460, 1320, 1335, 375, "Install now"));
    c.push_back(withFont(control(GUI4ProgressLabel, ControlKind::Label, 2460, 1920, 4215, 255), status));
    ControlSpec bar = control(GUI4ProgressBarPicture, ControlKind::Picture, 2460, 2340, 4215, 255);
    bar.border = true;
    c.push_back(bar);
    c.push_back(withFont(control(GUI4SpaceRequiredLabel, ControlKind::Label, 2460, 3000, 4515, 255, "[...]"), status));
    c.push_back(withFont(control(GUI4SpaceAvailableLabel, ControlKind::Label, 2460, 3360, 4515, 255, "[...]"), status));

    c.push_back(control(GUI5Label, ControlKind::Label, 2460, 180, 4215, 1575));
    c.push_back(checked(control(GUI5StartMenuFolderEnabledCheck, ControlKind::CheckBox, 2460, 1860, 3195, 195,
                                "Create Start Menu folder:")));
    c.push_back(control(GUI5StartMenuFolderNameText, ControlKind::TextBox, 2460, 2280, 3195, 285));
    c.push_back(checked(control(GUI5CreateDesktopShortCutCheck, ControlKind::CheckBox, 2460, 2820, 3195, 195,
                                "Create desktop shortcut")));

    c.push_back(control(GUI6Label, ControlKind::Label, 2460, 180, 4215, 1575));
    c.push_back(checked(control(GUI6LaunchCheck, ControlKind::CheckBox, 2460, 2820, 3195, 195,
                                "Launch program file")));

    ControlSpec picture = control(SetupPicture, ControlKind::Picture, 180, 180, 1860, 3540);
    picture.hasBackColour = true;
    picture.backColour = platform::rgbColour(0, 128, 128);
    c.push_back(picture);
    ControlSpec abort = control(GUIAbortCommand, ControlKind::Button, 2520, 4080, 1275, 375, "Abort");
    abort.toolTip = "press to leave Setup without installing";
    c.push_back(abort);
    c.push_back(control(GUIBackCommand, ControlKind::Button, 4320, 4080, 1275, 375, "< Back"));
    c.push_back(control(GUINextCommand, ControlKind::Button, 5700, 4080, 1275, 375, "Next >"));

    ControlSpec line1 = control(GUILine1, ControlKind::Line, 180, 3900, 6960, 3900);
    line1.backColour = platform::systemColour(21);
    c.push_back(line1);
    ControlSpec line2 = control(GUILine2, ControlKind::Line, 195, 3915, 6975, 3915);
    line2.backColour = platform::systemColour(22);
    c.push_back(line2);

    ControlSpec scene = hiddenPicture(SetupCreationPicture, 180, 130, 240, MFRM_IMAGE_SCENE);
    scene.hasBackColour = true;
    scene.backColour = platform::rgbColour(0, 128, 128);
    c.push_back(scene);
    c.push_back(hiddenPicture(SetupComputerPicture, 2280, 88, 75, MFRM_IMAGE_COMPUTER));
    c.push_back(hiddenPicture(SetUpComputerMaskPicture, 3720, 88, 75, MFRM_IMAGE_COMPUTER_MASK));
    return form;
}

} // namespace client
