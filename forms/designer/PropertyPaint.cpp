// The property window's look: fonts and row heights, the owner-drawn rows of the list,
// the drop list and the objects box, the button at the end of the selected row, and the
// colour palette with its keys, mouse and the colour dialog.
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include "Fonts.h"
#include "PaintInfo.h"
#include "PropertyWindow.h"

namespace {

// Draws the property window from state kept in the shared INFOWINDOW. INFOInitPaint must run
// before painting, since the row painters use the name width and bold font it stores, and
// INFORepaint runs it again. Painting a selected list row also places the in-place edit windows
// and draws the row's button. In the popup, mouse and keys move paletteCell, and
// INFOApplyPaletteCell sends that cell's colour through the edit field and INFOPropertyChange,
// like typed text. Brushes and pens fall back to system ones when INFOPaint returns null, while
// borders and palette colours are then left out.
enum { kPaletteColumns = 16, kPaletteRows = 4, kPaletteCells = 64, kFirstCustom = 48 };

// The 46-byte value-style record of control message 0x1201: a text colour at byte 36
// and a font at byte 40 when the control fills it.
struct ValueStyle {
    uint8_t bytes[46];
    // Copied out with memcpy because the byte array promises no alignment for a COLORREF.
    COLORREF Colour() const {
        COLORREF c;
        memcpy(&c, bytes + 36, sizeof c);
        return c;
    }
    // The record holds the handle in four bytes, so it is widened to pointer size here. Zero means
    // the control named no font, and callers test for that before using it.
    HFONT Font() const {
        uint32_t f;
        memcpy(&f, bytes + 40, sizeof f);
        return reinterpret_cast<HFONT>(uintptr_t(f));
    }
};

// Text height plus external leading plus 3 spare pixels: a font 13 high with no leading gives 16.
// The font must be selected for the metrics to be its own, and the previous one is put back
// afterwards.
int ItemHeight(HDC dc, HFONT font) {
    HGDIOBJ kept = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, kept);
    return metrics.tmHeight + metrics.tmExternalLeading + 3;
}

// The two numbers belong to different tables: index picks from the paint record's brushes, system
// is a COLOR_ constant for the fallback. The result is borrowed either way, so callers must not
// delete it.
HBRUSH Brush(INFOWINDOW* window, int index, int system) {
    TRPaintInfo* paint = INFOPaint(window);
    return paint ? paint->brushes[index] : GetSysColorBrush(system);
}

HFONT Font(INFOWINDOW* window, int n) { return window->style->fonts[n].font; }

// The object asked about a row's look, and its id of the row's property.
IObject* StyleTarget(INFOWINDOW* window, int id, int* objectId) {
    *objectId = id;
    // With one object the row's id is already that object's own. With several selected, the id has
    // to be translated for the designer's current object.
    if (!window->several) return IsRealObject(window->object) ? window->object : nullptr;
    IObject* current = INFODesignerObject(window);
    *objectId = INFOFindMultiProperty(window, current, id);
    // A negative id means the current object lacks this property, so there is nobody to ask about
    // its look.
    return *objectId >= 0 ? current : nullptr;
}

// The record is cleared before the message goes out, so whatever the control leaves alone reads as
// zero: no font, and black as the colour. False means there was no object to ask or it answered 0,
// and the caller keeps its default look.
bool AskValueStyle(INFOWINDOW* window, int id, ValueStyle* style) {
    int objectId = 0;
    IObject* object = StyleTarget(window, id, &objectId);
    memset(style, 0, sizeof *style);
    return object && TRSendControlMsg(object, 0x1201, WPARAM(objectId), reinterpret_cast<LPARAM>(style)) != 0;
}

