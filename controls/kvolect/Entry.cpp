// The module's entry routine, its initialisation export and its two method exports.
#include "Module.h"
#include "OleDialogs.h"
#include "DynamicProperties.h"

namespace {
// Null until process attach has registered the proxy class. ModuleInstance then hands it to the
// dialogs, which load their templates and strings from it, and VBINITCC registers the control
// model under it.
HINSTANCE g_module = nullptr;
const char kDummyClass[] = "KVOLEDUMMY";
}  // namespace

HINSTANCE ModuleInstance() { return g_module; }

// A null handle gives null data, so the exports below test the result and need no check of the
// handle themselves.
OleControlData* ControlData(HCTL control) {
    return control ? static_cast<OleControlData*>(TRDerefControl(control)) : nullptr;
}

void Notice(const char* text, const char* caption, UINT flags) { MessageBoxA(nullptr, text, caption, flags); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    DebugOutput(8, "KVOLE/32 - attach/detach\n");
    if (reason == DLL_PROCESS_ATTACH) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = EditorProxyProc;
        // Window words must be reserved here, at registration: SetWindowLongPtr fails for an
        // offset outside the extra bytes.
        windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kDummyClass;
        if (!RegisterClassA(&windowClass)) return TRUE;
        g_module = instance;
        OleUIInitialize(instance, nullptr);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterClassA(kDummyClass, instance);
        OleUIUninitialize();
    }
    return TRUE;
}

// The engine passes its version word and a run-mode flag; neither changes the model.
extern "C" BOOL WINAPI VBINITCC(USHORT, BOOL) { return TRRegisterModel(g_module, &g_oleModel); }

// The answer is -1 for a null handle or a control without data; ReloadOleControl is not called
// then.
extern "C" int WINAPI CtlReloadOCX(HCTL control) { return ControlData(control) ? ReloadOleControl(control) : -1; }

extern "C" int WINAPI CtlQueryLoadStatus(HCTL control) {
    OleControlData* data = ControlData(control);
    return data ? int(data->loadStatus) : -1;
}
