// The engine's cursor record: a 32 x 32 cursor with its two masks kept beside the
// handle, so it can be copied and saved.
#pragma once
#include "Graphics.h"

// The handle comes first: the engine's cursor setting reads it through the record.
struct TRCursor {
    HCURSOR handle;
    UINT hotX, hotY, width, height, reserved;
    uint8_t andMask[128];
    uint8_t xorMask[128];
};

extern "C" {
KV_API HCURSOR IOBJCreateCursorHandle(TRCursor* cursor);
KV_API void* IOBJCopyCursor(void* cursor);
KV_API void* IOBJLoadCursorFile(const char* path);
}
