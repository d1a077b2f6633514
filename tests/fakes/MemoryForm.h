// A form in memory: every control id that is used exists, with its text,
// visibility, enabled and checked state and mask character. Tests read and
// set them directly, as a user or the driver would.
#pragma once

#include "shared/platform/Forms.h"

#include <functional>
#include <map>
#include <vector>

namespace fakes {

class MemoryForm final : public platform::Form {
public:
    struct Control {
        std::string text;
        bool visible = true;
        bool enabled = true;
        bool checked = false;
        char mask = '\0';
        int repaints = 0;
    };
    std::map<platform::ControlId, Control> controls;
    // Every setText, in order, for tests that care about intermediate texts.
    std::vector<std::pair<platform::ControlId, std::string>> textLog;
    // Called after the form logic changes a control's text (the runtime's
    // change event fires for program changes too).
    std::function<void(platform::ControlId)> onTextChanged;

    Control& control(platform::ControlId id) { return controls[id]; }

    void setText(platform::ControlId id, const std::string& text) override {
        controls[id].text = text;
        textLog.emplace_back(id, text);
        if (onTextChanged) onTextChanged(id);
    }
    std::string text(platform::ControlId id) override { return controls[id].text; }
    void setVisible(platform::ControlId id, bool v) override { controls[id].visible = v; }
    bool isVisible(platform::ControlId id) override { return controls[id].visible; }
    void setEnabled(platform::ControlId id, bool e) override { controls[id].enabled = e; }
    bool isEnabled(platform::ControlId id) override { return controls[id].enabled; }
    void setChecked(platform::ControlId id, bool c) override { controls[id].checked = c; }
    bool isChecked(platform::ControlId id) override { return controls[id].checked; }
    void setMaskCharacter(platform::ControlId id, char m) override { controls[id].mask = m; }
    void repaint(platform::ControlId id) override { ++controls[id].repaints; }
};

} // namespace fakes
