// Design-time selection, the eight selection-handle windows and invalidation.
#include "Engine.h"
#include "../designer/Designer.h"

namespace {

// The eight handle centres, in handle-id order 1..8.
void HandlePoints(const RECT& r, POINT points[8]) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Corners run clockwise from the top left, then come the middles of the left, right, top and
    // bottom edges. A handle's id is its index here plus 1.
    const POINT all[8] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                          {r.left, cy},    {r.right, cy},    {cx, r.top},         {cx, r.bottom}};
    for (int i = 0; i < 8; ++i) points[i] = all[i];
}

// IsWindowVisible also looks at the ancestors, so an object inside a hidden container shows no
// handles.
bool ShowsHandles(HCTL object) {
    UINT index = ObjectClassIndex(object);
    return index != kClassForm && index != kClassMenuBar && object->window && IsWindowVisible(object->window);
}

// Counts the flags afresh instead of adding or subtracting one, so selectedCount cannot drift from
// them.
void Recount(TRForm* form) {
    int count = 0;
    for (int i = 1; i < form->objectCount; ++i) count += (form->objects[i]->flags & OBJ_SELECTED) ? 1 : 0;
    form->selectedCount = count;
}

// Handles are siblings of the object's window, which lets points taken from object->rect be used
// without mapping.
HWND HandleParent(HCTL object) {
    return object->container && object->container->window ? object->container->window : object->form->surface;
}

}  // namespace

// Clearing the pointer makes a second call harmless and tells IOBJCreateHandles to build a new
// set.
void IOBJDestroyHandles(TRForm* form) {
    if (!form->handles) return;
    for (int i = 0; i < 8; ++i)
        if (form->handles[i]) DestroyWindow(form->handles[i]);
    MEMFree(form->handles);
    form->handles = nullptr;
}

// A form has one set of eight handle windows. It is reused and only moved while the parent window
// stays the same, and rebuilt when the object lives in another container.
void IOBJCreateHandles(HCTL object) {
    TRForm* form = object->form;
    HWND parent = HandleParent(object);
    if (form->handles && GetParent(form->handles[0]) != parent) IOBJDestroyHandles(form);
    if (!form->handles) {
        form->handles = static_cast<HWND*>(MEMAlloc(form->heap, 8 * sizeof(HWND)));
        if (!form->handles) return;
        for (int i = 0; i < 8; ++i) {
            // The windows start hidden with no size; the batch below gives them their place and
            // shows them.
            form->handles[i] = CreateWindowExA(0, "TRHandle", "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                               reinterpret_cast<HMENU>(INT_PTR(i + 1)), GUIGetInstance(), nullptr);
            SetWindowLongPtrA(form->handles[i], 0, reinterpret_cast<LONG_PTR>(form->surface));
            EnableWindow(form->handles[i], TRUE);
        }
    }
    int size = form->instanceRecord->handleSize;
    POINT points[8];
    HandlePoints(object->rect, points);
    HDWP batch = BeginDeferWindowPos(8);
    // Half the size is taken off to centre each handle: size 6 at (50,20) starts at (47,17). A
    // failed DeferWindowPos returns null, which ends the loop and skips the final call.
    for (int i = 0; i < 8 && batch; ++i)
        batch = DeferWindowPos(batch, form->handles[i], HWND_TOP, points[i].x - size / 2, points[i].y - size / 2, size,
                               size, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (batch) EndDeferWindowPos(batch);
    for (int i = 0; i < 8; ++i) InvalidateRect(form->handles[i], nullptr, TRUE);
}

extern "C" {

// Searches from the end of the table, so the last selected entry wins; null means nothing is
// selected.
HCTL IDSGNGetSelected(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = form->objectCount - 1; i >= 1; --i)
        if (form->objects[i]->flags & OBJ_SELECTED) return form->objects[i];
    return nullptr;
}

int IOBJRefreshSelectionHandles(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!FormIsDesign(form)) return 0;
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) IOBJInvalidateHandles(form->objects[i]);
    UpdateWindow(form->surface);
    return 1;
}

void IOBJSetSelected(HCTL object, BOOL on) {
    TRForm* form = object->form;
    // Both sides are reduced to bool because the flag bit and a nonzero BOOL may differ in value.
    // A call that changes nothing stops here.
    if (bool(object->flags & OBJ_SELECTED) == bool(on)) return;
    IOBJInvalidateHandles(object);
    int before = form->selectedCount;
    object->flags = on ? object->flags | OBJ_SELECTED : object->flags & ~OBJ_SELECTED;
    // With a single object selected before, the anchor's look may change as the selection grows or
    // empties, so it is repainted too.
    if (before == 1 && form->anchor) IOBJInvalidateHandles(form->anchor);
    Recount(form);
    IOBJInvalidateHandles(object);
    // A container and the objects inside it are never selected together.
    if (IOBJIsParent(object)) IDSGNSelectGroup(form, object);
    if (on) {
        // The first selected object becomes the anchor, and later selections leave it in place.
        if (!form->anchor) {
            form->anchor = object;
            IOBJSetHandles(object, TRUE);
        }
    } else if (form->anchor == object) {
        // The flag of this object is already cleared, so the search cannot return it as the new
        // anchor.
        form->anchor = IDSGNGetSelected(form);
        if (form->anchor) IOBJSetHandles(form->anchor, TRUE);
        else IOBJDestroyHandles(form);
    }
}

