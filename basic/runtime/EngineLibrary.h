// zelDllInst: the one library-wide object of the engine, built before any export runs.
#pragma once
#include <windows.h>
#include <cstdint>
#include "kvvb.h"

namespace engine {

struct zelDllInst {
    HMODULE module = nullptr;        // source of the engine's string table
    ZEL_HEAP heap = nullptr;         // "zelDllInst::zelDllInst"
    DWORD lockListSlot = TLS_OUT_OF_INDEXES;
    uint16_t platform = 0;           // 1 NT, 2 Windows, 3 Win32s, 0 other
    uint16_t doubleByte = 0;         // string 284 exists
    bool addressSpaceReady = false;

    zelDllInst();
    ~zelDllInst();
};

zelDllInst& Library();

}
