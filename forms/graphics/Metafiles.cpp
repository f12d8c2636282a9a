// Metafile pictures: measured in pixels, played into a rectangle, and read from .WMF
// files (with or without the placeable header that carries their size).
#include <cstring>
#include "MetafileRecords.h"
#include "Pictures.h"
#include "Tally.h"

namespace {

enum : uint32_t { kPlaceableKey = 0x9AC6CDD7 };
enum { kMaxMetafile = 16 * 1024 * 1024 };

struct Metrics {
    int pixelsPerMmX, pixelsPerMmY, perInchX, perInchY;
};

Metrics ScreenMetrics() {
    HDC screen = GetDC(nullptr);
    Metrics m = {GetDeviceCaps(screen, HORZRES) / GetDeviceCaps(screen, HORZSIZE),
                 GetDeviceCaps(screen, VERTRES) / GetDeviceCaps(screen, VERTSIZE), GetDeviceCaps(screen, LOGPIXELSX),
                 GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return m;
}

int ToPixels(int mode, int extent, int perMm, int perInch) {
    switch (mode) {
    case MM_TEXT: return extent;
    case MM_LOMETRIC: return perMm * (extent / 10);
    case MM_HIMETRIC: return perMm * (extent / 100);
    case MM_LOENGLISH: return (extent / 100) * perInch;
    case MM_HIENGLISH: return (extent / 1000) * perInch;
    case MM_TWIPS: return extent * perInch / 1440;
    default: return perMm * (extent / 100);  // isotropic and anisotropic: hundredths of a millimetre
    }
}

}  // namespace

extern "C" {

void IOBJMetaExtent(const TRPicture* p, int* width, int* height) {
    if ((p->mapMode == MM_ISOTROPIC || p->mapMode == MM_ANISOTROPIC) && (p->xExtent <= 0 || p->yExtent <= 0)) return;
    Metrics m = ScreenMetrics();
    *width = ToPixels(p->mapMode, p->xExtent, m.pixelsPerMmX, m.perInchX);
    *height = ToPixels(p->mapMode, p->yExtent, m.pixelsPerMmY, m.perInchY);
}

void IOBJPlayMetaFile(HDC dc, const TRPicture* p, const RECT* rect) {
    if (!p->metafile) return;
    int saved = SaveDC(dc);
    SetMapMode(dc, p->mapMode ? p->mapMode : MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, rect->left, rect->top, nullptr);
    if (p->mapMode == MM_ISOTROPIC || p->mapMode == MM_ANISOTROPIC || !p->mapMode) {
        SetWindowExtEx(dc, rect->right - rect->left, rect->bottom - rect->top, nullptr);
        SetViewportExtEx(dc, rect->right - rect->left, rect->bottom - rect->top, nullptr);
    }
    PlayMetaFile(dc, p->metafile);
    RestoreDC(dc, saved);
}

// Reads a .WMF file into a metafile picture record: 0 done, non-zero failure.
int IOBJReadMetaFile(const char* path, TRPicture* out) {
    TRFile* file = TRFileOpen(0, 0, path);
    if (TRFileFailed(file)) return 1;
    int size = TRFileSeek(file, 0, 2);
    uint8_t head[22];
    bool ok = size >= 18 && size <= kMaxMetafile && TRFileSeek(file, 0, 0) == 0 && FileReadBytes(file, head, size < 22 ? 18 : 22);
    int start = 0;
    TRPicture p = {};
    p.kind = 3;
    p.mapMode = MM_ANISOTROPIC;
    if (ok) {
        uint32_t key;
        memcpy(&key, head, 4);
        if (key == kPlaceableKey && size >= 22 + 18) {
            int16_t left, top, right, bottom;
            uint16_t inch;
            memcpy(&left, head + 6, 2), memcpy(&top, head + 8, 2), memcpy(&right, head + 10, 2);
            memcpy(&bottom, head + 12, 2), memcpy(&inch, head + 14, 2);
            ok = inch != 0;
            if (ok) p.xExtent = (right - left) * 2540 / inch, p.yExtent = (bottom - top) * 2540 / inch;
            start = 22;
        } else {
            uint16_t version;
            memcpy(&version, head + 4, 2);
            ok = version == 0x0100 || version == 0x0300;
        }
    }
    uint8_t* bits = ok ? static_cast<uint8_t*>(MEMAlloc(0, UINT(size - start))) : nullptr;
    ok = ok && bits && TRFileSeek(file, start, 0) == start && FileReadBytes(file, bits, size - start);
    // The records are walked first: the player trusts every size and count in them.
    if (ok) p.metafile = MetafileFromCheckedBits(bits, size_t(size - start));
    MEMFree(bits);
    TRFileClose(file);
    if (!ok || !p.metafile) return 1;
    if (!p.xExtent) {  // no placeable header: its frame is unknown, measure it as 1:1 pixels
        p.mapMode = MM_TEXT;
    }
    *out = p;
    return 0;
}

// The extents in twips (mapping mode 6), measured on the screen; a block already in
// twips is left alone.
void IOBJMetaToTwips(TRPicture* p) {
    if (!p || p->mapMode == MM_TWIPS) return;
    int width = 0, height = 0;
    IOBJMetaExtent(p, &width, &height);
    Metrics m = ScreenMetrics();
    p->xExtent = width * 1440 / m.perInchX;
    p->yExtent = height * 1440 / m.perInchY;
    p->mapMode = MM_TWIPS;
}

// A copy of the metafile in memory with the same mapping mode and extents: 1 done, 0 not.
int IOBJCopyMetaFile(TRPicture* out, const TRPicture* p) {
    HMETAFILE copy = p && p->metafile ? CopyMetaFileA(p->metafile, nullptr) : nullptr;
    if (!copy) return 0;
    *out = TRPicture();
    out->kind = 3;
    out->mapMode = p->mapMode, out->xExtent = p->xExtent, out->yExtent = p->yExtent;
    out->metafile = copy;
    return 1;
}

int IOBJDeleteMetaFile(TRPicture* p) {
    if (!p || !p->metafile) return 0;
    BOOL deleted = DeleteMetaFile(p->metafile);
    if (deleted) p->metafile = nullptr;
    return deleted;
}

// The metafile played on white into a bitmap of its measured size (kind 1, no palette).
int IOBJMetaToBitmap(const TRPicture* p, TRPicture* out) {
    int width = 0, height = 0;
    if (!p || !p->metafile) return 0;
    IOBJMetaExtent(p, &width, &height);
    if (width <= 0 || height <= 0) return 0;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return 0;
    }
    TallyCreated(kTallyBitmap);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    IOBJPlayMetaFile(memory, p, &all);
    SelectObject(memory, old);
    DeleteDC(memory);
    *out = TRPicture();
    out->kind = 1;
    out->bitmap = bitmap;
    return 1;
}

// As IOBJMetaToBitmap, kept as a DIB of the screen's depth (kind 2).
int IOBJMetaToDIB(const TRPicture* p, TRPicture* out) {
    TRPicture snapshot;
    if (!IOBJMetaToBitmap(p, &snapshot)) return 0;
    HGLOBAL dib = IOBJBitmapToDIB(snapshot.bitmap, 0, nullptr);
    GUIDeleteBitmap(snapshot.bitmap);
    if (!dib) return 0;
    *out = TRPicture();
    out->kind = 2;
    out->dib = dib;
    return 1;
}

}  // extern "C"
