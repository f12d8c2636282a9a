// Packed DIBs: reading and writing them through the file layer, their colours and
// palettes, and conversion to and from device-dependent bitmaps. Everything read is
// checked against what the header says before a byte is copied.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

namespace {

enum { kMaxSide = 16384, kPiece = 32768 };

UINT Stride(LONG width, UINT bits) { return ((UINT(width) * bits + 31) & ~31u) / 8; }

// The header of a DIB this engine accepts: uncompressed, 1 to 32 bits, sane sizes and a
// colour table no larger than the bit count allows.
bool CheckHeader(BITMAPINFOHEADER* h) {
    if (h->biSize != sizeof(BITMAPINFOHEADER) || h->biPlanes != 1 || h->biCompression != BI_RGB) return false;
    if (h->biWidth <= 0 || h->biWidth > kMaxSide || h->biHeight == 0 || h->biHeight > kMaxSide ||
        h->biHeight < -kMaxSide)
        return false;
    UINT bits = h->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    UINT limit = bits <= 8 ? (1u << bits) : 256;
    if (h->biClrUsed > limit) return false;
    h->biSizeImage = Stride(h->biWidth, bits) * UINT(h->biHeight < 0 ? -h->biHeight : h->biHeight);
    if (h->biClrUsed == 0) h->biClrUsed = IOBJDIBNumColors(h);
    return true;
}

bool ReadHeader(TRFILEARG file, BITMAPINFOHEADER* h) {
    uint32_t v[10];
    uint8_t raw[40];
    if (!FileReadBytes(file, raw, 40)) return false;
    for (int i = 0; i < 10; ++i) v[i] = 0;
    memcpy(&h->biSize, raw, 4), memcpy(&h->biWidth, raw + 4, 4), memcpy(&h->biHeight, raw + 8, 4);
    memcpy(&h->biPlanes, raw + 12, 2), memcpy(&h->biBitCount, raw + 14, 2), memcpy(&h->biCompression, raw + 16, 4);
    memcpy(&h->biSizeImage, raw + 20, 4), memcpy(&h->biXPelsPerMeter, raw + 24, 4);
    memcpy(&h->biYPelsPerMeter, raw + 28, 4), memcpy(&h->biClrUsed, raw + 32, 4), memcpy(&h->biClrImportant, raw + 36, 4);
    return true;
}

}  // namespace

// A bitmap picture of a DIB. Its palette comes from the DIB's colour table; a DIB
// without one (24 bits) keeps no palette, so saving it again writes 24 bits, not the
// colour cube that only serves drawing on palette devices.
bool PictureFromDIB(HGLOBAL dib, TRPicture* p) {
    if (!dib) return false;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    p->kind = 1;
    p->palette = IOBJDIBNumColors(h) ? IOBJCreateDIBPalette(h) : nullptr;
    GlobalUnlock(dib);
    if (p->palette) TallyCreated(kTallyPalette);
    p->bitmap = IOBJDIBToBitmap(dib);
    return p->bitmap != nullptr;
}

