// Glyph strips: bitmaps 147 and 160 take the system colours into their colour tables
// before the bitmap is made, so their faces follow the user's colour scheme.
#define OEMRESOURCE  // the platform's check-box bitmap
#include <vector>
#include "ControlData.h"
#include "Glyphs.h"
#include "Module.h"

namespace {

// Colour-table entries replaced by system colours in the recoloured strips.
const struct { int entry, systemColour; } kRecolour[] = {
    {0, COLOR_WINDOWTEXT}, {7, COLOR_BTNFACE}, {8, COLOR_BTNFACE}, {10, COLOR_WINDOWFRAME},
    {11, COLOR_WINDOW}, {15, COLOR_BTNHIGHLIGHT},
};

// Works on a copy of the resource, since the loaded one is read-only. It accepts just 4-bit
// bitmaps with a plain BITMAPINFOHEADER and returns null for anything else, which HasGlyph later
// reports as no glyph.
HBITMAP LoadRecoloured(int id, HDC context) {
    HRSRC found = FindResourceA(ModuleInstance(), MAKEINTRESOURCEA(id), RT_BITMAP);
    HGLOBAL loaded = found ? LoadResource(ModuleInstance(), found) : nullptr;
    DWORD size = found ? SizeofResource(ModuleInstance(), found) : 0;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    std::vector<BYTE> copy(bytes, bytes + size);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(copy.data());
    if (header->biBitCount != 4 || header->biSize != sizeof(BITMAPINFOHEADER)) return nullptr;
    // A count of zero in the header means the full table, 16 entries for 4 bits per pixel.
    DWORD colours = header->biClrUsed ? header->biClrUsed : 16;
    if (colours > 16 || size < header->biSize + colours * sizeof(RGBQUAD)) return nullptr;
    auto* table = reinterpret_cast<RGBQUAD*>(copy.data() + header->biSize);
    for (const auto& entry : kRecolour) {
        // A shorter colour table simply lacks the higher entries; writing them would overwrite
        // pixel data.
        if (DWORD(entry.entry) >= colours) continue;
        COLORREF colour = GetSysColor(entry.systemColour);
        table[entry.entry] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    const BYTE* bits = copy.data() + header->biSize + colours * sizeof(RGBQUAD);
    // Rows are padded to whole 32-bit units: a width of 65 needs 260 bits, rounded up to 9 units
    // or 36 bytes. A negative height marks a top-down bitmap, so its absolute value gives the row
    // count.
    LONG stride = ((header->biWidth * 4 + 31) / 32) * 4;
    LONG rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (bits + size_t(stride) * size_t(rows) > copy.data() + size) return nullptr;
    return CreateDIBitmap(context, header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
}

}  // namespace

// Loads a strip and records its measurements; the caller releases it with FreeGlyph. If loading
// fails the bitmap stays null, so callers test the result with HasGlyph.
Glyph LoadGlyph(GlyphId id, HDC context) {
    Glyph glyph;
    if (id == kSystemCheckBoxes) {
        glyph.bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
        glyph.rows = 3;
    } else if (id == kGlyph147 || id == kGlyph160) {
        glyph.bitmap = LoadRecoloured(id, context);
        glyph.columns = 5;
    } else {
        glyph.bitmap = LoadBitmapA(ModuleInstance(), MAKEINTRESOURCEA(id));
    }
    BITMAP info = {};
    if (glyph.bitmap && GetObjectA(glyph.bitmap, sizeof info, &info)) {
        glyph.width = info.bmWidth;
        glyph.height = info.bmHeight;
    }
    return glyph;
}

Glyph PictureGlyph(HCTL control, int columns, bool icons) {
    Glyph glyph;
    // The handles belong to the control's picture, so FreeGlyph must not delete them.
    glyph.owned = false;
    PIC pic;
    TRGetPicEx(HPIC(ControlData(control).Word(Field::kPictureHandle)), &pic, 0x300);
    BITMAP info = {};
    // A bitmap is divided into the requested number of columns. An icon is accepted only when the
    // caller asks for it and always counts as one 32 by 32 cell, the size DrawGlyphCell draws.
    if (pic.type == 1 && pic.picture.bmp.bitmap && GetObjectA(pic.picture.bmp.bitmap, sizeof info, &info)) {
        glyph.bitmap = pic.picture.bmp.bitmap;
        glyph.palette = pic.picture.bmp.palette;
        glyph.columns = columns;
        glyph.width = info.bmWidth;
        glyph.height = info.bmHeight;
    } else if (icons && pic.type == 3 && pic.picture.icon.icon) {
        glyph.icon = pic.picture.icon.icon;
        glyph.columns = 1;
        glyph.width = glyph.height = 32;
    }
    return glyph;
}

bool HasGlyph(const Glyph& glyph) { return glyph.bitmap || glyph.icon; }

// Clears the handles even when the bitmap is borrowed, so HasGlyph is false afterwards and a
// second call does nothing.
void FreeGlyph(Glyph& glyph) {
    if (glyph.bitmap && glyph.owned) DeleteObject(glyph.bitmap);
    glyph.bitmap = nullptr;
    glyph.icon = nullptr;
}

void DrawGlyphCell(HDC context, const Glyph& glyph, int column, int row, int x, int y) {
    if (glyph.icon) {
        DrawIconEx(context, x, y, glyph.icon, 32, 32, 0, nullptr, DI_NORMAL);
        return;
    }
    if (!glyph.bitmap) return;
    // A strip may have fewer cells than the state asks for: a pressed check box with value 2 asks
    // for column 4, and a picture of four columns then shows its last one, column 3.
    if (column >= glyph.columns) column = glyph.columns - 1;
    HDC memory = CreateCompatibleDC(context);
    HPALETTE oldPalette = nullptr, oldMemoryPalette = nullptr;
    if (glyph.palette) {
        // The palette goes into both contexts so that the copy maps colours alike on each side.
        oldPalette = SelectPalette(context, glyph.palette, FALSE);
        RealizePalette(context);
        oldMemoryPalette = SelectPalette(memory, glyph.palette, FALSE);
    }
    HGDIOBJ old = SelectObject(memory, glyph.bitmap);
    BitBlt(context, x, y, glyph.CellWidth(), glyph.CellHeight(), memory, column * glyph.CellWidth(),
           row * glyph.CellHeight(), SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted and before the caller
    // frees the glyph; the palettes are likewise put back first.
    SelectObject(memory, old);
    if (glyph.palette) {
        SelectPalette(memory, oldMemoryPalette, FALSE);
        SelectPalette(context, oldPalette, FALSE);
    }
    DeleteDC(memory);
}
