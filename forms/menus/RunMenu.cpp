// The run-time shape of the menu: a Windows menu built from the tree when the form runs,
// the menu events MenuInit and MenuSelect, and the accelerators of command entries.
#include <cstring>
#include "MenuFile.h"
#include "FormRecords.h"

namespace {

enum { kEventMenuInit = 26, kEventMenuSelect = 27 };

HMENU BuildPopup(TRMenuEntry* owner) {
    HMENU popup = CreatePopupMenu();
    owner->entryMenu = popup;
    for (uint16_t i = 0; popup && i < owner->childCount; ++i) {
        TRMenuEntry* e = owner->children[i];
        if (e->kind == kEntrySubmenu) {
            HMENU sub = BuildPopup(e);
            AppendMenuA(popup, RunFlags(e) | MF_POPUP, UINT_PTR(sub), MEMStringOrEmpty(e->caption));
        } else if (e->id == -1 || (e->flags & kMenuSeparator)) {
            AppendMenuA(popup, RunFlags(e) | ((e->flags & kMenuSeparator) ? MF_SEPARATOR : 0), UINT(e->id), "");
        } else if (e->caption && e->caption[0]) {
            char text[2 * kCaptionLimit];
            RunText(e, text, sizeof text);
            AppendMenuA(popup, RunFlags(e), UINT(e->id), text);
        }
    }
    return popup;
}

void ForgetRunMenus(TRMenuEntry** list, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        list[i]->entryMenu = nullptr;
        ForgetRunMenus(list[i]->children, list[i]->childCount);
    }
}

TRMenuEntry* EntryOfRunMenu(TRMenuEntry** list, uint16_t count, HMENU popup) {
    for (uint16_t i = 0; i < count; ++i) {
        if (list[i]->entryMenu == popup) return list[i];
        if (TRMenuEntry* found = EntryOfRunMenu(list[i]->children, list[i]->childCount, popup)) return found;
    }
    return nullptr;
}

void FireMenuEvent(TRForm* form, UINT event, LPARAM id) {
    if (form->menuBar) IOBJFireStdEvent1(form->menuBar, event, id);
}

bool IsTopLevel(HWND window) { return window && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD); }

// Depth-first: the command entries of a list in order, each bar or submenu entry's
// children before the next entry.
TRMenuEntry* AcceleratorOf(TRMenuEntry** list, uint16_t count, int key, int state) {
    for (uint16_t i = 0; i < count; ++i) {
        TRMenuEntry* e = list[i];
        if (e->kind == kEntryCommand && e->accelKey && e->accelKey == key && (e->accelState & state) == e->accelState)
            return e;
        if (TRMenuEntry* found = AcceleratorOf(e->children, e->childCount, key, state)) return found;
    }
    return nullptr;
}

}  // namespace

// The Windows text of a command entry: the label, and a tab and the shortcut text.
void RunText(const TRMenuEntry* e, char* text, int size) {
    char label[kCaptionLimit], shortcut[kCaptionLimit];
    SplitCaption(e->caption, label, shortcut, kCaptionLimit);
    MEMCopyStringN(text, label, UINT(size));
    if (shortcut[0]) {
        strncat(text, "\t", size - strlen(text) - 1);
        strncat(text, shortcut, size - strlen(text) - 1);
    }
}

UINT RunFlags(const TRMenuEntry* e) {
    return e->flags & (kMenuGrey | kMenuDisabled | kMenuChecked | kMenuBarBreak | kMenuColumnBreak | kMenuSeparator);
}

// A form whose frame is a top-level window shows the run-time menu itself; hosts that
// frame the form learn of it through host message 17.
void AttachRunMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    HMENU shown = menu && form->mode == kModeRun && form->menuVisible ? menu->windowMenu : nullptr;
    if (IsTopLevel(form->container) && GetMenu(form->container) != shown) SetMenu(form->container, shown);
}

// A changed run-time menu is drawn again where it shows: on the engine's own top-level
// frame, or by the host that frames the form (host message 17 with 37, as Refresh asks).
void RedrawRunMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || !menu->windowMenu || form->mode != kModeRun) return;
    if (IsTopLevel(form->container)) DrawMenuBar(form->container);
    else TRRaiseMessage(form->instance, form, 17, 37, 0, 0);
}

void IMENUBuildWindowsMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return;
    IMENUDestroyWindowsMenu(form);
    menu->windowMenu = CreateMenu();
    for (uint16_t i = 0; menu->windowMenu && i < menu->count; ++i) {
        TRMenuEntry* e = menu->entries[i];
        if (!e->caption || !e->caption[0]) continue;
        HMENU popup = BuildPopup(e);
        AppendMenuA(menu->windowMenu, RunFlags(e) | MF_POPUP, UINT_PTR(popup), e->caption);
    }
    AttachRunMenu(form);
    TRRaiseMessage(form->instance, form, 17, 38, 0, 0);
}

void IMENUDestroyWindowsMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || !menu->windowMenu) return;
    HMENU bar = menu->windowMenu;
    menu->windowMenu = nullptr;
    AttachRunMenu(form);
    // Destroying the bar destroys every popup attached to it.
    ForgetRunMenus(menu->entries, menu->count);
    DestroyMenu(bar);
    // A host that shows the menu in a frame of its own lets go of it.
    if (!form->destroying) TRRaiseMessage(form->instance, form, 17, 39, 0, 0);
}

HMENU RunMenuOfParent(TRMenuInfo* menu, TRMenuEntry* entry) {
    return entry->parent ? entry->parent->entryMenu : menu->windowMenu;
}

void IMENUReleaseDesignMenu(TRForm* form) {
    if (form->designMenu) form->designMenu->Release();
    form->designMenu = nullptr;
}

// A run copy leaves the design menu as it was: its menu part is kept while the copy runs
// and read back when the form returns to design.
void KeepDesignMenu(TRForm* form) {
    IMENUReleaseDesignMenu(form);
    IStream* stream = nullptr;
    if (form->runInPlace || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return;
    if (WriteMenuPart(stream, form)) form->designMenu = stream;
    else stream->Release();
}

void RestoreDesignMenu(TRForm* form) {
    auto* stream = static_cast<IStream*>(form->designMenu);
    if (!stream) return;
    LARGE_INTEGER start = {};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    UINT loading = form->loading;
    form->loading = 1;
    MenuReadError error;
    IMenuReadPart(stream, form, kObjectVersion, &error);
    form->loading = loading;
    IMENUReleaseDesignMenu(form);
}

// The mode switch of the menu object: run builds the Windows menu and hides the bar;
// design destroys it and shows the bar again.
void IMENUSwitchMode(TRForm* form, int mode) {
    if (mode == 1) RestoreDesignMenu(form);
    else KeepDesignMenu(form);
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return;
    if (mode == 1) {
        IMENUDestroyWindowsMenu(form);
        IMENUShowBar(menu, true);
        return;
    }
    CloseCaptionEditor(menu);
    IMENUShowBar(menu, false);
    if (form->menuVisible) IMENUBuildWindowsMenu(form);
}

// Form attributes 30 (a popup about to open) and 31 (a chosen command).
int IMENUFormAttribute(TRForm* form, UINT id, LPARAM value) {
    if (form->mode != kModeRun) return TRE_WRONGMODE;
    TRMenuInfo* menu = MenuOf(form);
    if (!menu) return 0xFFFF;
    if (id == 30) {
        TRMenuEntry* e = EntryOfRunMenu(menu->entries, menu->count, reinterpret_cast<HMENU>(value));
        if (!e || e->id == -1) return 1;
        FireMenuEvent(form, kEventMenuInit, e->id);
        return 0;
    }
    if (!IMENUFindEntry(menu, int16_t(LOWORD(value)))) return 1;
    FireMenuEvent(form, kEventMenuSelect, value);
    return 0;
}

// The frame's menu messages in run mode; true when the message was the menu's.
bool IMENUProcessCommand(TRForm* form, UINT message, WPARAM wParam, LPARAM lParam) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || form->mode != kModeRun) return false;
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) != 1) {
        FireMenuEvent(form, kEventMenuSelect, LOWORD(wParam));
        return true;
    }
    if (message == WM_INITMENUPOPUP) {
        TRMenuEntry* e = EntryOfRunMenu(menu->entries, menu->count, reinterpret_cast<HMENU>(wParam));
        if (e && e->id != -1) FireMenuEvent(form, kEventMenuInit, e->id);
        return true;
    }
    return false;
}

int IMENUProcessAccelerator(TRForm* form, UINT message, WPARAM key) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || form->mode != kModeRun || !form->menuVisible) return 0;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP) return 0;
    int state = (GetKeyState(VK_SHIFT) < 0 ? 4 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ? 1 : 0);
    TRMenuEntry* e = AcceleratorOf(menu->entries, menu->count, int(LOWORD(key)), state);
    if (!e) return 0;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) FireMenuEvent(form, kEventMenuSelect, e->id);
    return 1;
}

LPARAM IMENURunMenu(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    return menu && form->menuVisible ? LPARAM(menu->windowMenu) : 0;
}

// MenuVisible at run time shows or takes away the run-time menu.
void IMENUVisibilityChanged(TRForm* form) {
    TRMenuInfo* menu = MenuOf(form);
    if (!menu || form->mode != kModeRun) return;
    if (form->menuVisible && !menu->windowMenu) IMENUBuildWindowsMenu(form);
    else AttachRunMenu(form);
}
