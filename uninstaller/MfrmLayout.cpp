/*
 * Builds the progress window's description, with its texts taken when it is called. The icon sits
 * at 300,300 and is 480 square. The label starts at 1080, which is 300 + 480 + a 300 gap. Its top
 * is 420 and its height 255, so its middle (about 547) lines up with the icon's middle (540).
 */
#include "uninstaller/MfrmLayout.h"

#include "uninstaller/Mfrm.h"
#include "uninstaller/MfrmControls.h"
#include "shared/texts/Texts.h"

namespace uninstaller {

using namespace mfrm;

platform::FormSpec MfrmLayout() {
    // A small progress window: the program's icon, and the one line beside it.
    platform::FormSpec form;
    form.caption = texts::Text(texts::TextId::UninstallTitle);
    form.clientWidth = 5040;
    form.clientHeight = 1080;
    form.font = {"MS Sans Serif", 8, false};

    platform::ControlSpec image;
    image.id = Image1;
    image.kind = platform::ControlKind::Picture;
    image.left = 300;
    image.top = 300;
    image.width = 480;  // 32 pixels at 15 twips each
    image.height = 480;
    image.icon = kProgramIcon;
    form.controls.push_back(image);

    platform::ControlSpec label;
    label.id = Label1;
    label.kind = platform::ControlKind::Label;
    label.left = 1080;
    label.top = 420;
    label.width = 3720;
    label.height = 255;
    label.caption = texts::Text(texts::TextId::UninstallWait);
    label.font = {"MS Sans Serif", 9.75, false};
    form.controls.push_back(label);
    return form;
}

} // namespace uninstaller
