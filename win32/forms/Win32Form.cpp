/*
 * Builds a Win32 window and its child controls from a platform::FormSpec table, and serves both
 * the platform::Form calls and the platform::Canvas drawing calls on it. create() registers the
 * two window classes, sizes the form from the table's twips at the monitor's DPI, then makes each
 * control in table order. FormProc ties the window to its Win32Form through GWLP_USERDATA and
 * turns WM_COMMAND, picture clicks and WM_CLOSE into FormEvents calls. Each picture control draws
 * into a Picture's memory bitmap, which PictureProc copies to the screen, so drawing survives
 * repaints. WM_DPICHANGED rescales controls, fonts and picture surfaces, and RunMessageLoop runs
 * until the form's WM_DESTROY posts the quit message.
 */
#include "win32/forms/Win32Form.h"

#include "shared/base/Rounding.h"
#include "win32/SystemLibraries.h"
#include "win32/platform/Win32Trace.h"
#include "win32/platform/WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32forms {

namespace {

constexpr wchar_t kFormClass[] = L"GFForm";
constexpr wchar_t kPictureClass[] = L"GFPictureBox";

using platform::ControlId;
using platform::ControlKind;
using win32::traceLastError;

// A text for a window: one that is not UTF-8 is not shown (traced), never
// shown changed.
win32::WideText windowText(const std::string& text) { return win32::toWide(text, "SetWindowTextW"); }

// A bitmap resource as a DIB section of its own format and colours. The
// images are stored run-length encoded (a twentieth of the room for
// pictures of few colours); a DIB section holds plain rows, so the runs are
// unpacked into one by SetDIBits rather than loaded by LoadImage.
HBITMAP loadBitmapResource(HINSTANCE instance, int id) {
    // A failure at any of the three steps leaves stored null, so one check below covers all of
    // them.
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* stored = loaded ? static_cast<const BITMAPINFO*>(LockResource(loaded)) : nullptr;
    if (!stored) {
        traceLastError("FindResource");
        return nullptr;
    }
    const BITMAPINFOHEADER& header = stored->bmiHeader;
    // The palette size: biClrUsed when set, otherwise the full table for 8 bits or fewer, and none
    // for deeper images. For example, an 8-bit bitmap with biClrUsed 0 has 256 entries, so
    // infoSize is 40 + 256 * 4 = 1064 bytes.
    const DWORD colours = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? 1u << header.biBitCount : 0;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } plain{};
    // Only a plain 40-byte BITMAPINFOHEADER is accepted, and the palette must fit the 256-entry
    // copy, so the memcpy below cannot overrun plain.
    if (header.biSize != sizeof(plain.header) || colours > 256) return nullptr;
    const std::size_t infoSize = sizeof(plain.header) + colours * sizeof(RGBQUAD);
    std::memcpy(&plain, stored, infoSize);
    // Only the copy is marked uncompressed, so the section is made with plain rows. SetDIBits gets
    // the stored header, whose compression still describes the run-length data that follows the
    // palette.
    plain.header.biCompression = BI_RGB;
    plain.header.biSizeImage = 0;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP section =
        CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&plain), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        traceLastError("CreateDIBSection");
    } else if (!SetDIBits(screen, section, 0, static_cast<UINT>(std::abs(header.biHeight)),
                          reinterpret_cast<const BYTE*>(stored) + infoSize, stored, DIB_RGB_COLORS)) {
        traceLastError("SetDIBits");
        DeleteObject(section);
        section = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return section;
}

// The DPI of the monitor a window is on. Looked up, not imported: systems
// before Windows 10 lack the call, and there every window has the system's.
int windowDpi(HWND window, int systemDpi) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto get = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // The call returns 0 when it fails, and a missing call also gives 0; both fall back to the
    // system DPI.
    const UINT dpi = get ? get(window) : 0;
    return dpi ? static_cast<int>(dpi) : systemDpi;
}

