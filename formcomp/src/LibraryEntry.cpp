// The library's entry point and its one export.
#include <windows.h>
#include <initializer_list>
#include "kv/KvFactory.h"
#include "FormFactories.h"
#include "FormLibrary.h"
#include "FrameWindow.h"
#include "FormStrings.h"
#include "RunMenuBar.h"

namespace formcomp {
namespace {
// One row per window class; registering and unregistering both walk the same table, so a new row
// is covered by both.
struct WindowClassRow {
    const char* name;
    UINT style;
    WNDPROC procedure;
    LPCSTR cursor;
};
const WindowClassRow kWindowClasses[] = {
    {FormFrameClass, 0, FormFrameProc, nullptr},
    {FormDialogFrameClass, CS_OWNDC, FormFrameProc, nullptr},
    {RunModeFrameClass, 0, RunModeFrameProc, nullptr},
    {WaitWindowClass, 0, WaitWindowProc, IDC_WAIT},
    {RunMenuBarClass, 0, RunMenuBarProc, IDC_ARROW},
};
}  // namespace

// Stops at the first failure and leaves the earlier rows registered, so the caller must undo them.
bool RegisterWindowClasses(HINSTANCE module) {
    for (const WindowClassRow& row : kWindowClasses) {
        WNDCLASSA windowClass = {};
        windowClass.style = row.style;
        windowClass.lpfnWndProc = row.procedure;
        // Windows zeroes these bytes, so a procedure reads a null owner until one is stored after
        // creation.
        windowClass.cbWndExtra = sizeof(LONG_PTR);   // the owner: a Form or a FormManager
        windowClass.hInstance = module;
        windowClass.hIcon = LoadIconA(module, MAKEINTRESOURCEA(IdiFormIcon));
        windowClass.hCursor = row.cursor ? LoadCursorA(nullptr, row.cursor) : nullptr;
        windowClass.lpszClassName = row.name;
        if (!RegisterClassA(&windowClass)) return false;
    }
    return true;
}

void UnregisterWindowClasses(HINSTANCE module) {
    // Names that were never registered just fail here, which lets this follow a partial
    // registration.
    for (const WindowClassRow& row : kWindowClasses) UnregisterClassA(row.name, module);
}

}  // namespace formcomp

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!formcomp::RegisterWindowClasses(module)) {
            formcomp::UnregisterWindowClasses(module);
            return FALSE;
        }
        formcomp::LoadVocabulary();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Windows keeps a DLL's classes after unloading it, and their procedures would then point
        // into unmapped code.
        formcomp::UnregisterWindowClasses(module);
    }
    return TRUE;
}

// The answer of FactoryOfClass goes back unchanged.
KV_EXPORT KvFactory* GetDllFactory(const char* className) { return formcomp::FactoryOfClass(className); }
