// Painting of the script editor: the row margin with the line marks, the header row with
// the procedure's heading, the labels, the error button and the rows of both lists.
#include <algorithm>
#include <string>
#include "ScriptEditor.h"
#include "../graphics/PaintInfo.h"

namespace {

// Mask values without an image of their own (11 to 15) show the image of their lowest
// three bits' combination, so a breakpoint still shows beside a run-time error and a stop.
int ImageOf(uint8_t marks) {
    if (marks == 0) return 0;
    if (marks <= 10) return marks;
    // For example 11 becomes 3 and 13 becomes 5.
    return marks & 7;
}

// Loaded on the first call and kept from then on, so callers must not delete it. A failed load is
// kept too, and ScriptDrawImage then draws nothing.
HBITMAP MarkImages() {
    static HBITMAP images = TRLoadUIBitmap(EngineModule(), MAKEINTRESOURCEA(101));
    return images;
}

HBITMAP ErrorButtonImages() {
    static HBITMAP images = TRLoadUIBitmap(EngineModule(), MAKEINTRESOURCEA(138));
    return images;
}

// The cases are tested in order: no object gives an empty header, no usable event gives the
// notice, and "Common" shows its parameter text without a heading. Any other event is built up, so
// "Click" with no parameters reads "Sub Click ()".
std::string HeaderText(const SCRIPTWINDOW* editor) {
    if (!editor->object) return "";
    if (!editor->eventName[0] || editor->eventIndex < 0) return "<< no events for this object >>";
    const char* parms = IOBJGetEventParms(editor->object, UINT(editor->eventIndex));
    if (_stricmp(editor->eventName, "Common") == 0) return parms ? parms : "";
    return std::string("Sub ") + editor->eventName + " (" + (parms ? parms : "") + ")";
}

void PaintErrorButton(SCRIPTWINDOW* editor, HDC dc, TRPaintInfo* paint) {
    const RECT& r = editor->errorButton;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    bool errors = editor->form && editor->form->errorCount > 0;
    int style = errors && editor->pressed ? 3 : 2;
    if (paint) {
        paint->dc = dc;
        IWNDPAINTBorder(paint, &r, style);
    }
    // Without a form only the face and border are drawn, with no image.
    if (!editor->form) return;
    // The strip holds its states 16 pixels apart: no errors at 0, errors at 16, pressed at 32. A
    // pressed look therefore needs errors as well.
    int column = !errors ? 0 : editor->pressed ? 32 : 16;
    ScriptDrawImage(dc, ErrorButtonImages(), column, r.left + (editor->marginWidth - 10) / 2,
              r.top + (editor->headerHeight - 10) / 2, 11, 11);
}

void PaintLabel(HDC dc, TRPaintInfo* paint, const RECT& r, const char* text) {
    // Falls back to the stock font when there is no paint information or bold font. The old font
    // is put back below because the device context belongs to the caller.
    HGDIOBJ old = SelectObject(dc, paint && paint->boldFont ? paint->boldFont : GetStockObject(DEFAULT_GUI_FONT));
    RECT place = r;
    DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dc, old);
}

}  // namespace

// Copies one picture out of a horizontal strip; column is the picture's left edge in pixels, not
// its index. A null bitmap draws nothing, so callers need not check their load.
void ScriptDrawImage(HDC dc, HBITMAP bitmap, int column, int x, int y, int width, int height) {
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, width, height, memory, column, 0, SRCCOPY);
    // The bitmap has to be released from the memory context before that is deleted. The strips are
    // shared and used again, and a bitmap can be selected into only one context at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void ScriptDrawHand(HDC dc, int x, int y, int width, int height) {
    // Unlike the mark strips, this bitmap is loaded for each call and must be deleted again below.
    HBITMAP hand = TRLoadUIBitmap(EngineModule(), MAKEINTRESOURCEA(130));
    ScriptDrawImage(dc, hand, 0, x, y, width, height);
    if (hand) DeleteObject(hand);
}

