// The exported menu functions (the menu object's methods Append, Insert, Delete, Clear and
// GetItemCount, and the browse functions of hosts); every change reaches the run-time
// menu too.
#include <cstring>
#include "Menu.h"

namespace {

// Lets hosts and the menu object change and query a form's menu by entry id. A change goes to the
// entry tree and, when a run-time menu exists, to the matching Windows menu; Append and Insert
// then refresh the designer's windows through AfterDesignChange. Both sides must keep the same
// order, because some Windows items are addressed by their index among the siblings. Most queries
// read the tree alone. Results mix TRE_ codes, counts and kNoMenu, so callers must check each
// function's own convention.
enum { kNoMenu = -1 };

// A form in run mode is not enough: without windowMenu there is no Windows menu to keep in step,
// and just the entry tree changes.
bool Runs(TRMenuInfo* menu) { return menu && menu->form->mode == kModeRun && menu->windowMenu; }

// A run-time menu for a form that gets its first bar entry while it runs.
TRMenuInfo* EnsureMenu(HCTL menuObject) {
    // An existing menu is returned untouched. For a new one in run mode, windowMenu is set here,
    // before the caller tests Runs, so the first bar entry is also added to the Windows menu.
    TRForm* form = menuObject->form;
    if (TRMenuInfo* menu = MenuOf(form)) return menu;
    TRMenuInfo* menu = IMENUCreateMenuBar(form, menuObject);
    if (menu && form->mode == kModeRun) {
        menu->windowMenu = CreateMenu();
        AttachRunMenu(form);
        TRRaiseMessage(form->instance, form, 17, 38, 0, 0);
    }
    return menu;
}

// A null buffer or a size of 0 skips the copy, so a caller may ask for the id alone; a null
// caption is copied as an empty string.
void CopyCaption(char* buffer, UINT size, const char* caption) {
    if (buffer && size) MEMCopyStringN(buffer, MEMStringOrEmpty(caption), size);
}

void AfterDesignChange(TRMenuInfo* menu) {
    // Run-time forms leave here; their menu is refreshed by RedrawRunMenu instead.
    if (!InDesign(menu)) return;
    IMENUShowBar(menu, true);
    IMENULayoutAll(menu);
    IMENURepaint(menu);
}

}  // namespace