// Shapes are placed around the centre of the rectangle, so they keep their size whatever the row
// height. In a button from 0 to 16 the centre is 8,8 and the arrow runs from 5,7 to 11,7 with its
// tip at 8,10.
void DrawGlyph(HDC dc, const RECT& r, EipGlyph glyph) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HGDIOBJ keptBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ keptPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    switch (glyph) {
    case kGlyphArrow: {
        POINT arrow[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        Polygon(dc, arrow, 3);
        break;
    }
    case kGlyphEllipsis:
        // Rectangle leaves out its right and bottom edges, so these are three dots of 2 by 2
        // pixels, 4 pixels apart.
        for (int dx : {-4, 0, 4}) Rectangle(dc, cx + dx - 1, cy, cx + dx + 1, cy + 2);
        break;
    case kGlyphCheck: {
        POINT check[3] = {{cx - 4, cy}, {cx - 1, cy + 3}, {cx + 4, cy - 3}};
        Polyline(dc, check, 3);
        break;
    }
    }
    SelectObject(dc, keptBrush);
    SelectObject(dc, keptPen);
}

// IWNDPAINTBorder draws into the DC held by the paint record, so the caller's DC is lent to the
// record for the call and the earlier one restored.
void Border(INFOWINDOW* window, HDC dc, const RECT& r, int style) {
    TRPaintInfo* paint = INFOPaint(window);
    if (!paint) return;
    HDC kept = paint->dc;
    paint->dc = dc;
    IWNDPAINTBorder(paint, &r, style);
    paint->dc = kept;
}

// Points into the paint record's own table, not a copy: INFOChooseColor writes through it to
// change the palette. Null when there is no paint record, which callers must check.
COLORREF* Palette(INFOWINDOW* window) {
    TRPaintInfo* paint = INFOPaint(window);
    return paint ? paint->colours : nullptr;
}

// The low byte of the flags is the data type; the higher bits are masked off before comparing.
bool CurrentIsColour(INFOWINDOW* window) { return window->property && (window->property->flags & 0xFF) == TRDATA_COLOR; }

void PaintColors(INFOWINDOW* window, HDC dc, COLORREF current) {
    RECT client;
    GetClientRect(window->popup, &client);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    FillRect(dc, &client, Brush(window, kBrushShadow, COLOR_BTNSHADOW));
    COLORREF* colours = Palette(window);
    // Worked out afresh at each paint. It stays -1 when no cell matches the value, and when
    // several cells hold the same colour the last one is framed.
    window->paletteCell = -1;
    HGDIOBJ keptPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int cell = 0; colours && cell < kPaletteCells; ++cell) {
        RECT r;
        INFOGetPaintFocusRect(window, cell, &r);
        HBRUSH brush = CreateSolidBrush(colours[cell]);
        HGDIOBJ keptBrush = SelectObject(dc, brush);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        // The brush must be out of the DC before it is deleted, because GDI does not free an
        // object that is still selected.
        SelectObject(dc, keptBrush);
        DeleteObject(brush);
        if (colours[cell] == current) window->paletteCell = cell;
    }
    SelectObject(dc, keptPen);
    if (window->paletteCell >= 0) INFOPaintColorFocusRect(window, dc, window->paletteCell, true);
}

// Inverse of INFOGetPaintFocusRect, or -1 outside the grid. In a client area of 161 by 41 a cell
// is 10 by 10, so point 25,12 gives column 24/10 = 2 and row 11/10 = 1, which is cell 18.
int CellAt(INFOWINDOW* window, LPARAM point) {
    RECT client;
    GetClientRect(window->popup, &client);
    int cw = client.right / kPaletteColumns, ch = client.bottom / kPaletteRows;
    if (cw <= 0 || ch <= 0) return -1;
    // While the mouse is captured, coordinates can be negative, so each half is read as a signed
    // short.
    int x = short(LOWORD(point)), y = short(HIWORD(point));
    int column = (x - 1) / cw, row = (y - 1) / ch;
    // Points left of or above 1 are refused by hand, since division rounds toward zero and would
    // put them in column or row 0. A column of 16 would otherwise count as the first cell of the
    // next row.
    if (x < 1 || y < 1 || column >= kPaletteColumns) return -1;
    int cell = row * kPaletteColumns + column;
    return cell < kPaletteCells ? cell : -1;
}

// Moves the frame: the old one is erased while paletteCell still names it, then the new one is
// drawn. A cell of -1 is ignored, so dragging off the grid keeps the last framed cell.
void FrameCell(INFOWINDOW* window, int cell) {
    if (cell < 0 || cell == window->paletteCell) return;
    if (window->paletteCell >= 0) INFOPaintColorFocusRect(window, nullptr, window->paletteCell, false);
    window->paletteCell = cell;
    INFOPaintColorFocusRect(window, nullptr, cell, true);
}

