// Colour lists (COLORREF values ended by 0xFFFFFFFF) taken from DIB colour tables and
// palettes, and palettes made from them.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

namespace {

enum : COLORREF { kListEnd = 0xFFFFFFFF };

// Allocates one entry more than `count` and puts the end mark there; the caller fills the entries
// before it. Null when memory runs out.
COLORREF* NewList(UINT count) {
    auto* list = static_cast<COLORREF*>(MEMAlloc(0, (count + 1) * UINT(sizeof(COLORREF))));
    if (list) list[count] = kListEnd;
    return list;
}

// A null list has length 0, and the count stops at 65536 if no end mark turns up.
UINT ListLength(const COLORREF* list) {
    UINT n = 0;
    while (list && list[n] != kListEnd && n < 65536) ++n;
    return n;
}

}  // namespace

extern "C" {

COLORREF* IOBJGetDIBColors(HGLOBAL dib, UINT* count) {
    *count = 0;
    auto* h = dib ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
    if (!h) return nullptr;
    UINT n = IOBJDIBNumColors(h);
    COLORREF* list = NewList(n);
    // The colour table follows the header, whose size is read from biSize. RGBQUAD stores blue
    // first and COLORREF red first, so entries are converted one by one.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(h) + h->biSize);
    for (UINT i = 0; list && i < n; ++i) list[i] = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    GlobalUnlock(dib);
    // The count stays 0 when the list could not be allocated.
    if (list) *count = n;
    return list;
}

// Only palettes of 2, 16 or 256 entries have a colour list.
COLORREF* IOBJPaletteToColors(HPALETTE palette) {
    WORD count = 0;
    // For a palette GetObjectA writes the number of entries as a WORD.
    if (!palette || !GetObjectA(palette, sizeof count, &count) || (count != 2 && count != 16 && count != 256)) return nullptr;
    PALETTEENTRY entries[256];
    GetPaletteEntries(palette, 0, count, entries);
    COLORREF* list = NewList(count);
    for (UINT i = 0; list && i < count; ++i) list[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    return list;
}

HPALETTE IOBJCreatePaletteFromColors(const COLORREF* list) {
    // An empty list or one over 256 colours gives no palette.
    UINT n = ListLength(list);
    if (!n || n > 256) return nullptr;
    auto* logical = static_cast<LOGPALETTE*>(MEMAlloc(0, UINT(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY))));
    if (!logical) return nullptr;
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(n);
    for (UINT i = 0; i < n; ++i)
        logical->palPalEntry[i] = {GetRValue(list[i]), GetGValue(list[i]), GetBValue(list[i]), 0};
    HPALETTE palette = CreatePalette(logical);
    MEMFree(logical);
    if (palette) TallyCreated(kTallyPalette);
    return palette;
}

// Copies by way of a colour list, so the entry flags of the copy are 0.
HPALETTE IOBJCopyPalette(HPALETTE palette) {
    WORD count = 0;
    if (!palette || !GetObjectA(palette, sizeof count, &count) || !count) return nullptr;
    COLORREF* list = NewList(count);
    if (!list) return nullptr;
    PALETTEENTRY entries[256];
    UINT n = GetPaletteEntries(palette, 0, count > 256 ? 256 : count, entries);
    for (UINT i = 0; i < n; ++i) list[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    // Ends the list after the entries really read. With 300 entries the list has room for 301, 256
    // are read and the mark goes to index 256.
    list[n] = kListEnd;
    HPALETTE copy = IOBJCreatePaletteFromColors(list);
    MEMFree(list);
    return copy;
}

COLORREF* IOBJCopyColorTable(const COLORREF* list) {
    if (!list) return nullptr;
    UINT n = ListLength(list);
    COLORREF* copy = NewList(n);
    // The end mark is not copied, as NewList has already written it.
    if (copy) memcpy(copy, list, n * sizeof(COLORREF));
    return copy;
}

void IOBJFreeColors(COLORREF* list) { MEMFree(list); }

// An empty path is no file.
BOOL IOBJFileExists(const char* path) {
    if (!path || !path[0]) return FALSE;
    DWORD attributes = GetFileAttributesA(path);
    // A directory does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // extern "C"
