// The paint resources of an engine instance (brushes, pens, fonts, font list, colours).
#pragma once
#include "Engine.h"

extern "C" {
// Builds everything from the system colours and the instance's settings file; 0 or -1.
KV_API int IWNDPAINTInit(UINT instance, TRPaintInfo* paint, HDC dc);
// Writes changed custom colours back and releases what Init made.
KV_API void IWNDPAINTTerm(UINT instance, TRPaintInfo* paint);
// Builds the brushes, pens, font list, normal fonts and colours again after the system's
// colours or the settings changed; 0 or -1.
KV_API int IWNDPAINTReset(UINT instance, TRPaintInfo* paint);
// Styles: 1 outline, 2 raised, 3 sunken, 6 and 7 deep sunken; others draw nothing.
KV_API void IWNDPAINTBorder(TRPaintInfo* paint, const RECT* rect, int style);
KV_API HFONT IWNDSetFont(HWND window, HFONT font);
// The screen's installed families, sorted by name; the printer's are added on demand.
KV_API int GUICreateFontList(TRPaintInfo* paint);
// Adds the default printer's families to the list once; the list's new count.
KV_API int GUIListPrinterFamilies(TRPaintInfo* paint);
KV_API void GUISortFontList(TRFontListEntry* list, int count);
KV_API TRPaintInfo* TRInstancePaintInfo(UINT instance);
}
