// Every GDI object the engine makes passes through these functions, so the resource
// report can say how many brushes, pens, bitmaps and fonts are alive.
#include "Tally.h"
#include <cstdio>

namespace {

long g_created[kTallyKinds], g_deleted[kTallyKinds];

template <typename Handle>
Handle Counted(Handle handle, GdiTallyKind kind) {
    if (handle) TallyCreated(kind);
    return handle;
}

void DeleteCounted(HGDIOBJ handle, GdiTallyKind kind) {
    if (handle && DeleteObject(handle)) TallyDeleted(kind);
}

}  // namespace

void TallyCreated(GdiTallyKind kind) { ++g_created[kind]; }
void TallyDeleted(GdiTallyKind kind) { ++g_deleted[kind]; }

extern "C" {

// A colour with the top bit set names the system colour in its low byte.
HBRUSH GUICreateBrush(COLORREF colour) {
    if (colour & 0x80000000) colour = GetSysColor(int(colour & 0xFF));
    return Counted(CreateSolidBrush(colour), kTallyBrush);
}

HPEN GUICreatePen(int style, int width, COLORREF colour) { return Counted(CreatePen(style, width, colour), kTallyPen); }

HBITMAP GUICreateBitmap(HMODULE module, UINT resourceId) {
    return Counted(LoadBitmapA(module, MAKEINTRESOURCEA(resourceId)), kTallyBitmap);
}

HFONT GUICreateFont(const LOGFONTA* logfont) { return Counted(CreateFontIndirectA(logfont), kTallyFont); }

void GUIDeleteBrush(HBRUSH brush) { DeleteCounted(brush, kTallyBrush); }
void GUIDeletePen(HPEN pen) { DeleteCounted(pen, kTallyPen); }
void GUIDeleteBitmap(HBITMAP bitmap) { DeleteCounted(bitmap, kTallyBitmap); }
void GUIDeletePalette(HPALETTE palette) { DeleteCounted(palette, kTallyPalette); }
void GUIDeleteGdiFont(HFONT font) { DeleteCounted(font, kTallyFont); }

const char* GUITally(void) {
    static char text[160];
    snprintf(text, sizeof text, "Brush,Pen,Bitmap,Font (%ld) (%ld) (%ld) (%ld) %ld,%ld,%ld,%ld : %ld,%ld,%ld,%ld",
             g_created[kTallyBrush] - g_deleted[kTallyBrush], g_created[kTallyPen] - g_deleted[kTallyPen],
             g_created[kTallyBitmap] - g_deleted[kTallyBitmap], g_created[kTallyFont] - g_deleted[kTallyFont],
             g_created[kTallyBrush], g_created[kTallyPen], g_created[kTallyBitmap], g_created[kTallyFont],
             g_deleted[kTallyBrush], g_deleted[kTallyPen], g_deleted[kTallyBitmap], g_deleted[kTallyFont]);
    return text;
}

}  // extern "C"