extern "C" {

UINT IOBJDIBNumColors(const BITMAPINFOHEADER* h) {
    if (h->biSize == sizeof(BITMAPINFOHEADER) && h->biClrUsed) return h->biClrUsed;
    UINT bits = h->biSize == sizeof(BITMAPCOREHEADER) ? reinterpret_cast<const BITMAPCOREHEADER*>(h)->bcBitCount
                                                      : h->biBitCount;
    return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

HGLOBAL TRReadDIB(TRFILEARG file) {
    int start = TRFileSeek(file, 0, 1);
    uint8_t fileHeader[14];
    if (start < 0 || !FileReadBytes(file, fileHeader, 14)) return nullptr;
    bool hasFileHeader = fileHeader[0] == 'B' && fileHeader[1] == 'M';
    uint32_t bitsOffset = 0;
    if (hasFileHeader) memcpy(&bitsOffset, fileHeader + 10, 4);
    else if (TRFileSeek(file, start, 0) < 0) return nullptr;
    BITMAPINFOHEADER h;
    if (!ReadHeader(file, &h) || !CheckHeader(&h)) return nullptr;
    UINT table = IOBJDIBNumColors(&h) * 4;
    if (hasFileHeader && bitsOffset && bitsOffset < 14 + 40 + table) return nullptr;
    HGLOBAL dib = GlobalAlloc(GHND, 40 + table + h.biSizeImage);
    if (!dib) return nullptr;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(dib));
    memcpy(bytes, &h, 40);
    bool ok = FileReadBytes(file, bytes + 40, int(table));
    // The bits start where the file header says; a gap before them is skipped.
    if (ok && hasFileHeader && bitsOffset) ok = TRFileSeek(file, start + int(bitsOffset), 0) >= 0;
    for (UINT at = 0; ok && at < h.biSizeImage; at += kPiece) {
        UINT piece = h.biSizeImage - at < kPiece ? h.biSizeImage - at : kPiece;
        ok = FileReadBytes(file, bytes + 40 + table + at, int(piece));
    }
    GlobalUnlock(dib);
    if (ok) return dib;
    GlobalFree(dib);
    return nullptr;
}

int IOBJWriteDIB(TRFILEARG file, HGLOBAL dib) {
    if (!dib) return 0;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(dib));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    UINT table = IOBJDIBNumColors(h) * 4;
    UINT image = h->biSizeImage ? h->biSizeImage : Stride(h->biWidth, h->biBitCount) * UINT(abs(h->biHeight));
    UINT header = h->biSize;
    bool ok = FileWriteU16(file, 0x4D42) && FileWriteU32(file, 14 + header + table + image) && FileWriteU16(file, 0) &&
              FileWriteU16(file, 0) && FileWriteU32(file, 14 + header + table);
    for (UINT at = 0; ok && at < header + table + image; at += kPiece) {
        UINT total = header + table + image;
        UINT piece = total - at < kPiece ? total - at : kPiece;
        ok = FileWriteBytes(file, bytes + at, int(piece));
    }
    GlobalUnlock(dib);
    return ok ? 1 : 0;
}

HGLOBAL IOBJReadDIBFile(const char* path) {
    TRFile* file = TRFileOpen(0, 0, path);
    if (TRFileFailed(file)) return nullptr;
    HGLOBAL dib = TRReadDIB(file);
    TRFileClose(file);
    return dib;
}

int IOBJWriteDIBFile(const char* path, HGLOBAL dib) {
    if (!dib) return 0;
    TRFile* file = TRFileCreate(0, 0, path);
    if (TRFileFailed(file)) return 0;
    int ok = IOBJWriteDIB(file, dib);
    return TRFileClose(file) == 0 ? ok : 0;
}

HPALETTE IOBJCreateDIBPalette(const BITMAPINFOHEADER* h) {
    if (h->biSize != sizeof(BITMAPINFOHEADER)) return nullptr;
    UINT n = IOBJDIBNumColors(h);
    UINT count = n ? n : h->biBitCount == 24 ? 256 : 0;
    if (!count) return nullptr;
    auto* logical = static_cast<LOGPALETTE*>(MEMAlloc(0, UINT(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY))));
    if (!logical) return nullptr;
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(count);
    const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(h) + h->biSize);
    for (UINT i = 0; i < count; ++i) {
        PALETTEENTRY& e = logical->palPalEntry[i];
        if (n) {
            e = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
        } else {  // the colour cube of 24-bit DIBs: red fastest, then green, then blue
            e = {BYTE((i % 8) * 32), BYTE(((i / 8) % 8) * 32), BYTE((i / 64) * 64), 0};
        }
    }
    HPALETTE palette = CreatePalette(logical);
    MEMFree(logical);
    return palette;
}

