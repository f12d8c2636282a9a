// Positions, coordinate mapping, hit testing and the child lists of objects.
#include "Engine.h"

namespace {

// Keeps each object's stored rectangle in step with its window, converts that rectangle to client,
// screen and form coordinates, and finds the object under a point. IOBJGetPosition is the common
// source for the mapping and hit tests; IOBJSetPosition moves the window, stores the rectangle and
// repaints. Rectangles are relative to the container, so mapping to the form adds the offsets of
// the container chain and mapping back subtracts them. Child lists are allocated for the caller,
// who frees them with MEMFree.
bool IsFormObject(HCTL object) { return ObjectClassIndex(object) == kClassForm; }

// The window an object's rectangle is measured in: its container's, else the surface.
HWND ContainerWindow(HCTL object) {
    if (object->container && object->container->window) return object->container->window;
    return object->form->surface;
}

}  // namespace

// The flag test comes last and starts from place, so an object with both traits gets 28 by 28 at
// the corner without the inset. With border style 2 alone, (10,10,110,60) becomes (12,12,108,58).
RECT IOBJWindowPlace(HCTL object, const RECT& place) {
    RECT window = place;
    if (object->borderStyle == 2) InflateRect(&window, -2, -2);
    if (object->cls->model.flags & MODEL_INVISIBLE) GUISetRectSize(&window, place.left, place.top, 28, 28);
    return window;
}

// The list has room for childCount entries plus one, so an object without children still requests
// a block of nonzero size. The caller owns *out; a failed allocation leaves it null and returns 0.
int IOBJGetObjectSubSetOf(HCTL object, IObject** table, int count, IObject*** out) {
    *out = static_cast<IObject**>(MEMAlloc(0, UINT((object->childCount + 1) * sizeof(IObject*))));
    if (!*out) return 0;
    int found = 0;
    // Entry 0 is skipped, and stopping at childCount keeps the writes inside the block even if
    // more entries name this parent.
    for (int i = 1; i < count && found < object->childCount; ++i)
        if (table[i]->parent == object) (*out)[found++] = table[i];
    return found;
}

