// A native routine that faulted (the call routine caught the processor exception) ends
// the Basic statement with error 51 "Internal error", its text naming the exception, so
// that a broken DLL routine stops the script instead of the host process.
#include <cstdio>
#include "Machine.h"

namespace {
constexpr int16_t kErrInternal = 51;
}

int16_t NativeFaultError(zelThread* t, uint32_t exceptionCode) {
    t->ReseatAfterNativeFault();
    char text[96];
    snprintf(text, sizeof text, "Internal error: the native routine stopped with exception 0x%08X",
             static_cast<unsigned>(exceptionCode));
    CopyErrorText(t, text);
    return kErrInternal;
}
