// Named groups ("palettes") of controls: showing a palette hides every
// grouped control, then shows the controls of that one group. The wizard
// uses one palette per page.
#pragma once

#include "shared/platform/Forms.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <vector>

namespace client {

class GFPalette {
public:
    static constexpr std::int16_t kMaxEntries = 32767;

    GFPalette(platform::Form& form, platform::Machine& machine) : form_(form), machine_(machine) {}

    // Every routine takes a set number; there is one set, and the number is
    // not otherwise used.
    void Palette_AddControl(int set, platform::ControlId control, std::int16_t palette);
    void Palette_Show(int set, std::int16_t palette);
    // The palette shown last; 0 before the first show.
    std::int16_t Palette_GetCurrent(int set) const;

    std::int16_t count() const { return static_cast<std::int16_t>(entries_.size()); }

private:
    struct Entry {
        platform::ControlId control;
        std::int16_t palette;
    };
    platform::Form& form_;
    platform::Machine& machine_;
    std::vector<Entry> entries_;
    std::int16_t current_ = 0;
};

} // namespace client
