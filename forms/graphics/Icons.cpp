// Icon pictures: a 32 x 32 icon made from an icon image (header, colour table, colour
// bits, AND mask) read from an .ICO file or a form file. The image is checked whole
// before the system makes the icon from it.
#include <cstring>
#include "Pictures.h"

namespace {

enum { kSide = 32 };

bool ImageIsWhole(const uint8_t* image, UINT size) {
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    memcpy(&h, image, sizeof h);
    if (h.biSize != sizeof h || h.biWidth != kSide || (h.biHeight != 2 * kSide && h.biHeight != kSide)) return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return false;
    if (h.biClrUsed > (1u << h.biBitCount)) return false;
    UINT colours = (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) * 4;
    UINT colourBits = kSide * kSide * h.biBitCount / 8, mask = kSide * kSide / 8;
    return size >= sizeof h + colours + colourBits + mask;
}

}  // namespace

bool MakeIconPicture(TRPicture* p, const uint8_t* image, UINT size) {
    if (!ImageIsWhole(image, size)) return false;
    auto* copy = static_cast<uint8_t*>(MEMAlloc(0, size));
    if (!copy) return false;
    memcpy(copy, image, size);
    p->kind = 4;
    p->iconImage = copy;
    p->iconImageSize = size;
    p->icon = CreateIconFromResourceEx(copy, size, TRUE, 0x00030000, kSide, kSide, LR_DEFAULTCOLOR);
    return p->icon != nullptr;
}

extern "C" {

// The first image of an .ICO file as an icon picture; 0 when the file is not one.
KV_API uint16_t IOBJLoadIconPicture(const char* path) {
    TRFile* file = TRFileOpen(0, 0, path);
    if (TRFileFailed(file)) return 0;
    uint16_t reserved = 0, type = 0, count = 0;
    uint8_t entry[16];
    uint16_t handle = 0;
    if (FileReadU16(file, &reserved) && FileReadU16(file, &type) && FileReadU16(file, &count) && count > 0 &&
        (type == 1 || type == 2) && FileReadBytes(file, entry, 16)) {
        uint32_t size = 0, offset = 0;
        memcpy(&size, entry + 8, 4);
        memcpy(&offset, entry + 12, 4);
        uint8_t* image = size && size <= 65536 ? static_cast<uint8_t*>(MEMAlloc(0, size)) : nullptr;
        TRPicture p = {};
        if (image && TRFileSeek(file, int(offset), 0) == int(offset) && FileReadBytes(file, image, int(size)) &&
            MakeIconPicture(&p, image, size))
            handle = TRPictureAlloc(&p);
        if (!handle) IOBJDeletePicture(&p);
        MEMFree(image);
    }
    TRFileClose(file);
    return handle;
}

}  // extern "C"
