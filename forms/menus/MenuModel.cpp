// The menu tree: the menu record of a form, its entries, ids, default captions, and the
// operations that keep the tree's rules (ids unique and at least 1; kinds and the popup
// flag follow the place of an entry; positions equal list indexes).
#include <cstdio>
#include <cstring>
#include "Menu.h"

namespace {

// Builds and edits the tree of bar entries, submenus and commands that hangs off a form's menu
// record. Structural changes go through LinkEntry and UnlinkEntry, which shift the sibling list,
// renumber it and let TakePlace or AfterLastChild refit kind and flags; creating, removing and
// moving are built on that pair. In design mode those operations then lay the windows out again. A
// form holds one menu, set up by IMENUCreateMenuBar and torn down by IMENUDestroyMenu. Removing
// the last bar entry ends the menu too, so the record must not be used after that.
template <typename Visit>
bool Walk(TRMenuEntry** list, uint16_t count, Visit&& visit) {
    for (uint16_t i = 0; i < count; ++i) {
        // An entry is visited before its children, and the first true ends the walk through the
        // nested calls as well.
        if (visit(list[i])) return true;
        if (Walk(list[i]->children, list[i]->childCount, visit)) return true;
    }
    return false;
}

bool CaptionInUse(TRMenuInfo* menu, const char* caption) {
    return Walk(menu->entries, menu->count, [&](TRMenuEntry* e) { return e->caption && strcmp(e->caption, caption) == 0; });
}

// Counts up from 1 until no entry of the whole tree bears the text: with Menu1 and Menu2 taken, a
// bar entry gets Menu3.
void DefaultCaption(TRMenuInfo* menu, uint8_t kind, char* buffer, size_t size) {
    for (int n = 1;; ++n) {
        snprintf(buffer, size, "%s%d", kind == kEntryBar ? "Menu" : "MenuItem", n);
        if (!CaptionInUse(menu, buffer)) return;
    }
}

// Entries in a popup carry their index; bar entries are listed in no popup and carry 0.
void Renumber(TRMenuEntry** list, uint16_t count, bool inPopup) {
    for (uint16_t i = 0; i < count; ++i) list[i]->position = inPopup ? i : 0;
}

// A submenu entry left without children becomes a command entry again; a bar entry keeps
// its kind but loses its popup.
void AfterLastChild(TRMenuEntry* parent) {
    MEMFree(parent->children);
    parent->children = nullptr;
    if (parent->popupWindow) DestroyWindow(parent->popupWindow);
    parent->popupWindow = nullptr;
    if (parent->kind == kEntrySubmenu) {
        parent->kind = kEntryCommand;
        parent->flags &= uint16_t(~kMenuPopup);
    }
}

// The kind and flags an entry takes at a new place.
void TakePlace(TRMenuEntry* entry, TRMenuEntry* parent) {
    entry->parent = parent;
    if (!parent) {
        entry->kind = kEntryBar;
        entry->flags = uint16_t((entry->flags | kMenuPopup) & ~kMenuSeparator);
    } else if (entry->childCount) {
        entry->kind = kEntrySubmenu;
        entry->flags = uint16_t((entry->flags | kMenuPopup) & ~kMenuSeparator);
    } else {
        entry->kind = kEntryCommand;
        entry->flags &= uint16_t(~kMenuPopup);
    }
}

bool InSubtree(TRMenuEntry* root, TRMenuEntry* candidate) {
    for (TRMenuEntry* e = candidate; e; e = e->parent)
        if (e == root) return true;
    return false;
}

}  // namespace

TRMenuInfo* MenuOf(TRForm* form) { return form ? static_cast<TRMenuInfo*>(form->menu) : nullptr; }

TRMenuInfo* MenuOfObject(HCTL menuObject) { return menuObject ? MenuOf(menuObject->form) : nullptr; }

bool InDesign(TRMenuInfo* menu) { return menu && menu->form->mode == kModeDesign; }

void MarkMenuModified(TRMenuInfo* menu) { IDSGNSetModifyFlag(menu->form, TRUE); }

// The separator is a backslash followed by the letter t, two characters, not a tab byte:
// Open\tCtrl+O gives Open and Ctrl+O. Both buffers must hold size bytes; a longer label is cut to
// leave room for its terminator.
void SplitCaption(const char* caption, char* label, char* shortcut, int size) {
    const char* text = MEMStringOrEmpty(caption);
    const char* tab = strstr(text, "\\t");
    int labelLength = tab ? int(tab - text) : int(strlen(text));
    if (labelLength >= size) labelLength = size - 1;
    memcpy(label, text, size_t(labelLength));
    label[labelLength] = 0;
    MEMCopyStringN(shortcut, tab ? tab + 2 : "", UINT(size));
}