// Layout pixels at a DPI.
int scaleTo(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// Copies a drawing onto another of any size. Halftone averages the source
// pixels under each target pixel: a picture grows without blocks or seams.
bool stretch(HDC to, int x, int y, int width, int height, HDC from, int fromX, int fromY, int fromWidth,
             int fromHeight, DWORD rop) {
    // When the sizes match, the copy is one to one and no stretch mode is needed.
    if (width == fromWidth && height == fromHeight) return BitBlt(to, x, y, width, height, from, fromX, fromY, rop);
    // The mode stays: every stretch onto a drawing is one of these.
    SetStretchBltMode(to, HALFTONE);
    // HALFTONE needs the brush origin set after the mode is chosen, or patterned output can be
    // misaligned.
    SetBrushOrgEx(to, 0, 0, nullptr);
    return StretchBlt(to, x, y, width, height, from, fromX, fromY, fromWidth, fromHeight, rop);
}

} // namespace

// Nothing is created here; create() must be called before any other member. events must outlive
// the form.
Win32Form::Win32Form(HINSTANCE instance, platform::FormSpec spec, platform::FormEvents& events)
    : instance_(instance), spec_(std::move(spec)), events_(events) {}

Win32Form::~Win32Form() {
    // The window goes first: picture windows reach their Picture records through GWLP_USERDATA, so
    // the records are freed only once no window can paint with them. If WM_DESTROY already ran,
    // window_ is null and this step is skipped.
    if (window_) DestroyWindow(window_);
    for (Picture* p : pictures_) {
        if (p->dc) {
            // The original bitmap is put back before the DC is deleted, so the drawing bitmap is
            // no longer selected when it is deleted next.
            SelectObject(p->dc, p->oldBitmap);
            DeleteDC(p->dc);
        }
        if (p->bitmap) DeleteObject(p->bitmap);
        if (p->image) DeleteObject(p->image);
        if (p->icon) DestroyIcon(p->icon);
        delete p;
    }
    // Each control's own font is freed here; the shared default font is freed once, after them.
    for (auto& [id, c] : controls_)
        if (c.font) DeleteObject(c.font);
    if (defaultFont_) DeleteObject(defaultFont_);
}

bool Win32Form::registerClasses(HINSTANCE instance) {
    // Registration is per process, so a second form skips it. done is set only after both classes
    // succeed.
    static bool done = false;
    if (done) return true;
    // The system's cursor and icon ids, as the "W" calls take them.
    const auto arrow = reinterpret_cast<LPCWSTR>(IDC_ARROW);
    WNDCLASSW form{};
    form.style = CS_HREDRAW | CS_VREDRAW;
    form.lpfnWndProc = FormProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, arrow);
    // Icon resource 1 is the form's own; without it, the system's application icon is used.
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!form.hIcon) form.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    // A system colour index plus one stands for that colour's brush in a window class.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    WNDCLASSW picture{};
    // The picture class has no background brush: PictureProc paints from the memory bitmap and
    // does not erase.
    picture.lpfnWndProc = PictureProc;
    picture.hInstance = instance;
    picture.hCursor = LoadCursorW(nullptr, arrow);
    picture.lpszClassName = kPictureClass;
    if (!RegisterClassW(&form) || !RegisterClassW(&picture)) {
        traceLastError("RegisterClassW");
        return false;
    }
    done = true;
    return true;
}

// 1440 twips make an inch. Example: 15 twips at 96 DPI is exactly 1 pixel, while at 144 DPI it is
// 1.5 before roundedWhole.
int Win32Form::toPixelsX(double twips) const { return static_cast<int>(shared::roundedWhole(twips * dpi_ / 1440.0)); }
int Win32Form::toPixelsY(double twips) const { return static_cast<int>(shared::roundedWhole(twips * dpi_ / 1440.0)); }

COLORREF Win32Form::resolve(platform::Colour colour) {
    // With the flag set, the low byte is a GetSysColor index. Otherwise the low 24 bits are used
    // as a COLORREF.
    if (colour & platform::kSystemColourFlag) return GetSysColor(static_cast<int>(colour & 0xFF));
    return static_cast<COLORREF>(colour & 0xFFFFFF);
}

HFONT Win32Form::makeFont(const platform::FontSpec& font) {
    const auto face = win32::toWide(font.face, "CreateFontW");
    // An empty or non-UTF-8 face gives no font, and callers then fall back to defaultFont_.
    if (font.face.empty() || !face) return nullptr;
    // A negative height asks for the character height in pixels. Example: 9 points at 96 DPI is 9
    // * 96 / 72 = 12, so the height is -12.
    int height = -static_cast<int>(shared::roundedWhole(font.points * dpi_ / 72.0));
    // The system's character set, not a Western one: the texts may be in
    // any script, and the font chosen must show the user's.
    return CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face.c_str());
}

