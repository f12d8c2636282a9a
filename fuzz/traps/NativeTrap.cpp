// Where a left-out symbol of the native engine goes when it is called (make-traps.sh):
// the run stops loudly with the symbol's name.
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void ElvaneNativeTrap(const char* symbol) {
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    std::fprintf(stderr, "native engine: %s is left out of the native build and was called\n",
                 status == 0 && readable ? readable : symbol);
    std::abort();
}
