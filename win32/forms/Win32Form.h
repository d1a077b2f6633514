// A form built from a table of controls (platform::FormSpec) with real Win32
// windows: labels are STATIC, text boxes EDIT, buttons, check boxes and
// frames BUTTON, pictures windows of our own class that paint from a memory
// bitmap (so their drawing persists), lines are drawn by the form itself.
// Every control window carries its table id as its control id
// (GetDlgCtrlID), so a test driver can find it. Events go to the form
// logic's platform::FormEvents.
//
// The table and the drawing calls are in the layout's units at 96 DPI (15
// twips a pixel); the windows, fonts and pictures are scaled to the DPI of
// the monitor the form is on, and follow it when it moves to another.
#pragma once

#include "shared/base/SmallMap.h"
#include "shared/platform/Canvas.h"
#include "shared/platform/FormLayout.h"
#include "shared/platform/Forms.h"

#include <windows.h>

#include <string>
#include <vector>

namespace win32forms {

class Win32Form final : public platform::Form, public platform::Canvas {
public:
    Win32Form(HINSTANCE instance, platform::FormSpec spec, platform::FormEvents& events);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    // Creates the window, hidden, and all its controls. False when the
    // window itself cannot be created.
    bool create();
    // Puts the window's client area in the middle of the screen.
    void centreOnScreen();
    HWND window() const { return window_; }
    HWND controlWindow(platform::ControlId id) const;

    // platform::Form
    void setText(platform::ControlId control, const std::string& text) override;
    std::string text(platform::ControlId control) override;
    void setVisible(platform::ControlId control, bool visible) override;
    bool isVisible(platform::ControlId control) override;
    void setEnabled(platform::ControlId control, bool enabled) override;
    bool isEnabled(platform::ControlId control) override;
    void setChecked(platform::ControlId control, bool checked) override;
    bool isChecked(platform::ControlId control) override;
    void setMaskCharacter(platform::ControlId control, char mask) override;
    void repaint(platform::ControlId control) override;

    // platform::Canvas
    int twipsPerPixelX() override { return kLayoutTwipsPerPixel; }
    int twipsPerPixelY() override { return kLayoutTwipsPerPixel; }
    int scaleWidth(platform::ControlId picture) override;
    int scaleHeight(platform::ControlId picture) override;
    int outerWidth(platform::ControlId picture) override;
    int outerHeight(platform::ControlId picture) override;
    int pixelWidth(platform::ControlId picture) override;
    int pixelHeight(platform::ControlId picture) override;
    platform::Colour foreColour(platform::ControlId picture) override;
    void setForeColour(platform::ControlId picture, platform::Colour colour) override;
    platform::Colour backColour(platform::ControlId picture) override;
    void setBackColour(platform::ControlId picture, platform::Colour colour) override;
    void fillRectangle(platform::ControlId picture, double x1, double y1, double x2, double y2,
                       platform::Colour colour) override;
    void clear(platform::ControlId picture) override;
    bool blit(platform::ControlId destination, int x, int y, int width, int height,
              platform::ControlId source, int sourceX, int sourceY, platform::RasterOp op) override;

private:
    static constexpr int kLayoutTwipsPerPixel = 15;
    static constexpr int kLayoutDpi = 96;

    struct Picture {
        HDC dc = nullptr;           // memory DC holding the drawing
        HBITMAP bitmap = nullptr;   // selected into dc
        HGDIOBJ oldBitmap = nullptr;
        HBITMAP image = nullptr;    // the picture's own image, or null
        HICON icon = nullptr;       // an icon drawn over the background, or null
        int width = 0, height = 0;  // drawing area, layout pixels
        int outerWidth = 0, outerHeight = 0;  // layout pixels
        // The drawing's resolution: a picture with an image holds it at the
        // image's own (a buffer for exact pixel work), a picture on the
        // screen at its window's.
        int dpi = kLayoutDpi;
        int surfaceWidth = 0, surfaceHeight = 0;  // of the memory bitmap
        platform::Colour fore = 0;
        platform::Colour back = 0;
    };
    struct Control {
        platform::ControlSpec spec;
        HWND window = nullptr;
        HFONT font = nullptr;
        Picture* picture = nullptr;
        bool visible = true;   // lines and windowless state
        bool enabled = true;
    };

    static LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK PictureProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleFormMessage(HWND, UINT, WPARAM, LPARAM);
    static bool registerClasses(HINSTANCE instance);

    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    HFONT makeFont(const platform::FontSpec& font);
    void createControl(Control& control);
    RECT controlRect(const Control& control);
    Picture* createPicture(Control& control, int width, int height);
    bool makeSurface(Picture& picture, int width, int height);
    void loadIcon(Picture& picture, int icon);
    void changeDpi(int dpi, const RECT& suggested);
    void paintPictureBackground(Picture& picture);
    void paintLines(HDC dc);
    Control* find(platform::ControlId id);
    Picture* picture(platform::ControlId id);
    static COLORREF resolve(platform::Colour colour);

    HINSTANCE instance_;
    platform::FormSpec spec_;
    platform::FormEvents& events_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    HFONT defaultFont_ = nullptr;
    int dpi_ = kLayoutDpi;  // of the window
    shared::SmallMap<platform::ControlId, Control> controls_;
    std::vector<platform::ControlId> order_;
    std::vector<Picture*> pictures_;
};

// Runs the window's events until the program quits; returns the exit code.
int RunMessageLoop();

} // namespace win32forms
