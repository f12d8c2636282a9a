#include "LibraryModule.h"
#include <shlwapi.h>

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
    *PathFindFileNameA(name) = '\0';
    return KvString(name);
}
}
