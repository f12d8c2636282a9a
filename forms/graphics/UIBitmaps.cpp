// Bitmaps of the engine's own windows whose fixed colours follow the system colours, so
// that they look right under any colour scheme.
#include <cstring>
#include "Graphics.h"

namespace {

// The colour-table entries of a 16-colour bitmap that stand for system colours.
struct Substitute {
    int entry;
    int systemColour;
};
const Substitute kSubstitutes[] = {
    {0, COLOR_WINDOWTEXT}, {7, COLOR_BTNFACE}, {8, COLOR_BTNSHADOW},
    {10, COLOR_WINDOWFRAME}, {11, COLOR_WINDOW}, {15, COLOR_BTNHIGHLIGHT},
};

}  // namespace

extern "C" {

// Null when the resource is missing or is no 16-colour bitmap with its colour table.
HBITMAP TRLoadUIBitmap(HMODULE module, const char* resourceName) {
    HRSRC found = FindResourceA(module, resourceName, MAKEINTRESOURCEA(2));  // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    DWORD size = found ? SizeofResource(module, found) : 0;
    constexpr DWORD kTable = sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD);
    if (!bytes || size < kTable) return nullptr;
    BITMAPINFOHEADER header;
    memcpy(&header, bytes, sizeof header);
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 4 || header.biCompression != BI_RGB)
        return nullptr;
    DWORD stride = ((DWORD(header.biWidth) * 4 + 31) / 32) * 4;
    DWORD rows = DWORD(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    if (header.biWidth <= 0 || rows == 0 || (size - kTable) / stride < rows) return nullptr;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } info;
    memcpy(&info, bytes, kTable);
    for (const Substitute& s : kSubstitutes) {
        COLORREF colour = GetSysColor(s.systemColour);
        info.colours[s.entry] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, bytes + kTable,
                                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // extern "C"