TRMenuInfo* IMENUCreateMenuBar(TRForm* form, HCTL menuObject) {
    if (!form || form->menu) return nullptr;
    auto* menu = static_cast<TRMenuInfo*>(MEMAlloc(form->heap, sizeof(TRMenuInfo)));
    if (!menu) return nullptr;
    menu->form = form;
    menu->designerState = kDesignerIdle;
    // The extra pixel is for the black line PaintBar draws along the bottom; CreateBarWindow sizes
    // the window by this height, so it is set first.
    menu->barHeight = GetSystemMetrics(SM_CYMENU) + 1;
    menu->checkWidth = uint16_t(LOWORD(GetMenuCheckMarkDimensions()));
    form->menu = menu;
    menu->barWindow = CreateBarWindow(menu);
    FORMArrangeContainer(form);
    MarkMenuModified(menu);
    return menu;
}

TRMenuEntry* NewEntry(TRMenuInfo* menu) {
    auto* entry = static_cast<TRMenuEntry*>(MEMAlloc(menu->form->heap, sizeof(TRMenuEntry)));
    if (!entry) return nullptr;
    entry->scrollUp = kArrowUpOff;
    entry->scrollDown = kArrowDownOff;
    entry->position = -1;
    return entry;
}

// Frees the entry with all below it but leaves the list it stood in alone, so an entry of a living
// tree has to pass through UnlinkEntry first.
void FreeEntryTree(TRMenuEntry* entry) {
    if (!entry) return;
    for (uint16_t i = 0; i < entry->childCount; ++i) FreeEntryTree(entry->children[i]);
    if (entry->popupWindow) DestroyWindow(entry->popupWindow);
    MEMFree(entry->children);
    MEMFree(entry->caption);
    MEMFree(entry->helpString);
    MEMFree(entry);
}

TRMenuEntry** SiblingsOf(TRMenuInfo* menu, TRMenuEntry* entry, uint16_t* count) {
    TRMenuEntry* parent = entry ? entry->parent : nullptr;
    *count = parent ? parent->childCount : menu->count;
    return parent ? parent->children : menu->entries;
}

int IndexInSiblings(TRMenuInfo* menu, TRMenuEntry* entry) {
    uint16_t count = 0;
    TRMenuEntry** list = SiblingsOf(menu, entry, &count);
    for (uint16_t i = 0; i < count; ++i)
        if (list[i] == entry) return i;
    return -1;
}

// The list grows by one slot; if the limit is reached or memory fails, the count and the list
// pointer stay as they were. A negative or too large index appends.
bool LinkEntry(TRMenuInfo* menu, TRMenuEntry* parent, TRMenuEntry* entry, int index) {
    TRMenuEntry*** list = parent ? &parent->children : &menu->entries;
    uint16_t* count = parent ? &parent->childCount : &menu->count;
    if (*count >= kMaxMenuEntries) return false;
    UINT size = UINT((*count + 1) * sizeof(TRMenuEntry*));
    auto** grown = static_cast<TRMenuEntry**>(*list ? MEMReAlloc(*list, size) : MEMAlloc(menu->form->heap, size));
    if (!grown) return false;
    if (index < 0 || index > *count) index = *count;
    memmove(grown + index + 1, grown + index, (*count - index) * sizeof(TRMenuEntry*));
    grown[index] = entry;
    *list = grown;
    ++*count;
    Renumber(*list, *count, parent != nullptr);
    if (parent && parent->kind == kEntryCommand) parent->kind = kEntrySubmenu;
    if (parent) parent->flags = uint16_t((parent->flags | kMenuPopup) & ~kMenuSeparator);
    TakePlace(entry, parent);
    return true;
}

void UnlinkEntry(TRMenuInfo* menu, TRMenuEntry* entry) {
    TRMenuEntry* parent = entry->parent;
    uint16_t* count = parent ? &parent->childCount : &menu->count;
    TRMenuEntry** list = parent ? parent->children : menu->entries;
    int index = IndexInSiblings(menu, entry);
    if (index < 0) return;
    memmove(list + index, list + index + 1, (*count - index - 1) * sizeof(TRMenuEntry*));
    --*count;
    Renumber(list, *count, parent != nullptr);
    entry->parent = nullptr;
    entry->position = -1;
    // AfterLastChild frees a parent's emptied list; the bar's list is freed below, and the null
    // pointer makes LinkEntry allocate afresh.
    if (parent && *count == 0) AfterLastChild(parent);
    if (!parent && *count == 0) {
        MEMFree(menu->entries);
        menu->entries = nullptr;
    }
}

TRMenuEntry* IMENUCreateItem(TRMenuInfo* menu, uint8_t kind, TRMenuEntry* parent, int index, int id,
                             const char* caption) {
    if (!menu) return nullptr;
    TRMenuEntry* entry = NewEntry(menu);
    if (!entry) return nullptr;
    char defaultCaption[32];
    if (!caption || !*caption) {
        DefaultCaption(menu, kind, defaultCaption, sizeof defaultCaption);
        caption = defaultCaption;
    }
    entry->caption = FormString(menu->form, caption);
    entry->helpString = FormString(menu->form, " ");
    entry->id = id >= 1 ? id : IMENUNextFreeId(menu);
    // The place decides the kind, through TakePlace; the kind argument picks the default caption
    // and sends a bar entry to the top level.
    if (!entry->caption || !entry->helpString || !LinkEntry(menu, kind == kEntryBar ? nullptr : parent, entry, index)) {
        FreeEntryTree(entry);
        return nullptr;
    }
    if (InDesign(menu)) IMENULayoutAll(menu);
    MarkMenuModified(menu);
    return entry;
}