HBITMAP IOBJDIBToBitmap(HGLOBAL dib) {
    if (!dib) return nullptr;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    HDC screen = GetDC(nullptr);
    HPALETTE palette = IOBJCreateDIBPalette(h), old = nullptr;
    if (palette) {
        old = SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + h->biSize + IOBJDIBNumColors(h) * 4;
    HBITMAP bitmap = CreateDIBitmap(screen, h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS);
    if (bitmap) TallyCreated(kTallyBitmap);
    if (palette) {
        SelectPalette(screen, old, FALSE);
        DeleteObject(palette);
    }
    ReleaseDC(nullptr, screen);
    GlobalUnlock(dib);
    return bitmap;
}

HGLOBAL IOBJBitmapToDIB(HBITMAP bitmap, UINT bits, HPALETTE palette) {
    BITMAP info;
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return nullptr;
    BITMAPINFOHEADER h;
    IOBJInitDIBHeader(&h, info.bmWidth, info.bmHeight, bits ? bits : UINT(info.bmPlanes * info.bmBitsPixel));
    UINT table = IOBJDIBNumColors(&h) * 4;
    HGLOBAL dib = GlobalAlloc(GHND, 40 + table + h.biSizeImage);
    if (!dib) return nullptr;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(dib));
    memcpy(bytes, &h, 40);
    HDC screen = GetDC(nullptr);
    HPALETTE old = SelectPalette(screen, palette ? palette : HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(screen);
    int rows = GetDIBits(screen, bitmap, 0, UINT(h.biHeight), bytes + 40 + table, reinterpret_cast<BITMAPINFO*>(bytes),
                         DIB_RGB_COLORS);
    SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
    // GetDIBits may rewrite the header's counts; the stored form keeps the computed ones.
    memcpy(bytes, &h, 40);
    GlobalUnlock(dib);
    if (rows == h.biHeight) return dib;
    GlobalFree(dib);
    return nullptr;
}

// A 40-byte header with one plane, the bit count raised to 1, 4, 8 or 24 and the image
// size of that many rows of 32-bit-aligned pixels.
void IOBJInitDIBHeader(BITMAPINFOHEADER* h, int width, int height, UINT bits) {
    *h = BITMAPINFOHEADER();
    h->biSize = sizeof *h;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = WORD(bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24);
    h->biSizeImage = Stride(width, h->biBitCount) * UINT(height < 0 ? -height : height);
}

// A packed DIB from memory that another program filled (the clipboard): the header,
// colour table and bits must fit in the block as the header describes them; the copy
// has its counts filled in. Null for anything else.
HGLOBAL IOBJCopyCheckedDIB(HGLOBAL source) {
    SIZE_T size = source ? GlobalSize(source) : 0;
    const auto* bytes = size >= 40 ? static_cast<const uint8_t*>(GlobalLock(source)) : nullptr;
    if (!bytes) return nullptr;
    BITMAPINFOHEADER h;
    memcpy(&h, bytes, 40);
    bool ok = CheckHeader(&h);
    UINT table = ok ? h.biClrUsed * 4 : 0;
    ok = ok && SIZE_T(40) + table + h.biSizeImage <= size;
    HGLOBAL dib = ok ? GlobalAlloc(GHND, 40 + table + h.biSizeImage) : nullptr;
    if (dib) {
        auto* copy = static_cast<uint8_t*>(GlobalLock(dib));
        memcpy(copy, &h, 40);
        memcpy(copy + 40, bytes + 40, table + h.biSizeImage);
        GlobalUnlock(dib);
    }
    GlobalUnlock(source);
    return dib;
}

// The DIB's header with a missing image size and colour count filled in.
int IOBJDIBInfo(HGLOBAL dib, BITMAPINFOHEADER* out) {
    auto* h = dib ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
    if (!h || h->biSize != sizeof *out) {
        if (h) GlobalUnlock(dib);
        return 0;
    }
    *out = *h;
    GlobalUnlock(dib);
    if (!out->biSizeImage)
        out->biSizeImage = Stride(out->biWidth, out->biBitCount) * UINT(abs(out->biHeight));
    if (!out->biClrUsed) out->biClrUsed = IOBJDIBNumColors(out);
    return 1;
}

HGLOBAL IOBJPictureToDIB(const TRPicture* record) {
    if (!record || record->kind != 1) return nullptr;
    UINT bits = 24;
    WORD entries = 0;
    if (record->palette && GetObjectA(record->palette, sizeof entries, &entries) && entries)
        bits = entries == 256 ? 8 : entries == 16 ? 4 : entries == 2 ? 1 : 0;
    return IOBJBitmapToDIB(record->bitmap, bits, record->palette);
}

}  // extern "C"
