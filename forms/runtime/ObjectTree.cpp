// The walk over a form's object tree, z positions from the windows, parent links of read
// objects, the designated object with its activation notices, and deleting all objects.
#include <cstdio>
#include <cstring>
#include "ObjectActions.h"

namespace {

// Walks the object tree of a form and applies a callback to the objects, which serves drawing,
// writing, selecting, activation and deletion. IOBJForEachObject packs its arguments into a Walk,
// WalkMode lists one parent's children and calls the function in the order its mode sets, and
// Descend repeats this one level down with the same Walk. Parent links, childCount and z positions
// must be right beforehand; IOBJConnectParent restores links by id and IOBJEnumChildren numbers
// the windows. Each level works on its own copy of the child list.
struct Walk {
    TROBJECTFUNC function;
    BOOL recursive;
    int action;
    LPARAM first, second;
};

bool HasChildren(IObject* object) { return IOBJIsParent(object) && object->childCount > 0; }

// The child at z position z: the last in the list when several share it.
IObject* AtZ(IObject** children, int count, int z) {
    // Stays null when no child holds the number, and the walks then pass over that position.
    IObject* found = nullptr;
    for (int i = 0; i < count; ++i)
        if (children[i]->zPosition == z) found = children[i];
    return found;
}

// Declared ahead because Descend and WalkMode call each other.
int WalkMode(IObject* root, int mode, const Walk& walk);

// Children of the root: from the saved design table in mode 6, else from the form's table.
int ChildrenOf(IObject* root, int mode, IObject*** out) {
    TRForm* form = root->form;
    if (mode == 6) return IOBJGetObjectSubSetOf(root, form->savedObjects, form->savedCount, out);
    return IOBJGetObjectSubSetOf(root, form->objects, form->objectCount, out);
}

// A zero result from the callback ends the current child list only; the levels above carry on,
// since Descend ignores what WalkMode returns.
bool Call(IObject* child, const Walk& walk) { return walk.function(child, walk.action, walk.first, walk.second) != 0; }

void Descend(IObject* child, int mode, const Walk& walk) {
    if (walk.recursive && HasChildren(child)) WalkMode(child, mode, walk);
}

int WalkMode(IObject* root, int mode, const Walk& walk) {
    IObject** children = nullptr;
    int count = ChildrenOf(root, mode, &children);
    // Read once, so a callback that changes childCount does not shift the range of the loop.
    int top = root->childCount;
    switch (mode) {
    case 0: case 2: case 6:
        // Runs from the bottom window to the top one, with a container before its contents.
        for (int z = 1; z <= top; ++z)
            if (IObject* child = AtZ(children, count, z)) {
                if (!Call(child, walk)) break;
                Descend(child, mode == 6 ? 6 : mode, walk);
            }
        break;
    case 5:
        for (int z = 1; z <= top; ++z)
            if (IObject* child = AtZ(children, count, z)) {
                if ((child->flags & OBJ_SELECTED) && !Call(child, walk)) break;
                Descend(child, 0, walk);
            }
        break;
    case 7:
        for (int z = 1; z <= top; ++z)
            if (IObject* child = AtZ(children, count, z)) {
                if (child->flags & OBJ_SELECTED) {
                    if (!Call(child, walk)) break;
                    Descend(child, 0, walk);
                }
                // Containers are searched even without the recursive flag, so a selected object is
                // found at any depth.
                if (HasChildren(child)) WalkMode(child, 7, walk);
            }
        break;
    case 8:
        // Table order, with contents before their container. Deletion relies on this, because a
        // container must outlive the objects inside it.
        for (int i = 0; i < count; ++i) {
            Descend(children[i], 8, walk);
            if (!Call(children[i], walk)) break;
        }
        break;
    case 9:
        // Runs from the top window downward, again with contents first.
        for (int z = top; z >= 1; --z)
            if (IObject* child = AtZ(children, count, z)) {
                Descend(child, 9, walk);
                if (!Call(child, walk)) break;
            }
        break;
    default: break;
    }
    // The loops leave by break and never return, so the list is freed at each level.
    MEMFree(children);
    return 0;
}

BOOL CALLBACK NumberChild(HWND window, LPARAM context) {
    auto* state = reinterpret_cast<std::pair<IObject*, int>*>(context);
    IObject* container = state->first;
    // EnumChildWindows also reports deeper descendants; only direct children of the container are
    // numbered.
    if (GetParent(window) != container->window) return TRUE;
    IObject* object = IDSGNLookup(nullptr, window);
    // Windows are reported from the top down, so with childCount 3 the topmost gets 3 and the
    // lowest 1. Windows without an object use up no number.
    if (object && object->form == container->form && state->second > 0) object->zPosition = uint16_t(state->second--);
    return TRUE;
}

// Objects are looked up in the paste set's table when one is given, else in the form's.
struct TableView {
    IObject** objects;
    int count;
};

TableView TableOf(TRForm* form, void* pasteSet) {
    // The pointer is read through a plain cast, so the paste set must begin with the object array
    // and then the count.
    if (pasteSet) return *static_cast<TableView*>(pasteSet);
    return {form->objects, form->objectCount};
}

// Used to indent trace lines, 5 spaces for each level.
int g_deleteDepth = 0;

}  // namespace

