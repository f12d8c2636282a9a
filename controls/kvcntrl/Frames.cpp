// Group boxes and pictures paint their whole window: back colour, caption and frame, or
// the border around the picture's area.
#include "BaseControl.h"
#include "Painting.h"

// FillRect leaves out the right and bottom edges, so a rectangle from 0 to width covers exactly
// width pixels.
void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

namespace {

// Goes up the left side and along the top in the first colour, then down the right side and back
// along the bottom in the second. Unlike Outline, it treats right and bottom as painted pixels: 0,
// 0, 9, 9 covers 10 by 10. Because LineTo omits its end point, the top right corner gets the
// second colour and the bottom left corner keeps the first.
void Path(HDC dc, const RECT& r, COLORREF leftTop, COLORREF rightBottom) {
    HPEN first = CreatePen(PS_SOLID, 1, leftTop), second = CreatePen(PS_SOLID, 1, rightBottom);
    HGDIOBJ old = SelectObject(dc, first);
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, second);
    LineTo(dc, r.right, r.bottom);
    LineTo(dc, r.left, r.bottom);
    SelectObject(dc, old);
    DeleteObject(first);
    DeleteObject(second);
}

// The null brush keeps what is already painted inside the frame. Rectangle excludes right and
// bottom, so callers pass one more than the last pixel they want.
void Outline(HDC dc, const RECT& r, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Clips the context to a rectangle and restores the clip region it had.
class Clip {
public:
    Clip(HDC dc, const RECT& r) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0)) {
        // GetClipRgn fills an existing region, which is why an empty one is created first. It
        // returns 1 only if the context had a clip region.
        had_ = GetClipRgn(dc, saved_) == 1;
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    ~Clip() {
        // Selecting null removes clipping altogether, which is right for a context that had none.
        // SelectClipRgn works with a copy, so the saved region can be deleted afterwards.
        SelectClipRgn(dc_, had_ ? saved_ : nullptr);
        DeleteObject(saved_);
    }

private:
    HDC dc_;
    HRGN saved_;
    bool had_;
};

// The control's picture over its area, clipped to (0, 0, width, height).
void RenderPicture(HCTL control, HDC dc, int width, int height, int tiledField, int cropField, int justifyField) {
    // The last three parameters are field numbers, not values, which lets group boxes and pictures
    // share this routine with their own properties. Without a picture nothing is drawn and the
    // back colour stays visible.
    ControlData data(control);
    HPIC picture = HPIC(data.Word(Field::kPictureHandle));
    if (!picture) return;
    Clip clip(dc, RECT{0, 0, width, height});
    TRRenderPicture(control, picture, dc, data.Long(tiledField) != 0, data.Long(cropField), data.Long(justifyField));
}

// Layers back colour, picture, frame and caption in that order. The text colours set here are not
// put back locally; PaintFrame's RestoreDC does that.
void PaintGroupBox(HCTL control, HWND window, HDC dc) {
    ControlData data(control);
    int width = ControlWidth(control), height = ControlHeight(control);
    Clip clip(dc, RECT{0, 0, width + 3, height + 3});
    COLORREF back = BackColour(control);
    FillColour(dc, RECT{0, 0, width, height}, back);
    RenderPicture(control, dc, width, height, Field::kGroupTiled, Field::kGroupCrop, Field::kGroupJustify);
    char caption[256] = "";
    GetWindowTextA(window, caption, sizeof caption);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, IsWindowEnabled(window) ? ForeColour(control) : DisabledTextColour(back));
    RECT measure = {0, 0, width, height};
    // An empty caption is measured as a space, so the height is still that of a text line and the
    // frame's top edge does not jump when the caption is removed.
    DrawTextA(dc, caption[0] ? caption : " ", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    int h = measure.bottom - measure.top;
    // The top edge runs through the middle of the caption line: a text height of 16 puts it at y =
    // 8.
    RECT frame = {0, h / 2, width - 1, height - 1};
    int border = data.Long(Field::kGroupBorder);
    if (border == 1) {
        Outline(dc, RECT{frame.left, frame.top, frame.right + 1, frame.bottom + 1}, GetSysColor(COLOR_WINDOWFRAME));
    } else if (border == 2) {
        // Two outlines one pixel apart, the highlight drawn after the shadow, give an etched frame
        // that ends at the last pixel of the control.
        Outline(dc, RECT{frame.left, frame.top, frame.right, frame.bottom}, GetSysColor(COLOR_BTNSHADOW));
        Outline(dc, RECT{frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1},
                GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (caption[0]) {
        // The opaque background covers the stretch of frame line behind the caption, so the
        // caption must come after the frame.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, back);
        RECT text = {4, 0, width, h};
        DrawTextA(dc, caption, -1, &text, DT_SINGLELINE | DT_NOCLIP);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

void PaintPicture(HCTL control, HDC dc) {
    ControlData data(control);
    int width = ControlWidth(control), height = ControlHeight(control);
    FillColour(dc, RECT{0, 0, width + 1, height + 1}, BackColour(control));
    RenderPicture(control, dc, width, height, Field::kPicTiled, Field::kPicCrop, Field::kPicJustify);
    int border = data.Long(Field::kPicBorder);
    if (border == 1) Outline(dc, RECT{0, 0, width, height}, RGB(0, 0, 0));
    // SunkenBorder paints its right and bottom coordinates, so it gets the last pixel, whereas
    // Outline above gets the full size.
    if (border == 2) SunkenBorder(dc, RECT{0, 0, width - 1, height - 1});
}

}  // namespace

void SunkenBorder(HDC dc, const RECT& r) {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    Path(dc, RECT{inner.left, inner.top, inner.right, inner.bottom}, GetSysColor(COLOR_WINDOWFRAME),
         GetSysColor(COLOR_BTNHIGHLIGHT));
    Path(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
}

// Paints into the context handed in, or opens its own with BeginPaint, and calls EndPaint only in
// that second case. SaveDC and RestoreDC enclose the painting so a caller's context comes back
// with its former settings. Every kind other than a group box is painted as a picture.
LRESULT PaintFrame(HCTL control, HWND window, HDC given) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(window, &ps);
    int saved = SaveDC(dc);
    if (KindOf(control) == kGroupBox) PaintGroupBox(control, window, dc);
    else PaintPicture(control, dc);
    RestoreDC(dc, saved);
    if (!given) EndPaint(window, &ps);
    return 0;
}
