// The block-style progress bar of the install page, drawn into a picture
// box as a row of equal blocks that tile its width. Each bar has a name; the
// number of filled blocks last drawn under a name is remembered, and a draw
// that would not change it paints nothing.
#pragma once

#include "shared/platform/Canvas.h"
#include "shared/platform/Forms.h"
#include "shared/platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace client {

class GFProgressBar {
public:
    static constexpr std::int16_t kMaxNames = 32767;
    // Selection highlight for filled blocks, button face for empty ones.
    static constexpr platform::Colour kFilledColour = platform::systemColour(13);
    static constexpr platform::Colour kEmptyColour = platform::systemColour(15);

    GFProgressBar(platform::Form& form, platform::Canvas& canvas, platform::Machine& machine)
        : form_(form), canvas_(canvas), machine_(machine) {}

    // Colours of a picture about to carry a bar (its drawing persists anyway).
    void GFProgressBar_Init(platform::ControlId picture);
    void GFProgressBar_Draw(const std::string& name, platform::ControlId picture, float percent);
    void GFProgressBar_SetDrawnBlockNumber(const std::string& name, std::int16_t blocks);
    // -1 for a name never drawn.
    std::int16_t GFProgressBar_GetDrawnBlockNumber(const std::string& name) const;

    // Block count, pitch and gap factor for a usable width and height (twips).
    struct Tiling {
        std::int16_t blocks = 0;
        float pitch = 0;      // b
        float gapFactor = 0;  // g
    };
    static Tiling ComputeTiling(float usableWidth, float usableHeight);

private:
    platform::Form& form_;
    platform::Canvas& canvas_;
    platform::Machine& machine_;
    std::vector<std::string> names_;
    std::vector<std::int16_t> blocks_;
};

} // namespace client
