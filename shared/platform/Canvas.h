// Drawing on a form's picture boxes: filled rectangles in twips, clearing,
// colours and block transfers between pictures in pixels. Pictures keep
// what is drawn on them (they repaint themselves from their own memory), so
// hidden pictures can serve as drawing buffers.
#pragma once

#include "shared/platform/Forms.h"

#include <cstdint>

namespace platform {

// 0x00BBGGRR, or a system colour: kSystemColourFlag | index (GetSysColor).
using Colour = std::uint32_t;
inline constexpr Colour kSystemColourFlag = 0x80000000u;
constexpr Colour rgbColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
constexpr Colour systemColour(int index) { return kSystemColourFlag | static_cast<Colour>(index); }

// The BitBlt raster operations the programs use.
enum class RasterOp {
    SrcCopy,     // source
    SrcPaint,    // destination OR source
    MergePaint,  // destination OR NOT source
    SrcAnd,      // destination AND source
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // Twips per pixel of the drawing: 15, a pixel at 96 DPI, whatever the
    // screen's; the window layer scales the drawing to the screen.
    virtual int twipsPerPixelX() = 0;
    virtual int twipsPerPixelY() = 0;
    // Inner drawing area of a picture (inside its border), in twips.
    virtual int scaleWidth(ControlId picture) = 0;
    virtual int scaleHeight(ControlId picture) = 0;
    // Outer size of a picture, border included, in twips.
    virtual int outerWidth(ControlId picture) = 0;
    virtual int outerHeight(ControlId picture) = 0;
    // Inner drawing area in pixels.
    virtual int pixelWidth(ControlId picture) = 0;
    virtual int pixelHeight(ControlId picture) = 0;

    virtual Colour foreColour(ControlId picture) = 0;
    virtual void setForeColour(ControlId picture, Colour colour) = 0;
    virtual Colour backColour(ControlId picture) = 0;
    // Also clears the picture to the new colour (its image is drawn again).
    virtual void setBackColour(ControlId picture, Colour colour) = 0;

    // Fills the rectangle from corner (x1, y1) up to corner (x2, y2), in
    // twips; each corner is rounded to the nearest pixel and the far pixel
    // row and column are not filled.
    virtual void fillRectangle(ControlId picture, double x1, double y1, double x2, double y2,
                               Colour colour) = 0;
    // Removes all drawing: back colour, then the picture's own image.
    virtual void clear(ControlId picture) = 0;
    // BitBlt from one picture's drawing to another's, in pixels.
    virtual bool blit(ControlId destination, int x, int y, int width, int height, ControlId source,
                      int sourceX, int sourceY, RasterOp op) = 0;
};

} // namespace platform
