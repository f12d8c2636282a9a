// The menu designer inside the menu windows: the current entry, the keys of the bar and
// the popups (select, insert, delete, edit), and the caption editor laid over an entry.
#include <cstring>
#include "Menu.h"

namespace {

// Lets the user build a menu directly in its design-time windows. Keys and armed presses create,
// remove or pick entries, mostly ending in IMENUSetCurrent, which makes one entry current, brings
// it into view and reports the change when given an event. Popup keys that leave for a
// neighbouring bar entry first make the popup's own bar entry current and then reuse the bar's key
// handler. Captions are edited in one edit control at a time, whose text is written to the current
// entry when it closes.
WNDPROC g_editProc = nullptr;

// The text goes to whichever entry is current at the time of the call, so the edited entry must
// still be current.
void Commit(TRMenuInfo* menu) {
    if (!menu->captionEditor || !menu->current) return;
    char text[kCaptionLimit];
    GetWindowTextA(menu->captionEditor, text, sizeof text);
    FormStringReplace(menu->form, &menu->current->caption, text);
    MarkMenuModified(menu);
}

LRESULT CALLBACK TRMenuEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TRMenuInfo* menu = MenuOf(reinterpret_cast<TRForm*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
    // All four keys close the editor, which commits its text. Up and Down are then replayed to the
    // bar window, followed by F2, the key that opens the editor. The edit window is gone by then,
    // so the message must not reach the edit procedure.
    if (menu && message == WM_KEYUP && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_UP || wParam == VK_DOWN)) {
        CloseCaptionEditor(menu);
        if (wParam == VK_UP || wParam == VK_DOWN) {
            SendMessageA(menu->barWindow, WM_KEYUP, wParam, 0);
            SendMessageA(menu->barWindow, WM_KEYUP, VK_F2, 0);
        }
        return 0;
    }
    if (menu && message == WM_SETFOCUS) TRSetActiveSystem(menu->form->instance, 4, 0);
    // Keeps arrows, Return and Escape from being taken as dialog navigation.
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    return CallWindowProcA(g_editProc, window, message, wParam, lParam);
}

// A new entry of `kind` under `parent` at `index` becomes current.
TRMenuEntry* Insert(TRMenuInfo* menu, uint8_t kind, TRMenuEntry* parent, int index) {
    TRMenuEntry* entry = IMENUCreateItem(menu, kind, parent, index, 0, nullptr);
    if (entry) IMENUSetCurrent(menu, entry, 414);
    return entry;
}

void Remove(TRMenuInfo* menu, TRMenuEntry* entry) {
    TRForm* form = menu->form;
    // The object and the id are fetched before the removal, which can leave both entry and menu
    // invalid; afterwards `menu` is only compared until MenuOf confirms it.
    IObject* menuObject = menu->form->menuBar;
    int id = entry->id;
    IMENURemoveEntry(menu, entry, true);
    TRInternalCallback(form->instance, form, 417, 0);
    TRRaiseMessage(form->instance, form, 28, LPARAM(menuObject), id, 0);
    // The last bar entry takes the menu with it.
    if (MenuOf(form) == menu && menu->current) IMENUSetCurrent(menu, menu->current, 0);
}

}  // namespace

// The current entry is set first because the scrolling below gets only the menu. Event 0 skips the
// callback, for callers that report the change themselves.
void IMENUSetCurrent(TRMenuInfo* menu, TRMenuEntry* entry, UINT event) {
    menu->current = entry;
    if (menu->form->menuBar && !(menu->form->menuBar->flags & OBJ_SELECTED)) menu->form->menuBar->flags |= OBJ_SELECTED;
    IMENUScrollToCurrent(menu);
    IMENUOpenPath(menu, entry);
    IMENURepaint(menu);
    if (event) TRInternalCallback(menu->form->instance, menu->form, event, 0);
}

