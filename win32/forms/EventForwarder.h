// A form's window is created before the form logic that answers its events
// (the logic needs the window); this passes the events on once the logic is
// there and drops those that come before.
#pragma once

#include "shared/platform/Forms.h"

namespace win32forms {

class EventForwarder final : public platform::FormEvents {
public:
    platform::FormEvents* target = nullptr;
    void click(platform::ControlId control) override {
        if (target) target->click(control);
    }
    void change(platform::ControlId control) override {
        if (target) target->change(control);
    }
    bool closeRequested() override { return target && target->closeRequested(); }
};

} // namespace win32forms