bool Win32Form::create() {
    // The common controls (the tool tips) come from the system directory by
    // full path: comctl32 is no Known DLL, so an import of it would be
    // looked for beside the program first. Kept loaded for the program's life.
    using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    static const HMODULE commonControls = win32::LoadCommonControls();
    if (const auto init = commonControls ? reinterpret_cast<InitCommonControlsExFn>(reinterpret_cast<void*>(
                                               GetProcAddress(commonControls, "InitCommonControlsEx")))
                                         : nullptr) {
        // ICC_WIN95_CLASSES includes the tool tip class that TOOLTIPS_CLASSW needs below.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        init(&icc);
    }
    if (!registerClasses(instance_)) return false;

    // The system's DPI until the window is there to tell its own.
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // If the query fails, dpi_ keeps its 96.
    if (systemDpi > 0) dpi_ = systemDpi;

    // There is no WS_VISIBLE, so the form starts hidden until setVisible shows it.
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT r{0, 0, toPixelsX(spec_.clientWidth), toPixelsY(spec_.clientHeight)};
    // Grows the client rectangle to the outer window size for this style.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    const auto caption = windowText(spec_.caption);
    // this is passed as the creation parameter; FormProc stores it at WM_NCCREATE so later
    // messages reach handleFormMessage.
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, caption ? caption.c_str() : L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
    if (!window_) {
        traceLastError("CreateWindowExW", spec_.caption);
        return false;
    }
    // A window on a monitor of another DPI than the system's: its client
    // area is sized again for that monitor, its frame is already.
    if (const int dpi = windowDpi(window_, dpi_); dpi != dpi_) {
        dpi_ = dpi;
        RECT frame{}, client{};
        GetWindowRect(window_, &frame);
        GetClientRect(window_, &client);
        // Frame size is outer minus client. Example: a 6000-twip client at 144 DPI is 600 pixels;
        // with a 616-pixel window and a 600-pixel client, the new width is 616.
        SetWindowPos(window_, nullptr, 0, 0,
                     toPixelsX(spec_.clientWidth) + (frame.right - frame.left) - client.right,
                     toPixelsY(spec_.clientHeight) + (frame.bottom - frame.top) - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    defaultFont_ = makeFont(spec_.font);
    toolTip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_,
                               nullptr);
    // Every control is entered in controls_ before any is created, so controlRect finds a
    // container even when it comes later in the table. order_ keeps the table's order for
    // creating, painting and rescaling.
    for (const auto& s : spec_.controls) {
        Control& c = controls_[s.id];
        c.spec = s;
        c.visible = s.visible;
        order_.push_back(s.id);
    }
    for (ControlId id : order_) createControl(controls_[id]);
    // Labels and frames lie beneath every other control, as drawn on the
    // form itself: a label never hides a button that overlaps it, and a
    // frame never hides the controls it holds.
    for (ControlId id : order_) {
        const Control& c = controls_[id];
        if (c.window && (c.spec.kind == ControlKind::Label || c.spec.kind == ControlKind::Frame))
            SetWindowPos(c.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return true;
}

Win32Form::Picture* Win32Form::createPicture(Control& c, int width, int height) {
    // The record is owned through pictures_ from the start, so the destructor frees it even when
    // no surface can be made.
    auto* p = new Picture;
    pictures_.push_back(p);
    p->dpi = dpi_;
    if (c.spec.image) {
        p->image = loadBitmapResource(instance_, c.spec.image);
        if (p->image) {
            // A picture with an image takes the image's size, and its
            // resolution: pixel work on it stays exact.
            BITMAP bm{};
            GetObjectW(p->image, sizeof(bm), &bm);
            width = bm.bmWidth;
            height = std::abs(bm.bmHeight);
            p->dpi = kLayoutDpi;
        }
    }
    loadIcon(*p, c.spec.icon);
    // Layout pixels come from device pixels at the picture's DPI. Example: a 150 x 75 client at
    // 144 DPI gives 100 x 50. With an image, the DPI is 96, so the layout size equals the image's
    // pixels. The minimum is 1.
    p->width = std::max(MulDiv(width, kLayoutDpi, p->dpi), 1);
    p->height = std::max(MulDiv(height, kLayoutDpi, p->dpi), 1);
    p->fore = 0;
    // With no back colour in the table, the button face system colour is used, so it follows the
    // user's theme.
    p->back = c.spec.hasBackColour ? c.spec.backColour : platform::systemColour(COLOR_BTNFACE);
    // The surface is in device pixels; the background, image and icon are painted only if it was
    // made.
    if (makeSurface(*p, std::max(width, 1), std::max(height, 1))) paintPictureBackground(*p);
    return p;
}

void Win32Form::loadIcon(Picture& p, int icon) {
    // Icon 0 means none, and an icon already loaded is kept.
    if (!icon) return;
    if (p.icon) DestroyIcon(p.icon);
    // The icon's own image for the size, where the file holds one.
    const int size = scaleTo(32, p.dpi);
    p.icon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(icon), IMAGE_ICON, size, size, 0));
}

bool Win32Form::makeSurface(Picture& p, int width, int height) {
    // A 32-bit, top-down DIB (negative height), so row 0 is the top and matches the drawing
    // coordinates.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    if (!dc) traceLastError("CreateCompatibleDC");
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) traceLastError("CreateDIBSection");
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        // A picture without its drawing surface stays blank (or keeps the
        // one it had): drawing into it is skipped rather than done on a
        // device context without a bitmap.
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    // The new bitmap is selected before the old content is copied into it.
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    if (p.dc) {
        // What was drawn stays, at the new size.
        stretch(dc, 0, 0, width, height, p.dc, 0, 0, p.surfaceWidth, p.surfaceHeight, SRCCOPY);
        SelectObject(p.dc, p.oldBitmap);
        DeleteDC(p.dc);
        // The old bitmap is deselected from its DC before it is deleted.
        DeleteObject(p.bitmap);
    }
    p.dc = dc;
    p.bitmap = bitmap;
    p.oldBitmap = oldBitmap;
    p.surfaceWidth = width;
    p.surfaceHeight = height;
    return true;
}

