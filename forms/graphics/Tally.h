// The process-wide tally of GDI objects the engine creates and deletes.
#pragma once
#include "kv.h"

// Wraps GDI creation and deletion so that a kind's count moves only when the platform call
// succeeds.
enum GdiTallyKind { kTallyBrush, kTallyPen, kTallyBitmap, kTallyFont, kTallyPalette, kTallyKinds };
void TallyCreated(GdiTallyKind kind);
// Also called directly when ownership leaves the engine, as when the clipboard takes a bitmap.
void TallyDeleted(GdiTallyKind kind);

extern "C" {
KV_API HBRUSH GUICreateBrush(COLORREF colour);
KV_API HPEN GUICreatePen(int style, int width, COLORREF colour);
KV_API HBITMAP GUICreateBitmap(HMODULE module, UINT resourceId);
KV_API HFONT GUICreateFont(const LOGFONTA* logfont);
KV_API void GUIDeleteBrush(HBRUSH brush);
KV_API void GUIDeletePen(HPEN pen);
KV_API void GUIDeleteBitmap(HBITMAP bitmap);
KV_API void GUIDeletePalette(HPALETTE palette);
KV_API void GUIDeleteGdiFont(HFONT font);
// The text sits in one static buffer that the next call overwrites; palettes are left out.
KV_API const char* GUITally(void);
}