// Left and Right step through the cells in order, so Left from 16 goes to 15 at the end of the row
// above. Up and Down stay put when the target row does not exist: Up from 3 remains 3, Down from
// 50 remains 50. With nothing framed, counting starts at cell 0.
void PaletteKey(INFOWINDOW* window, WPARAM key) {
    int cell = window->paletteCell < 0 ? 0 : window->paletteCell;
    switch (key) {
    case VK_RETURN:
        INFOApplyPaletteCell(window);
        return;
    case VK_ESCAPE: INFOToggleDropDown(window, 1); return;
    case VK_LEFT: cell = cell > 0 ? cell - 1 : 0; break;
    case VK_RIGHT: cell = cell < kPaletteCells - 1 ? cell + 1 : cell; break;
    case VK_UP: cell = cell - kPaletteColumns >= 0 ? cell - kPaletteColumns : cell; break;
    case VK_DOWN: cell = cell + kPaletteColumns < kPaletteCells ? cell + kPaletteColumns : cell; break;
    case VK_F1:
        INFOHelp(window);
        return;
    default: return;
    }
    if (window->paletteCell < 0) {
        window->paletteCell = cell;
        INFOPaintColorFocusRect(window, nullptr, cell, true);
    } else {
        FrameCell(window, cell);
    }
}

}  // namespace

// Fonts go to the controls first, then the sizes that painting relies on are measured. It can run
// repeatedly: the bold font it made earlier is deleted before a new one replaces it.
void INFOInitPaint(INFOWINDOW* window) {
    TRPaintInfo* paint = INFOPaint(window);
    const TRTOOLFONT& third = window->style->fonts[2];
    if (window->boldFont) DeleteObject(window->boldFont);
    LOGFONTA bold = {};
    // Fills the description from the third tool font, so the bold font differs from it in weight
    // alone.
    GetObjectA(third.font, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    window->boldFont = CreateFontIndirectA(&bold);
    (void)paint;
    SendMessageA(window->edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window, 1)), FALSE);
    // CLR_INVALID marks that no control has supplied a text colour for the edit field.
    window->controlTextColour = CLR_INVALID;
    SendMessageA(window->dropList, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window, 2)), FALSE);
    if (window->combo) SendMessageA(window->combo, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window, 2)), FALSE);
    SendMessageA(window->list, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window, 0)), FALSE);
    HDC dc = GetDC(window->frame);
    for (int i = 0; i < 3; ++i) window->itemHeight[i] = ItemHeight(dc, Font(window, i));
    SendMessageA(window->dropList, LB_SETITEMHEIGHT, 0, window->itemHeight[2]);
    HGDIOBJ kept = SelectObject(dc, Font(window, 0));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, kept);
    ReleaseDC(window->frame, dc);
    // The name column is given in characters and turned into pixels by the average width of the
    // name font: 16 characters at 6 pixels give 96.
    window->nameWidth = window->style->numbers[0] * metrics.tmAveCharWidth;
    // Names use font 0 and values font 1 on the same row, so the taller of the two decides.
    window->rowHeight = window->itemHeight[0] > window->itemHeight[1] ? window->itemHeight[0] : window->itemHeight[1];
}

