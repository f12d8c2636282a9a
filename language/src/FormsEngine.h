// The forms engine's entries the Language calls. They are looked up when asked, so that
// this library loads beside an engine built without script support, and without any
// forms engine at all (the entries are then missing and the callers answer nothing).
#pragma once
#include <windows.h>
#include <cstdint>
#include "kvvb.h"

namespace kvlang {

// An entry of the forms engine by name, null when the engine or the entry is missing.
template <class F> F FormsEngineEntry(const char* name) {
    HMODULE forms = GetModuleHandleA("KV.dll");
    return forms ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(forms, name))) : nullptr;
}

// The Basic instance of a forms-engine instance (null without script support).
ZEL_INSTANCE FormsEngineBasicInstance(UINT engine);
// A cursor record loaded from a cursor or icon file, null when none could be loaded.
void* FormsEngineLoadCursor(void* language, const char* file);
// A picture handle loaded from a file, 0 when none could be loaded.
uint16_t FormsEngineLoadPicture(void* language, const char* file);
// One more reference of a picture handle, and one reference given back (the last frees
// the picture).
void FormsEngineReferencePicture(uint16_t picture);
void FormsEngineReleasePicture(uint16_t picture);
// Frees a cursor record and its cursor.
void FormsEngineDeleteCursor(void* cursor);

}  // namespace kvlang