// Hiding removes the handles of the whole form, whichever object is passed. Showing does nothing
// for an object that cannot have handles.
void IOBJSetHandles(HCTL object, BOOL show) {
    if (!show) return IOBJDestroyHandles(object->form);
    if (ShowsHandles(object)) IOBJCreateHandles(object);
}

void IOBJMoveObjects(void* formArgument, int dx, int dy) {
    auto* form = static_cast<TRForm*>(formArgument);
    HDWP batch = BeginDeferWindowPos(form->selectedCount);
    for (int i = 1; i < form->objectCount && batch; ++i) {
        IObject* object = form->objects[i];
        if (!(object->flags & OBJ_SELECTED) || !object->window) continue;
        OffsetRect(&object->rect, dx, dy);
        // The stored rectangle and the window are kept apart: with border style 2, a left edge of
        // 10 moved by 5 is stored as 15 while the window goes to 17.
        const RECT window = IOBJWindowPlace(object, object->rect);
        batch = DeferWindowPos(batch, object->window, nullptr, window.left, window.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch) EndDeferWindowPos(batch);
    // The handles are separate windows, so they must follow once the objects have moved.
    if (form->anchor) IOBJSetHandles(form->anchor, TRUE);
}

void IOBJInvalidateHandles(HCTL object) {
    if (!FormIsDesign(object->form) || !ShowsHandles(object) || (object->cls->model.flags & MODEL_INVISIBLE)) return;
    // SWP_FRAMECHANGED makes Windows recalculate and redraw the frame, although place, size and
    // order stay the same.
    if (!IsGraphicalClass(object->cls))
        SetWindowPos(object->window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The 2 extra pixels clear a margin of one around each handle: at centre 50 and handle size 6,
    // the handle spans 47 to 53 and the square 46 to 54.
    int size = object->form->instanceRecord->handleSize + 2;
    POINT points[8];
    HandlePoints(object->rect, points);
    HWND parent = HandleParent(object);
    for (const POINT& p : points) {
        RECT square;
        GUISetRectSize(&square, p.x - size / 2, p.y - size / 2, size, size);
        InvalidateRect(parent, &square, TRUE);
    }
}

// The anchor's handles are windows; other selected objects get grey squares painted in
// their own window at the same places.
void IOBJRenderHandles(HCTL object) {
    TRForm* form = object->form;
    // Grey squares also depend on the anchor's handles: without them nothing is drawn for any
    // selected object.
    if (!(object->flags & OBJ_SELECTED) || !form->handles) return;
    bool current = form->instanceRecord->currentForm == form;
    if (object == form->anchor) {
        for (int i = 0; i < 8; ++i) {
            ShowWindow(form->handles[i], current ? SW_SHOWNA : SW_HIDE);
            if (current) UpdateWindow(form->handles[i]);
        }
        return;
    }
    if (!current || !object->window) return;
    int size = form->instanceRecord->handleSize;
    // Drawing uses the window's own client coordinates, not object->rect. A square of size 6
    // centred on corner (0,0) spans -3 to 3, so only its inner quarter is visible.
    RECT client;
    GetClientRect(object->window, &client);
    POINT points[8];
    HandlePoints(client, points);
    HDC dc = GetDC(object->window);
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    for (const POINT& p : points) {
        RECT square;
        GUISetRectSize(&square, p.x - size / 2, p.y - size / 2, size, size);
        FillRect(dc, &square, grey);
    }
    // The brush and the device context are acquired on each call and must be released on each
    // call, or they leak.
    DeleteObject(grey);
    ReleaseDC(object->window, dc);
}

void IOBJInvalidate(HCTL object) {
    if (!object || !object->form || !object->window) return;
    object->flags |= OBJ_REPAINT;
    if (ObjectClassIndex(object) == kClassForm) {
        InvalidateRect(object->window, nullptr, TRUE);
        return;
    }
    HWND parentWindow = GetParent(object->window);
    if (IsGraphicalClass(object->cls)) {
        TRForm* form = object->form;
        // Graphical siblings can overlap, so each one that meets this rectangle is repainted along
        // with it.
        for (int i = 1; i < form->objectCount; ++i) {
            IObject* other = form->objects[i];
            RECT meet;
            if (other == object || !IsGraphicalClass(other->cls) || other->parent != object->parent) continue;
            if (!IntersectRect(&meet, &other->rect, &object->rect)) continue;
            InvalidateRect(parentWindow, &meet, FALSE);
            if (other->window) InvalidateRect(other->window, nullptr, TRUE);
        }
        InvalidateRect(parentWindow, &object->rect, TRUE);
    }
    InvalidateRect(object->window, nullptr, TRUE);
    // The window sits 2 pixels inside the rectangle, so the border around it belongs to the
    // parent's area and needs its own repaint.
    if (object->borderStyle == 2) InvalidateRect(parentWindow, &object->rect, TRUE);
    if (HWND child = GetWindow(object->window, GW_CHILD)) InvalidateRect(child, nullptr, TRUE);
    SetWindowPos(object->window, nullptr, 0, 0, 0, 0, SWP_DRAWFRAME | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    IOBJInvalidateHandles(object);
}

}  // extern "C"
