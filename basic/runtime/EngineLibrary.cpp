#include "EngineLibrary.h"
#include "EngineAddress.h"
#include "ResourceText.h"

namespace engine {
namespace {

constexpr UINT kDoubleByteMarkerId = 284;

HMODULE ModuleOfThisCode() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module);
    return module;
}

uint16_t PlatformCode() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;   // 148 bytes
    if (!GetVersionExA(&info)) return 0;
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return 3;
    case VER_PLATFORM_WIN32_WINDOWS: return 2;
    case VER_PLATFORM_WIN32_NT: return 1;
    default: return 0;
    }
}

}  // namespace

zelDllInst::zelDllInst() {
    module = ModuleOfThisCode();
    addressSpaceReady = StartAddressSpace();
    heap = ZelCreateHeapEx(0, 4096, "zelDllInst::zelDllInst");
    lockListSlot = TlsAlloc();
    platform = PlatformCode();
    char probe[4];
    doubleByte = LoadResourceText(module, kDoubleByteMarkerId, probe, sizeof probe) > 0 ? 1 : 0;
}

zelDllInst::~zelDllInst() {
    if (lockListSlot != TLS_OUT_OF_INDEXES) TlsFree(lockListSlot);
    ZelDestroyHeap(heap);
    // The range goes with the library: a host that loads the engine again (a viewer
    // started anew in the same process) reserves a fresh one, and the space below 4 GB
    // holds only a few.
    StopAddressSpace();
}

zelDllInst& Library() {
    static zelDllInst instance;
    return instance;
}

}  // namespace engine
