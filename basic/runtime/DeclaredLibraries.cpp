// Libraries named in Declare statements. The host's security callback is asked for every
// library, the engine's own included: a Declare reaches any export of the library, so a
// name alone says nothing about what the call will do.
#include "DeclaredLibraries.h"
#include <windows.h>
#include <cctype>
#include <cstring>

namespace declared {
namespace {

constexpr size_t kMaxLibraryName = 127;

// The system modules that old code names by their short names; they are always loaded,
// so such a name gives their handle and nothing is loaded or freed.
struct SystemModule {
    const char* shortName;
    const char* file;
};
constexpr SystemModule kSystemModules[] = {{"USER", "user32.dll"}, {"KERNEL", "kernel32.dll"}, {"GDI", "gdi32.dll"}};

// The compiler completes a name without extension with ".DLL", so "USER" arrives as "USER.DLL".
HMODULE SystemModuleHandle(const char* name) {
    for (const auto& m : kSystemModules) {
        size_t n = strlen(m.shortName);
        if (_strnicmp(name, m.shortName, n) == 0 && (name[n] == 0 || _stricmp(name + n, ".DLL") == 0))
            return GetModuleHandleA(m.file);
    }
    return nullptr;
}

bool IsSystemModuleHandle(void* library) {
    for (const auto& m : kSystemModules)
        if (library == GetModuleHandleA(m.file)) return true;
    return false;
}

}  // namespace

void* LoadDeclaredLibrary(ZEL_CONTEXT context, const char* name) {
    if (!name || !*name) return nullptr;
    if (ZelDoSecurityCallBack(context, kSecurityDeclareLibrary) == 0) return nullptr;   // error 70 is stored
    return LoadLibraryUnasked(name);
}

void* LoadLibraryUnasked(const char* name) {
    if (!name || !*name) return nullptr;
    if (HMODULE system = SystemModuleHandle(name)) return system;
    char upper[kMaxLibraryName + 1];
    size_t n = 0;
    for (; name[n] && n < kMaxLibraryName; ++n) upper[n] = static_cast<char>(toupper(static_cast<unsigned char>(name[n])));
    upper[n] = 0;
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
    HMODULE library = LoadLibraryA(upper);
    SetErrorMode(previous);
    return library;
}

void* GetDeclaredProc(ZEL_CONTEXT, void* library, const char* entry) {
    if (!library || !entry) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), entry));
}

void FreeDeclaredLibrary(ZEL_CONTEXT, void* library) {
    if (!library || IsSystemModuleHandle(library)) return;
    FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace declared
