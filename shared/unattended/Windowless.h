// A form and its pictures with no window behind them, for form logic that
// runs unattended: controls keep their texts and states from the layout on,
// and nothing is ever drawn or shown.
#pragma once

#include "shared/platform/Canvas.h"
#include "shared/platform/FormLayout.h"
#include "shared/platform/Forms.h"

#include "shared/base/SmallMap.h"

namespace shared {

// Keeps each control's text, visibility, enabled and checked state in a map keyed by control id
// and filled from the layout, so each getter returns what the layout or a later setter left there.
class WindowlessForm final : public platform::Form {
public:
    explicit WindowlessForm(const platform::FormSpec& layout) {
        // The form itself takes the layout's caption and starts hidden and unchecked; each control
        // keeps its layout caption, visibility and check; all start enabled.
        controls_[platform::kFormItself] = {layout.caption, false, true, false};
        for (const platform::ControlSpec& c : layout.controls) controls_[c.id] = {c.caption, c.visible, true, c.checked};
    }
    void setText(platform::ControlId id, const std::string& text) override { controls_[id].text = text; }
    std::string text(platform::ControlId id) override { return controls_[id].text; }
    void setVisible(platform::ControlId id, bool visible) override { controls_[id].visible = visible; }
    bool isVisible(platform::ControlId id) override { return controls_[id].visible; }
    void setEnabled(platform::ControlId id, bool enabled) override { controls_[id].enabled = enabled; }
    bool isEnabled(platform::ControlId id) override { return controls_[id].enabled; }
    void setChecked(platform::ControlId id, bool checked) override { controls_[id].checked = checked; }
    bool isChecked(platform::ControlId id) override { return controls_[id].checked; }
    // With no window, there is no mask to set and nothing to repaint, so both do nothing.
    void setMaskCharacter(platform::ControlId, char) override {}
    void repaint(platform::ControlId) override {}

private:
    // Defaults for a control that is given no state: empty text, visible, enabled, unchecked.
    struct Control {
        std::string text;
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };
    SmallMap<platform::ControlId, Control> controls_;
};

// Pictures of no size: a progress bar has no room for a block and draws
// nothing.
class WindowlessCanvas final : public platform::Canvas {
public:
    // 15 twips a pixel is the ratio at 96 dots per inch (1440 twips an inch), so sums that turn
    // twips into pixels still divide by a real value while every size below is 0.
    int twipsPerPixelX() override { return 15; }
    int twipsPerPixelY() override { return 15; }
    int scaleWidth(platform::ControlId) override { return 0; }
    int scaleHeight(platform::ControlId) override { return 0; }
    int outerWidth(platform::ControlId) override { return 0; }
    int outerHeight(platform::ControlId) override { return 0; }
    int pixelWidth(platform::ControlId) override { return 0; }
    int pixelHeight(platform::ControlId) override { return 0; }
    // Colours always read as 0, and the setters drop what they are given.
    platform::Colour foreColour(platform::ControlId) override { return 0; }
    void setForeColour(platform::ControlId, platform::Colour) override {}
    platform::Colour backColour(platform::ControlId) override { return 0; }
    void setBackColour(platform::ControlId, platform::Colour) override {}
    void fillRectangle(platform::ControlId, double, double, double, double, platform::Colour) override {}
    void clear(platform::ControlId) override {}
    // Nothing is copied; false reports that the blit did not happen.
    bool blit(platform::ControlId, int, int, int, int, platform::ControlId, int, int, platform::RasterOp) override {
        return false;
    }
};

} // namespace shared
