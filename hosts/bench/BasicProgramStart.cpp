// A Basic program's whole process: the engine's library loaded, one compiled module
// loaded and its Main run on a thread, its Print handed to standard output, and the
// engine ended. Usage: basic_program_start MODULE.zex
#include <windows.h>
#include <cstdio>
#include "kvvb.h"

namespace {
int16_t PrintToOutput(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (text && text->length) std::fwrite(ZelEngineAddressToPointer(text->text), 1, text->length, stdout);
    std::fputc('\n', stdout);
    return 0;
}
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ZEL_INSTANCE instance = nullptr;
    void* thread = nullptr;
    uint32_t module = 0;
    uint16_t procedure = 0;
    if (ZelInitiate(&instance, nullptr) != 0) return 1;
    int status = ZelSetUserIOCallBack(instance, PrintToOutput) == 0 && ZelCreateThread(instance, &thread) == 0 &&
                         ZelLoad(instance, argv[1], &module) == 0 &&
                         ZelFindProc(instance, module, "MAIN", &procedure) == 0 &&
                         ZelCallProc(thread, module, procedure, nullptr) == 0
                     ? 0
                     : 1;
    ZelTerminate(instance);
    return status;
}