extern "C" {

int TRMenuAppend(HCTL menuObject, int parentId, int id, const char* caption, int kind) {
    // parentId must be at least 1 even for a bar entry, where it is otherwise unused.
    if (!menuObject || parentId < 1 || id < 1 || kind < 1 || kind > 3) return TRE_BADINSTANCE;
    TRMenuInfo* menu = MenuOfObject(menuObject);
    // Just a bar entry can start a menu; the other kinds need a parent that already exists.
    if (!menu && kind != kEntryBar) return kNoMenu;
    if (menu && !IMENUIsIdFree(menu, id)) return TRE_BADINSTANCE;
    if (kind == kEntryBar) {
        menu = EnsureMenu(menuObject);
        TRMenuEntry* e = menu ? IMENUCreateItem(menu, kEntryBar, nullptr, -1, id, caption) : nullptr;
        if (!e) return TRE_NOMEMORY;
        if (Runs(menu)) {
            // The popup is created empty along with the bar entry, so later command entries find
            // parent->entryMenu to append to.
            e->entryMenu = CreatePopupMenu();
            AppendMenuA(menu->windowMenu, MF_POPUP | (e->flags & (kMenuGrey | kMenuDisabled)), UINT_PTR(e->entryMenu),
                        e->caption);
        }
        AfterDesignChange(menu);
        RedrawRunMenu(menu->form);
        return TRE_OK;
    }
    TRMenuEntry* parent = IMENUFindEntry(menu, parentId);
    if (!parent) return TRE_BADINSTANCE;
    if (kind == kEntryCommand) {
        if (parent->kind == kEntryCommand) return TRE_BADINSTANCE;
        TRMenuEntry* e = IMENUCreateItem(menu, kEntryCommand, parent, -1, id, caption);
        if (!e) return TRE_NOMEMORY;
        if (Runs(menu) && parent->entryMenu) {
            char text[2 * kCaptionLimit];
            RunText(e, text, sizeof text);
            AppendMenuA(parent->entryMenu, MF_STRING, UINT(e->id), text);
        }
    } else {
        // Kind 3: the first entry of a command entry, which becomes a submenu entry.
        if (parent->kind != kEntryCommand || (parent->flags & kMenuSeparator)) {
            if (parent->kind == kEntrySubmenu) MessageBeep(MB_OK);
            return TRE_BADINSTANCE;
        }
        // This is the Windows menu that holds the parent itself, not the one the new entry goes
        // into; the parent's item there is changed below to open the new popup.
        HMENU parentMenu = RunMenuOfParent(menu, parent);
        IMENUMakeSubmenu(menu, parent, -1, nullptr);
        TRMenuEntry* e = IMENUCreateItem(menu, kEntryCommand, parent, -1, id, caption);
        if (!e) return TRE_NOMEMORY;
        if (Runs(menu) && parentMenu) {
            parent->entryMenu = CreatePopupMenu();
            char text[2 * kCaptionLimit];
            RunText(e, text, sizeof text);
            AppendMenuA(parent->entryMenu, MF_STRING, UINT(e->id), text);
            // The parent is still a plain command item in the Windows menu, so it can be found by
            // its id. Once it opens a popup, TRMenuDelete addresses it by position.
            ModifyMenuA(parentMenu, UINT(parent->id), MF_BYCOMMAND | MF_POPUP, UINT_PTR(parent->entryMenu),
                        MEMStringOrEmpty(parent->caption));
        }
    }
    AfterDesignChange(menu);
    RedrawRunMenu(menu->form);
    return TRE_OK;
}

int TRMenuInsert(HCTL menuObject, int beforeId, int id, const char* caption, int kind) {
    if (!menuObject) return TRE_BADINSTANCE;
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return kNoMenu;
    if (beforeId < 1 || id < 1 || (kind != kEntryBar && kind != kEntryCommand) || !IMENUIsIdFree(menu, id))
        return TRE_BADINSTANCE;
    TRMenuEntry* before = IMENUFindEntry(menu, beforeId);
    // A bar entry goes before a bar entry and a command entry before an entry inside a popup;
    // mixing the two is refused.
    if (!before || (kind == kEntryBar) != (before->kind == kEntryBar)) return TRE_BADINSTANCE;
    // Taken before the new entry exists. With `before` at index 2, the new entry gets 2 and
    // `before` moves to 3, and the same index then serves for the Windows menu.
    int index = IndexInSiblings(menu, before);
    TRMenuEntry* e = IMENUCreateItem(menu, uint8_t(kind), before->parent, index, id, caption);
    if (!e) return TRE_NOMEMORY;
    HMENU runParent = RunMenuOfParent(menu, e);
    if (Runs(menu) && runParent) {
        if (kind == kEntryBar) {
            e->entryMenu = CreatePopupMenu();
            InsertMenuA(runParent, UINT(index), MF_BYPOSITION | MF_POPUP, UINT_PTR(e->entryMenu), e->caption);
        } else {
            char text[2 * kCaptionLimit];
            RunText(e, text, sizeof text);
            InsertMenuA(runParent, UINT(index), MF_BYPOSITION | MF_STRING, UINT(e->id), text);
        }
    }
    AfterDesignChange(menu);
    RedrawRunMenu(menu->form);
    return TRE_OK;
}

int TRMenuDelete(HCTL menuObject, int id) {
    if (!menuObject || id < 1) return TRE_BADINSTANCE;
    TRMenuInfo* menu = MenuOfObject(menuObject);
    TRMenuEntry* e = IMENUFindEntry(menu, id);
    // An id that is not found counts as already deleted: the result is TRE_OK and no message is
    // raised.
    if (!e) return TRE_OK;
    // Kept apart because the menu record may be gone by the time the message is raised.
    TRForm* form = menu->form;
    HMENU runParent = RunMenuOfParent(menu, e);
    // The Windows item goes first, while the entry is still linked and IndexInSiblings can find
    // its place. Command items are found by id; bar and submenu items open popups and are found by
    // position.
    if (Runs(menu) && runParent) {
        if (e->kind == kEntryCommand) DeleteMenu(runParent, UINT(id), MF_BYCOMMAND);
        else DeleteMenu(runParent, UINT(IndexInSiblings(menu, e)), MF_BYPOSITION);
    }
    // The run-time bar goes with the menu record when its last entry goes.
    bool last = !e->parent && menu->count == 1;
    if (last) IMENUDestroyWindowsMenu(form);
    IMENURemoveEntry(menu, e, true);
    // After the last entry the menu record no longer exists, so menu must not be read here.
    if (!last) RedrawRunMenu(menu->form);
    TRRaiseMessage(form->instance, form, 28, LPARAM(menuObject), id, 0);
    return TRE_OK;
}

int TRMenuClear(HCTL menuObject) {
    if (!menuObject) return TRE_BADINSTANCE;
    TRForm* form = menuObject->form;
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return TRE_OK;
    // At run time only a built run-time menu is cleared; its host is told as it goes.
    if (form->mode == kModeRun && !menu->windowMenu) return TRE_OK;
    if (menu->barWindow) DestroyWindow(menu->barWindow);
    else IMENUDestroyMenu(form);
    return TRE_OK;
}

// An id below 1 asks for the number of bar entries. A command entry gives -1 and not 0, which
// tells it apart from a bar entry whose popup is empty.
int IMENUGetItemCount(HCTL menuObject, int id) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return kNoMenu;
    if (id < 1) return menu->count;
    TRMenuEntry* e = IMENUFindEntry(menu, id);
    if (!e || e->kind == kEntryCommand) return kNoMenu;
    return e->childCount;
}

