#include "LibraryModule.h"
#include <cstring>

namespace commonui {
HMODULE LibraryModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryModule), &module);
    return module;
}

KvString LibraryString(UINT id) {
    char text[256];
    int length = LoadStringA(LibraryModule(), id, text, sizeof text);
    return KvString(length > 0 ? text : "");
}

KvString LibraryDirectory() {
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(LibraryModule(), name, sizeof name);
    // A cut-off name would give a wrong directory: better none at all.
    if (length == 0 || length >= sizeof name) return KvString();
    // The folder ends after the last separator. Found here rather than by the shell's
    // path library, whose loading (two libraries) the help service's start paid at every
    // host's start.
    char* slash = std::strrchr(name, '\\');
    char* forward = std::strrchr(name, '/');
    if (forward && (!slash || forward > slash)) slash = forward;
    *(slash ? slash + 1 : name) = '\0';
    return KvString(name);
}
}
