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

// Pixel (x, y) of a bottom-up image of `bits` per pixel, 32 pixels wide.
int PixelAt(const uint8_t* image, int bits, int x, int y) {
    int stride = ((kCursorSide * bits + 31) / 32) * 4;
    const uint8_t* row = image + y * stride;
    int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// The first image of an .ICO or .CUR file as the two 32 x 32 masks, top row first.
// Every offset is checked against the image before it is read.
bool MasksOfImage(const uint8_t* image, UINT size, bool icon, uint8_t* andMask, uint8_t* xorMask) {
    BITMAPINFOHEADER h;
    if (size < sizeof h) return false;
    memcpy(&h, image, sizeof h);
    int bits = h.biBitCount;
    if (h.biSize != sizeof h || h.biWidth != kCursorSide || h.biHeight != 2 * kCursorSide ||
        (bits != 1 && bits != 4 && bits != 8) || h.biClrUsed > (1u << bits))
        return false;
    UINT colours = (h.biClrUsed ? h.biClrUsed : 1u << bits) * 4;
    UINT colourBytes = UINT(kCursorSide * kCursorSide * bits / 8);
    UINT start = sizeof h + colours;
    if (start + colourBytes + kMaskBytes > size) return false;
    const uint8_t* colour = image + start;
    const uint8_t* mask = colour + colourBytes;  // the AND mask follows the colour bits
    memset(xorMask, 0, kMaskBytes);
    for (int y = 0; y < kCursorSide; ++y) {
        int top = kCursorSide - 1 - y;  // file rows run bottom-up
        memcpy(andMask + top * 4, mask + y * 4, 4);
        for (int x = 0; x < kCursorSide; ++x) {
            int pixel = PixelAt(colour, bits, x, y);
            // An icon's colour image becomes one bit per pixel: every non-zero pixel is set.
            bool set = icon || bits != 1 ? pixel != 0 : pixel == 1;
            if (set) xorMask[top * 4 + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return true;
}

}  // namespace

extern "C" {

void* IOBJLoadCursorFile(const char* path) {
    TRFile* file = TRFileOpen(0, 0, path);
    if (TRFileFailed(file)) return nullptr;
    uint16_t reserved = 0, type = 0, count = 0;
    uint8_t entry[16];
    TRCursor* cursor = nullptr;
    if (FileReadU16(file, &reserved) && FileReadU16(file, &type) && FileReadU16(file, &count) && count > 0 &&
        (type == 1 || type == 2) && FileReadBytes(file, entry, 16)) {
        uint16_t hotX, hotY;
        uint32_t size, offset;
        memcpy(&hotX, entry + 4, 2), memcpy(&hotY, entry + 6, 2), memcpy(&size, entry + 8, 4), memcpy(&offset, entry + 12, 4);
        size &= 0xFFFF;
        auto* image = size ? static_cast<uint8_t*>(MEMAlloc(0, size)) : nullptr;
        uint8_t andMask[kMaskBytes], xorMask[kMaskBytes];
        if (image && TRFileSeek(file, int(offset), 0) == int(offset) && FileReadBytes(file, image, int(size)) &&
            MasksOfImage(image, size, type == 1, andMask, xorMask)) {
            if (type == 1) hotX = hotY = 16;
            if (hotX < kCursorSide && hotY < kCursorSide) cursor = NewCursor(hotX, hotY, andMask, xorMask);
        }
        MEMFree(image);
    }
    TRFileClose(file);
    return cursor;
}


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

int TRCopyCursor(void** out, void* record) {
    if (out) *out = IOBJCopyCursor(record);
    return 0;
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
