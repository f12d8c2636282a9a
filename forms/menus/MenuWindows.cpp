// The design-time menu windows: the bar along the top of the form frame, one popup per
// bar or submenu entry that has entries, measured, placed, scrolled and painted by the
// engine. The entry tree is the one store of order; the windows only show it.
#include <cstring>
#include "Menu.h"

namespace {

// Shows and edits the entry tree through one child window for the bar and a popup window for each
// opened entry with children. Both window procedures reach the menu through the form in their
// window slot, let SharedMessage answer what they have in common, and pass mouse and paint work
// on. Layout runs from the bar down: IMENULayoutBar settles the scroll, then IMENULayoutPopup
// measures each popup and places it by its parent. Painting and hit testing share the same
// rectangle helpers, so a click lands on what is drawn. Scroll and arrow states live in the menu
// record and the entries.
const char kBarClass[] = "TRMenuBar";
const char kPopupClass[] = "TRMenuPopup";
// Both window classes keep the form in slot 0, which lets MenuOfWindow serve either; a popup adds
// its owner entry in a second slot.
enum { kBarObjectSlot = 0, kPopupObjectSlot = 0, kPopupOwnerSlot = sizeof(LONG_PTR) };  // the form, the owner entry

// The menu windows keep their form, which outlives its menu object.
TRMenuInfo* MenuOfWindow(HWND window) { return MenuOf(reinterpret_cast<TRForm*>(GetWindowLongPtrA(window, kBarObjectSlot))); }

TRMenuEntry* OwnerOfPopup(HWND window) { return reinterpret_cast<TRMenuEntry*>(GetWindowLongPtrA(window, kPopupOwnerSlot)); }

HFONT MenuFont(TRMenuInfo* menu) {
    HFONT font = menu->form->instanceRecord ? menu->form->instanceRecord->paint.defaultFont : nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Width of a text in the menu's font; `average` receives the average character width.
int TextWidth(TRMenuInfo* menu, const char* text, int* average = nullptr) {
    // Measures on the screen's device context, so it works before a menu window exists. The old
    // font is selected back before the context is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont(menu));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    if (average) {
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        *average = metrics.tmAveCharWidth;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

int ItemHeightOf(const TRMenuEntry* e) { return (e->flags & kMenuSeparator) ? kSeparatorHeight : kItemHeight; }

// True for the current entry and each of its ancestors, which is why a whole open path is painted
// as selected.
bool OnPath(TRMenuEntry* entry, TRMenuEntry* current) {
    for (TRMenuEntry* e = current; e; e = e->parent)
        if (e == entry) return true;
    return false;
}

int BarClientWidth(TRMenuInfo* menu) {
    RECT client = {0, 0, 0, 0};
    if (menu->barWindow) GetClientRect(menu->barWindow, &client);
    return client.right;
}

// Compares the unscrolled right edge of the last entry with the bar's width, so the answer does
// not change as the bar scrolls.
bool Scrolls(TRMenuInfo* menu) {
    return menu->count && BarEntryRect(menu, menu->count - 1).right > BarClientWidth(menu);
}

// Recomputes the arrows and clamps the scroll so that no gap shows at either end.
void ClampScroll(TRMenuInfo* menu) {
    if (!Scrolls(menu)) {
        menu->barScroll = menu->leftArrow = menu->rightArrow = 0;
        return;
    }
    // The arrows take a square at each end. With a bar 300 wide and 20 high and entries 400 wide
    // in all, 260 pixels are left and the scroll ranges from 0 down to -140.
    int visible = BarClientWidth(menu) - 2 * menu->barHeight;
    int total = BarEntryRect(menu, menu->count - 1).right;
    if (menu->barScroll > 0) menu->barScroll = 0;
    if (total + menu->barScroll < visible) menu->barScroll = visible - total;
    menu->leftArrow = menu->barScroll < 0;
    menu->rightArrow = total + menu->barScroll > visible;
}

// A bar entry's rectangle as the bar shows it (scroll and arrow area applied).
RECT ShownBarRect(TRMenuInfo* menu, int index) {
    RECT r = BarEntryRect(menu, index);
    int shift = (Scrolls(menu) ? menu->barHeight : 0) + menu->barScroll;
    OffsetRect(&r, shift, 0);
    return r;
}

void DrawArrow(HDC dc, RECT square, bool right, bool enabled, bool pressed) {
    FillRect(dc, &square, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &square, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2, h = (square.bottom - square.top) / 4;
    POINT tip[3] = {{cx + (right ? h / 2 : -h / 2), cy}, {cx + (right ? -h / 2 : h / 2), cy - h}, {cx + (right ? -h / 2 : h / 2), cy + h}};
    HBRUSH brush = GetSysColorBrush(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tip, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void PaintBar(TRMenuInfo* menu, HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    RECT fill = client;
    // The last pixel row is left out for the black line drawn next.
    --fill.bottom;
    FillRect(dc, &fill, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, client.bottom - 1, nullptr);
    LineTo(dc, client.right, client.bottom - 1);
    SelectObject(dc, oldPen);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont(menu));
    SetBkMode(dc, TRANSPARENT);
    int area = Scrolls(menu) ? menu->barHeight : 0;
    // Popup entries have no place on the bar, so the bar entry above the current one is lit
    // instead.
    TRMenuEntry* selected = menu->current;
    while (selected && selected->parent) selected = selected->parent;
    for (uint16_t i = 0; i < menu->count; ++i) {
        RECT r = ShownBarRect(menu, i);
        // Entries that do not fit wholly between the arrows are left out, not cut.
        if (r.left < area || r.right > client.right - area) continue;
        --r.bottom;
        bool on = menu->entries[i] == selected;
        FillRect(dc, &r, GetSysColorBrush(on ? COLOR_HIGHLIGHT : COLOR_MENU));
        SetTextColor(dc, GetSysColor(on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        // Marks 1 and 2 belong to the bar and 3 and above to popups; PaintPopupItem draws the
        // latter.
        if (menu->designerState == kDesignerDragging && menu->dropTarget == menu->entries[i] && menu->dropPosition <= 2)
            DrawDropMark(dc, r, menu->dropPosition);
        char label[kCaptionLimit], shortcut[kCaptionLimit];
        SplitCaption(menu->entries[i]->caption, label, shortcut, kCaptionLimit);
        RECT text = r;
        text.left += menu->checkWidth / 2;
        DrawTextA(dc, label, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    }
    if (area) {
        DrawArrow(dc, {0, 0, area, client.bottom - 1}, false, menu->leftArrow, menu->pressedArrow < 0);
        DrawArrow(dc, {client.right - area, 0, client.right, client.bottom - 1}, true, menu->rightArrow,
                  menu->pressedArrow > 0);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

// Items fill the client area from its top; the window's height adds the 2 pixels of its border.
RECT PopupItemRect(TRMenuEntry* owner, int index, int width) {
    // Heights add up from the first visible item, so index must not be below topIndex: with
    // topIndex 2, item 2 starts at 0.
    int top = 0;
    for (int i = owner->topIndex; i < index; ++i) top += ItemHeightOf(owner->children[i]);
    return {0, top, width, top + ItemHeightOf(owner->children[index])};
}

// An arrow that is not off means a scroll strip is shown. This rests on a cut popup having at
// least one arrow on, which the layout and UpdateArrows keep up.
bool PopupIsCut(TRMenuEntry* owner) { return owner->scrollUp != kArrowUpOff || owner->scrollDown != kArrowDownOff; }

int ItemAreaBottom(HWND window, TRMenuEntry* owner) {
    RECT client;
    GetClientRect(window, &client);
    return client.bottom - (PopupIsCut(owner) ? kScrollStrip : 0);
}

void PaintPopupItem(TRMenuInfo* menu, HDC dc, TRMenuEntry* owner, TRMenuEntry* e, RECT r) {
    bool on = OnPath(e, menu->current);
    FillRect(dc, &r, GetSysColorBrush(on ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (menu->designerState == kDesignerDragging && menu->dropTarget == e && menu->dropPosition >= 3) DrawDropMark(dc, r, menu->dropPosition);
    if (on && menu->editState == 2 && e == menu->current)
        for (POINT corner : {POINT{r.left, r.top}, POINT{r.right - 5, r.top}, POINT{r.left, r.bottom - 5},
                             POINT{r.right - 5, r.bottom - 5}}) {
            RECT mark = {corner.x, corner.y, corner.x + 5, corner.y + 5};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    if (e->flags & kMenuSeparator) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        int y = (r.top + r.bottom) / 2;
        MoveToEx(dc, r.left, y, nullptr);
        LineTo(dc, r.right, y);
        SelectObject(dc, old);
        return;
    }
    // Grey wins over the selection's colour, so a greyed entry stays recognisable when lit.
    COLORREF colour = GetSysColor((e->flags & kMenuGrey) ? COLOR_GRAYTEXT : on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, colour);
    int h = r.bottom - r.top;
    if (e->flags & kMenuChecked) {
        POINT check[3] = {{r.left + 2, r.top + h / 2}, {r.left + 4, r.top + 3 * h / 4}, {r.left + 6, r.top + 2}};
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = SelectObject(dc, pen);
        Polyline(dc, check, 3);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    char label[kCaptionLimit], shortcut[kCaptionLimit];
    SplitCaption(e->caption, label, shortcut, kCaptionLimit);
    TextOutA(dc, r.left + menu->checkWidth, r.top + 2, label, int(strlen(label)));
    if (shortcut[0]) TextOutA(dc, r.left + owner->shortcutColumn, r.top + 2, shortcut, int(strlen(shortcut)));
    if (e->kind == kEntrySubmenu) {
        int cy = (r.top + r.bottom) / 2, tip = r.right - 8;
        POINT triangle[3] = {{tip, cy}, {tip - 5, cy - 5}, {tip - 5, cy + 5}};
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, triangle, 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }
}

void PaintPopup(TRMenuInfo* menu, HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    TRMenuEntry* owner = OwnerOfPopup(window);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(dc, MenuFont(menu));
    SetBkMode(dc, TRANSPARENT);
    int bottom = ItemAreaBottom(window, owner);
    for (int i = owner->topIndex; i < owner->childCount; ++i) {
        RECT r = PopupItemRect(owner, i, client.right);
        // The first item that would reach into the strip ends the list; PopupItemAt stops at the
        // same place, so hidden items cannot be hit.
        if (r.bottom > bottom) break;
        PaintPopupItem(menu, dc, owner, owner->children[i], r);
    }
    if (PopupIsCut(owner)) {
        RECT strip = {0, bottom, client.right, client.bottom};
        FillRect(dc, &strip, GetSysColorBrush(COLOR_MENU));
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 0, bottom, nullptr);
        LineTo(dc, client.right, bottom);
        SelectObject(dc, old);
        int cx = client.right / 2;
        auto arrow = [&](int left, bool up, bool enabled, bool pressed) {
            RECT square = {left, bottom + 1, left + 28, client.bottom};
            DrawEdge(dc, &square, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
            int mx = left + 14, my = (square.top + square.bottom) / 2;
            POINT tip[3] = {{mx, up ? my - 4 : my + 4}, {mx - 5, up ? my + 3 : my - 3}, {mx + 5, up ? my + 3 : my - 3}};
            HGDIOBJ b = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
            HGDIOBJ p = SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, tip, 3);
            SelectObject(dc, b);
            SelectObject(dc, p);
        };
        arrow(cx - 28, true, owner->scrollUp != kArrowUpOff, owner->scrollUp == kArrowUpPressed);
        arrow(cx, false, owner->scrollDown != kArrowDownOff, owner->scrollDown == kArrowDownPressed);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

// The arrow states of a cut popup follow its scroll position.
void UpdateArrows(HWND window, TRMenuEntry* owner) {
    // An uncut popup stays without arrows. For a cut one an arrow must already be on at this
    // point, because ItemAreaBottom reserves the strip by that state.
    if (!PopupIsCut(owner)) return;
    RECT client;
    GetClientRect(window, &client);
    owner->scrollUp = owner->topIndex > 0 ? kArrowUpOn : kArrowUpOff;
    RECT last = PopupItemRect(owner, owner->childCount - 1, client.right);
    owner->scrollDown = last.bottom > ItemAreaBottom(window, owner) ? kArrowDownOn : kArrowDownOff;
}

int PopupItemAt(HWND window, TRMenuEntry* owner, POINT p) {
    RECT client;
    GetClientRect(window, &client);
    int bottom = ItemAreaBottom(window, owner);
    for (int i = owner->topIndex; i < owner->childCount; ++i) {
        RECT r = PopupItemRect(owner, i, client.right);
        if (r.bottom > bottom) break;
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

void ScrollPopup(HWND window, TRMenuEntry* owner, int step) {
    int top = owner->topIndex + step;
    if (top < 0 || top >= owner->childCount) return;
    if (step > 0 && owner->scrollDown == kArrowDownOff) return;
    owner->topIndex = top;
    // Both arrows are switched on first so that the popup counts as cut while UpdateArrows
    // measures it and settles their real states.
    owner->scrollUp = kArrowUpOn;
    owner->scrollDown = kArrowDownOn;
    UpdateArrows(window, owner);
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT PopupMouse(TRMenuInfo* menu, HWND window, UINT message, POINT p, WPARAM keys) {
    // A release that ends a drag is used up before the arrows or items look at it.
    if (message == WM_LBUTTONUP && DragRelease(menu)) return 0;
    TRMenuEntry* owner = OwnerOfPopup(window);
    int bottom = ItemAreaBottom(window, owner);
    if (PopupIsCut(owner) && p.y >= bottom) {
        RECT client;
        GetClientRect(window, &client);
        bool up = p.x < client.right / 2;
        if (message == WM_LBUTTONDOWN) {
            // A press marks the arrow, and the scroll follows on release over the same half of the
            // strip, so a press dragged off to the items does not scroll.
            if (up && owner->scrollUp == kArrowUpOn) owner->scrollUp = kArrowUpPressed;
            if (!up && owner->scrollDown == kArrowDownOn) owner->scrollDown = kArrowDownPressed;
        } else if (message == WM_LBUTTONUP) {
            if (up && owner->scrollUp == kArrowUpPressed) ScrollPopup(window, owner, -1);
            if (!up && owner->scrollDown == kArrowDownPressed) ScrollPopup(window, owner, 1);
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    int index = PopupItemAt(window, owner, p);
    // An armed placement takes the press first, then a drag, and a plain selection comes last.
    if (message == WM_LBUTTONDOWN && PlaceArmed(menu, window, p)) return 0;
    if (message == WM_LBUTTONDOWN && index >= 0 && DragPress(menu, window, p, keys)) return 0;
    if (message == WM_LBUTTONDOWN && index >= 0) {
        // The editor's changes go to menu->current, so it must close before another entry becomes
        // current.
        CloseCaptionEditor(menu);
        IMENUSetCurrent(menu, owner->children[index], 402);
    }
    return 0;
}

LRESULT BarMouse(TRMenuInfo* menu, HWND window, UINT message, POINT p, WPARAM keys) {
    int area = Scrolls(menu) ? menu->barHeight : 0;
    int width = BarClientWidth(menu);
    // -1 is the left arrow, 1 the right and 0 the entries; without scrolling, area is 0 and the
    // arrows cannot be hit.
    int arrow = area && p.x < area ? -1 : area && p.x >= width - area ? 1 : 0;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        CloseCaptionEditor(menu);
        SetFocus(window);
        if (!arrow && message == WM_LBUTTONDOWN && PlaceArmed(menu, window, p)) return 0;
        if (arrow) {
            menu->pressedArrow = arrow;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        for (uint16_t i = 0; i < menu->count; ++i) {
            RECT r = ShownBarRect(menu, i);
            if (p.x >= r.left && p.x < r.right) {
                if (DragPress(menu, window, p, keys)) return 0;
                IMENUSetCurrent(menu, menu->entries[i], 402);
                break;
            }
        }
        return 0;
    }
    if (message == WM_LBUTTONUP && DragRelease(menu)) return 0;
    if (message == WM_LBUTTONUP && menu->pressedArrow) {
        if (arrow == menu->pressedArrow) {
            // One bar entry further in the arrow's direction.
            int visible = width - 2 * menu->barHeight;
            // Right brings the first entry cut off at that end fully into view: with 260 visible
            // and right edges 100, 200 and 300, the scroll becomes -40. Left takes the first entry
            // that starts in view and shows the one before it: from -40, that is the entry at 100,
            // so the scroll returns to 0.
            for (uint16_t i = 0; i < menu->count; ++i) {
                RECT r = BarEntryRect(menu, i);
                if (arrow > 0 && r.right + menu->barScroll > visible) {
                    menu->barScroll = visible - r.right;
                    break;
                }
                if (arrow < 0 && r.left + menu->barScroll >= 0 && i > 0) {
                    menu->barScroll = -BarEntryRect(menu, i - 1).left;
                    break;
                }
            }
            ClampScroll(menu);
        }
        menu->pressedArrow = 0;
        // Popups are placed by the bar's scroll, so open ones would hang under the wrong entry.
        IMENUHidePopups(menu);
        InvalidateRect(window, nullptr, TRUE);
    }
    return 0;
}

// What the bar and the popups answer alike: the focus makes the menu windows the active
// kind, F1 asks for the menu object's help, the cursor shows what a press would do, and
// the caption editor is drawn in the selection's colours.
bool SharedMessage(TRMenuInfo* menu, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    TRForm* form = menu->form;
    switch (message) {
    case WM_SETFOCUS:
        TRSetActiveSystem(form->instance, 4, 0);
        if (menu->current && menu->current->parent && menu->barWindow) InvalidateRect(menu->barWindow, nullptr, FALSE);
        *answer = 0;
        return true;
    case WM_KILLFOCUS: {
        // The bar leaving the focus to the form itself closes the popup of the current bar
        // entry (a popup loses the focus on its way back to the bar, which closes nothing).
        auto to = reinterpret_cast<HWND>(wParam);
        if (window == menu->barWindow && to && menu->current && (to == form->container || to == form->surface)) {
            TRMenuEntry* top = menu->current;
            while (top->parent) top = top->parent;
            IMENUShowPopup(menu, top, false);
        }
        if (menu->current && menu->current->parent && menu->barWindow) InvalidateRect(menu->barWindow, nullptr, FALSE);
        *answer = 0;
        return true;
    }
    case WM_KEYDOWN:
        if (wParam != VK_F1) return false;
        TRSetHelpContext(window, nullptr, 0);
        TRProcessHelp(form->menuBar);
        *answer = 0;
        return true;
    case WM_SETCURSOR: {
        // Over the caption editor the default handling goes on, so the edit control keeps its own
        // cursor. The second test matters when both handles are null.
        if (reinterpret_cast<HWND>(wParam) == menu->captionEditor && menu->captionEditor) return false;
        bool armed = menu->designerState == kArmedMenuBar || menu->designerState == kArmedMenuEntry;
        // Armed, the pointer is the engine's menu placing cursor.
        HCURSOR cursor = armed ? LoadCursorA(EngineModule(), MAKEINTRESOURCEA(144)) : nullptr;
        if (menu->designerState != kDesignerDragging) SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
        *answer = TRUE;
        return true;
    }
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) != menu->captionEditor) return false;
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_HIGHLIGHTTEXT));
        *answer = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_HIGHLIGHT));
        return true;
    default: return false;
    }
}

LRESULT CALLBACK TRMenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    TRMenuInfo* menu = MenuOfWindow(window);
    // Before CreateBarWindow has stored the form, and after the teardown has cleared it, messages
    // get default handling.
    if (!menu) return DefWindowProcA(window, message, wParam, lParam);
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    LRESULT answer = 0;
    if (SharedMessage(menu, window, message, wParam, lParam, &answer)) return answer;
    switch (message) {
    case WM_PAINT: PaintBar(menu, window); return 0;
    // WM_PAINT covers the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return BarMouse(menu, window, message, p, wParam);
    case WM_MOUSEMOVE: DragMove(menu, window, p); return 0;
    case WM_SIZE: ClampScroll(menu); InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    // Keys act on release; the press is swallowed here after SharedMessage has looked for F1.
    case WM_KEYDOWN: return 0;
    case WM_KEYUP:
        if (!menu->current) return 0;
        // This window also takes the keys for the popups, and the place of the current entry
        // decides who handles them.
        return menu->current->parent ? PopupKey(menu, menu->current->parent, wParam) : BarKey(menu, wParam);
    case WM_CHAR:
        // Typing a printable character opens the editor and hands the character over; blank, Tab,
        // Enter and Escape do not.
        if (menu->current && !menu->captionEditor && wParam != VK_TAB && wParam != VK_RETURN && wParam != VK_ESCAPE &&
            wParam != ' ' && wParam >= ' ')
            OpenCaptionEditor(menu, menu->current, char(wParam));
        return 0;
    case WM_COMMAND:
        // The caption follows the editor letter by letter, and layout runs each time because the
        // widths depend on it.
        if (HIWORD(wParam) == EN_CHANGE && menu->captionEditor && menu->current) {
            char text[kCaptionLimit];
            GetWindowTextA(menu->captionEditor, text, sizeof text);
            FormStringReplace(menu->form, &menu->current->caption, text);
            IMENULayoutAll(menu);
            IMENURepaint(menu);
        }
        return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY:
        // A closed bar takes the menu with it.
        SetWindowLongPtrA(window, kBarObjectSlot, 0);
        menu->barWindow = nullptr;
        IMENUDestroyMenu(menu->form);
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TRMenuPopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    TRMenuInfo* menu = MenuOfWindow(window);
    // Both slots are filled after the window is created, so messages sent during creation arrive
    // without an owner.
    if (!menu || !OwnerOfPopup(window)) return DefWindowProcA(window, message, wParam, lParam);
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    LRESULT answer = 0;
    if (SharedMessage(menu, window, message, wParam, lParam, &answer)) return answer;
    switch (message) {
    case WM_PAINT: PaintPopup(menu, window); return 0;
    case WM_ERASEBKGND: return 1;
    // Keeps the activation where it is, so a click in a popup does not take it from the form's
    // window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return PopupMouse(menu, window, message, p, wParam);
    case WM_MOUSEMOVE: DragMove(menu, window, p); return 0;
    // Popups hand the editor's notices to the bar, which handles them in one place.
    case WM_COMMAND: return SendMessageA(menu->barWindow, message, wParam, lParam);
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterOnce() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA bar = {};
    bar.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    bar.lpfnWndProc = TRMenuBarProc;
    bar.cbWndExtra = sizeof(LONG_PTR);
    bar.hInstance = GUIGetInstance();
    bar.lpszClassName = kBarClass;
    WNDCLASSA popup = bar;
    // Without CS_DBLCLKS a popup gets the second click of a pair as an ordinary press, while the
    // bar sees WM_LBUTTONDBLCLK.
    popup.style = CS_SAVEBITS;
    popup.lpfnWndProc = TRMenuPopupProc;
    popup.cbWndExtra = 2 * sizeof(LONG_PTR);
    popup.lpszClassName = kPopupClass;
    registered = RegisterClassA(&bar) && RegisterClassA(&popup);
}

}  // namespace

void IMENURegisterClasses() { RegisterOnce(); }

bool IsMenuWindow(TRMenuInfo* menu, HWND window) {
    if (!window) return false;
    if (window == menu->barWindow) return true;
    // The class is tested before the slot is read, because the extra bytes of a foreign window
    // hold something else.
    char name[32];
    GetClassNameA(window, name, sizeof name);
    return strcmp(name, kPopupClass) == 0 && MenuOfWindow(window) == menu;
}

// The point is in client coordinates of the window, which must be the bar or a popup. On the bar
// only x counts, and rect is left untouched when nothing is hit.
TRMenuEntry* EntryAt(TRMenuInfo* menu, HWND window, POINT p, RECT* rect) {
    if (window == menu->barWindow) {
        for (uint16_t i = 0; i < menu->count; ++i) {
            RECT r = ShownBarRect(menu, i);
            if (p.x >= r.left && p.x < r.right) return *rect = r, menu->entries[i];
        }
        return nullptr;
    }
    TRMenuEntry* owner = OwnerOfPopup(window);
    int index = owner ? PopupItemAt(window, owner, p) : -1;
    if (index < 0) return nullptr;
    RECT client;
    GetClientRect(window, &client);
    *rect = PopupItemRect(owner, index, client.right);
    return owner->children[index];
}

void DrawDropMark(HDC dc, RECT r, int position) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    bool vertical = position <= 2;
    // The marks sit inside the rectangle, as the pen is 2 wide: for edges 10 and 60, position 1
    // draws at 11 and 2 at 57.
    int at = position == 1 ? r.left + 1 : position == 2 ? r.right - 3 : position == 3 ? r.top + 1 : r.bottom - 3;
    MoveToEx(dc, vertical ? at : r.left, vertical ? r.top : at, nullptr);
    LineTo(dc, vertical ? at : r.right, vertical ? r.bottom : at);
    SelectObject(dc, old);
    DeleteObject(pen);
}

HWND CreateBarWindow(TRMenuInfo* menu) {
    RegisterOnce();
    // Without a container the menu lives on with no bar window, and IMENURemoveEntry then ends it
    // by calling IMENUDestroyMenu directly.
    if (!menu->form->container) return nullptr;
    RECT client;
    GetClientRect(menu->form->container, &client);
    // Created hidden; IMENUShowBar makes it visible.
    HWND bar = CreateWindowExA(0, kBarClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, client.right, menu->barHeight,
                               menu->form->container, nullptr, GUIGetInstance(), nullptr);
    if (bar) SetWindowLongPtrA(bar, kBarObjectSlot, LONG_PTR(menu->form));
    return bar;
}

HWND CreatePopupWindow(TRMenuInfo* menu, TRMenuEntry* owner) {
    RegisterOnce();
    // Made hidden and with no size; IMENUShowPopup lays it out before showing it.
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP | WS_BORDER, 0, 0, 0,
                                 0, menu->form->container, nullptr, GUIGetInstance(), nullptr);
    if (!popup) return nullptr;
    SetWindowLongPtrA(popup, kPopupObjectSlot, LONG_PTR(menu->form));
    SetWindowLongPtrA(popup, kPopupOwnerSlot, LONG_PTR(owner));
    return popup;
}

// Edges before scrolling, found by measuring the captions from the first entry on. With labels 40
// and 50 wide and a check width of 15, entry 0 spans 0 to 55 and entry 1 spans 55 to 120.
// Shortcuts take no room on the bar.
RECT BarEntryRect(TRMenuInfo* menu, int index) {
    int left = 0;
    RECT r = {0, 0, 0, menu->barHeight};
    for (int i = 0; i <= index && i < menu->count; ++i) {
        char label[kCaptionLimit], shortcut[kCaptionLimit];
        SplitCaption(menu->entries[i]->caption, label, shortcut, kCaptionLimit);
        int width = TextWidth(menu, label) + menu->checkWidth;
        r.left = left;
        r.right = left + width;
        left += width;
    }
    return r;
}

void IMENULayoutBar(TRMenuInfo* menu) {
    if (!menu->barWindow) return;
    RECT client;
    GetClientRect(menu->form->container, &client);
    SetWindowPos(menu->barWindow, HWND_TOP, 0, 0, client.right, menu->barHeight, SWP_NOACTIVATE);
    // Needed even when the window keeps its size and gets no WM_SIZE, because captions may have
    // changed the total width.
    ClampScroll(menu);
}

// Sets the popup's size, place and item rectangles, then does the same for the submenus below. It
// works without a window, and a parent has to be laid out first, since a submenu reads its
// parent's popupRect and its own itemRect.
void IMENULayoutPopup(TRMenuInfo* menu, TRMenuEntry* owner) {
    if (!owner->childCount) return;
    int average = 0;
    int minimum = TextWidth(menu, "MenuItem  ", &average);
    int widestLabel = minimum, widestShortcut = 0;
    for (uint16_t i = 0; i < owner->childCount; ++i) {
        char label[kCaptionLimit], shortcut[kCaptionLimit];
        SplitCaption(owner->children[i]->caption, label, shortcut, kCaptionLimit);
        int l = TextWidth(menu, label), s = shortcut[0] ? TextWidth(menu, shortcut) : 0;
        if (l > widestLabel) widestLabel = l;
        if (s > widestShortcut) widestShortcut = s;
    }
    int width = widestLabel;
    owner->shortcutColumn = 0;
    if (widestShortcut) {
        // With a check width of 15, an average of 6, the widest label 80 and the widest shortcut
        // 40, the column starts at 101 and the width is 80 + 40 + 9, then 30 more for both
        // margins: 159.
        owner->shortcutColumn = menu->checkWidth + average + widestLabel;
        width = widestLabel + widestShortcut + average * 3 / 2;
    }
    width += 2 * menu->checkWidth;
    int x = 0, y = 0;
    if (!owner->parent) {
        RECT bar = {0, 0, 0, 0};
        if (menu->barWindow) GetWindowRect(menu->barWindow, &bar);
        x = bar.left + BarEntryRect(menu, IndexInSiblings(menu, owner)).left + (Scrolls(menu) ? menu->barHeight : 0);
        y = bar.bottom;
    } else {
        TRMenuEntry* parent = owner->parent;
        x = parent->popupRect.right;
        y = parent->popupRect.top + owner->itemRect.top;
    }
    int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    // Starts with the 2 border pixels, which the client area does not contain.
    int height = 2;
    bool cut = false;
    for (uint16_t i = 0; i < owner->childCount; ++i) {
        TRMenuEntry* child = owner->children[i];
        child->itemRect = {0, height - 2, width, height - 2 + ItemHeightOf(child)};
        // Room for the strip is reserved at each item, and the first item is exempt so that a
        // popup shows at least one. With y 40, a screen of 200, items of 20 and a strip of 18, the
        // seventh item is cut: 40 + 122 + 20 + 18 reaches 200.
        if (!cut && y + height + ItemHeightOf(child) + kScrollStrip >= screenBottom && i > 0) cut = true;
        if (!cut) height += ItemHeightOf(child);
    }
    if (cut) {
        height += kScrollStrip;
        owner->scrollUp = owner->topIndex > 0 ? kArrowUpOn : kArrowUpOff;
        owner->scrollDown = kArrowDownOn;
    } else {
        // Everything fits now, so a scroll position left from a longer list is dropped.
        owner->topIndex = 0;
        owner->scrollUp = kArrowUpOff;
        owner->scrollDown = kArrowDownOff;
    }
    owner->popupRect = {x, y, x + width, y + height};
    if (owner->popupWindow) {
        SetWindowPos(owner->popupWindow, HWND_TOP, x + (owner->parent ? 0 : menu->barScroll), y, width, height,
                     SWP_NOACTIVATE);
        // Runs after the window has its new size, because it measures the client area.
        UpdateArrows(owner->popupWindow, owner);
    }
    for (uint16_t i = 0; i < owner->childCount; ++i)
        if (owner->children[i]->childCount) IMENULayoutPopup(menu, owner->children[i]);
}

void IMENULayoutAll(TRMenuInfo* menu) {
    IMENULayoutBar(menu);
    for (uint16_t i = 0; i < menu->count; ++i) IMENULayoutPopup(menu, menu->entries[i]);
}

void IMENUShowPopup(TRMenuInfo* menu, TRMenuEntry* owner, bool show) {
    // Hiding goes down the tree, so no submenu popup stays behind; showing opens just the one
    // level.
    if (!show) {
        if (owner->popupWindow) ShowWindow(owner->popupWindow, SW_HIDE);
        for (uint16_t i = 0; i < owner->childCount; ++i) IMENUShowPopup(menu, owner->children[i], false);
        return;
    }
    if (!owner->childCount) return;
    // Created on first use and kept when hidden; it must exist before the layout, which moves and
    // sizes it.
    if (!owner->popupWindow) owner->popupWindow = CreatePopupWindow(menu, owner);
    IMENULayoutPopup(menu, owner);
    if (owner->popupWindow) {
        ShowWindow(owner->popupWindow, SW_SHOWNOACTIVATE);
        InvalidateRect(owner->popupWindow, nullptr, TRUE);
    }
}

void IMENUHidePopups(TRMenuInfo* menu) {
    for (uint16_t i = 0; i < menu->count; ++i) IMENUShowPopup(menu, menu->entries[i], false);
}

void IMENUOpenPath(TRMenuInfo* menu, TRMenuEntry* entry) {
    IMENUHidePopups(menu);
    TRMenuEntry* chain[kMaxMenuDepth + 2];
    int n = 0;
    // The chain is gathered from the entry upwards and shown from the far end, so for a bar entry
    // File with a submenu Recent, File opens first. The order matters because a popup's place
    // depends on its parent's. A childless entry opens nothing.
    for (TRMenuEntry* e = entry; e && n < kMaxMenuDepth + 2; e = e->parent) chain[n++] = e;
    while (n--) IMENUShowPopup(menu, chain[n], true);
}

void IMENUScrollToCurrent(TRMenuInfo* menu) {
    if (!menu->current) {
        ClampScroll(menu);
        return;
    }
    TRMenuEntry* top = menu->current;
    while (top->parent) top = top->parent;
    int index = IndexInSiblings(menu, top);
    if (Scrolls(menu) && index >= 0) {
        RECT r = BarEntryRect(menu, index);
        int visible = BarClientWidth(menu) - 2 * menu->barHeight;
        // Moves no further than needed: with 260 visible and an entry from 300 to 380, the scroll
        // becomes -120. The right edge is tested last, so it wins for an entry wider than the
        // visible part.
        if (r.left + menu->barScroll < 0) menu->barScroll = -r.left;
        if (r.right + menu->barScroll > visible) menu->barScroll = visible - r.right;
    }
    ClampScroll(menu);
}

// Of the popups, those on the path from the current entry to the bar are invalidated.
void IMENURepaint(TRMenuInfo* menu) {
    if (menu->barWindow) InvalidateRect(menu->barWindow, nullptr, TRUE);
    for (TRMenuEntry* e = menu->current; e; e = e->parent)
        if (e->popupWindow) InvalidateRect(e->popupWindow, nullptr, TRUE);
    for (TRMenuEntry* e = menu->current ? menu->current->parent : nullptr; e; e = e->parent)
        if (e->popupWindow) InvalidateRect(e->popupWindow, nullptr, TRUE);
}

void IMENUShowBar(TRMenuInfo* menu, bool show) {
    if (!menu->barWindow) return;
    if (show) IMENULayoutBar(menu);
    else IMENUHidePopups(menu);
    ShowWindow(menu->barWindow, show ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(menu->barWindow, nullptr, TRUE);
    // By now the visible style has changed, so IMENUDesignBarHeight already gives the new height.
    FORMArrangeContainer(menu->form);
}

int IMENUDesignBarHeight(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    // The bar's own style bit is read, so the bar counts as shown even while a parent window is
    // hidden.
    return menu && menu->barWindow && (GetWindowLongA(menu->barWindow, GWL_STYLE) & WS_VISIBLE) ? menu->barHeight : 0;
}
