/*
 * Builds the extractor window's layout as fixed numbers: a client area of 5160 by 1560 with the
 * label, the text box and the Ok button stacked from top to bottom.
 */
#include "client/pack/SPACKCfrmLayout.h"

#include "client/pack/Extractor.h"

namespace pack {

platform::FormSpec SPACKCfrm_Layout() {
    platform::FormSpec spec;
    spec.clientWidth = 5160;
    spec.clientHeight = 1560;
    platform::ControlSpec label;
    label.id = SPACKCfrm::l1;
    label.kind = platform::ControlKind::Label;
    // Label and text box keep a 120 margin on both sides: 120 + 4920 = 5040, which is 120 short of
    // the width 5160.
    label.left = 120, label.top = 120, label.width = 4920, label.height = 300;
    platform::ControlSpec text;
    text.id = SPACKCfrm::t1;
    text.kind = platform::ControlKind::TextBox;
    text.left = 120, text.top = 480, text.width = 4920, text.height = 330;
    platform::ControlSpec ok;
    ok.id = SPACKCfrm::c1;
    ok.kind = platform::ControlKind::Button;
    ok.caption = "Ok";
    // The button's right edge, 3840 + 1200 = 5040, lines up with the controls above, and its
    // bottom at 1380 leaves 180 to the client area's bottom.
    ok.left = 3840, ok.top = 960, ok.width = 1200, ok.height = 420;
    spec.controls = {label, text, ok};
    return spec;
}

} // namespace pack