// Paints name and value cells, then the in-place controls if the row is selected. A change of
// focus alone draws nothing, and an item id of -1, sent for an empty list, is skipped.
void INFOPaintListboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item) {
    if (item->itemID == UINT(-1) || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    int id = 0;
    const PROPINFO* property = INFOGetCurrentProp(window, int(item->itemID), &id);
    if (!property) return;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    int n = window->nameWidth;
    bool selected = item->itemState & ODS_SELECTED;
    // On the selected row that accepts typing, the value cell keeps the plain window background
    // and text colour, and just the name is highlighted.
    bool typing = selected && window->editAllowed && int(item->itemID) == window->row;
    HBRUSH highlight = Brush(window, kBrushHighlight, COLOR_HIGHLIGHT), plain = Brush(window, kBrushWindow, COLOR_WINDOW);
    RECT name = {r.left, r.top, n, r.bottom}, value = {n, r.top, r.right, r.bottom};
    FillRect(dc, &name, selected ? highlight : plain);
    FillRect(dc, &value, selected && !typing ? highlight : plain);
    HGDIOBJ keptPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The null brush makes Rectangle draw the outline without painting over the two fills.
    HGDIOBJ keptBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    MoveToEx(dc, n, r.top, nullptr);
    LineTo(dc, n, r.bottom);
    SelectObject(dc, keptBrush);
    SelectObject(dc, keptPen);
    SetBkMode(dc, TRANSPARENT);
    char text[256] = "";
    SendMessageA(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    HGDIOBJ keptFont = SelectObject(dc, Font(window, 0));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : window->style->fonts[0].colour);
    RECT nameText = {r.left + 2, r.top + 1, n, r.bottom};
    DrawTextA(dc, text, -1, &nameText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Masking hides the values of unselected rows; the selected row still shows its real value.
    if (window->maskValues && !selected) strcpy(text, "*********");
    else INFOGetPropertyValue(window, property, id, text, sizeof text);
    HFONT font = Font(window, 1);
    COLORREF colour = !selected ? window->style->fonts[1].colour
                      : typing  ? GetSysColor(COLOR_WINDOWTEXT)
                                : GetSysColor(COLOR_HIGHLIGHTTEXT);
    ValueStyle style;
    // A control that answers overrides the colour even on a highlighted row, while its font is
    // taken if it gave one.
    if (AskValueStyle(window, id, &style)) {
        colour = style.Colour();
        if (style.Font()) font = style.Font();
    }
    SelectObject(dc, font);
    SetTextColor(dc, colour);
    RECT valueText = {n + 2, r.top + 1, r.right, r.bottom};
    DrawTextA(dc, text, -1, &valueText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, keptFont);
    if (selected) {
        // Comes after the value text because the button is drawn over the right end of the value
        // cell.
        INFOArrangeEIPWindows(window, int(item->itemID));
        INFOShowEIPBitmap(window, dc, int(item->itemID));
    }
}

// Draws the square button at the right end of a row, using the list's own DC when none is given.
// With a row ending at 200 and 16 high, the button spans 184 to 200.
void INFOShowEIPBitmap(INFOWINDOW* window, HDC given, int row) {
    RECT r;
    if (row < 0 || SendMessageA(window->list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return;
    HDC dc = given ? given : GetDC(window->list);
    int h = int(SendMessageA(window->list, LB_GETITEMHEIGHT, 0, 0));
    RECT button = {r.right - h, r.top, r.right, r.top + h};
    FillRect(dc, &button, Brush(window, kBrushFace, COLOR_BTNFACE));
    RECT glyph = button;
    // A pressed button shifts its glyph one pixel right and down, and the inner border below
    // changes with it.
    if (window->buttonPressed) OffsetRect(&glyph, 1, 1);
    DrawGlyph(dc, glyph, window->glyph);
    Border(window, dc, button, 1);
    InflateRect(&button, -1, -1);
    Border(window, dc, button, window->buttonPressed ? 3 : 2);
    if (!given) ReleaseDC(window->list, dc);
}

namespace {

// An owner-drawn row's background and text colour: highlighted when selected.
void FillItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item) {
    bool selected = item->itemState & ODS_SELECTED;
    // The text colour stays set in the DC, so callers rely on this when they draw their text next.
    SetTextColor(item->hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : window->style->fonts[2].colour);
    FillRect(item->hDC, &item->rcItem,
             selected ? Brush(window, kBrushHighlight, COLOR_HIGHLIGHT) : Brush(window, kBrushWindow, COLOR_WINDOW));
}

}  // namespace

void INFOPaintDropListboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item) {
    if (item->itemID == UINT(-1)) return;
    HDC dc = item->hDC;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        FillItem(window, item);
        char text[256] = "";
        // The length excludes the terminator, so 255 characters still fit. A longer text is not
        // fetched and the row stays blank.
        if (SendMessageA(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0) < LRESULT(sizeof text))
            SendMessageA(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        if (text[0]) {
            SetBkMode(dc, TRANSPARENT);
            RECT r = item->rcItem;
            DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
        }
    }
    // DrawFocusRect inverts pixels, so the same call shows the rectangle when focus arrives and
    // removes it when focus leaves.
    if (item->itemAction & ODA_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

// Draws the item text in bold, then the class name in the normal font behind it. The class name
// appears for a single selection whose item data is a real object.
void INFOPaintObjectsComboboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item) {
    if (item->itemID == UINT(-1)) return;
    HDC dc = item->hDC;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        FillItem(window, item);
        char text[160] = "";
        if (SendMessageA(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < LRESULT(sizeof text))
            SendMessageA(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ kept = SelectObject(dc, window->boldFont);
        RECT r = item->rcItem;
        r.left += 2;
        DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SIZE size = {};
        // Must be measured while the bold font is selected, as the width decides where the class
        // name starts: 2 plus a text of 40 pixels puts it at 42.
        GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
        auto object = reinterpret_cast<IObject*>(item->itemData);
        if (!window->several && IsRealObject(object)) {
            SelectObject(dc, Font(window, 2));
            r.left += size.cx;
            DrawTextA(dc, IOBJGetClassName(object), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        SelectObject(dc, kept);
    }
    if (item->itemAction & ODA_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

// Gives the edit field the font and text colour the control asks for, matching what
// INFOPaintListboxItem draws for the row. If the control does not answer, the standard value font
// returns and CLR_INVALID clears the earlier colour. With several objects selected nothing
// changes.
void INFOApplyControlStyle(INFOWINDOW* window) {
    if (window->several) return;
    ValueStyle style;
    if (window->property && AskValueStyle(window, window->propertyId, &style)) {
        window->controlTextColour = style.Colour();
        if (style.Font()) SendMessageA(window->edit, WM_SETFONT, reinterpret_cast<WPARAM>(style.Font()), FALSE);
    } else {
        SendMessageA(window->edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font(window, 1)), FALSE);
        window->controlTextColour = CLR_INVALID;
    }
    InvalidateRect(window->edit, nullptr, TRUE);
}

void INFORefreshEdit(INFOWINDOW* window) {
    if (!window->editAllowed || !window->property) return;
    INFOApplyControlStyle(window);
    // Needed for several selected objects, where INFOApplyControlStyle returns before its own
    // invalidate.
    InvalidateRect(window->edit, nullptr, TRUE);
    ShowWindow(window->edit, SW_SHOW);
}

// Cells are one pixel smaller than their pitch, which leaves a line between them for the frame.
// With a pitch of 10 by 10, cell 18 is column 2, row 1 and gets 21,11 to 30,20. Pixels left over
// by the division stay background at the right and bottom.
void INFOGetPaintFocusRect(INFOWINDOW* window, int cell, RECT* rect) {
    RECT client;
    GetClientRect(window->popup, &client);
    int cw = client.right / kPaletteColumns, ch = client.bottom / kPaletteRows;
    int column = cell % kPaletteColumns, row = cell / kPaletteColumns;
    *rect = {column * cw + 1, row * ch + 1, column * cw + 1 + cw - 1, row * ch + 1 + ch - 1};
}

// Draws a one-pixel ring just outside the cell. Turning it off redraws the ring with the shadow
// pen, over the shadow background PaintColors fills. Pass a DC while painting; with null it
// borrows the popup's.
void INFOPaintColorFocusRect(INFOWINDOW* window, HDC given, int cell, bool on) {
    if (cell < 0 || cell >= kPaletteCells) return;
    HDC dc = given ? given : GetDC(window->popup);
    RECT r;
    INFOGetPaintFocusRect(window, cell, &r);
    // The clip exclusion below protects the cell's colour. Saving and restoring the DC undoes it,
    // or the cell would stay clipped out of the caller's later drawing.
    int saved = SaveDC(dc);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    InflateRect(&r, 1, 1);
    TRPaintInfo* paint = INFOPaint(window);
    HGDIOBJ keptPen = SelectObject(dc, paint ? paint->pens[on ? kPenButtonHighlight : kPenShadow] : GetStockObject(WHITE_PEN));
    HGDIOBJ keptBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, keptBrush);
    SelectObject(dc, keptPen);
    RestoreDC(dc, saved);
    if (!given) ReleaseDC(window->popup, dc);
}

// The palette's cell becomes the value: its colour as text in the edit field, applied.
void INFOApplyPaletteCell(INFOWINDOW* window) {
    COLORREF* colours = Palette(window);
    if (!colours || window->paletteCell < 0 || window->paletteCell >= kPaletteCells) return;
    char text[16];
    INFOFormatColour(text, sizeof text, colours[window->paletteCell]);
    SetWindowTextA(window->edit, text);
    // Text set by code does not count as a user's edit, so the modified flag is set by hand.
    SendMessageA(window->edit, EM_SETMODIFY, TRUE, 0);
    window->buttonPressed = false;
    int16_t error = INFOPropertyChange(window, TRUE);
    INFOToggleDropDown(window, 1);
    // The error waits until the palette has been toggled away, so the message does not appear over
    // it.
    if (error) INFOShowValueError(window, error);
    if (IsWindowVisible(window->edit)) INFORefreshEdit(window);
}

// The custom colours are the palette's last row; the colour chosen is not applied.
void INFOChooseColor(INFOWINDOW* window) {
    COLORREF* colours = Palette(window);
    if (!colours) return;
    COLORREF custom[16];
    // The dialog works on a copy of cells 48 to 63, and the palette takes the 16 colours back
    // after OK, so Cancel leaves it as it was.
    memcpy(custom, colours + kFirstCustom, sizeof custom);
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window->frame;
    choose.lpCustColors = custom;
    choose.Flags = CC_FULLOPEN;
    if (!ChooseColorA(&choose)) return;
    memcpy(colours + kFirstCustom, custom, sizeof custom);
    InvalidateRect(window->popup, nullptr, TRUE);
}

// Serves one popup with two uses, the drop list or the colour palette. The INFOWINDOW pointer sits
// in the window's extra bytes; until it is stored, messages get default handling.
LRESULT CALLBACK InfoPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<INFOWINDOW*>(GetWindowLongPtrA(hwnd, 0));
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    // A visible drop list takes precedence; otherwise a colour property makes the popup a palette.
    bool palette = !IsWindowVisible(window->dropList) && CurrentIsColour(window);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (CurrentIsColour(window)) {
            LPARAM value = 0;
            INFOGetProperty(window, window->propertyId, &value);
            PaintColors(window, dc, COLORREF(value));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DRAWITEM:
        if (window->object) INFOPaintDropListboxItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND: return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1) INFOHelp(window);
        else if (IsWindowVisible(window->dropList)) PostMessageA(window->dropList, message, wParam, lParam);
        else if (palette) PaletteKey(window, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (!palette) break;
        SetCapture(hwnd);
        {
            RECT client;
            GetClientRect(hwnd, &client);
            // ClipCursor expects screen coordinates, so the client rectangle is mapped as two
            // points. The cursor is then held inside the palette until the button is released.
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
            ClipCursor(&client);
        }
        FrameCell(window, CellAt(window, lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (palette && (wParam & MK_LBUTTON)) FrameCell(window, CellAt(window, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (!palette) break;
        // Capture and cursor limits end before the value is applied, because applying may show an
        // error the user must be able to reach with the mouse.
        ReleaseCapture();
        ClipCursor(nullptr);
        if (CellAt(window, lParam) >= 0) FrameCell(window, CellAt(window, lParam));
        // Applies whichever cell is framed, so releasing outside the grid still takes the last
        // one. With none framed it does nothing.
        INFOApplyPaletteCell(window);
        return 0;
    case WM_RBUTTONDOWN:
        if (palette) INFOChooseColor(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(palette ? window->paletteCursor : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    // Swallowed so that a close request does not destroy the popup.
    case WM_CLOSE: return 0;
    case WM_SETFOCUS: TRSetActiveSystem(window->instance, 2, 0); return 0;
    // Clears the stored handle so it does not outlive the window.
    case WM_DESTROY: window->popup = nullptr; return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Measures everything again before invalidating, so the next paint uses the new fonts and sizes. A
// null window is ignored.
extern "C" void INFORepaint(INFOWINDOW* window) {
    if (!window) return;
    INFOInitPaint(window);
    for (HWND child : {window->list, window->edit, window->dropList}) InvalidateRect(child, nullptr, TRUE);
}
