// Picture boxes in memory: each picture is a buffer of pixels with its
// colours and an optional image, drawn on exactly as the window layer draws
// (twips converted to pixels, raster operations on the colour values). Every
// fill and blit is also logged for tests that check what was drawn.
#pragma once

#include "shared/platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace fakes {

// Pictures live in a map keyed by control id; every method but blit uses map::at, which throws for
// an unknown id, so each picture must be added with addPicture before it is used.
class MemoryCanvas final : public platform::Canvas {
public:
    struct Fill {
        double x1, y1, x2, y2;
        platform::Colour colour;
    };
    struct Blit {
        platform::ControlId destination;
        int x, y, width, height;
        platform::ControlId source;
        int sourceX, sourceY;
        platform::RasterOp op;
    };
    struct Picture {
        int width = 0, height = 0;  // inner size, pixels
        int border = 0;             // pixels on each side
        platform::Colour fore = 0;
        platform::Colour back = 0xFFFFFF;
        std::vector<platform::Colour> pixels;
        int imageWidth = 0, imageHeight = 0;
        std::vector<platform::Colour> image;  // drawn at (0, 0) by clear()
        std::vector<Fill> fills;
        int clears = 0;

        // Row-major index y * width + x with no bounds check, so callers clip first.
        platform::Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };

    int tppX = 15, tppY = 15;
    std::map<platform::ControlId, Picture> pictures;
    std::vector<Blit> blits;

    // An existing entry keeps its colours, image and logs, but its pixels are resized and painted
    // in its current back colour (white for a new one); the image is laid on only by setImage,
    // clear or a back-colour change.
    Picture& addPicture(platform::ControlId id, int width, int height, int border = 0) {
        Picture& p = pictures[id];
        p.width = width;
        p.height = height;
        p.border = border;
        p.pixels.assign(static_cast<std::size_t>(width) * height, p.back);
        return p;
    }
    // The image is painted at once, clipped to the picture's size.
    void setImage(platform::ControlId id, int width, int height, std::vector<platform::Colour> image) {
        Picture& p = pictures.at(id);
        p.imageWidth = width;
        p.imageHeight = height;
        p.image = std::move(image);
        paintBackground(p);
    }

    int twipsPerPixelX() override { return tppX; }
    int twipsPerPixelY() override { return tppY; }
    // Sizes are given in twips: a picture 200 pixels wide at 15 twips a pixel scales to 3000.
    int scaleWidth(platform::ControlId id) override { return pictures.at(id).width * tppX; }
    int scaleHeight(platform::ControlId id) override { return pictures.at(id).height * tppY; }
    // The outer size adds the border on both sides: 200 pixels with a 2-pixel border give (200 +
    // 4) * 15 = 3060 twips.
    int outerWidth(platform::ControlId id) override {
        const Picture& p = pictures.at(id);
        return (p.width + 2 * p.border) * tppX;
    }
    int outerHeight(platform::ControlId id) override {
        const Picture& p = pictures.at(id);
        return (p.height + 2 * p.border) * tppY;
    }
    int pixelWidth(platform::ControlId id) override { return pictures.at(id).width; }
    int pixelHeight(platform::ControlId id) override { return pictures.at(id).height; }

    platform::Colour foreColour(platform::ControlId id) override { return pictures.at(id).fore; }
    void setForeColour(platform::ControlId id, platform::Colour c) override { pictures.at(id).fore = c; }
    platform::Colour backColour(platform::ControlId id) override { return pictures.at(id).back; }
    // A new back colour repaints the whole picture, wiping earlier fills and blits.
    void setBackColour(platform::ControlId id, platform::Colour c) override {
        Picture& p = pictures.at(id);
        p.back = c;
        paintBackground(p);
    }

