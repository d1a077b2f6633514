// Forms and their controls as the core's form logic sees them: in place of
// the forms runtime the programs were designed for. A form's controls are
// named by small integer ids that the form logic defines; the Win32 layer
// creates the real windows for them and routes their events (click, change,
// close) back to the form logic's handlers. Tests use an in-memory form.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using ControlId = int;
// The form itself, for caption, visibility and enabled state.
inline constexpr ControlId kFormItself = 0;

class Form {
public:
    virtual ~Form() = default;
    // Caption of a label, button, check box, frame or the form; text of a text box.
    virtual void setText(ControlId control, const std::string& text) = 0;
    virtual std::string text(ControlId control) = 0;
    virtual void setVisible(ControlId control, bool visible) = 0;
    virtual bool isVisible(ControlId control) = 0;
    virtual void setEnabled(ControlId control, bool enabled) = 0;
    virtual bool isEnabled(ControlId control) = 0;
    // Check boxes.
    virtual void setChecked(ControlId control, bool checked) = 0;
    virtual bool isChecked(ControlId control) = 0;
    // Text boxes: the character shown for each typed one, or '\0' for none.
    virtual void setMaskCharacter(ControlId control, char mask) = 0;
    // Paints now (the control, or the whole form with kFormItself).
    virtual void repaint(ControlId control) = 0;
};

// What the window layer tells the form logic. Click: buttons, check boxes
// (after the check state changed) and pictures; change: text boxes, for the
// program's own changes too; close: the window's close box, answering true
// to keep the window open.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void click(ControlId control) { (void)control; }
    virtual void change(ControlId control) { (void)control; }
    virtual bool closeRequested() { return false; }
};

} // namespace platform
