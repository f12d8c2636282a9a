// The compiled object code of a form's script module as form files carry it.
//
// For the script bridge: a form file may hold the module image compiled at saving time.
// The reader stores the bytes only; it never loads or runs them. After a load:
//   - when the form's scripts are present (they always are in a form file), compile them
//     again and replace the stored image with IDSGNSetObjectCode (this is what a
//     compound document always asks for, and what compileNeeded = 1 asks for);
//   - an image that is to be used without recompiling must go through the Basic engine's
//     own loader (ZelLoad of a memory file), which verifies every image before it runs.
// IDSGNObjectCodeFromFile says whether the held image came from a file (unverified).
// The saver writes the held image when the form's compileNeeded word is 0 and the save
// flags ask for code; otherwise it writes a non-zero script-state word and no code.
#pragma once
#include "kv.h"

extern "C" {
// Replaces the held image with a copy of `image`; the module is then current
// (compileNeeded 0). A null image drops the held one and marks the module for compiling.
KV_API int IDSGNSetObjectCode(void* form, const void* image, UINT length);
// The held image, or null and 0.
KV_API int IDSGNGetObjectCode(void* form, const void** image, UINT* length);
// 1 when the held image was read from a form file and not made by this process.
KV_API int IDSGNObjectCodeFromFile(void* form);
}

// The form's held image (form heap).
struct TRObjectCode {
    uint8_t* bytes;
    UINT length;
    UINT fromFile;
};