// Serves both ScriptPaintFrame and SCRIPTUpdateMasks, so it works out its rectangles from the
// windows each time and relies on no earlier painting step.
void ScriptPaintMargin(SCRIPTWINDOW* editor, HDC dc) {
    RECT edit;
    GetWindowRect(editor->edit, &edit);
    MapWindowPoints(nullptr, editor->frame, reinterpret_cast<POINT*>(&edit), 2);
    RECT client;
    GetClientRect(editor->frame, &client);
    RECT margin = {0, edit.top, editor->marginWidth - 1, client.bottom};
    // Cleared before the tests below, so marks that are gone disappear and an editor with no
    // procedure shows an empty margin.
    FillRect(dc, &margin, GetSysColorBrush(COLOR_WINDOW));
    if (!editor->form || !editor->entry || !IsWindowEnabled(editor->edit) || !editor->lineHeight) return;
    int first = int(SendMessageA(editor->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    int lines = int(SendMessageA(editor->edit, EM_GETLINECOUNT, 0, 0));
    const void* mask = editor->entry->lineMask;
    // The mask may have fewer rows than the text has lines, so its own row count limits the loop
    // too.
    for (int row = first; row < lines + first + 1 && row < MASKRows(mask); ++row) {
        int image = ImageOf(MASKGet(mask, row));
        if (!image) continue;
        int y = editor->lineHeight * (row - first) + editor->lineHeight / 2 + edit.top - 6;
        if (y > client.bottom) break;
        // Images are numbered from 1 because 0 means no mark: image 1 starts at column 0, image 3
        // at column 32.
        ScriptDrawImage(dc, MarkImages(), image * 16 - 16, (editor->marginWidth - 12) / 2, y, 12, 12);
    }
}

void ScriptPaintFrame(SCRIPTWINDOW* editor, HDC dc) {
    TRPaintInfo* paint = TRInstancePaintInfo(editor->instance);
    RECT client;
    GetClientRect(editor->frame, &client);
    // Without paint information the borders are left out, while the header, labels and margin are
    // still drawn.
    if (paint) {
        paint->dc = dc;
        IWNDPAINTBorder(paint, &client, 2);
        for (HWND list : {editor->objects, editor->events}) {
            RECT r;
            GetWindowRect(list, &r);
            MapWindowPoints(nullptr, editor->frame, reinterpret_cast<POINT*>(&r), 2);
            // The border goes round the top itemHeight pixels of the list only, whatever height
            // its window reports.
            r.bottom = r.top + editor->itemHeight;
            InflateRect(&r, 1, 1);
            IWNDPAINTBorder(paint, &r, 3);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    RECT header = editor->header;
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    if (paint) IWNDPAINTBorder(paint, &header, 2);
    const TRTOOLFONT* font = editor->style ? &editor->style->fonts[3] : nullptr;
    HGDIOBJ old = SelectObject(dc, font && font->font ? font->font : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, font ? font->colour : GetSysColor(COLOR_WINDOWTEXT));
    // Indented only after the fill and border have used the full rectangle.
    header.left += 3;
    std::string text = HeaderText(editor);
    // DT_NOPREFIX shows an ampersand as it stands instead of underlining the next letter.
    DrawTextA(dc, text.c_str(), -1, &header, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
    // The header may have used the style's own colour; the labels go back to the system's.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    PaintLabel(dc, paint, editor->objectLabel,
               editor->style && editor->style->controlLabel ? editor->style->controlLabel : "Control:");
    PaintLabel(dc, paint, editor->eventLabel,
               editor->style && editor->style->eventLabel ? editor->style->eventLabel : "Event:");
    PaintErrorButton(editor, dc, paint);
    ScriptPaintMargin(editor, dc);
}

// A list row: bold (font 3) when its object or event has a script, with the image of its
// marks at the right end.
void ScriptDrawListItem(SCRIPTWINDOW* editor, const DRAWITEMSTRUCT* item) {
    // Windows passes an item id of -1 for a list with no item to draw, which the cast turns into a
    // negative number.
    if (!item || int(item->itemID) < 0 || !editor->form || !editor->form->objectCount) return;
    HWND list = item->hwndItem;
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first. Up to 127 characters
    // fit with the terminator; a longer name leaves the text empty.
    char text[128] = "";
    if (SendMessageA(list, CB_GETLBTEXTLEN, item->itemID, 0) < LRESULT(sizeof text))
        SendMessageA(list, CB_GETLBTEXT, item->itemID, LPARAM(text));
    bool hasScript = false;
    uint8_t marks = 0;
    if (list == editor->events && editor->object) {
        int index = IOBJGetEventNumber(editor->object, text);
        // The text may name no event of this object, and an object may have no scripts; either way
        // the row is drawn plain and without marks.
        if (index >= 0 && editor->object->scripts && UINT(index) < IOBJGetEventCount(editor->object)) {
            const SCRIPTENTRY& entry = editor->object->scripts[index];
            hasScript = entry.text && entry.text[0];
            if (hasScript) marks = MASKOrRows(entry.lineMask);
        }
    } else if (IObject* object = ScriptFindObject(editor->form, text); object && object->scripts) {
        for (UINT e = 0; e < IOBJGetEventCount(object); ++e) {
            // One event with text is enough to make the object's row bold, and the marks of all
            // its events are combined into one image.
            hasScript = hasScript || (object->scripts[e].text && object->scripts[e].text[0]);
            marks |= object->scripts[e].anyMark;
        }
    }
    bool selected = item->itemState & (ODS_SELECTED | ODS_FOCUS);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Without a style both the font and the colour fall back to the system's.
    const TRTOOLFONT* font = editor->style ? &editor->style->fonts[hasScript ? 2 : 1] : nullptr;
    HGDIOBJ old = SelectObject(dc, font && font->font ? font->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : font ? font->colour : GetSysColor(COLOR_WINDOWTEXT));
    RECT place = r;
    place.left += 2;
    DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
    if (int image = ImageOf(marks))
        ScriptDrawImage(dc, MarkImages(), image * 16 - 16, r.right - 14, r.top + (r.bottom - r.top - 13) / 2, 13, 13);
}

extern "C" {

// Call this after any change to the text or the marks. It fits the line marks to the new line
// count, renews the procedure's summary and repaints the margin.
void SCRIPTUpdateMasks(SCRIPTWINDOW* editor) {
    if (!editor) return;
    if (editor->form && editor->form->objectCount && editor->entry && IsWindowEnabled(editor->edit)) {
        int lines = int(SendMessageA(editor->edit, EM_GETLINECOUNT, 0, 0));
        // The stored lineCount is still the count before the edit, so the old and new counts
        // together tell how far lines moved at the caret: 10 before and 12 now means two were
        // added. A negative answer has the marks worked out again from the object.
        if (MASKRealloc(editor->form->heap, &editor->entry->lineMask, ScriptCaretLine(editor), editor->lineCount, lines) < 0)
            ScriptRecomputeMarks(editor, editor->object);
        editor->entry->anyMark = MASKOrRows(editor->entry->lineMask);
        // Must follow the call above, which needs the old count.
        editor->lineCount = lines;
    }
    // Draws straight into the frame without waiting for a paint message, so the marks keep step
    // with typing.
    HDC dc = GetDC(editor->frame);
    ScriptPaintMargin(editor, dc);
    ReleaseDC(editor->frame, dc);
}

// Nothing is stored here: ScriptPaintFrame builds the heading afresh from the current object and
// event, so both must be set before the repaint.
void SCRIPTUpdateParmString(SCRIPTWINDOW* editor) {
    if (editor) InvalidateRect(editor->frame, &editor->header, TRUE);
}

}  // extern "C"