    void fillRectangle(platform::ControlId id, double x1, double y1, double x2, double y2,
                       platform::Colour colour) override {
        Picture& p = pictures.at(id);
        // Logged in twips before clipping, so a fill wholly outside the picture still shows in
        // fills.
        p.fills.push_back({x1, y1, x2, y2, colour});
        // Corners are rounded to pixels and the rectangle is half-open: x from 0 to 150 twips at
        // 15 gives pixels 0 to 10 and fills columns 0 to 9.
        int px1 = static_cast<int>(std::lround(std::min(x1, x2) / tppX));
        int px2 = static_cast<int>(std::lround(std::max(x1, x2) / tppX));
        int py1 = static_cast<int>(std::lround(std::min(y1, y2) / tppY));
        int py2 = static_cast<int>(std::lround(std::max(y1, y2) / tppY));
        // Clipped to the picture's inner size; the border has no pixels.
        for (int y = std::max(py1, 0); y < std::min(py2, p.height); ++y)
            for (int x = std::max(px1, 0); x < std::min(px2, p.width); ++x) p.at(x, y) = colour;
    }
    void clear(platform::ControlId id) override {
        Picture& p = pictures.at(id);
        // Each clear is counted, then the back colour and image are painted again.
        ++p.clears;
        paintBackground(p);
    }
    bool blit(platform::ControlId destination, int x, int y, int width, int height,
              platform::ControlId source, int sourceX, int sourceY, platform::RasterOp op) override {
        auto d = pictures.find(destination);
        auto s = pictures.find(source);
        // An unknown picture or a negative size fails and is not logged; a zero size is logged and
        // changes nothing.
        if (d == pictures.end() || s == pictures.end() || width < 0 || height < 0) return false;
        blits.push_back({destination, x, y, width, height, source, sourceX, sourceY, op});
        // Copy the source region first: source and destination may be the same picture.
        std::vector<platform::Colour> copy(static_cast<std::size_t>(width) * height, 0);
        std::vector<bool> inside(copy.size(), false);
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                // Blit coordinates are in pixels; source pixels outside the picture stay marked as
                // not inside.
                int sx = sourceX + i, sy = sourceY + j;
                if (sx < 0 || sy < 0 || sx >= s->second.width || sy >= s->second.height) continue;
                copy[static_cast<std::size_t>(j) * width + i] = s->second.at(sx, sy);
                inside[static_cast<std::size_t>(j) * width + i] = true;
            }
        Picture& dp = d->second;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                int dx = x + i, dy = y + j;
                // Destination pixels outside the picture are skipped.
                if (dx < 0 || dy < 0 || dx >= dp.width || dy >= dp.height) continue;
                // Outside the source a blit reads black, as a memory bitmap does.
                platform::Colour src = inside[static_cast<std::size_t>(j) * width + i]
                                           ? copy[static_cast<std::size_t>(j) * width + i]
                                           : 0;
                platform::Colour& dst = dp.at(dx, dy);
                switch (op) {
                case platform::RasterOp::SrcCopy: dst = src; break;
                // SrcPaint ORs the source into the destination, so black (0) leaves it unchanged.
                case platform::RasterOp::SrcPaint: dst = dst | src; break;
                // MergePaint inverts the source and keeps the low 24 bits: a black source (0)
                // turns the destination white, 0xFFFFFF.
                case platform::RasterOp::MergePaint: dst = (dst | ~src) & 0xFFFFFF; break;
                case platform::RasterOp::SrcAnd: dst = dst & src; break;
                }
            }
        return true;
    }

private:
    // Fills the pixels with the back colour, then lays the image on from (0, 0), clipped to both
    // sizes, reading image rows imageWidth long.
    static void paintBackground(Picture& p) {
        std::fill(p.pixels.begin(), p.pixels.end(), p.back);
        for (int y = 0; y < std::min(p.imageHeight, p.height); ++y)
            for (int x = 0; x < std::min(p.imageWidth, p.width); ++x)
                p.at(x, y) = p.image[static_cast<std::size_t>(y) * p.imageWidth + x];
    }
};

} // namespace fakes
