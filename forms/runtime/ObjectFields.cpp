// Names, texts, colours, simple fields, fonts and states of objects.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include "Engine.h"
#include "FontSize.h"

namespace {

// Keeps an object's names, texts, colours, fonts and state flags, and carries changes over to its
// window where it has one. Setters store the value in the object first, then rebuild the font,
// repaint, or enable, show or restyle the window. Strings go through one helper that needs the
// object's form, and getters hand out pointers to the object's own strings, so callers must not
// free them. Enabled and visible states reach the window only while the form is in run mode.
// Recreating a window reads text and place from the old one before it is destroyed.
bool IsPseudo(HCTL object) { return object == reinterpret_cast<HCTL>(INT_PTR(-1)); }

void SetString(HCTL object, char** field, const char* text) { FormStringReplace(object->form, field, text); }

bool FormRuns(HCTL object) { return object->form && object->form->mode == kModeRun; }

// Touches only the bits in the mask: with flags 0x5 and flag 0x4, on leaves 0x5 and off gives 0x1.
void SetFlag(HCTL object, UINT flag, BOOL on) { object->flags = on ? object->flags | flag : object->flags & ~flag; }

}  // namespace

extern "C" {

// Null and the -1 pseudo object are both answered before the first dereference, so either may be
// passed in.
const char* IOBJGetName(HCTL object) {
    if (!object) return "NULL";
    if (IsPseudo(object)) return "";
    return MEMStringOrEmpty(object->name);
}

void IOBJSetName(HCTL object, const char* text) { SetString(object, &object->name, text); }

// A live window is the source of the text and textCache holds the copy handed out. Without a
// window, or when the temporary buffer cannot be allocated, the last cached text is returned.
const char* IOBJGetText(HCTL object) {
    if (!object) return "NULL";
    if (IsPseudo(object)) return "";
    if (object->window) {
        int length = GetWindowTextLengthA(object->window);
        auto* text = static_cast<char*>(MEMAlloc(0, UINT(length + 1)));
        if (text) {
            GetWindowTextA(object->window, text, length + 1);
            // The cache is replaced only when the text differs, so a pointer returned earlier
            // survives repeated reads of an unchanged text.
            if (!object->textCache || strcmp(text, object->textCache) != 0) SetString(object, &object->textCache, text);
            MEMFree(text);
        }
    }
    return MEMStringOrEmpty(object->textCache);
}

void IOBJSetText(HCTL object, const char* text) {
    // SetWindowTextA sends its message synchronously, so the flag is up for whatever handlers run
    // inside the call and is down again on return.
    object->flags |= OBJ_SETTINGTEXT;
    if (object->window) SetWindowTextA(object->window, text ? text : "");
    object->flags &= ~OBJ_SETTINGTEXT;
}

void IOBJSetForeColor(HCTL object, COLORREF colour) {
    object->foreColor = colour;
    IOBJInvalidate(object);
}

void IOBJSetBackColor(HCTL object, COLORREF colour) {
    object->backColor = colour;
    IOBJInvalidate(object);
}

COLORREF IOBJGetForeColor(HCTL object) { return object->foreColor; }
COLORREF IOBJGetBackColor(HCTL object) { return object->backColor; }
void IOBJSetHelpId(HCTL object, UINT id) { object->helpContext = id; }
// Null gives 0, the same as an object without a help id; HelpIdOutwards takes 0 as the sign to try
// the parent.
UINT IOBJGetHelpId(HCTL object) { return object ? object->helpContext : 0; }
void IOBJSetTag(HCTL object, const char* text) { SetString(object, &object->tag, text); }
const char* IOBJGetTag(HCTL object) { return MEMStringOrEmpty(object->tag); }
void IOBJSetDropData(HCTL object, const char* text) { SetString(object, &object->dropData, text); }
const char* IOBJGetDropData(HCTL object) { return MEMStringOrEmpty(object->dropData); }
void IOBJSetDragMode(HCTL object, int mode) { object->dragMode = uint8_t(mode); }
int IOBJGetDragMode(HCTL object) { return object->dragMode; }
int IOBJGetAlign(HCTL object) { return object->align; }
int IOBJGetTabIndex(HCTL object) { return object->tabIndex; }
// The tab order decides: the object that held the index takes this object's old one.
void IOBJSetTabIndex(HCTL object, int n) { IOBJChangeTabIndex(object->form, object, n); }
void IOBJSetTabStop(HCTL object, BOOL on) { SetFlag(object, OBJ_TABSTOP, on); }
int IOBJGetTabStop(HCTL object) { return (object->flags & OBJ_TABSTOP) ? 1 : 0; }
int IOBJIsSelected(HCTL object) { return (object->flags & OBJ_SELECTED) ? 1 : 0; }
int IOBJGetEnabled(HCTL object) { return (object->flags & OBJ_ENABLED) ? 1 : 0; }
int IOBJGetVisible(HCTL object) { return (object->flags & OBJ_VISIBLE) ? 1 : 0; }

// Fonts are made per object; the shared font cache comes with the paint resources.
void IOBJChangeFont(HCTL object) {
    // The size is capped before the cast to int. Points become pixels at a fixed 96 per inch, so
    // 12 points give -16; the minus sign asks for character height rather than cell height.
    int height = -MulDiv(int(std::min(object->fontSize, kLargestFontPoints)), 96, 72);
    HFONT font = CreateFontA(height, 0, 0, 0, (object->fontStyle & 0x01) ? FW_BOLD : FW_NORMAL,
                             (object->fontStyle & 0x02) != 0, (object->fontStyle & 0x04) != 0,
                             (object->fontStyle & 0x08) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, MEMStringOrEmpty(object->fontName));
    // When no font can be made the object keeps its old one, though the font fields already hold
    // the new values.
    if (!font) return;
    HFONT old = object->font;
    object->font = font;
    if (object->window && IOBJHasWindow(object)) SendMessageA(object->window, WM_SETFONT, WPARAM(font), FALSE);
    // The old font is deleted last, after the window has been given the new one, so the window is
    // not left drawing with a deleted handle.
    if (old) DeleteObject(old);
}

void IOBJSetFontName(HCTL object, const char* name) {
    SetString(object, &object->fontName, name);
    IOBJChangeFont(object);
    IOBJInvalidate(object);
}

void IOBJSetFontSize(HCTL object, UINT size) {
    object->fontSize = size;
    IOBJChangeFont(object);
    IOBJInvalidate(object);
}

// Adds or removes style bits and leaves the others: 0x03 (bold, italic) with 0x01 switched off
// becomes 0x02. The font is then rebuilt.
void IOBJSetFontStyle(HCTL object, BOOL on, UINT style) {
    object->fontStyle = uint16_t(on ? object->fontStyle | style : object->fontStyle & ~style);
    IOBJChangeFont(object);
    IOBJInvalidate(object);
}

const char* IOBJGetFontName(HCTL object) { return MEMStringOrEmpty(object->fontName); }
UINT IOBJGetFontSize(HCTL object) { return object->fontSize; }
HFONT IOBJGetFontHandle(HCTL object) { return object->font; }
int IOBJGetFontStyle(HCTL object, UINT style) { return (object->fontStyle & style) ? 1 : 0; }

void IOBJSetEnabled(HCTL object, BOOL on) {
    SetFlag(object, OBJ_ENABLED, on);
    // In design mode only the flag changes, so a control marked disabled still has a working
    // window there.
    if (!FormRuns(object)) return;
    HWND window = ObjectClassIndex(object) == kClassForm ? FORMGetFrameWindow(object->form) : object->window;
    if (window) EnableWindow(window, on);
}

void IOBJSetVisible(HCTL object, BOOL on) {
    SetFlag(object, OBJ_VISIBLE, on);
    if (!FormRuns(object)) return;
    // SW_SHOWNA shows the window without activating it; an object with no window of its own is
    // repainted instead.
    if (object->window && IOBJHasWindow(object)) ShowWindow(object->window, on ? SW_SHOWNA : SW_HIDE);
    else IOBJInvalidate(object);
}

// The cursor record's handle is its last field; cursor records come with the pictures.
void IOBJChangeCursor(HCTL object) {
    HCURSOR cursor = object && object->mousePointer ? *static_cast<HCURSOR*>(object->mousePointer) : nullptr;
    SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
}

void IOBJSetBorderStyle(HCTL object, int style) {
    int old = object->borderStyle;
    object->borderStyle = uint8_t(style);
    if (!object->window || !IOBJHasWindow(object) || old == style) return;
    RECT area = object->rect;
    InflateRect(&area, 4, 4);
    InvalidateRect(GetParent(object->window), &area, TRUE);
    // Only styles 0 and 1 map to WS_BORDER; higher values are stored and repainted without
    // changing the window's style bits.
    if (style > 1) return;
    LONG_PTR bits = GetWindowLongPtrA(object->window, GWL_STYLE);
    SetWindowLongPtrA(object->window, GWL_STYLE, style ? bits | WS_BORDER : bits & ~WS_BORDER);
    // A changed border style shows only once the frame is recalculated, so the window is shrunk by
    // 2 pixels a side and put back. Both rectangles are copied before the first move.
    RECT full = object->rect, smaller = object->rect;
    InflateRect(&smaller, -2, -2);
    IOBJSetPosition(object, &smaller);
    IOBJSetPosition(object, &full);
}

void IOBJSetDefault(HCTL object) {
    if (ObjectClassIndex(object) != kClassForm) return;
    object->maxButton = object->minButton = object->sysMenu = 1;
    object->borderStyle = 2;
    object->hasCaption = 1;
    RECT client;
    GetClientRect(FORMGetFrameWindow(object->form), &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    object->width = client.right;
    object->height = client.bottom;
}

// Place, text and parent must be read before DestroyWindow. If creation fails, the object stays
// without a window and the remaining steps are skipped.
void IOBJRecreateWindow(HCTL object) {
    if (!object->window || !IOBJHasWindow(object)) return;
    RECT place = object->rect;
    const char* text = IOBJGetText(object);
    HWND parent = GetParent(object->window);
    ReferenceDataAreaPictures(object);
    DestroyWindow(object->window);
    object->window = nullptr;
    IOBJCreateWindow(object, object->cls->model.className, text, parent);
    if (!object->window) return;
    if (object->font) SendMessageA(object->window, WM_SETFONT, WPARAM(object->font), FALSE);
    // In design mode the window is shown even if the object is marked invisible, so it can still
    // be edited.
    if (!FormRuns(object) || (object->flags & OBJ_VISIBLE)) ShowWindow(object->window, SW_SHOWNA);
    SetWindowPos(object->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    IOBJSetPosition(object, &place);
}

int TRRecreateControlHwnd(HCTL object) {
    if (!object || !object->window) {
        DebugOutput(0x0008, "TRRecreateControlHwnd zero child hwnd");
        return 0;
    }
    IOBJRecreateWindow(object);
    return 0;
}

// Gives the address directly behind the IObject in the same block.
void* TRDerefControl(HCTL object) { return object ? reinterpret_cast<char*>(object) + sizeof(IObject) : nullptr; }
LPARAM TRControlGetClientData(HCTL object) { return object ? object->clientData : 0; }
void TRControlSetClientData(HCTL object, LPARAM data) {
    if (object) object->clientData = data;
}

void IOBJDraw(HCTL) {}

// The object's font block: its font fields, laid out as TRFONTBLOCK.
static_assert(offsetof(IObject, fontSize) - offsetof(IObject, font) == offsetof(TRFONTBLOCK, size), "font block");
static_assert(offsetof(IObject, fontStyle) - offsetof(IObject, font) == offsetof(TRFONTBLOCK, style), "font block");
static_assert(offsetof(IObject, fontName) - offsetof(IObject, font) == offsetof(TRFONTBLOCK, name), "font block");
// The result is a view of the object's own fields, not a copy. Writing through it changes the
// object but makes no new font until IOBJChangeFont runs. The asserts above guard the layout this
// cast relies on.
TRFONTBLOCK* IOBJFontFromIObject(HCTL object) {
    return object ? reinterpret_cast<TRFONTBLOCK*>(&object->font) : nullptr;
}

}  // extern "C"
