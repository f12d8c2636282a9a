// The graphics layer's entry points that the form-file code and the engine share:
// picture values and cursor blocks in form files.
#pragma once
#include "Engine.h"
#include "../persist/FileLayer.h"

// A picture value: u16 kind, then the kind's data; `handle` is a picture handle.
bool WritePictureValue(TRFILEARG file, uint16_t handle);
bool ReadPictureValue(TRFILEARG file, uint16_t* handle);

extern "C" {
// The 'dvc' block of a cursor (0 marker for none); 0 done, -1 failure.
KV_API int IOBJWriteCursor(TRFILEARG file, void* cursor);
KV_API int IOBJReadCursor(TRFILEARG file, void** cursor);
KV_API void IOBJDeleteCursor(void* cursor);
}
