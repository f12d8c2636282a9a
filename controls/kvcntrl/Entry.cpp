// The module's entry routine and its initialisation export: registers the eleven models.
#include "Models.h"
#include "Module.h"

namespace {
HINSTANCE g_module = nullptr;
}

HINSTANCE ModuleInstance() { return g_module; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    DebugOutput(8, "TRCntrl/32 - attach/detach\n");
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

// The engine passes its version word and a run-mode flag; neither changes what is registered.
extern "C" BOOL WINAPI VBINITCC(USHORT, BOOL) {
    BOOL registered = 0;
    for (const MODEL& model : g_baseModels) registered += TRRegisterModel(g_module, &model);
    return registered;
}
