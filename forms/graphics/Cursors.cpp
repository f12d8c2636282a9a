// Cursors of objects (DragCursor, DragOverCursor, MousePointer) and their 'dvc' block
// in form files: u16 marker (0x5252, 0 for none), a 12-byte size block, the 128-byte
// AND mask and the 128-byte XOR mask, rows top first.
#include "Cursors.h"
#include <cstring>

namespace {

enum { kMaskBytes = 128, kCursorSide = 32, kMarker = 0x5252 };

TRCursor* NewCursor(uint16_t hotX, uint16_t hotY, const uint8_t* andMask, const uint8_t* xorMask) {
    auto* cursor = static_cast<TRCursor*>(MEMAlloc(0, sizeof(TRCursor)));
    if (!cursor) return nullptr;
    cursor->hotX = hotX, cursor->hotY = hotY;
    cursor->width = cursor->height = kCursorSide;
    memcpy(cursor->andMask, andMask, kMaskBytes);
    memcpy(cursor->xorMask, xorMask, kMaskBytes);
    cursor->handle = IOBJCreateCursorHandle(cursor);
    return cursor;
}

}  // namespace

extern "C" {

HCURSOR IOBJCreateCursorHandle(TRCursor* cursor) {
    return CreateCursor(GUIGetInstance(), int(cursor->hotX), int(cursor->hotY), kCursorSide, kCursorSide,
                        cursor->andMask, cursor->xorMask);
}

void IOBJDeleteCursor(void* record) {
    auto* cursor = static_cast<TRCursor*>(record);
    if (!cursor) return;
    if (cursor->handle) DestroyCursor(cursor->handle);
    MEMFree(cursor);
}

void* IOBJCopyCursor(void* record) {
    auto* cursor = static_cast<TRCursor*>(record);
    return cursor ? NewCursor(uint16_t(cursor->hotX), uint16_t(cursor->hotY), cursor->andMask, cursor->xorMask) : nullptr;
}

int IOBJWriteCursor(TRFILEARG file, void* record) {
    auto* cursor = static_cast<TRCursor*>(record);
    if (!cursor) return FileWriteU16(file, 0) ? 0 : -1;
    bool ok = FileWriteU16(file, kMarker) && FileWriteU16(file, 12) && FileWriteU16(file, uint16_t(cursor->hotX)) &&
              FileWriteU16(file, uint16_t(cursor->hotY)) && FileWriteU16(file, kCursorSide) &&
              FileWriteU16(file, kCursorSide) && FileWriteU16(file, uint16_t(cursor->reserved)) &&
              FileWriteBytes(file, cursor->andMask, kMaskBytes) && FileWriteBytes(file, cursor->xorMask, kMaskBytes);
    return ok ? 0 : -1;
}

// Masks are always 32 x 32; a block that states another size is refused, as it would
// need masks the block does not hold.
int IOBJReadCursor(TRFILEARG file, void** out) {
    *out = nullptr;
    uint16_t marker = 0, size = 0, hotX = 0, hotY = 0, width = 0, height = 0, reserved = 0;
    if (!FileReadU16(file, &marker)) return -1;
    if (marker == 0) return 0;
    if (!FileReadU16(file, &size)) return -1;
    if (size != 12) {
        DebugOutput(0x4000, "IOBJReadCursor() 'dvc'file size wrong");
        return -1;
    }
    uint8_t andMask[kMaskBytes], xorMask[kMaskBytes];
    if (!FileReadU16(file, &hotX) || !FileReadU16(file, &hotY) || !FileReadU16(file, &width) ||
        !FileReadU16(file, &height) || !FileReadU16(file, &reserved) || width != kCursorSide ||
        height != kCursorSide || hotX >= kCursorSide || hotY >= kCursorSide ||
        !FileReadBytes(file, andMask, kMaskBytes) || !FileReadBytes(file, xorMask, kMaskBytes))
        return -1;
    TRCursor* cursor = NewCursor(hotX, hotY, andMask, xorMask);
    if (!cursor) return -1;
    cursor->reserved = reserved;
    *out = cursor;
    return 0;
}

}  // extern "C"
