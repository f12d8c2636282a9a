// Library start and end: the library-wide object is built at process attach, so the
// engine's address range and heaps exist before any export runs.
#include <windows.h>
#include "EngineLibrary.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return engine::Library().addressSpaceReady ? TRUE : FALSE;
    return TRUE;
}
