// Z-order, parent changes and Align stacking of objects.
#include <algorithm>
#include <vector>
#include "Engine.h"

// Changes the stacking order, parent and Align placement of objects while keeping their stored
// values in step with the windows. After a restack or a move to another parent, IOBJEnumChildren
// renumbers the z positions from the actual window order. The form's alignedTop and alignedBottom
// bound the free band between aligned objects: PlaceTop and PlaceBottom take space from it, and
// IOBJRealignObjects resets one edge and stacks that side again.
HWND ObjectContainerWindow(HCTL object);

namespace {

// Objects directly on the form with one Align value, ordered by their top edge.
std::vector<IObject*> AlignedObjects(TRForm* form, int align) {
    std::vector<IObject*> objects;
    IObject* formObject = FormObject(form);
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->parent == formObject && form->objects[i]->align == align) objects.push_back(form->objects[i]);
    // A stable sort keeps table order for objects with equal top edges.
    std::stable_sort(objects.begin(), objects.end(), [](IObject* a, IObject* b) { return a->rect.top < b->rect.top; });
    return objects;
}

// Keeps the object's height and stretches it to the form's width. With alignedTop 20 and height 30
// it covers 20 to 50, and alignedTop becomes 50.
void PlaceTop(TRForm* form, IObject* object) {
    int height = object->rect.bottom - object->rect.top;
    RECT place;
    GUISetRectSize(&place, 0, form->alignedTop, FormObject(form)->width, height);
    IOBJSetPosition(object, &place);
    form->alignedTop += height;
}

// With alignedBottom 300 and height 40 the object covers 260 to 300, and alignedBottom becomes
// 260.
void PlaceBottom(TRForm* form, IObject* object) {
    int height = object->rect.bottom - object->rect.top;
    RECT place;
    GUISetRectSize(&place, 0, form->alignedBottom - height, FormObject(form)->width, height);
    IOBJSetPosition(object, &place);
    form->alignedBottom -= height;
}

}  // namespace

extern "C" {

void IOBJZOrder(HCTL object, BOOL toBottom) {
    if (!object) return;
    if (object->window && IOBJHasWindow(object))
        SetWindowPos(object->window, toBottom ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    IOBJEnumChildren(object->parent);
    if (IsGraphicalClass(object->cls)) IOBJInvalidate(object);
}

void TRZOrder(HCTL object, int position) { IOBJZOrder(object, position == 1); }

int IOBJChangeParent(HCTL object, HCTL newParent) {
    if (!object || !newParent || newParent == object) return 0;
    bool toForm = ObjectClassIndex(newParent) == kClassForm;
    if (!toForm && !IOBJIsParent(newParent)) return 0;
    for (IObject* up = newParent; up; up = up->parent)
        if (up == object) return 0;  // an object cannot move inside itself
    IObject* oldParent = object->parent;
    // Done while the window still has its old parent, because IOBJInvalidate repaints the area in
    // the current parent window.
    IOBJInvalidate(object);
    object->parent = newParent;
    object->container = toForm ? nullptr : newParent;
    object->containerId = newParent->objectId;
    // ObjectContainerWindow reads object->container, so the new container must already be set.
    if (object->window && IOBJHasWindow(object)) SetParent(object->window, ObjectContainerWindow(object));
    // IOBJEnumChildren numbers down from childCount, so both counts must be right before the calls
    // below.
    if (oldParent && oldParent->childCount) --oldParent->childCount;
    ++newParent->childCount;
    object->zPosition = newParent->childCount;
    if (oldParent) IOBJEnumChildren(oldParent);
    IOBJEnumChildren(newParent);
    if (oldParent) IOBJInvalidate(oldParent);
    IOBJInvalidate(newParent);
    // Handles are children of the container's window; IOBJCreateHandles notices the new parent and
    // builds them again there.
    if (object->form->anchor == object) IOBJSetHandles(object, TRUE);
    return 0;
}

void IOBJSetAlign(HCTL object, int align) {
    TRForm* form = object->form;
    if (object->parent != FormObject(form) || form->alignedTop >= form->alignedBottom) return;
    int old = object->align;
    object->align = uint8_t(align);
    // The new align value is already stored, so restacking the old side leaves this object out and
    // closes its gap.
    if (old == 1 && align == 2) IOBJRealignObjects(form, 1);
    if (old == 2 && align == 1) IOBJRealignObjects(form, 2);
    if (align == 1) PlaceTop(form, object);
    if (align == 2) PlaceBottom(form, object);
}

void IOBJRealignObjects(void* formArgument, int mode) {
    auto* form = static_cast<TRForm*>(formArgument);
    IObject* formObject = FormObject(form);
    if (!formObject) return;
    std::vector<IObject*> objects = AlignedObjects(form, mode);
    if (mode == 1) {
        form->alignedTop = 0;
        for (IObject* object : objects)
            if (form->alignedTop < form->alignedBottom) PlaceTop(form, object);
    } else if (mode == 2) {
        form->alignedBottom = formObject->height;
        // The lowest object is placed first, which keeps the visual order. On a form 300 high,
        // heights 20 above 30 end at 250 to 270 and 270 to 300.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (form->alignedTop < form->alignedBottom) PlaceBottom(form, *it);
    }
}

}  // extern "C"

void IOBJBringToTopInOrder(IObject* const* objects, int count) {
    // Each window goes above the one before, so the last in the array ends on top.
    for (int i = 0; i < count; ++i)
        if (objects[i]->window)
            SetWindowPos(objects[i]->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int i = 0; i < count; ++i) {
        IObject* parent = objects[i]->parent;
        bool seen = false;
        // A parent shared by several objects is renumbered once, at its first appearance.
        for (int k = 0; k < i && !seen; ++k) seen = objects[k]->parent == parent;
        if (!seen) IOBJEnumChildren(parent);
    }
}
