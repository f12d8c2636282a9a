// The window classes every engine instance shares: registered by the first instance.
#include "Engine.h"

namespace {

struct ClassRow {
    const char* name;
    WNDPROC procedure;
    UINT style;
    int classBytes;
    int windowBytes;
    bool arrowCursor;
    int background;  // stock object, or -1 for none
};

const ClassRow kClasses[] = {
    {"TRContainer", TRContainerProc, CS_DBLCLKS, 2, sizeof(LONG_PTR), false, -1},
    {"GuiWindow", GuiWindowProc, CS_DBLCLKS, 2, sizeof(LONG_PTR), false, -1},
    {"TROpenForm", TROpenFormProc, 0, 0, 2 * sizeof(LONG_PTR), true, LTGRAY_BRUSH},
    {"TRHandle", TRHandleProc, CS_SAVEBITS | CS_CLASSDC | CS_DBLCLKS, 0, sizeof(LONG_PTR), false, -1},
};

}  // namespace

void GUIRegisterWindowClasses() {
    HINSTANCE module = GUIGetInstance();
    for (const ClassRow& row : kClasses) {
        WNDCLASSA wc = {};
        if (GetClassInfoA(module, row.name, &wc)) continue;
        wc.style = row.style;
        wc.lpfnWndProc = row.procedure;
        wc.cbClsExtra = row.classBytes;
        wc.cbWndExtra = row.windowBytes;
        wc.hInstance = module;
        wc.hIcon = LoadIconA(module, MAKEINTRESOURCEA(3));
        wc.hCursor = row.arrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
        wc.hbrBackground = row.background >= 0 ? static_cast<HBRUSH>(GetStockObject(row.background)) : nullptr;
        wc.lpszClassName = row.name;
        RegisterClassA(&wc);
    }
}

// "TROpenForm" and "TRHandle" stay registered: windows of theirs may outlive the last
// instance for a moment (a handle window being destroyed, an open-form frame closing).
void GUIUnregisterWindowClasses() {
    UnregisterClassA("TRContainer", GUIGetInstance());
    UnregisterClassA("GuiWindow", GUIGetInstance());
}
