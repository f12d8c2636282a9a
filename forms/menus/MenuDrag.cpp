// Dragging menu entries in the designer: Control and a press start the drag, the mouse
// marks where the entry would go (before or after a bar entry, above or below a popup
// entry), and the release moves the entry there with its subtree.
#include "Menu.h"

namespace {

bool InSubtreeOf(TRMenuEntry* root, TRMenuEntry* e) {
    for (; e; e = e->parent)
        if (e == root) return true;
    return false;
}

// Where the dragged entry would go at a point of `window`: 0 nowhere.
int DropPosition(TRMenuInfo* menu, HWND window, POINT p, TRMenuEntry** target) {
    RECT r;
    *target = EntryAt(menu, window, p, &r);
    TRMenuEntry* dragged = menu->dragged;
    if (!*target || *target == dragged) return 0;
    if (window == menu->barWindow) {
        if (dragged->kind == kEntryCommand) return 0;
        return p.x < (r.left + r.right) / 2 ? 1 : 2;
    }
    // A bar or submenu entry cannot go into its own subtree.
    if (InSubtreeOf(dragged, *target)) return 0;
    return p.y < (r.top + r.bottom) / 2 ? 3 : 4;
}

void RepaintAll(TRMenuInfo* menu) {
    if (menu->barWindow) InvalidateRect(menu->barWindow, nullptr, TRUE);
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM m) -> BOOL {
        if (IsMenuWindow(reinterpret_cast<TRMenuInfo*>(m), w)) InvalidateRect(w, nullptr, TRUE);
        return TRUE;
    }, LPARAM(menu));
}

}  // namespace

bool DragPress(TRMenuInfo* menu, HWND window, POINT p, WPARAM keys) {
    if (!(keys & MK_CONTROL) || menu->designerState != kDesignerIdle || menu->captionEditor) return false;
    RECT r;
    TRMenuEntry* entry = EntryAt(menu, window, p, &r);
    if (!entry) return false;
    menu->designerState = kDesignerDragging;
    menu->dragged = entry;
    menu->dropTarget = nullptr;
    menu->dropPosition = 0;
    SetCapture(window);
    return true;
}

bool DragMove(TRMenuInfo* menu, HWND window, POINT p) {
    if (menu->designerState != kDesignerDragging) return false;
    POINT screen = p;
    ClientToScreen(window, &screen);
    HWND under = WindowFromPoint(screen);
    TRMenuEntry* target = nullptr;
    int position = 0;
    if (IsMenuWindow(menu, under)) {
        POINT local = screen;
        ScreenToClient(under, &local);
        position = DropPosition(menu, under, local, &target);
    }
    if (position != menu->dropPosition || target != menu->dropTarget) {
        menu->dropPosition = position;
        menu->dropTarget = position ? target : nullptr;
        RepaintAll(menu);
    }
    SetCursor(LoadCursor(nullptr, position ? IDC_ARROW : IDC_NO));
    return true;
}

bool DragRelease(TRMenuInfo* menu) {
    if (menu->designerState != kDesignerDragging) return false;
    if (GetCapture()) ReleaseCapture();
    menu->designerState = kDesignerIdle;
    TRMenuEntry* dragged = menu->dragged;
    TRMenuEntry* target = menu->dropTarget;
    int position = menu->dropPosition;
    menu->dragged = menu->dropTarget = nullptr;
    menu->dropPosition = 0;
    if (position && target) {
        int index = IndexInSiblings(menu, target) + (position == 2 || position == 4 ? 1 : 0);
        TRMenuEntry* parent = target->parent;
        if (IMENUMoveEntry(menu, dragged, parent, index)) {
            IMENUSetCurrent(menu, dragged, 414);
            return true;
        }
    }
    IMENUOpenPath(menu, menu->current);
    RepaintAll(menu);
    return true;
}
