// A form described as a table of controls, for the window layer to build:
// every control with its fixed id, kind, position in twips and design-time
// state. Containers (frames) hold controls positioned relative to them.
#pragma once

#include "shared/platform/Canvas.h"
#include "shared/platform/Forms.h"

#include <string>
#include <vector>

namespace platform {

enum class ControlKind { Label, TextBox, CheckBox, Frame, Button, Picture, Line };

struct FontSpec {
    std::string face;  // empty: the form's default font
    double points = 0;
    bool bold = false;
};

struct ControlSpec {
    ControlId id = 0;
    ControlKind kind = ControlKind::Label;
    // Left, top, width, height in twips (relative to the container); for a
    // line its two end points x1, y1, x2, y2.
    int left = 0, top = 0, width = 0, height = 0;
    std::string caption;  // caption, or the text of a text box
    ControlId container = kFormItself;
    FontSpec font;
    bool visible = true;
    bool checked = false;      // check boxes
    bool multiLine = false;    // text boxes: several lines with a vertical scroll bar
    bool readOnly = false;     // text boxes
    bool border = false;       // pictures: sunken 3-D border
    bool hasBackColour = false;
    Colour backColour = 0;     // pictures; the colour of a line
    int image = 0;             // pictures: resource id of a bitmap, 0 for none
    int icon = 0;              // pictures: resource id of an icon drawn at the top left, 0 for none
    std::string toolTip;
};

struct FormSpec {
    std::string caption;
    int clientWidth = 0, clientHeight = 0;  // twips
    FontSpec font;                           // default font of the controls
    std::vector<ControlSpec> controls;
};

} // namespace platform