// The count is zeroed before any check, so a failed call leaves 0 in it. `what` 4 counts the bar
// entries and ignores id; 5 counts the children of entry id, and a command entry is accepted here,
// unlike in IMENUGetItemCount.
int TRMenuEnumerate(UINT instance, UINT formHandle, int what, int id, int* count) {
    if (count) *count = 0;
    TRInstance* record = TRSystemFromHandle(instance);
    if (!record || !count) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(record, formHandle);
    if (!form) return TRE_BADFORM;
    TRMenuInfo* menu = MenuOf(form);
    if (what == 4) {
        *count = menu ? menu->count : 0;
        return TRE_OK;
    }
    if (what != 5 || id < 1) return TRE_BADINSTANCE;
    TRMenuEntry* e = IMENUFindEntry(menu, id);
    if (!e) return TRE_BADINSTANCE;
    *count = e->childCount;
    return TRE_OK;
}

int TRBrowseMenuControl(UINT instance, UINT formHandle, HCTL* menuObject) {
    TRInstance* record = TRSystemFromHandle(instance);
    if (!record || !menuObject) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(record, formHandle);
    if (!form) return TRE_BADFORM;
    *menuObject = form->menuBar;
    return TRE_OK;
}

// The caption buffers take `size` bytes; a longer caption is cut to fit.
int TRBrowseMenuBarPopups(HCTL menuObject, int* id, int n, char* caption, UINT size) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu || n < 0 || n >= menu->count) return TRE_BADINSTANCE;
    if (id) *id = menu->entries[n]->id;
    CopyCaption(caption, size, menu->entries[n]->caption);
    return TRE_OK;
}

// n counts from 0 among the parent's children. A missing menu gives -1, while a bad parent or
// index gives TRE_BADINSTANCE. A separator reports an empty caption, whatever its entry holds.
int TRBrowseMenuItems(HCTL menuObject, int parentId, int n, int* id, int* hasChildren, char* caption, UINT size) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return kNoMenu;
    TRMenuEntry* parent = parentId >= 1 ? IMENUFindEntry(menu, parentId) : nullptr;
    if (!parent || n < 0 || n >= parent->childCount) return TRE_BADINSTANCE;
    TRMenuEntry* e = parent->children[n];
    if (id) *id = e->id;
    if (hasChildren) *hasChildren = e->kind == kEntrySubmenu;
    CopyCaption(caption, size, (e->flags & kMenuSeparator) ? "" : e->caption);
    return TRE_OK;
}

// Works in the designer alone and returns 0 for success, 1 for refusal. Id 0 clears the selection:
// the current entry, the object's selected flag and the open popups.
int TRMenuSetCurrentItem(HCTL menuObject, int id) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu || !InDesign(menu)) return 1;
    if (id == 0) {
        menu->current = nullptr;
        menuObject->flags &= ~UINT(OBJ_SELECTED);
        IMENUHidePopups(menu);
        IMENURepaint(menu);
        return 0;
    }
    TRMenuEntry* e = IMENUFindEntry(menu, id);
    if (!e) return 1;
    IMENUSetCurrent(menu, e, 0);
    return 0;
}

// Returns 1 and leaves *id unchanged when there is no current entry or the form is not in design.
int TRMenuGetCurrentItem(HCTL menuObject, int* id) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu || !InDesign(menu) || !menu->current || !id) return 1;
    *id = menu->current->id;
    return 0;
}

// Returns 1 when the key was used. F1 is taken on key down; other keys are passed on at key up,
// and just while an entry is current.
int IMENUProcessKey(HCTL menuObject, HWND window, UINT message, WPARAM key, LPARAM lParam) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return 0;
    if (message == WM_KEYDOWN && key == VK_F1) {
        TRSetHelpContext(window, nullptr, nullptr);
        TRProcessHelp(menuObject);
        return 1;
    }
    if (message != WM_KEYUP || !menu->current) return 0;
    HWND target = menu->current->parent ? menu->current->parent->popupWindow : menu->barWindow;
    // The bar window gets the key whenever it exists, even if the current entry sits in a popup;
    // the popup window is the fallback.
    SendMessageA(menu->barWindow ? menu->barWindow : target, WM_KEYUP, key, lParam);
    return 1;
}

}  // extern "C"

extern "C" {

int IMENUSelectMenuBar(void* formArgument, BOOL select) {
    auto* form = static_cast<TRForm*>(formArgument);
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || !menu->form->menuBar) return 0;
    if (select) {
        IOBJSetSelected(menu->form->menuBar, TRUE);
        return 0;
    }
    // Just the flag, the popups and the painting change; menu->current is kept.
    menu->form->menuBar->flags &= ~UINT(OBJ_SELECTED);
    IMENUHidePopups(menu);
    if (menu->barWindow) InvalidateRect(menu->barWindow, nullptr, TRUE);
    return 0;
}

int IMENUShowMenuBar(HCTL menuObject, int show) {
    TRMenuInfo* menu = MenuOfObject(menuObject);
    if (!menu) return 0;
    // Any value but 1 drops the selection first. So 0 deselects and hides the bar, 1 shows it with
    // the selection kept, and 2 deselects but still shows it.
    if (show != 1) IMENUSelectMenuBar(menu->form, FALSE);
    IMENUShowBar(menu, show != 0);
    return 0;
}

}  // extern "C"