extern "C" {

void IOBJGetPosition(HCTL object, RECT* rectangle) {
    if (!object) {
        SetRectEmpty(rectangle);
    } else if (IsFormObject(object)) {
        // A form's place comes from its own left, top, width and height fields; its rect is not
        // read here.
        GUISetRectSize(rectangle, object->left, object->top, object->width, object->height);
    } else {
        *rectangle = object->rect;
    }
}

void TRGetRectInContainer(HCTL object, RECT* rectangle) { IOBJGetPosition(object, rectangle); }

void TRGetClientRect(HCTL object, RECT* rectangle) {
    IOBJGetPosition(object, rectangle);
    // Both offsets are evaluated before the call, so (20,30,120,80) becomes (0,0,100,50).
    OffsetRect(rectangle, -rectangle->left, -rectangle->top);
}

void TRGetControlRect(HCTL object, RECT* rectangle) {
    TRGetClientRect(object, rectangle);
    // A null target window means the screen, and the rectangle is converted as two points. Without
    // a window the result stays in client coordinates.
    if (object && object->window) MapWindowPoints(object->window, nullptr, reinterpret_cast<POINT*>(rectangle), 2);
}

// The stored rectangle is the object's place; its window may sit 2 pixels inside (an
// indented border the engine draws) or keep a fixed 28 by 28 (invisible at run time).
void IOBJSetPosition(HCTL object, const RECT* rectangle) {
    if (!object) return;
    // IOBJInvalidate reads object->rect, so this call must come before the assignment below to
    // cover the old place.
    IOBJInvalidate(object);
    RECT window = IOBJWindowPlace(object, *rectangle);
    if (object->window && !IsFormObject(object))
        MoveWindow(object->window, window.left, window.top, window.right - window.left, window.bottom - window.top,
                   TRUE);
    object->rect = *rectangle;
    // The stored size is fixed too, so that selection handles and hit tests agree with the 28 by
    // 28 window.
    if (object->cls->model.flags & MODEL_INVISIBLE) GUISetRectSize(&object->rect, rectangle->left, rectangle->top, 28, 28);
    IOBJInvalidate(object);
    IDSGNSetModifyFlag(object->form, TRUE);
}

// Moves the window alone: the stored rectangle and the form's modify flag stay as they were, and
// no border inset is applied.
void TRMoveControl(HCTL object, const RECT* rectangle, BOOL repaint) {
    if (object && object->window)
        MoveWindow(object->window, rectangle->left, rectangle->top, rectangle->right - rectangle->left,
                   rectangle->bottom - rectangle->top, repaint);
}

void IOBJSetMinSize(HCTL object) {
    RECT rectangle;
    IOBJGetPosition(object, &rectangle);
    GUISetRectSize(&rectangle, rectangle.left, rectangle.top, 100, 80);
    IOBJSetPosition(object, &rectangle);
}

int IOBJGetBorderDelta(void) { return 0; }

void IOBJMapObjectToForm(HCTL object, RECT* rectangle) {
    IOBJGetPosition(object, rectangle);
    if (!object || IsFormObject(object)) {
        if (object) OffsetRect(rectangle, -rectangle->left, -rectangle->top);
        return;
    }
    // An object at (5,5) in a container at (10,20), itself in one at (100,50), maps to (115,75).
    // Objects directly on the form have a null container, which ends the walk.
    for (IObject* container = object->container; container; container = container->container)
        OffsetRect(rectangle, container->rect.left, container->rect.top);
}

// Subtracts the containers' offsets but not the object's own, so the result is in the coordinates
// of object->rect. A null object gives a plain copy.
void IOBJMapFormToObject(HCTL object, RECT* out, const RECT* rectangle) {
    *out = *rectangle;
    for (IObject* container = object ? object->container : nullptr; container; container = container->container)
        OffsetRect(out, -container->rect.left, -container->rect.top);
}

int IOBJInRect(HCTL object, POINT point) {
    RECT rectangle;
    IOBJGetPosition(object, &rectangle);
    return GUIPtInRect(&rectangle, point);
}

// Takes the point in form coordinates, whereas IOBJInRect takes it relative to the object's
// container.
int IOBJPtInObject(HCTL object, POINT point) {
    RECT rectangle;
    IOBJMapObjectToForm(object, &rectangle);
    return GUIPtInRect(&rectangle, point);
}

HCTL IOBJFindChildAtPoint(void* formArgument, HCTL object, POINT point, int* handle) {
    auto* form = static_cast<TRForm*>(formArgument);
    *handle = 0;
    if (!object || !object->window) return nullptr;
    HWND child = ChildWindowFromPointEx(object->window, point, CWP_SKIPINVISIBLE);
    // Windows returns the parent itself when the point is inside it but on no child.
    if (!child || child == object->window) return nullptr;
    IObject* hit = IDSGNLookup(form, child);
    if (!hit) {
        // Selection handles are windows without an object; a hit on one reports its id, 1 to 8,
        // and the anchor they belong to.
        for (int i = 0; form->handles && i < 8; ++i)
            if (form->handles[i] == child) {
                *handle = i + 1;
                return form->anchor;
            }
        return nullptr;
    }
    if (IOBJIsParent(hit)) {
        // Each level expects the point in the client coordinates of its own window, so it is
        // converted before the search goes deeper.
        POINT inner = point;
        MapWindowPoints(object->window, hit->window, &inner, 1);
        int innerHandle = 0;
        if (IObject* deeper = IOBJFindChildAtPoint(form, hit, inner, &innerHandle)) return deeper;
    }
    return hit;
}

HCTL IOBJFindObject(void* form, POINT point, int* handle) {
    return IOBJFindChildAtPoint(form, FormObject(static_cast<TRForm*>(form)), point, handle);
}

HWND IOBJGetParentWindowHandle(HCTL object) {
    if (!object) return nullptr;
    if (object->container) return object->container->window;
    return object->window ? GetParent(object->window) : nullptr;
}

// Climbs from any inner window to the nearest one of the two known classes and returns the pointer
// kept in its window slot 0, or null at the top.
void* IOBJFindOwnerFromWindow(HWND window) {
    for (; window; window = GetParent(window)) {
        char name[32] = "";
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpA(name, "GuiWindow") == 0 || lstrcmpA(name, "TRContainer") == 0)
            return reinterpret_cast<void*>(GetWindowLongPtrA(window, 0));
    }
    return nullptr;
}

int IOBJGetObjectSubSet(HCTL object, HCTL* list, int listCount, HCTL** out) {
    if (list) return IOBJGetObjectSubSetOf(object, list, listCount, out);
    return IOBJGetObjectSubSetOf(object, object->form->objects, object->form->objectCount, out);
}

int IOBJIsChild(HCTL object) { return object && object->container && IOBJIsParent(object->container) ? 1 : 0; }

// Answers by class, not by handle: a control whose window does not exist yet still gives 1, so
// callers test object->window as well.
int IOBJHasWindow(HCTL object) {
    UINT index = ObjectClassIndex(object);
    return index == kClassForm || index == kClassMenuBar ? 0 : 1;
}

}  // extern "C"

HWND ObjectContainerWindow(HCTL object) { return ContainerWindow(object); }