// Returns 1 for a key it knows, even when there is nowhere to move, and 0 otherwise. menu->current
// must be a bar entry, since its index is used with menu->entries.
LRESULT BarKey(TRMenuInfo* menu, WPARAM key) {
    TRMenuEntry* entry = menu->current;
    int index = IndexInSiblings(menu, entry);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_ESCAPE: CloseCaptionEditor(menu); break;
    case VK_LEFT: if (index > 0) IMENUSetCurrent(menu, menu->entries[index - 1], 402); break;
    case VK_RIGHT: if (index + 1 < menu->count) IMENUSetCurrent(menu, menu->entries[index + 1], 402); break;
    case VK_DOWN: if (entry->childCount) IMENUSetCurrent(menu, entry->children[0], 402); break;
    case VK_INSERT:
        if (shift) Insert(menu, kEntryBar, nullptr, index + 1);
        else Insert(menu, kEntryCommand, entry, 0);
        break;
    case VK_DELETE: Remove(menu, entry); break;
    case VK_F2: OpenCaptionEditor(menu, entry, 0); break;
    default: return 0;
    }
    return 1;
}

LRESULT PopupKey(TRMenuInfo* menu, TRMenuEntry* owner, WPARAM key) {
    TRMenuEntry* entry = menu->current;
    int index = entry->position;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_ESCAPE: CloseCaptionEditor(menu); break;
    case VK_UP: if (index > 0) IMENUSetCurrent(menu, owner->children[index - 1], 402); break;
    case VK_DOWN: if (index + 1 < owner->childCount) IMENUSetCurrent(menu, owner->children[index + 1], 402); break;
    case VK_LEFT:
        // An owner with a parent is itself an item of another popup, so Left steps back to it.
        // Otherwise it is a bar entry and becomes current, because BarKey starts from
        // menu->current.
        if (owner->parent) IMENUSetCurrent(menu, owner, 402);
        else {
            menu->current = owner;
            BarKey(menu, VK_LEFT);
        }
        break;
    case VK_RIGHT:
        if (entry->kind == kEntrySubmenu && entry->childCount) IMENUSetCurrent(menu, entry->children[0], 402);
        else {
            TRMenuEntry* top = owner;
            while (top->parent) top = top->parent;
            menu->current = top;
            BarKey(menu, VK_RIGHT);
        }
        break;
    case VK_INSERT:
        // Insert adds a command below the current one: from position 2 the new entry gets index 3.
        // With Shift it starts a submenu under the current entry, or beeps and enters the one
        // already there.
        if (!shift) Insert(menu, kEntryCommand, owner, index + 1);
        else if (entry->childCount) {
            MessageBeep(MB_OK);
            IMENUSetCurrent(menu, entry->children[0], 402);
        } else {
            IMENUMakeSubmenu(menu, entry, -1, nullptr);
            Insert(menu, kEntryCommand, entry, 0);
        }
        break;
    case VK_DELETE: Remove(menu, entry); break;
    case VK_F2: OpenCaptionEditor(menu, entry, 0); break;
    default: return 0;
    }
    return 1;
}

void OpenCaptionEditor(TRMenuInfo* menu, TRMenuEntry* entry, char typed) {
    if (!entry || menu->captionEditor || (entry->flags & kMenuSeparator) || menu->designerState == kDesignerDragging) return;
    HWND host = entry->parent ? entry->parent->popupWindow : menu->barWindow;
    if (!host) return;
    RECT r = entry->itemRect;
    if (!entry->parent) {
        r = BarEntryRect(menu, IndexInSiblings(menu, entry));
        // The editor has to follow the scrolled bar, and arrows shift it by one barHeight: with
        // barScroll 0, barHeight 20 and an arrow state set, a left edge of 50 becomes 70.
        OffsetRect(&r, menu->barScroll + (menu->leftArrow || menu->rightArrow ? menu->barHeight : 0), 0);
        r.left += menu->checkWidth / 2;
    } else {
        r.left += menu->checkWidth;
    }
    char text[2] = {typed, 0};
    HWND edit = CreateWindowExA(0, "EDIT", typed ? text : MEMStringOrEmpty(entry->caption),
                                WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.left, r.top, r.right - r.left + 40,
                                r.bottom - r.top, host, nullptr, GUIGetInstance(), nullptr);
    if (!edit) return;
    SendMessageA(edit, EM_LIMITTEXT, kCaptionLimit - 1, 0);
    SetWindowLongPtrA(edit, GWLP_USERDATA, LONG_PTR(menu->form));
    WNDPROC previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(TRMenuEditProc)));
    // Editors share the standard EDIT procedure, so the first one found serves later editors too.
    if (!g_editProc) g_editProc = previous;
    menu->captionEditor = edit;
    menu->editState = entry->parent ? 2 : 1;
    // A typed character replaces the caption and the caret goes behind it; otherwise the whole
    // caption is selected.
    SendMessageA(edit, EM_SETSEL, typed ? 1 : 0, -1);
    SetFocus(edit);
    if (typed) Commit(menu);
}

