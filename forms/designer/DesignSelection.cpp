// The designer's selection: choosing objects and the queries the property window, the
// clipboard and the alignment commands ask of it.
#include <algorithm>
#include "Designer.h"

namespace {

bool Selected(HCTL object) { return (object->flags & OBJ_SELECTED) != 0; }

}  // namespace

// The menu bar's flag is tested on its own because the selection count walks only form->objects.
bool MenuBarSelected(TRForm* form) { return form->menuBar && Selected(form->menuBar); }

// Armed for a new object is idle with a class chosen on the palette.
UINT DesignState(TRForm* form) {
    UINT state = form->design.state ? form->design.state : kDesignIdle;
    // A state of 0 reads as idle. With state 0, pointerMode 1001 gives kDesignArmed and 1000 stays
    // idle; a gesture under way keeps its own state.
    return state == kDesignIdle && form->pointerMode > 1000 ? kDesignArmed : state;
}

IObject* IDSGNGetCurrentObject(TRForm* form, int* count, int* same) {
    *count = IDSGNGetSelectionStatus(form, same);
    // -1 marks a multiple selection and is no real object, so callers must test for it before
    // dereferencing.
    if (*count > 1) return reinterpret_cast<IObject*>(INT_PTR(-1));
    // With nothing counted, the menu bar or the form stands in as the single current object, hence
    // the count of 1.
    if (*count == 0) {
        *count = 1;
        return MenuBarSelected(form) ? form->menuBar : FormObject(form);
    }
    return form->anchor ? form->anchor : FormObject(form);
}

extern "C" {

int IDSGNSelectObject(void* formArgument, HCTL object, BOOL add) {
    auto* form = static_cast<TRForm*>(formArgument);
    // Without add the old selection and anchor go first, so a null object simply clears the
    // selection.
    if (!add) {
        if (form->menuBar) IOBJSetSelected(form->menuBar, FALSE);
        for (int i = 0; i < form->objectCount; ++i) IOBJSetSelected(form->objects[i], FALSE);
        form->anchor = nullptr;
    }
    if (object) IOBJSetSelected(object, TRUE);
    return TRRaiseMessage(form->instance, form, 9, LPARAM(object), add, 0);
}

int IDSGNSelectGroup(void* formArgument, HCTL container) {
    if (!formArgument || !container) return 0;
    return IOBJForEachObject(container, 0, IOBJObjectAction, TRUE, 6, 0, FALSE);
}

int IDSGNGetSelectionStatus(void* formArgument, int* same) {
    auto* form = static_cast<TRForm*>(formArgument);
    int count = 0;
    const TRClass* first = nullptr;
    *same = 1;
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!Selected(object)) continue;
        ++count;
        // The first selected object's class is the reference; none or one selected leaves same at
        // 1.
        if (!first) first = object->cls;
        else if (object->cls != first) *same = 0;
    }
    return count;
}

// The array is handed to the caller through list; nothing here frees it.
int IDSGNGetSelectionList(void* formArgument, HCTL** list, int* count) {
    auto* form = static_cast<TRForm*>(formArgument);
    int same = 1;
    *count = IDSGNGetSelectionStatus(form, &same);
    *list = static_cast<HCTL*>(MEMAlloc(0, UINT((*count + 1) * sizeof(HCTL))));
    if (!*list) {
        *count = 0;
        return same;
    }
    // This must use the same test as the count above, or the writes could overrun the block.
    int n = 0;
    for (int i = 0; i < form->objectCount; ++i)
        if (Selected(form->objects[i])) (*list)[n++] = form->objects[i];
    return same;
}

void IDSGNGetSelectedBoundingRect(void* formArgument, RECT* rectangle) {
    auto* form = static_cast<TRForm*>(formArgument);
    *rectangle = {30000, 30000, 0, 0};
    bool any = false;
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!Selected(object)) continue;
        any = true;
        const RECT& r = object->rect;
        // Rectangles (10,20,50,40) and (30,5,90,25) give (10,5,90,40).
        rectangle->left = std::min(rectangle->left, r.left);
        rectangle->top = std::min(rectangle->top, r.top);
        rectangle->right = std::max(rectangle->right, r.right);
        rectangle->bottom = std::max(rectangle->bottom, r.bottom);
    }
    // Keeps the 30000 starting values from reaching the caller when nothing was found.
    if (!any) SetRectEmpty(rectangle);
}

}  // extern "C"
