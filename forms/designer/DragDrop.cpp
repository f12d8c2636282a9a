// Run-time drag and drop of objects: an object with DragMode 1 starts a drag when the left
// button goes down on it (any object can start one with the Drag method); while the
// pointer moves the object under it gets DragOver (0 entered, 1 left, 2 over), and where
// the button is released DragDrop. One drag at a time in the process.
#include <cstring>
#include "Engine.h"

namespace {

struct DragState {
    bool dragging;
    HCURSOR dragCursor;
    HCURSOR noDropCursor;
    TRForm* form;
    IObject* dragged;
    IObject* lastTarget;
} g_drag;

HWND WindowOf(HCTL object) { return ObjectClassIndex(object) == kClassForm ? object->form->surface : object->window; }

POINT CursorIn(HCTL object) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(WindowOf(object), &point);
    return point;
}

void Fire(HCTL target, UINT kind, int state) {
    int index = IOBJGetStdEventIndex(target, kind);
    if (index < 0 || !g_drag.dragged) return;
    TRForm* form = target->form;
    LPARAM source = LPARAM(g_drag.dragged);
    if (TRRaiseMessage(form->instance, form, 97, LPARAM(IOBJGetName(g_drag.dragged)), LPARAM(&source), 0)) return;
    POINT point = CursorIn(target);
    LPARAM x = point.x, y = point.y, stateValue = state;
    void* dropBlock[] = {&y, &x, &source};
    void* overBlock[] = {&stateValue, &y, &x, &source};
    TRFireEvent(target, UINT(index), kind == 2 ? dropBlock : overBlock);
}

// A cursor record's handle is its first field.
HCURSOR CursorOf(void* record) { return record ? *static_cast<HCURSOR*>(record) : nullptr; }

// The dragged object's DragIcon shows during the drag, the standard icon without one.
void Start(HCTL object, IObject* lastTarget) {
    HCURSOR dragCursor = CursorOf(object->dragCursor);
    g_drag = {true, dragCursor ? dragCursor : LoadCursorA(nullptr, IDC_ICON), LoadCursorA(nullptr, IDC_NO),
              object->form, object, lastTarget};
    object->form->dragInProgress = 1;
    SetCursor(g_drag.dragCursor);
    SetCapture(WindowOf(object));
}

void Finish(HCTL cursorOwner) {
    if (g_drag.form) g_drag.form->dragInProgress = 0;
    g_drag = {};
    IOBJChangeCursor(cursorOwner);
    ReleaseCapture();
}

void EndByMethod() {
    if (g_drag.dragged && WindowOf(g_drag.dragged))
        SendMessageA(WindowOf(g_drag.dragged), WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
    IObject* dragged = g_drag.dragged;
    Finish(dragged);
}

}  // namespace

void DRAGDROPInit() { g_drag = {}; }

// The object under the cursor on a running form: the hit object, else the form object.
HCTL DRAGDROPFindObject() {
    POINT screen;
    GetCursorPos(&screen);
    HWND window = WindowFromPoint(screen);
    char name[32];
    while (window && !(GetClassNameA(window, name, sizeof name) && strcmp(name, "GuiWindow") == 0))
        window = GetParent(window);
    if (!window) return nullptr;
    auto* form = reinterpret_cast<TRForm*>(GetWindowLongPtrA(window, 0));
    if (!form || form->mode != kModeRun) return nullptr;
    POINT point = screen;
    ScreenToClient(window, &point);
    int handle = 0;
    HCTL hit = IOBJFindObject(form, point, &handle);
    return hit ? hit : FormObject(form);
}

int DRAGDROPButtonDown(HCTL object) {
    if (!object || object->dragMode == 0) return 0;
    if (object->form->dragInProgress) return DRAGDROPButtonUp(object);
    Start(object, nullptr);
    return 1;
}

int DRAGDROPMouseMove(HCTL) {
    if (!g_drag.dragging) return 0;
    HCTL target = DRAGDROPFindObject();
    // A target with a DragOverCursor shows it while the drag is over it.
    HCURSOR over = target ? CursorOf(target->dragOverCursor) : nullptr;
    SetCursor(!target ? g_drag.noDropCursor : over ? over : g_drag.dragCursor);
    if (target == g_drag.dragged) return 1;
    IObject* last = g_drag.lastTarget;
    if (last && last != target) Fire(last, 3, 1);
    if (target) Fire(target, 3, target == last ? 2 : 0);
    g_drag.lastTarget = target;
    return 1;
}

int DRAGDROPButtonUp(HCTL) {
    if (!g_drag.dragging) return 0;
    g_drag.dragging = false;
    ReleaseCapture();
    HCTL target = DRAGDROPFindObject();
    if (target) Fire(target, 2, 0);
    Finish(target);
    return 1;
}

int DRAGDROPDrag(HCTL object, int action) {
    if (!object) return 1;
    bool inProgress = object->form->dragInProgress != 0;
    switch (action) {
    case 0:
        if (inProgress) EndByMethod();
        break;
    case 1:
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) || !WindowOf(object)) break;
        if (GetCapture()) TRSuperControlProc(object, WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
        Start(object, object);
        break;
    case 2:
        if (inProgress) {
            HCTL target = DRAGDROPFindObject();
            if (g_drag.dragged && target && target != g_drag.dragged) Fire(target, 2, 0);
            EndByMethod();
        }
        break;
    default: break;
    }
    return 1;
}