void CloseCaptionEditor(TRMenuInfo* menu) {
    if (!menu || !menu->captionEditor) return;
    Commit(menu);
    HWND edit = menu->captionEditor;
    // Clearing the field before DestroyWindow makes a nested call, from messages sent meanwhile,
    // return at the guard. Commit has to come earlier, as it reads the text through this field.
    menu->captionEditor = nullptr;
    menu->editState = 0;
    DestroyWindow(edit);
    if (menu->barWindow) SetFocus(menu->barWindow);
    IMENULayoutAll(menu);
    IMENUScrollToCurrent(menu);
    IMENURepaint(menu);
}

void IMENUArm(TRForm* form, UINT classIndex) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || menu->designerState == kDesignerDragging) return;
    menu->designerState = classIndex == kClassMenuBar    ? kArmedMenuBar
                          : classIndex == kClassMenuItem ? kArmedMenuEntry
                                                         : kDesignerIdle;
}

bool PlaceArmed(TRMenuInfo* menu, HWND window, POINT p) {
    TRForm* form = menu->form;
    UINT state = menu->designerState;
    if (state != kArmedMenuBar && state != kArmedMenuEntry) return false;
    UINT armed = state == kArmedMenuBar ? kClassMenuBar : kClassMenuItem;
    RECT r;
    TRMenuEntry* under = EntryAt(menu, window, p, &r);
    TRMenuEntry* placed = nullptr;
    if (window == menu->barWindow) {
        // A new menu bar goes after the bar entry under the mouse; a new entry to the top of its popup.
        int index = under ? IndexInSiblings(menu, under) + 1 : -1;
        // With no entry under the mouse a new bar entry is appended (-1), while a new menu entry
        // has no popup to go to and the press only beeps.
        if (armed == kClassMenuBar) placed = IMENUCreateItem(menu, kEntryBar, nullptr, index, 0, nullptr);
        else if (under) placed = IMENUCreateItem(menu, kEntryCommand, under, 0, 0, nullptr);
    } else if (under) {
        placed = IMENUCreateItem(menu, kEntryCommand, under->parent, under->position + 1, 0, nullptr);
        // A menu bar placed on a popup entry gives two entries: one below it, and a first child of
        // that one, which becomes current.
        if (placed && armed == kClassMenuBar) placed = IMENUCreateItem(menu, kEntryCommand, placed, 0, 0, nullptr);
    }
    if (!placed) {
        MessageBeep(MB_OK);
        return true;
    }
    TRArmNewObjects(form->instanceRecord, 0);
    IMENUSetCurrent(menu, placed, 414);
    return true;
}

// A menu bar added through the form's control interface: the form's menu starts with one
// empty bar entry and the menu object becomes the current object.
int IMENUAddMenuBar(TRForm* form, HCTL* out) {
    *out = nullptr;
    IObject* menuObject = form->menuBar;
    // The caller must look at *out: it stays null when the form has no menu object or already has
    // a menu, and the return value is 0 either way.
    TRMenuInfo* menu = menuObject && !MenuOf(form) ? IMENUCreateMenuBar(form, menuObject) : nullptr;
    if (!menu) return 0;
    TRMenuEntry* first = IMENUCreateItem(menu, kEntryBar, nullptr, -1, 0, nullptr);
    TRArmNewObjects(form->instanceRecord, 0);
    IMENUShowBar(menu, true);
    // Event 0, because the callback below reports 414 itself, with the menu object as its data.
    if (first) IMENUSetCurrent(menu, first, 0);
    IOBJSetSelected(menuObject, TRUE);
    TRInternalCallback(form->instance, form, 414, reinterpret_cast<LPARAM>(menuObject));
    SetFocus(menu->barWindow);
    *out = menuObject;
    return 0;
}
