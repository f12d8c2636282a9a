// The glyph strips of option buttons, check boxes and list items: the platform's check-box
// bitmap and the module's own strips, loaded anew for every drawing, or the control's own
// bitmap picture (a push button's whole bitmap or icon).
#pragma once
#include <windows.h>
#include "kv.h"

struct Glyph {
    HBITMAP bitmap = nullptr;
    int columns = 4;       // cells in a row
    int rows = 1;          // the platform's check-box bitmap has three rows
    int width = 0, height = 0;
    HICON icon = nullptr;        // a push button's icon picture, drawn at 32 x 32
    HPALETTE palette = nullptr;  // the picture's palette, realised while drawing
    bool owned = true;           // the control's picture stays; loaded strips go after drawing
    int CellWidth() const { return columns ? width / columns : 0; }
    int CellHeight() const { return rows ? height / rows : 0; }
};

enum GlyphId { kSystemCheckBoxes = 0, kGlyph145 = 145, kGlyph146 = 146, kGlyph147 = 147, kGlyph148 = 148, kGlyph160 = 160 };

// The strip of the given id, made for the context; bitmap is null when it cannot be made.
Glyph LoadGlyph(GlyphId id, HDC context);
// The control's picture as a strip of the given number of cells when it is a bitmap; with
// icons allowed, an icon picture too. Empty (no bitmap, no icon) otherwise.
Glyph PictureGlyph(HCTL control, int columns, bool icons);
bool HasGlyph(const Glyph& glyph);
void FreeGlyph(Glyph& glyph);
// Copies cell (column, row) to (x, y) of the context.
void DrawGlyphCell(HDC context, const Glyph& glyph, int column, int row, int x, int y);