void Win32Form::paintPictureBackground(Picture& p) {
    if (!p.dc) return;
    // Filling the whole surface wipes everything drawn so far; clear and setBackColour rely on
    // this.
    HBRUSH brush = CreateSolidBrush(resolve(p.back));
    RECT all{0, 0, p.surfaceWidth, p.surfaceHeight};
    FillRect(p.dc, &all, brush);
    DeleteObject(brush);
    if (p.image) {
        HDC src = CreateCompatibleDC(p.dc);
        HGDIOBJ old = SelectObject(src, p.image);
        BITMAP bm{};
        GetObjectW(p.image, sizeof(bm), &bm);
        // The image is drawn at its own pixel size in the top-left corner. The surface of a
        // picture with an image was made to that size.
        BitBlt(p.dc, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), src, 0, 0, SRCCOPY);
        SelectObject(src, old);
        DeleteDC(src);
    }
    if (p.icon) {
        // The icon is drawn at 32 layout pixels scaled to the picture's DPI, matching the size it
        // was loaded at.
        const int size = scaleTo(32, p.dpi);
        DrawIconEx(p.dc, 0, 0, p.icon, size, size, 0, nullptr, DI_NORMAL);
    }
}

RECT Win32Form::controlRect(const Control& c) {
    const auto& s = c.spec;
    int left = s.left, top = s.top;
    // Only the direct container's offset is added. An unknown container is ignored, and the
    // control is then placed on the form.
    if (s.container != platform::kFormItself) {
        if (Control* parent = find(s.container)) {
            left += parent->spec.left;
            top += parent->spec.top;
        }
    }
    const int x = toPixelsX(left), y = toPixelsY(top);
    // The result is in the form's client pixels at the current DPI.
    return {x, y, x + toPixelsX(s.width), y + toPixelsY(s.height)};
}

