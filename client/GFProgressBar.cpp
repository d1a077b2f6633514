#include "client/GFProgressBar.h"

#include "shared/base/Rounding.h"

#include <cmath>

namespace client {

namespace {

constexpr int kTries = 8;

long long nearest(double v) { return shared::roundedWhole(v); }

} // namespace

void GFProgressBar::GFProgressBar_Init(platform::ControlId picture) {
    canvas_.setForeColour(picture, kFilledColour);
    canvas_.setBackColour(picture, kEmptyColour);
}

GFProgressBar::Tiling GFProgressBar::ComputeTiling(float W, float H) {
    Tiling t;
    float n = static_cast<float>(shared::floored(W / H));
    if (!(n >= 1) || n > 32767) return t;
    auto count = static_cast<std::int16_t>(n);
    float b = 0;
    // Look for a block count whose pitch divides the width in whole twips.
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        b = W / static_cast<float>(count);
        long long rb = nearest(b), rw = nearest(W);
        if (rb != 0 && rw % rb == 0) break;
        if (count == 32767) break;
        ++count;
    }
    // Look for a gap of a whole number of twips.
    float g = 0.15f;
    bool found = false;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        g += 0.025f;
        if (nearest(static_cast<double>(b) * g * 10000.0) % 10000 == 0) {
            found = true;
            break;
        }
    }
    if (!found) g = 0.35f;
    t.blocks = count;
    t.pitch = b;
    t.gapFactor = g;
    return t;
}

void GFProgressBar::GFProgressBar_Draw(const std::string& name, platform::ControlId picture, float percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const float px = static_cast<float>(canvas_.twipsPerPixelX());
    const float py = static_cast<float>(canvas_.twipsPerPixelY());
    const float scaleHeight = static_cast<float>(canvas_.scaleHeight(picture));
    const float W = static_cast<float>(canvas_.scaleWidth(picture)) - 2 * px;
    const float H = scaleHeight - 2 * py;
    // A picture too small for one block (narrower than high, or no height
    // left inside its border) shows no bar at all.
    if (W <= 0 || H <= 0) return;
    const Tiling t = ComputeTiling(W, H);
    if (t.blocks < 1) return;

    const float done = percent / 100.0f * W;
    std::int16_t filled = 0;
    for (int i = 1; i <= t.blocks; ++i)
        if (done >= static_cast<float>(i) * t.pitch) ++filled;
    if (GFProgressBar_GetDrawnBlockNumber(name) == filled) return;

    const platform::Colour fore = canvas_.foreColour(picture);
    const platform::Colour back = canvas_.backColour(picture);
    const float gap = t.pitch * t.gapFactor;
    for (int i = 1; i <= t.blocks; ++i) {
        float x1 = static_cast<float>(i - 1) * t.pitch + px;
        float x2 = static_cast<float>(i) * t.pitch + px - gap;
        canvas_.fillRectangle(picture, x1, py, x2, scaleHeight - 2 * py,
                              done >= static_cast<float>(i) * t.pitch ? fore : back);
    }
    form_.repaint(picture);
    GFProgressBar_SetDrawnBlockNumber(name, filled);
}

void GFProgressBar::GFProgressBar_SetDrawnBlockNumber(const std::string& name, std::int16_t blocks) {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            blocks_[i] = blocks;
            return;
        }
    if (names_.size() >= static_cast<std::size_t>(kMaxNames)) {
        machine_.messages.show("internal error in GFProgressBar_SetDrawnBlockNumber(): overflow !",
                               platform::MessageButtons::Ok, platform::MessageIcon::Exclamation,
                               "GFProgressBar");
        return;
    }
    names_.push_back(name);
    blocks_.push_back(blocks);
}

std::int16_t GFProgressBar::GFProgressBar_GetDrawnBlockNumber(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return blocks_[i];
    return -1;
}

} // namespace client
