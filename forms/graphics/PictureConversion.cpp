// Copies of pictures and conversions between their kinds. Every result owns its own
// GDI objects and memory, so deleting the source or the copy leaves the other whole.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

namespace {

HGLOBAL CopyBlock(HGLOBAL block) {
    SIZE_T size = block ? GlobalSize(block) : 0;
    HGLOBAL copy = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (!copy) return nullptr;
    memcpy(GlobalLock(copy), GlobalLock(block), size);
    GlobalUnlock(copy);
    GlobalUnlock(block);
    return copy;
}

bool CopyIcon(TRPicture* out, const TRPicture* p) {
    *out = TRPicture();
    out->kind = 4;
    return !p->iconImage || MakeIconPicture(out, p->iconImage, p->iconImageSize);
}

// A picture of the same kind as `p`.
bool SameKind(TRPicture* out, const TRPicture* p) {
    switch (p->kind) {
    case 1: return IOBJCopyDDB(out, p) != 0;
    case 2: return IOBJCopyDIB(out, p) != 0;
    case 3: return IOBJCopyMetaFile(out, p) != 0;
    case 4: return CopyIcon(out, p);
    default: return false;
    }
}

bool ToBitmap(TRPicture* out, const TRPicture* p) {
    if (p->kind == 2) return PictureFromDIB(p->dib, out);
    if (p->kind == 3) return IOBJMetaToBitmap(p, out) != 0;
    out->kind = 1;  // nothing to convert from: an empty bitmap picture
    return true;
}

bool ToDIB(TRPicture* out, const TRPicture* p) {
    if (p->kind == 3) return IOBJMetaToDIB(p, out) != 0;
    out->kind = 2;
    if (p->kind == 1) out->dib = IOBJPictureToDIB(p);
    return p->kind != 1 || out->dib;
}

}  // namespace

extern "C" {

// A new bitmap of the same size and contents, drawn through the picture's palette (or
// the default one), and a copy of that palette.
int IOBJCopyDDB(TRPicture* out, const TRPicture* p) {
    BITMAP info;
    if (!p || !p->bitmap || !GetObjectA(p->bitmap, sizeof info, &info)) return 0;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
    ReleaseDC(nullptr, screen);
    HPALETTE palette = p->palette ? p->palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    bool ok = from && to && copy;
    if (ok) {
        HPALETTE oldFrom = SelectPalette(from, palette, FALSE), oldTo = SelectPalette(to, palette, FALSE);
        HGDIOBJ oldSource = SelectObject(from, p->bitmap), oldTarget = SelectObject(to, copy);
        ok = BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY) != 0;
        SelectObject(from, oldSource);
        SelectObject(to, oldTarget);
        SelectPalette(from, oldFrom, FALSE);
        SelectPalette(to, oldTo, FALSE);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    if (!ok) {
        if (copy) DeleteObject(copy);
        return 0;
    }
    TallyCreated(kTallyBitmap);
    *out = TRPicture();
    out->kind = 1;
    out->bitmap = copy;
    out->palette = IOBJCopyPalette(p->palette);
    return 1;
}

int IOBJCopyDIB(TRPicture* out, const TRPicture* p) {
    HGLOBAL copy = p ? CopyBlock(p->dib) : nullptr;
    if (!copy) return 0;
    *out = TRPicture();
    out->kind = 2;
    out->dib = copy;
    out->palette = IOBJCopyPalette(p->palette);
    return 1;
}

uint16_t IOBJConvertPicture(int kind, uint16_t handle) {
    const TRPicture* p = TRPictureFromHandle(handle);
    if (!p || kind < -1 || kind > 4) return 0;
    if (kind == -1) kind = int(p->kind);
    TRPicture out = {};
    bool ok;
    if (kind == int(p->kind)) ok = SameKind(&out, p);
    else if (kind == 1) ok = ToBitmap(&out, p);
    else if (kind == 2) ok = ToDIB(&out, p);
    else ok = (out.kind = UINT(kind), true);  // nothing to convert: an empty picture of that kind
    uint16_t copy = ok ? TRPictureAlloc(&out) : 0;
    if (!copy) IOBJDeletePicture(&out);
    return copy;
}

}  // extern "C"
