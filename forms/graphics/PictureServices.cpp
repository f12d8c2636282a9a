// Picture services that controls and hosts call: pictures from and onto the clipboard,
// converted copies, and drawing a picture into a control's area.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

namespace {

enum : UINT { kFormatBitmap = 2, kFormatMetafile = 3, kFormatDIB = 8, kFormatPalette = 9 };

// Enters a filled record in the table; the record's objects go when it cannot be entered.
uint16_t Enter(TRPicture* record, bool ok) {
    uint16_t handle = ok ? TRPictureAlloc(record) : 0;
    if (!handle) IOBJDeletePicture(record);
    return handle;
}

bool FromBitmap(HANDLE data, TRPicture* p) {
    BITMAP info;
    if (!GetObjectA(data, sizeof info, &info)) return false;
    TRPicture source = {};
    source.kind = 1;
    source.bitmap = static_cast<HBITMAP>(data);
    return IOBJCopyDDB(p, &source) != 0;
}

// The block is the clipboard's; the metafile in it is copied, so the picture owns its own.
bool FromMetafilePict(HANDLE data, TRPicture* p) {
    if (GlobalSize(data) < sizeof(METAFILEPICT)) return false;
    auto* block = static_cast<const METAFILEPICT*>(GlobalLock(data));
    if (!block) return false;
    METAFILEPICT pict = *block;
    GlobalUnlock(data);
    p->kind = 3;
    p->mapMode = int(pict.mm);
    p->xExtent = int(pict.xExt);
    p->yExtent = int(pict.yExt);
    p->metafile = pict.hMF ? CopyMetaFileA(pict.hMF, nullptr) : nullptr;
    return p->metafile != nullptr;
}

bool FromDIB(HANDLE data, TRPicture* p) {
    HGLOBAL dib = IOBJCopyCheckedDIB(static_cast<HGLOBAL>(data));
    bool ok = PictureFromDIB(dib, p);
    if (dib) GlobalFree(dib);
    return ok;
}

bool FromPalette(HANDLE data, TRPicture* p) {
    p->kind = 1;
    p->palette = IOBJCopyPalette(static_cast<HPALETTE>(data));
    return p->palette != nullptr;
}

// Takes the objects out of a converted copy and lets the copy go without them.
template <typename T> T TakeOut(uint16_t handle, T TRPicture::*field) {
    TRPicture* p = TRPictureFromHandle(handle);
    T value = p ? p->*field : T();
    if (p) p->*field = T();
    TRPictureRelease(handle);
    return value;
}

bool PutMetafilePict(const TRPicture* p) {
    HMETAFILE copy = p->metafile ? CopyMetaFileA(p->metafile, nullptr) : nullptr;
    HGLOBAL block = copy ? GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr;
    if (!block) {
        if (copy) DeleteMetaFile(copy);
        return false;
    }
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
    pict->mm = p->mapMode ? p->mapMode : MM_ANISOTROPIC;
    pict->xExt = p->xExtent;
    pict->yExt = p->yExtent;
    pict->hMF = copy;
    GlobalUnlock(block);
    if (SetClipboardData(CF_METAFILEPICT, block)) return true;
    DeleteMetaFile(copy);
    GlobalFree(block);
    return false;
}

}  // namespace

extern "C" {

// Malformed clipboard data makes no picture; the output is left as it was.
int TRPicFromCF(HPIC* handle, HANDLE data, UINT format) {
    if (!handle || !data) return 0;
    TRPicture p = {};
    bool ok = false;
    switch (format) {
    case kFormatBitmap: ok = FromBitmap(data, &p); break;
    case kFormatMetafile: ok = FromMetafilePict(data, &p); break;
    case kFormatDIB: ok = FromDIB(data, &p); break;
    case kFormatPalette: ok = FromPalette(data, &p); break;
    default: return 0;
    }
    if (uint16_t made = Enter(&p, ok)) *handle = made;
    return 0;
}

// The clipboard is open. One format, 0 meaning bitmap; a metafile only from a metafile
// picture. 1 when the picture was put.
int IOBJPutClipboardPicture(HPIC handle, UINT format) {
    const TRPicture* p = TRPictureFromHandle(handle);
    if (!p || !p->kind) return 0;
    switch (format) {
    case 0: case kFormatBitmap:
        if (HBITMAP bitmap = TakeOut(IOBJConvertPicture(1, handle), &TRPicture::bitmap)) {
            if (SetClipboardData(CF_BITMAP, bitmap)) {
                TallyDeleted(kTallyBitmap);  // the clipboard's now
                return 1;
            }
            GUIDeleteBitmap(bitmap);
        }
        return 0;
    case kFormatDIB:
        if (HGLOBAL dib = TakeOut(IOBJConvertPicture(2, handle), &TRPicture::dib)) {
            if (SetClipboardData(CF_DIB, dib)) return 1;
            GlobalFree(dib);
        }
        return 0;
    case kFormatMetafile: return p->kind == 3 && PutMetafilePict(p) ? 1 : 0;
    default: return 0;
    }
}

// The clipboard is open (the caller opened and emptied it).
int TRCopyPictureToClipboard(HPIC handle) {
    for (UINT format : {kFormatBitmap, kFormatDIB, kFormatMetafile}) IOBJPutClipboardPicture(handle, format);
    return 0;
}

int TRCopyPicture(HPIC* out, HPIC source, UINT format) {
    int kind = format == kFormatBitmap ? 1 : format == kFormatMetafile ? 3 : format == kFormatDIB ? 2 : -1;
    if (out) *out = IOBJConvertPicture(kind, source);
    return 0;
}

// The picture fills the control's area: stretched for crop mode 1, else placed by the
// justification and, when tiled, repeated over the area.
int TRRenderPicture(HCTL object, HPIC handle, HDC dc, BOOL tiled, int crop, int justify) {
    RECT area = {0, 0, 0, 0};
    if (object) {
        RECT r;
        IOBJGetPosition(object, &r);
        area.right = r.right - r.left;
        area.bottom = r.bottom - r.top;
    }
    IOBJRenderPicture(object, handle, dc, &area, tiled ? &area : nullptr, crop == 1, justify);
    return 0;
}

}  // extern "C"