void Win32Form::createControl(Control& c) {
    const auto& s = c.spec;
    // Lines get no window; paintLines draws them on each WM_PAINT of the form.
    if (s.kind == ControlKind::Line) return;  // drawn by the form
    const RECT at = controlRect(c);
    const int x = at.left, y = at.top, w = at.right - at.left, h = at.bottom - at.top;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (s.visible ? WS_VISIBLE : 0);
    DWORD exStyle = 0;
    const wchar_t* cls = L"STATIC";
    switch (s.kind) {
    // SS_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
    case ControlKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
    case ControlKind::TextBox:
        cls = L"EDIT";
        exStyle |= WS_EX_CLIENTEDGE;
        style |= WS_TABSTOP;
        if (s.multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
        else style |= ES_AUTOHSCROLL;
        if (s.readOnly) style |= ES_READONLY;
        break;
    case ControlKind::CheckBox: cls = L"BUTTON"; style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    case ControlKind::Frame: cls = L"BUTTON"; style |= BS_GROUPBOX; break;
    case ControlKind::Button: cls = L"BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case ControlKind::Picture:
        cls = kPictureClass;
        if (s.border) exStyle |= WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Line: break;
    }
    // A picture gets an empty window text, whatever caption the table holds.
    const auto caption = windowText(s.kind == ControlKind::Picture ? std::string() : s.caption);
    c.window = CreateWindowExW(exStyle, cls, caption ? caption.c_str() : L"", style, x, y, w, h, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), instance_, nullptr);
    if (!c.window) return;
    // A control with its own font owns c.font; the others share defaultFont_ and own none.
    c.font = makeFont(s.font);
    HFONT font = c.font ? c.font : defaultFont_;
    if (font) SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (s.kind == ControlKind::CheckBox && s.checked) SendMessageW(c.window, BM_SETCHECK, BST_CHECKED, 0);
    if (s.kind == ControlKind::Picture) {
        RECT inner{};
        GetClientRect(c.window, &inner);
        // The client rectangle is inside any WS_EX_CLIENTEDGE border, so the drawing area is what
        // the border leaves.
        c.picture = createPicture(c, inner.right, inner.bottom);
        // The outer size is the table's full size including the border, in layout pixels. Example:
        // 1500 twips / 15 = 100.
        c.picture->outerWidth = static_cast<int>(shared::roundedWhole(static_cast<double>(s.width) / kLayoutTwipsPerPixel));
        c.picture->outerHeight = static_cast<int>(shared::roundedWhole(static_cast<double>(s.height) / kLayoutTwipsPerPixel));
        // PictureProc reads the Picture from here. Messages that arrive before this point see
        // null, and WM_PAINT then draws nothing.
        SetWindowLongPtrW(c.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c.picture));
    }
    auto tip = windowText(s.toolTip);
    if (!s.toolTip.empty() && toolTip_ && tip) {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every comctl32 version
        // TTF_IDISHWND makes uId the control's window, and TTF_SUBCLASS lets the tool tip see that
        // window's mouse moves itself.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = window_;
        ti.uId = reinterpret_cast<UINT_PTR>(c.window);
        // The tool tip keeps its own copy of the text.
        ti.lpszText = tip.data();
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Win32Form::changeDpi(int dpi, const RECT& suggested) {
    // A DPI of zero or below from the message is ignored, leaving everything as it was.
    if (dpi <= 0) return;
    dpi_ = dpi;
    // The system's proposal keeps the window where the user put it.
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT oldDefault = defaultFont_;
    // The new default font is made before the loop so each control without its own font switches
    // to it. The old one is deleted only after no control uses it.
    defaultFont_ = makeFont(spec_.font);
    for (ControlId id : order_) {
        Control& c = controls_[id];
        if (!c.window) continue;
        const RECT at = controlRect(c);
        SetWindowPos(c.window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        HFONT oldFont = c.font;
        c.font = makeFont(c.spec.font);
        HFONT font = c.font ? c.font : defaultFont_;
        if (font) SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (oldFont) DeleteObject(oldFont);
        // A picture on the screen gets a drawing surface of its new size;
        // one that holds an image keeps the image's.
        if (Picture* p = c.picture; p && !p->image) {
            RECT inner{};
            GetClientRect(c.window, &inner);
            p->dpi = dpi;
            loadIcon(*p, c.spec.icon);
            // makeSurface stretches the old drawing to the new size. The background is repainted
            // only when there is an icon, so the icon is drawn crisp at its new size; this also
            // wipes any drawing on that picture.
            if (makeSurface(*p, std::max<int>(inner.right, 1), std::max<int>(inner.bottom, 1)) && p->icon)
                paintPictureBackground(*p);
        }
    }
    if (oldDefault) DeleteObject(oldDefault);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Form::centreOnScreen() {
    RECT window{}, client{};
    GetWindowRect(window_, &window);
    GetClientRect(window_, &client);
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Where the client area should start, and how far the frame sits from it.
    int clientX = (screenW - client.right) / 2, clientY = (screenH - client.bottom) / 2;
    // origin minus window.left is the frame's width left of the client area. Example: on a
    // 1920-pixel screen with a 600-pixel client, clientX is 660; with an 8-pixel frame, x is 652.
    int x = clientX - (origin.x - window.left), y = clientY - (origin.y - window.top);
    // Clamping at 0 keeps the caption on the screen when the form is larger than the screen.
    SetWindowPos(window_, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

HWND Win32Form::controlWindow(ControlId id) const {
    auto it = controls_.find(id);
    // An unknown id, or a control without a window such as a line, gives null.
    return it == controls_.end() ? nullptr : it->second.window;
}

Win32Form::Control* Win32Form::find(ControlId id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

Win32Form::Picture* Win32Form::picture(ControlId id) {
    Control* c = find(id);
    return c ? c->picture : nullptr;
}

// ---------------------------------------------------------------- platform::Form

void Win32Form::setText(ControlId id, const std::string& text) {
    const auto wide = windowText(text);
    // A text that is not UTF-8 changes nothing, neither the window nor the stored caption.
    if (!wide) return;
    if (id == platform::kFormItself) {
        SetWindowTextW(window_, wide.c_str());
        return;
    }
    if (Control* c = find(id)) {
        // The caption is kept in the table entry too, so text() still answers for a control
        // without a window.
        c->spec.caption = text;
        if (c->window) SetWindowTextW(c->window, wide.c_str());
    }
}

std::string Win32Form::text(ControlId id) {
    HWND w = id == platform::kFormItself ? window_ : controlWindow(id);
    // A line, or an unknown id, reads its stored caption or an empty string.
    if (!w) {
        Control* c = find(id);
        return c ? c->spec.caption : std::string();
    }
    // The length is asked first so the buffer holds the whole text; got is the count actually
    // copied, and a negative count is passed on as 0.
    int length = GetWindowTextLengthW(w);
    win32::WideText s(static_cast<std::size_t>(length));
    int got = GetWindowTextW(w, s.data(), length + 1);
    // What UTF-8 cannot carry (a surrogate without its pair) reads as
    // nothing typed, never as another text.
    auto text = win32::toUtf8(s.c_str(), std::max(got, 0));
    if (!text) traceLastError("GetWindowTextW");
    return text.value_or(std::string());
}

void Win32Form::setVisible(ControlId id, bool visible) {
    if (id == platform::kFormItself) {
        ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
        return;
    }
    if (Control* c = find(id)) {
        c->visible = visible;
        // SW_SHOWNA shows the control without taking activation.
        if (c->window) ShowWindow(c->window, visible ? SW_SHOWNA : SW_HIDE);
        else InvalidateRect(window_, nullptr, TRUE);
    }
}

bool Win32Form::isVisible(ControlId id) {
    if (id == platform::kFormItself) return IsWindowVisible(window_);
    Control* c = find(id);
    if (!c) return false;
    if (!c->window) return c->visible;
    // The style bit reflects the control's own flag, unlike IsWindowVisible, so a control reads as
    // visible even while the form is hidden.
    return (GetWindowLongW(c->window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Form::setEnabled(ControlId id, bool enabled) {
    HWND w = id == platform::kFormItself ? window_ : controlWindow(id);
    if (w) EnableWindow(w, enabled);
    // The flag is kept for every control; isEnabled uses it only when there is no window.
    if (Control* c = find(id)) c->enabled = enabled;
}

bool Win32Form::isEnabled(ControlId id) {
    HWND w = id == platform::kFormItself ? window_ : controlWindow(id);
    if (w) return IsWindowEnabled(w);
    Control* c = find(id);
    return c && c->enabled;
}

void Win32Form::setChecked(ControlId id, bool checked) {
    if (HWND w = controlWindow(id)) SendMessageW(w, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Win32Form::isChecked(ControlId id) {
    HWND w = controlWindow(id);
    // An indeterminate check box reads as unchecked, as does a control without a window.
    return w && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Form::setMaskCharacter(ControlId id, char mask) {
    if (HWND w = controlWindow(id)) {
        // The character is widened through unsigned char, so characters above 127 do not
        // sign-extend. A mask of 0 shows the text plainly again.
        SendMessageW(w, EM_SETPASSWORDCHAR, static_cast<unsigned char>(mask), 0);
        // The edit control is invalidated so the text shows in its new form at once.
        InvalidateRect(w, nullptr, TRUE);
    }
}

void Win32Form::repaint(ControlId id) {
    HWND w = id == platform::kFormItself ? window_ : controlWindow(id);
    if (!w) return;
    // RDW_UPDATENOW paints before returning, not at the next pass of the message loop.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- platform::Canvas

int Win32Form::scaleWidth(ControlId id) {
    Picture* p = picture(id);
    // Layout pixels times 15 twips. Example: 100 layout pixels give 1500. An unknown id, or a
    // control that is not a picture, gives 0.
    return p ? p->width * kLayoutTwipsPerPixel : 0;
}
int Win32Form::scaleHeight(ControlId id) {
    Picture* p = picture(id);
    return p ? p->height * kLayoutTwipsPerPixel : 0;
}
int Win32Form::outerWidth(ControlId id) {
    Picture* p = picture(id);
    // The outer size includes the border, unlike scaleWidth.
    return p ? p->outerWidth * kLayoutTwipsPerPixel : 0;
}
int Win32Form::outerHeight(ControlId id) {
    Picture* p = picture(id);
    return p ? p->outerHeight * kLayoutTwipsPerPixel : 0;
}
int Win32Form::pixelWidth(ControlId id) {
    Picture* p = picture(id);
    return p ? p->width : 0;
}
int Win32Form::pixelHeight(ControlId id) {
    Picture* p = picture(id);
    return p ? p->height : 0;
}

platform::Colour Win32Form::foreColour(ControlId id) {
    Picture* p = picture(id);
    return p ? p->fore : 0;
}
void Win32Form::setForeColour(ControlId id, platform::Colour colour) {
    // The colour is only stored here; no drawing call shown here uses it.
    if (Picture* p = picture(id)) p->fore = colour;
}
platform::Colour Win32Form::backColour(ControlId id) {
    Picture* p = picture(id);
    return p ? p->back : 0;
}
void Win32Form::setBackColour(ControlId id, platform::Colour colour) {
    if (Picture* p = picture(id)) {
        p->back = colour;
        // Repainting the background wipes the picture's drawing.
        paintPictureBackground(*p);
    }
}

void Win32Form::fillRectangle(ControlId id, double x1, double y1, double x2, double y2,
                              platform::Colour colour) {
    Picture* p = picture(id);
    if (!p || !p->dc) return;
    // Twips are converted at the picture's own DPI. Example: x2 1500 is 100 pixels at 96 DPI and
    // 150 at 144.
    const auto at = [&](double twips) { return static_cast<int>(shared::roundedWhole(twips * p->dpi / 1440.0)); };
    // The corners may come in either order; min and max normalise them. FillRect leaves out the
    // right and bottom edges.
    RECT r{at(std::min(x1, x2)), at(std::min(y1, y2)), at(std::max(x1, x2)), at(std::max(y1, y2))};
    HBRUSH brush = CreateSolidBrush(resolve(colour));
    FillRect(p->dc, &r, brush);
    DeleteObject(brush);
}

void Win32Form::clear(ControlId id) {
    if (Picture* p = picture(id)) paintPictureBackground(*p);
}

bool Win32Form::blit(ControlId destination, int x, int y, int width, int height, ControlId source,
                     int sourceX, int sourceY, platform::RasterOp op) {
    Picture* d = picture(destination);
    Picture* s = picture(source);
    // The call fails when either picture is unknown or has no surface.
    if (!d || !s || !d->dc || !s->dc) return false;
    // An op not listed below stays a plain copy.
    DWORD rop = SRCCOPY;
    switch (op) {
    case platform::RasterOp::SrcCopy: rop = SRCCOPY; break;
    case platform::RasterOp::SrcPaint: rop = SRCPAINT; break;
    case platform::RasterOp::MergePaint: rop = MERGEPAINT; break;
    case platform::RasterOp::SrcAnd: rop = SRCAND; break;
    }
    // A copy between pictures of one resolution stays exact; one from a
    // picture held at its image's resolution onto the screen's is scaled.
    return stretch(d->dc, scaleTo(x, d->dpi), scaleTo(y, d->dpi), scaleTo(width, d->dpi), scaleTo(height, d->dpi),
                   s->dc, scaleTo(sourceX, s->dpi), scaleTo(sourceY, s->dpi), scaleTo(width, s->dpi),
                   scaleTo(height, s->dpi), rop);
}

// ---------------------------------------------------------------- window procedures

void Win32Form::paintLines(HDC dc) {
    for (ControlId id : order_) {
        const Control& c = controls_[id];
        if (c.spec.kind != ControlKind::Line || !c.visible) continue;
        // A line is drawn in its back colour, one pixel wide.
        HPEN pen = CreatePen(PS_SOLID, 1, resolve(c.spec.backColour));
        HGDIOBJ old = SelectObject(dc, pen);
        int x1 = toPixelsX(c.spec.left), y1 = toPixelsY(c.spec.top);
        // A line's spec holds its end point in width and height, not a size.
        int x2 = toPixelsX(c.spec.width), y2 = toPixelsY(c.spec.height);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

LRESULT CALLBACK Win32Form::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The Win32Form pointer passed to CreateWindowExW is stored on the first creation message.
    // Messages before it find no pointer and take the default handling.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) return self->handleFormMessage(hwnd, msg, wp, lp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Form::handleFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: {
        // The low word is the control id given at creation, which is the table id.
        ControlId id = LOWORD(wp);
        HWND from = reinterpret_cast<HWND>(lp);
        // A null lParam means the command did not come from a control, so it is ignored.
        Control* c = from ? find(id) : nullptr;
        if (!c) break;
        if (HIWORD(wp) == BN_CLICKED &&
            (c->spec.kind == ControlKind::Button || c->spec.kind == ControlKind::CheckBox))
            events_.click(id);
        else if (HIWORD(wp) == EN_CHANGE && c->spec.kind == ControlKind::TextBox)
            events_.change(id);
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        // Read-only text boxes keep a white background, like editable ones.
        const Control* from = find(static_cast<ControlId>(GetDlgCtrlID(reinterpret_cast<HWND>(lp))));
        if (from && from->spec.kind == ControlKind::TextBox) {
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paintLines(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DPICHANGED:  // moved to a monitor of another DPI
        // The low word is the new DPI, and lParam points at the system's suggested window
        // rectangle.
        changeDpi(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_CLOSE:
        // A true answer from the form logic cancels the close and keeps the window.
        if (events_.closeRequested()) return 0;
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // window_ is cleared so the destructor does not destroy the window a second time. The quit
        // message ends RunMessageLoop with exit code 0.
        if (hwnd == window_) {
            window_ = nullptr;
            PostQuitMessage(0);
        }
        return 0;
    case WM_APP + 1: {  // a picture was clicked
        // wParam carries the picture's control id, posted by PictureProc.
        events_.click(static_cast<ControlId>(wp));
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Win32Form::PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // This is null until createControl stores the Picture.
    auto* p = reinterpret_cast<Picture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const auto* form = reinterpret_cast<const Win32Form*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
        if (p && p->dc && form) {
            // A picture held at its image's resolution is shown at the
            // screen's.
            const int dpi = form->dpi_;
            // The drawing is scaled from the picture's DPI to the form's. Example: a 100 x 50
            // image surface at 96 DPI shows at 150 x 75 on a 144 DPI monitor. A picture without an
            // image has the form's DPI, so it is copied one to one.
            stretch(dc, 0, 0, MulDiv(p->surfaceWidth, dpi, p->dpi), MulDiv(p->surfaceHeight, dpi, p->dpi), p->dc, 0,
                    0, p->surfaceWidth, p->surfaceHeight, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Nothing is erased; the surface drawn in WM_PAINT stands as the background, which avoids a
    // flash.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONUP:
        // The click is posted, not sent, so the form logic runs from the message loop after this
        // procedure returns.
        PostMessageW(GetParent(hwnd), WM_APP + 1, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), 0);
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunMessageLoop() {
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on error; either ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        // Messages that the dialog navigation of a root window with WS_EX_CONTROLPARENT consumes
        // are not dispatched again.
        if (root && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

} // namespace win32forms
