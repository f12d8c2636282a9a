// Where a left-out symbol of the native engine goes when it is called (make-traps.sh):
// the run stops loudly with the symbol's name.
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include "NativeCall.h"
#include "NativeTrap.h"

extern "C" [[noreturn]] void ElvaneNativeTrap(const char* symbol) {
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    std::fprintf(stderr, "native engine: %s is left out of the native build and was called\n",
                 status == 0 && readable ? readable : symbol);
    std::abort();
}

// The linker marks the start and end of the traps' own section; with no traps there is
// no section, and both marks are null.
extern "C" {
extern const char __start_elvane_traps[] __attribute__((weak));
extern const char __stop_elvane_traps[] __attribute__((weak));
}

bool IsNativeTrap(const void* entry) {
    const char* at = static_cast<const char*>(entry);
    return __start_elvane_traps && at >= __start_elvane_traps && at < __stop_elvane_traps;
}

namespace {

// A built-in whose routine the native build leaves out is one the host lacks: a call of
// it is refused as the engine refuses any built-in it does not have, instead of
// stopping in its trap. Every other trap still stops the run.
BuiltinResolver g_tableResolver = nullptr;

bool ResolveBuiltinsBuilt(uint16_t id, BuiltinCall* out) {
    return g_tableResolver && g_tableResolver(id, out) && !IsNativeTrap(out->entry);
}

const bool g_resolverSet = [] {
    g_tableResolver = GetBuiltinResolver();
    SetBuiltinResolver(ResolveBuiltinsBuilt);
    return true;
}();

}  // namespace
