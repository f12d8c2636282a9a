// A picture value in a form file: u16 kind, then
//   1, 2  a DIB with its file header (both come back as kind 1, bitmap and palette);
//   3     i32 mapping mode, i32 x extent, i32 y extent, u32 n, then n bytes of metafile bits;
//   4     u32 image size, then the icon image.
#include <cstring>
#include "MetafileRecords.h"
#include "Pictures.h"
#include "Tally.h"

namespace {

enum : UINT { kMaxMetafile = 16 * 1024 * 1024, kMaxIconImage = 64 * 1024 };

bool WriteMetafile(TRFILEARG file, const TRPicture* p) {
    UINT size = p->metafile ? GetMetaFileBitsEx(p->metafile, 0, nullptr) : 0;
    uint8_t* bits = size ? static_cast<uint8_t*>(MEMAlloc(0, size)) : nullptr;
    if (size && (!bits || GetMetaFileBitsEx(p->metafile, size, bits) != size)) size = 0;
    bool ok = FileWriteU32(file, uint32_t(p->mapMode)) && FileWriteU32(file, uint32_t(p->xExtent)) &&
              FileWriteU32(file, uint32_t(p->yExtent)) && FileWriteU32(file, size) && FileWriteBytes(file, bits, int(size));
    MEMFree(bits);
    return ok;
}

bool ReadMetafile(TRFILEARG file, TRPicture* p) {
    uint32_t mode = 0, x = 0, y = 0, size = 0;
    if (!FileReadU32(file, &mode) || !FileReadU32(file, &x) || !FileReadU32(file, &y) || !FileReadU32(file, &size) ||
        size > kMaxMetafile)
        return false;
    p->mapMode = int(mode), p->xExtent = int(x), p->yExtent = int(y);
    if (!size) return true;
    auto* bits = static_cast<uint8_t*>(MEMAlloc(0, size));
    bool ok = bits && FileReadBytes(file, bits, int(size));
    if (ok) p->metafile = MetafileFromCheckedBits(bits, size);
    MEMFree(bits);
    return ok && p->metafile;
}

bool ReadBitmap(TRFILEARG file, TRPicture* p) {
    HGLOBAL dib = TRReadDIB(file);
    bool ok = PictureFromDIB(dib, p);
    if (dib) GlobalFree(dib);
    return ok;
}

}  // namespace

extern "C" {

// The metafile part of a stored picture value (after its kind word): 1 written, 0 failed.
int TRWriteMeta(TRFILEARG file, const TRPicture* block) { return block && WriteMetafile(file, block) ? 1 : 0; }

// 0 read, 1 refused; the block gets mapping mode, extents and the metafile.
int TRReadMeta(TRFILEARG file, TRPicture* block) { return block && ReadMetafile(file, block) ? 0 : 1; }

}  // extern "C"

bool WritePictureValue(TRFILEARG file, uint16_t handle) {
    TRPicture* p = TRPictureFromHandle(handle);
    UINT kind = p ? p->kind : 0;
    if (!FileWriteU16(file, uint16_t(kind))) return false;
    switch (kind) {
    case 1: {
        HGLOBAL dib = IOBJPictureToDIB(p);
        bool ok = dib && IOBJWriteDIB(file, dib);
        if (dib) GlobalFree(dib);
        return ok;
    }
    case 2: return IOBJWriteDIB(file, p->dib) != 0;
    case 3: return TRWriteMeta(file, p) == 1;
    case 4: return FileWriteU32(file, p->iconImageSize) && FileWriteBytes(file, p->iconImage, int(p->iconImageSize));
    default: return true;
    }
}

bool ReadPictureValue(TRFILEARG file, uint16_t* handle) {
    *handle = 0;
    uint16_t kind = 0;
    if (!FileReadU16(file, &kind)) return false;
    if (kind == 0) return true;
    TRPicture p = {};
    bool ok = false;
    if (kind == 1 || kind == 2) {
        ok = ReadBitmap(file, &p);
    } else if (kind == 3) {
        p.kind = 3;
        ok = TRReadMeta(file, &p) == 0;
    } else if (kind == 4) {
        uint32_t size = 0;
        ok = FileReadU32(file, &size) && size <= kMaxIconImage;
        uint8_t* image = ok && size ? static_cast<uint8_t*>(MEMAlloc(0, size)) : nullptr;
        ok = ok && (!size || (image && FileReadBytes(file, image, int(size))));
        if (ok && size) ok = MakeIconPicture(&p, image, size);
        else if (ok) p.kind = 4;
        MEMFree(image);
    }
    if (ok) *handle = TRPictureAlloc(&p);
    if (!ok || !*handle) IOBJDeletePicture(&p);
    return ok && *handle;
}
