// Drawing requests of the owner-drawn controls (control message 0x202B): push buttons,
// option buttons and check boxes paint face, glyph, text and focus; list boxes paint each
// item the same way with an optional glyph per item.
#include <string>
#include "BaseControl.h"
#include "Glyphs.h"

namespace {

// Selects a one-pixel solid pen for as long as the object lives. Members are initialised in
// declaration order, so `pen` must stay declared before `old`, whose initialiser selects it. The
// destructor puts the former pen back first, because a GDI object should not be deleted while it
// is selected in a context.
struct Pen {
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
    Pen(HDC context, COLORREF colour) : dc(context), pen(CreatePen(PS_SOLID, 1, colour)), old(SelectObject(dc, pen)) {}
    ~Pen() {
        SelectObject(dc, old);
        DeleteObject(pen);
    }
};

// Draws a connected line through the points, which must number at least one because the first is
// read unchecked. LineTo leaves out its end point, so the last point given is not painted; the
// coordinates in PushButtonFace count on that.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
    Pen pen(dc, colour);
    const POINT* p = points.begin();
    MoveToEx(dc, p->x, p->y, nullptr);
    for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The focus shows as a thick frame, and so does the default button at design time and in
// a run while the focus is not on another push button.
bool ThickFrame(HCTL control, UINT state) {
    if (state & ODS_FOCUS) return true;
    if (!ControlData(control).Long(Field::kDefault)) return false;
    if (!IsRunMode()) return true;
    return KindOfAnyControl(TRGetHwndControl(GetFocus())) != kPushButton;
}

// Paints frame, face and bevel from the outside in. `r` is a copy, so shrinking it for the thick
// frame also moves the bevel inward without affecting the caller: a 75 by 25 button at the origin
// continues with 1, 1, 74, 24.
void PushButtonFace(HCTL control, HDC dc, RECT r, UINT state) {
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    HBRUSH brush = CreateSolidBrush(BackColour(control));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    {
        Pen black(dc, RGB(0, 0, 0));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (ThickFrame(control, state)) {
            InflateRect(&r, -1, -1);
            // The first Rectangle has already filled the face, so the second one needs only its
            // outline. The null brush also takes the face brush out of the context.
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    const LONG l = r.left, t = r.top, right = r.right, b = r.bottom;
    // A pressed face gets a single shadow line at the left and top and skips the raised bevel
    // below.
    if (state & ODS_SELECTED) {
        Line(dc, shadow, {{l + 1, b - 2}, {l + 1, t + 1}, {right - 1, t + 1}});
        return;
    }
    // Rectangle's right and bottom edges are exclusive, so the frame's last pixels lie at right -
    // 1 and b - 1 and the bevel starts one pixel further in, at right - 2 and b - 2. The four
    // lines make a bevel two pixels wide, and later lines overwrite earlier ones where they meet.
    Line(dc, highlight, {{l + 1, b - 3}, {l + 1, t + 1}, {right - 2, t + 1}});
    Line(dc, shadow, {{right - 2, t + 1}, {right - 2, b - 2}, {l, b - 2}});
    Line(dc, shadow, {{l + 2, b - 3}, {right - 3, b - 3}, {right - 3, t + 1}});
    Line(dc, highlight, {{right - 4, t + 2}, {l + 2, t + 2}, {l + 2, b - 2}});
}

// Overpaints the four corner pixels of the frame, so it has to run after PushButtonFace. Right and
// bottom are exclusive, hence the - 1.
void Corners(HDC dc, const RECT& r) {
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (POINT p : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                    POINT{r.right - 1, r.bottom - 1}})
        SetPixel(dc, p.x, p.y, highlight);
}

GlyphId ButtonGlyph(ControlKind kind, int pictureType) {
    if (pictureType == 1) return kind == kOptionButton ? kGlyph147 : kGlyph160;
    if (pictureType == 2) return kind == kOptionButton ? kGlyph148 : kGlyph146;
    return kSystemCheckBoxes;
}

// The index is not checked here: DrawItem first turns a picture type outside 0 to 5 into 0, which
// keeps it inside the table.
GlyphId ListGlyph(int pictureType) {
    static const GlyphId kIds[] = {kSystemCheckBoxes, kSystemCheckBoxes, kGlyph145, kGlyph146, kGlyph147, kGlyph148};
    return kIds[pictureType];
}

// The text without its access-key marks: a single "&" goes, "&&" stays as one.
std::string Unprefixed(const std::string& text) {
    // For example "Save && E&xit" becomes "Save & Exit". A single mark at the very end is dropped
    // too. Measure needs this form because DrawTextA removes the same marks when it draws, and
    // counting them would make the text rectangle too wide.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') plain += '&', ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The text rectangle fitted to a text of the given size by Alignment.
RECT FitText(const RECT& area, SIZE text, int alignment) {
    // With an area of 100 by 30 and a text of 40 by 16, alignment 0 places the text at (0, 7), 1
    // at (60, 7), 3 at (30, 0), 4 at (30, 14) and any other value in the centre at (30, 7). A text
    // larger than the area sticks out of it, since nothing is cut here.
    int midX = (area.left + area.right - text.cx) / 2, midY = (area.top + area.bottom - text.cy) / 2;
    POINT at;
    switch (alignment) {
    case 0: at = {area.left, midY}; break;
    case 1: at = {area.right - text.cx, midY}; break;
    case 3: at = {midX, area.top}; break;
    case 4: at = {midX, area.bottom - text.cy}; break;
    default: at = {midX, midY}; break;
    }
    RECT r = {at.x, at.y, at.x + text.cx, at.y + text.cy};
    return r;
}

// Takes one pixel off the top and the bottom in each round until the rectangle lies within the
// item's height: -3 to 23 in an item from 0 to 20 takes three rounds. The stop at a height of two
// or less ends the loop for a rectangle that can never fit. Left and right are left alone.
void ShrinkWithin(RECT& r, const RECT& item) {
    while (r.top < item.top || r.bottom > item.bottom) {
        if (r.bottom - r.top <= 2) break;
        InflateRect(&r, 0, -1);
    }
}

SIZE Measure(HDC dc, const std::string& text) {
    SIZE size = {};
    std::string plain = Unprefixed(text);
    GetTextExtentPoint32A(dc, plain.c_str(), int(plain.size()), &size);
    return size;
}

// The buffer limits the caption to 255 characters; a longer one is cut, and an empty string comes
// back when there is no text.
std::string ButtonText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ListItemText(HWND window, int item) {
    // LB_ERR is negative, so a bad index and an empty item both give an empty string. The reported
    // length may exceed the real one, so the buffer is sized by it, with one more byte for the
    // terminator, and then cut at the first null.
    LRESULT length = SendMessageA(window, LB_GETTEXTLEN, WPARAM(item), 0);
    if (length <= 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(window, LB_GETTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(strlen(text.c_str()));
    return text;
}

int Alignment(ControlKind kind, const ControlData& data) {
    switch (kind) {
    case kPushButton: return data.Long(Field::kPushAlignment);
    case kListBox: return data.Long(Field::kListAlignment);
    default: return data.Long(Field::kButtonAlignment);
    }
}

// Handles a pure focus change of an option button without repainting face, glyph or text.
// DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. Alignments
// above 1 are all treated as centred.
void FocusOnly(HCTL control, const DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int alignment = ControlData(control).Long(Field::kButtonAlignment);
    RECT r = FitText(item->rcItem, Measure(dc, ButtonText(item->hwndItem)), alignment <= 1 ? alignment : 2);
    InflateRect(&r, 2, 1);
    ShrinkWithin(r, item->rcItem);
    DrawFocusRect(dc, &r);
    if (oldFont) SelectObject(dc, oldFont);
}

// What one drawing request decided about the item. `selected` is the raw item state, while
// `pushed` is the same state for everything but list boxes, where selection does not mean a press.
// `column` is the glyph cell to draw.
struct ItemLook {
    ControlKind kind;
    bool selected, disabled, focus, pushed;
    int column;
};

void DrawText(HCTL control, const DRAWITEMSTRUCT* item, const ItemLook& look, RECT textArea, const ControlData& data,
              bool hasGlyph) {
    HDC dc = item->hDC;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = ForeColour(control);
    // The later assignment wins, so a disabled control gets the disabled colour even when its item
    // is selected. The highlight text colour is left out with a glyph because the row then keeps
    // its normal back colour.
    if (look.kind == kListBox && look.selected && !hasGlyph) colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (look.disabled) colour = DisabledTextColour(BackColour(control));
    COLORREF oldColour = SetTextColor(dc, colour);
    if (look.kind == kListBox) {
        std::string text = ListItemText(item->hwndItem, int(item->itemID));
        SIZE size = {};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        int y = (textArea.top + textArea.bottom - size.cy) / 2;
        TabbedTextOutA(dc, textArea.left + 2, y, text.c_str(), int(text.size()), 0, nullptr, 0);
        if (look.focus) {
            // Beside a glyph the focus surrounds only the text; without one it takes the whole
            // row.
            RECT focus = hasGlyph ? RECT{textArea.left + 2, y, textArea.left + 2 + size.cx, y + size.cy} : item->rcItem;
            ShrinkWithin(focus, item->rcItem);
            DrawFocusRect(dc, &focus);
        }
    } else {
        std::string text = ButtonText(item->hwndItem);
        RECT r = FitText(textArea, Measure(dc, text), Alignment(look.kind, data));
        // Shrinking changes where the text starts, but DT_NOCLIP lets it run past the smaller
        // rectangle instead of being cut.
        ShrinkWithin(r, item->rcItem);
        ::DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP);
        if (look.focus) {
            InflateRect(&r, 2, 1);
            OffsetRect(&r, 0, 1);
            DrawFocusRect(dc, &r);
        }
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
}

// Places the glyph by Alignment and moves the text rectangle out of its way.
POINT PlaceGlyph(const RECT& item, const Glyph& glyph, int margin, int alignment, RECT& text) {
    // The point returned is relative to the item's corner, while `text` is adjusted in place. With
    // a width of 100, a glyph 13 wide and a margin of 3, alignment 0 puts the glyph at x = 3 and
    // moves the text's left edge by 19; alignment 1 puts it at 84 and pulls the right edge in by
    // 19. The default case centres the glyph and leaves the text area whole, so the text is drawn
    // over it.
    int width = item.right - item.left, height = item.bottom - item.top;
    int gw = glyph.CellWidth(), gh = glyph.CellHeight();
    int dx = (width - gw) / 2, dy = (height - gh) / 2;
    switch (alignment) {
    case 0: text.left += 2 * margin + gw; return {margin, dy};
    case 1: text.right -= 2 * margin + gw; return {width - gw - margin, dy};
    case 3: text.top += 2 * margin + gh; return {dx, margin};
    case 4: text.bottom -= 2 * margin + gh; return {dx, height - gh - margin};
    default: return {dx, dy};
    }
}

}  // namespace

// Paints in a fixed order, face, glyph, text, and only then updates Value, so the drawing shows
// the value from before the press. A null item is ignored, and the result is 0 on every path.
LRESULT DrawItem(HCTL control, const DRAWITEMSTRUCT* item) {
    if (!item) return 0;
    ControlData data(control);
    ControlKind kind = data.Kind();
    // The test is for equality, so a request that combines focus with another action takes the
    // full path below.
    if (kind == kOptionButton && item->itemAction == ODA_FOCUS) {
        FocusOnly(control, item);
        return 0;
    }
    HDC dc = item->hDC;
    ItemLook look = {kind, (item->itemState & ODS_SELECTED) != 0, (item->itemState & ODS_DISABLED) != 0,
                     (item->itemState & ODS_FOCUS) != 0, false, 0};
    look.pushed = kind != kListBox && look.selected;
    int pictureType = kind == kListBox ? data.Long(Field::kListPictureType) : data.Long(Field::kButtonPictureType);
    if (pictureType < 0 || pictureType > 5) pictureType = 0;
    // A push button shows its picture whole; the others take a bitmap picture as their strip.
    Glyph picture = kind == kPushButton || kind == kOptionButton || kind == kCheckBox || kind == kListBox
                        ? PictureGlyph(control, kind == kPushButton ? 1 : 4, kind == kPushButton)
                        : Glyph();

    // 1. Face.
    if (kind == kPushButton) {
        PushButtonFace(control, dc, item->rcItem, item->itemState);
        Corners(dc, item->rcItem);
    } else if (kind == kListBox) {
        bool highlight = look.selected && pictureType == 0 && !picture.bitmap;
        Fill(dc, item->rcItem, highlight ? GetSysColor(COLOR_HIGHLIGHT) : BackColour(control));
    } else {
        Fill(dc, item->rcItem, BackColour(control));
    }
    // An empty list box is drawn with item number -1: its background is filled, but there is no
    // item whose glyph or text could be fetched.
    if (kind == kListBox && int(item->itemID) < 0) return 0;

    // 2. and 3. Glyph and source cell.
    Glyph glyph = picture;
    int row = 0;
    if (kind == kOptionButton || kind == kCheckBox) {
        if (!HasGlyph(glyph)) glyph = LoadGlyph(ButtonGlyph(kind, pictureType), dc);
        // Only the system strip is loaded with three rows; option buttons take their cells from
        // its second row and check boxes from the first.
        if (glyph.rows == 3 && kind == kOptionButton) row = 1;
        int value = data.Long(Field::kValue);
        // Pressed cells lie two columns after the unpressed ones: a check box with value 1 uses
        // column 1, and column 3 while it is held down. Columns past the end of the strip are cut
        // back in DrawGlyphCell.
        look.column = kind == kCheckBox ? (value & 3) : (value ? 1 : 0);
        if (look.pushed) look.column += 2;
    } else if (kind == kListBox && (HasGlyph(glyph) || pictureType != 0)) {
        if (!HasGlyph(glyph)) glyph = LoadGlyph(ListGlyph(pictureType), dc);
        // LB_GETSEL returns a negative LB_ERR on failure, so only a result above zero counts as
        // selected. The item state has to agree before the second cell is used.
        bool itemSelected = SendMessageA(item->hwndItem, LB_GETSEL, item->itemID, 0) > 0;
        look.column = itemSelected && look.selected ? 1 : 0;
    }
    // Taken before the glyph is released, because FreeGlyph clears the handles HasGlyph looks at
    // while the text step still needs the answer.
    bool hasGlyph = HasGlyph(glyph);

    // 4. and 5. Layout and glyph drawing.
    RECT text = item->rcItem;
    int margin = !hasGlyph ? 0 : kind == kPushButton ? 6 : 3;
    if (hasGlyph) {
        POINT at = PlaceGlyph(item->rcItem, glyph, margin, Alignment(kind, data), text);
        // A pressed push button moves its picture by two pixels right and down, and its text moves
        // equally below.
        if (kind == kPushButton && look.pushed) at.x += 2, at.y += 2;
        DrawGlyphCell(dc, glyph, look.column, row, item->rcItem.left + at.x, item->rcItem.top + at.y);
        FreeGlyph(glyph);
    }
    if (kind == kPushButton && look.pushed) OffsetRect(&text, 2, 2);

    // 6. and 7. Text and focus.
    DrawText(control, item, look, text, data, hasGlyph);

    // 8. Value: follows the press, not every repaint of a pressed button.
    if (look.pushed && (item->itemAction & ODA_SELECT)) {
        // Any nonzero value goes to 0, so a check box at 2 is cleared by a press rather than set
        // to 1.
        if (kind == kCheckBox) data.SetLong(Field::kValue, data.Long(Field::kValue) == 0 ? 1 : 0);
        if (kind == kOptionButton) {
            // The group is cleared before this button is set; the other way round, the clearing
            // could undo the new value.
            ClearOptionGroup(control);
            data.SetLong(Field::kValue, 1);
        }
    }
    return 0;
}
