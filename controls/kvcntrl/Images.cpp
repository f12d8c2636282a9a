// Images of the controls painted into a context the engine hands over (a form drawn into
// a bitmap or for printing): owner-drawn kinds through a made-up drawing request, the
// others from their text and colours.
#include <string>
#include "BaseControl.h"
#include "Painting.h"

namespace {

// Imitates the request an owner-draw control's parent gets with WM_DRAWITEM, so DrawItem needs no
// separate path for images. Only the disabled state is filled in; itemData stays 0 until ListImage
// sets it.
DRAWITEMSTRUCT Request(HWND window, HDC dc, UINT type, int item, RECT area) {
    DRAWITEMSTRUCT request = {};
    request.CtlType = type;
    request.CtlID = UINT(GetDlgCtrlID(window));
    request.itemID = UINT(item);
    request.itemAction = ODA_DRAWENTIRE;
    request.itemState = IsWindowEnabled(window) ? 0 : ODS_DISABLED;
    request.hwndItem = window;
    request.hDC = dc;
    request.rcItem = area;
    return request;
}

// The reported length may exceed the real one, so the buffer is sized by it plus the terminator
// and then cut back at the first NUL.
std::string Text(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(strlen(text.c_str()));
    return text;
}

void ListImage(HCTL control, HWND window, HDC dc, const RECT& client) {
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, black);
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    // The pen must leave the context before DeleteObject, which fails on a selected pen.
    SelectObject(dc, oldPen);
    DeleteObject(black);
    LRESULT count = SendMessageA(window, LB_GETCOUNT, 0, 0);
    LRESULT current = SendMessageA(window, LB_GETCURSEL, 0, 0);
    // Starts at the first visible item, so a scrolled list is drawn as it stands. An LB_ERR (-1)
    // as top index or count ends the loop at once.
    for (LRESULT i = SendMessageA(window, LB_GETTOPINDEX, 0, 0); i >= 0 && i < count; ++i) {
        RECT area;
        if (SendMessageA(window, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&area)) == LB_ERR) break;
        // A partly visible last item is still drawn: with a client bottom of 50 and items 16 high,
        // tops 0, 16, 32 and 48 pass and 64 stops.
        if (area.top >= client.bottom) break;
        DRAWITEMSTRUCT request = Request(window, dc, ODT_LISTBOX, int(i), area);
        request.itemData = ULONG_PTR(SendMessageA(window, LB_GETITEMDATA, WPARAM(i), 0));
        // Without a selection current is -1, which no i reaches.
        if (i == current) request.itemState |= ODS_SELECTED;
        DrawItem(control, &request);
    }
}

// Edits and labels: back colour and the text in the fore colour.
void TextImage(HCTL control, HWND window, HDC dc, const RECT& client, bool edit) {
    ControlData data(control);
    // The clip region, font, text colour and background mode changed below all return with
    // RestoreDC, leaving the engine's context as it came.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right + 3, client.bottom + 3);
    COLORREF back = BackColour(control);
    FillColour(dc, client, back);
    std::string text = Text(window);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (font) SelectObject(dc, font);
    bool disabled = !IsWindowEnabled(window) && !text.empty();
    SetTextColor(dc, disabled && edit ? DisabledTextColour(back) : ForeColour(control));
    SetBkMode(dc, TRANSPARENT);
    RECT area = client;
    if (edit) InflateRect(&area, -2, -2);  // clear of the sunken border
    UINT format = edit && data.Long(Field::kMultiline) ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextA(dc, text.c_str(), -1, &area, format);
    // Drawn after the fill and the text, which would otherwise cover it.
    if (edit && data.Byte(Field::kEditBorder) == 2) SunkenBorder(dc, client);
    RestoreDC(dc, saved);
}

}  // namespace

// Owner-drawn buttons share DrawItem with normal painting; a combo box yields only its back
// colour, without text.
LRESULT PaintImage(HCTL control, HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    switch (KindOf(control)) {
    case kPushButton: case kOptionButton: case kCheckBox: {
        DRAWITEMSTRUCT request = Request(window, dc, ODT_BUTTON, 0, client);
        return DrawItem(control, &request);
    }
    case kListBox: ListImage(control, window, dc, client); return 0;
    case kComboBox: FillColour(dc, client, BackColour(control)); return 0;
    case kEdit: TextImage(control, window, dc, client, true); return 0;
    case kLabel: TextImage(control, window, dc, client, false); return 0;
    default: return Default(control, window, WM_PAINT, WPARAM(dc), 0);
    }
}