// Prepares a command to be a submenu before it has children. Moving it into a popup while still
// empty turns it back into a command, as TakePlace goes by the child count.
TRMenuEntry* IMENUMakeSubmenu(TRMenuInfo* menu, TRMenuEntry* entry, int id, const char* caption) {
    if (!menu || !entry || entry->kind != kEntryCommand) return nullptr;
    if (id >= 1) entry->id = id;
    if (caption) FormStringReplace(menu->form, &entry->caption, caption);
    entry->kind = kEntrySubmenu;
    entry->flags = uint16_t((entry->flags | kMenuPopup) & ~kMenuSeparator);
    return entry;
}

void IMENURemoveEntry(TRMenuInfo* menu, TRMenuEntry* entry, bool repaint) {
    if (!menu || !entry) return;
    // Parent, index and the test of the current entry are taken now, since unlinking clears the
    // parent and freeing ends the entry.
    TRMenuEntry* parent = entry->parent;
    int index = IndexInSiblings(menu, entry);
    bool wasCurrent = menu->current && InSubtree(entry, menu->current);
    UnlinkEntry(menu, entry);
    FreeEntryTree(entry);
    if (wasCurrent) {
        uint16_t count = 0;
        TRMenuEntry** list = parent ? parent->children : menu->entries;
        count = parent ? parent->childCount : menu->count;
        // The selection goes to the entry that slid into the gap, else to the new last one, else
        // to the parent: removing index 2 of three selects index 1.
        menu->current = count == 0 ? parent : list[index < count ? index : count - 1];
    }
    MarkMenuModified(menu);
    if (menu->count == 0) {
        // The last bar entry gone: the bar window goes and the menu with it.
        if (menu->barWindow) DestroyWindow(menu->barWindow);
        else IMENUDestroyMenu(menu->form);
        return;
    }
    if (repaint && InDesign(menu)) {
        IMENULayoutAll(menu);
        IMENUScrollToCurrent(menu);
        IMENURepaint(menu);
    }
}

bool IMENUMoveEntry(TRMenuInfo* menu, TRMenuEntry* entry, TRMenuEntry* parent, int index) {
    if (!menu || !entry || (parent && InSubtree(entry, parent))) return false;
    TRMenuEntry* oldParent = entry->parent;
    int oldIndex = IndexInSiblings(menu, entry);
    // Unlinking shifts later siblings down by one: moving entry 0 to before entry 2 must insert at
    // 1.
    if (oldParent == parent && oldIndex < index) --index;
    // The last bar entry stays: the menu would go with it.
    if (!oldParent && menu->count == 1 && parent) return false;
    UnlinkEntry(menu, entry);
    if (!LinkEntry(menu, parent, entry, index)) {
        // Puts the entry back where it stood; LinkEntry also restores the submenu kind of an old
        // parent that had been emptied.
        LinkEntry(menu, oldParent, entry, oldIndex);
        return false;
    }
    if (InDesign(menu)) IMENULayoutAll(menu);
    MarkMenuModified(menu);
    return true;
}

TRMenuEntry* IMENUFindEntry(TRMenuInfo* menu, int id) {
    if (!menu) return nullptr;
    // An id below 1 stands for the designer's current entry and finds nothing outside design mode.
    if (id < 1) return InDesign(menu) ? menu->current : nullptr;
    TRMenuEntry* found = nullptr;
    Walk(menu->entries, menu->count, [&](TRMenuEntry* e) { return e->id == id ? (found = e, true) : false; });
    return found;
}

bool IMENUIsIdFree(TRMenuInfo* menu, int id) {
    return !menu || !Walk(menu->entries, menu->count, [&](TRMenuEntry* e) { return e->id == id; });
}

int IMENUNextFreeId(TRMenuInfo* menu) {
    // Fills gaps: ids 1, 2 and 4 in use give 3.
    int id = 1;
    while (!IMENUIsIdFree(menu, id)) ++id;
    return id;
}

void IMENUDestroyMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return;
    IMENUDestroyWindowsMenu(form);
    // Cleared before the windows go, so that messages sent while they are destroyed find no menu
    // through the form.
    form->menu = nullptr;
    if (menu->captionEditor) DestroyWindow(menu->captionEditor);
    for (uint16_t i = 0; i < menu->count; ++i) FreeEntryTree(menu->entries[i]);
    MEMFree(menu->entries);
    HWND bar = menu->barWindow;
    MEMFree(menu);
    if (bar) {
        // With its slot cleared the bar's WM_DESTROY finds no menu and cannot start this teardown
        // again; when the bar itself began it, barWindow is already null.
        SetWindowLongPtrA(bar, 0, 0);
        DestroyWindow(bar);
    }
    if (form->menuBar) form->menuBar->flags &= ~UINT(OBJ_SELECTED);
    if (!form->destroying) FORMArrangeContainer(form);
}
