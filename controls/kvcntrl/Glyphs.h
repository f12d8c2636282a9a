// The glyph strips of option buttons, check boxes and list items: the platform's check-box
// bitmap and the module's own strips, loaded anew for every drawing.
#pragma once
#include <windows.h>

struct Glyph {
    HBITMAP bitmap = nullptr;
    int columns = 4;       // cells in a row
    int rows = 1;          // the platform's check-box bitmap has three rows
    int width = 0, height = 0;
    int CellWidth() const { return columns ? width / columns : 0; }
    int CellHeight() const { return rows ? height / rows : 0; }
};

enum GlyphId { kSystemCheckBoxes = 0, kGlyph145 = 145, kGlyph146 = 146, kGlyph147 = 147, kGlyph148 = 148, kGlyph160 = 160 };

// The strip of the given id, made for the context; bitmap is null when it cannot be made.
Glyph LoadGlyph(GlyphId id, HDC context);
void FreeGlyph(Glyph& glyph);
// Copies cell (column, row) to (x, y) of the context.
void DrawGlyphCell(HDC context, const Glyph& glyph, int column, int row, int x, int y);
