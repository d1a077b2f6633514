#include "client/GFPalette.h"

namespace client {

void GFPalette::Palette_AddControl(int, platform::ControlId control, std::int16_t palette) {
    if (entries_.size() >= static_cast<std::size_t>(kMaxEntries)) {
        machine_.messages.show("internal error in Palette_AddControl() (GFPalette): overflow !",
                               platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                               machine_.processes.program().applicationTitle);
        return;
    }
    entries_.push_back({control, palette});
}

void GFPalette::Palette_Show(int, std::int16_t palette) {
    current_ = palette;
    for (const Entry& e : entries_) form_.setVisible(e.control, false);
    for (const Entry& e : entries_)
        if (e.palette == palette) form_.setVisible(e.control, true);
}

std::int16_t GFPalette::Palette_GetCurrent(int) const { return current_; }

} // namespace client