extern "C" {

int IOBJForEachObject(HCTL root, int mode, TROBJECTFUNC function, BOOL recursive, int action, LPARAM first,
                      LPARAM second) {
    if (!root || !function) return 0;
    return WalkMode(root, mode, Walk{function, recursive, action, first, second});
}

// The meaning of first and second depends on the action: pointers for writing, a flag for
// selecting, a command number for z-order. The result is 1 for each action, so a walk using it
// runs to its end.
int CALLBACK IOBJObjectAction(HCTL object, int action, LPARAM first, LPARAM second) {
    switch (action) {
    case 0: IOBJDraw(object); break;
    case 1: case 4: IDSGNWriteRecord(reinterpret_cast<void*>(second), reinterpret_cast<TRForm*>(first), object); break;
    case 2: IDSGNDuplicateObject(reinterpret_cast<TRForm*>(first), object); break;
    case 3:
        if (object->controlFlags & 0x01) {
            // Only the designated object gets 0, and only on activation; on deactivation second is
            // nonzero and each notified object gets 1.
            WPARAM background = (object->form->designatedObject == object && second == 0) ? 0 : 1;
            TRSendControlMsg(object, 0x101B, background, 0);
        }
        break;
    case 5: IOBJDeleteObject(object); break;
    case 6: IOBJSetSelected(object, BOOL(second)); break;
    case 7:
        if (second == 34) IOBJZOrder(object, FALSE);
        if (second == 33) IOBJZOrder(object, TRUE);
        break;
    default: break;
    }
    return 1;
}

int IOBJEnumChildren(HCTL container) {
    if (!container || !IOBJIsParent(container) || !container->window) return 1;
    std::pair<IObject*, int> state{container, container->childCount};
    EnumChildWindows(container->window, NumberChild, reinterpret_cast<LPARAM>(&state));
    return 1;
}

int IOBJConnectParent(HCTL object, HCTL defaultParent, void* pasteSet) {
    TableView table = TableOf(object->form, pasteSet);
    IObject* parent = defaultParent;
    // The object itself is skipped, so it cannot become its own parent if containerId equals its
    // own id.
    for (int i = 0; i < table.count; ++i)
        if (table.objects[i] != object && table.objects[i]->objectId == object->containerId) {
            parent = table.objects[i];
            break;
        }
    // A matching object that cannot hold children also fails; the default parent is not tried
    // again. On failure the links stay unchanged.
    if (!parent || !IOBJIsParent(parent)) return 0;
    object->parent = parent;
    if (ObjectClassIndex(parent) != kClassForm) object->container = parent;
    return 1;
}

HCTL IOBJFindParentById(void* form, int objectId, void* pasteSet) {
    TableView table = TableOf(static_cast<TRForm*>(form), pasteSet);
    // The first entry with the id decides, and one that cannot hold children gives null.
    for (int i = 0; i < table.count; ++i)
        if (table.objects[i]->objectId == objectId) return IOBJIsParent(table.objects[i]) ? table.objects[i] : nullptr;
    return nullptr;
}

HCTL IOBJGetFirst(void* form) { return FormObject(static_cast<TRForm*>(form)); }

HCTL IOBJFindDesignatedObject(HCTL object, BOOL recursive) {
    if (!object) return nullptr;
    IObject** children = nullptr;
    int count = IOBJGetObjectSubSetOf(object, object->form->objects, object->form->objectCount, &children);
    IObject* result = nullptr;
    // Starts at the highest z position, so the topmost suitable object wins.
    for (int z = object->childCount; z >= 1 && !result; --z) {
        IObject* child = AtZ(children, count, z);
        if (!child || !(child->controlFlags & 0x01)) continue;
        // A container with children is never the result of a recursive search itself. If nothing
        // inside it qualifies, the loop goes on to the next lower sibling.
        if (recursive && HasChildren(child)) {
            result = IOBJFindDesignatedObject(child, recursive);
            continue;
        }
        result = child;
    }
    MEMFree(children);
    return result;
}

int IOBJSendActivation(HCTL formObject, HWND window, BOOL deactivate) {
    if (!formObject) return 0;
    TRForm* form = formObject->form;
    if (form->copying || form->loading) return 0;
    // Must be stored before the walk, because action 3 compares each object with it.
    form->designatedObject = IOBJFindDesignatedObject(formObject, TRUE);
    IOBJForEachObject(formObject, 9, IOBJObjectAction, TRUE, 3, reinterpret_cast<LPARAM>(window), deactivate);
    return 0;
}

void IDSGNDeleteAllObjects(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    IObject* formObject = FormObject(form);
    bool trace = GetPrivateProfileIntA("Debug", "Trace", 0, form->instanceRecord->iniFile) & 0x10;
    if (trace) {
        char line[400];
        snprintf(line, sizeof line, "%*sDelete [%d] %s", 5 * g_deleteDepth, "", g_deleteDepth, form->name);
        VBXAppendFile("\\deletion.txt", line);
    }
    ++g_deleteDepth;
    // The contents go first, then the menu bar, and the form object last, since the walk starts
    // from it and reads its child list.
    if (formObject) IOBJForEachObject(formObject, 8, IOBJObjectAction, TRUE, 5, 0, 0);
    if (form->menuBar) IOBJDeleteObject(form->menuBar);
    if (formObject) IOBJDeleteObject(formObject);
    // Cleared so that the form keeps no pointer to the deleted menu bar.
    form->menuBar = nullptr;
    --g_deleteDepth;
}

}  // extern "C"
