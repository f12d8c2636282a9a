// The font cache of an engine instance's painting.
#pragma once
#include "kv.h"

struct TRFontCache;

extern "C" {
KV_API TRFontCache* IFONTCreateCache(void);
KV_API void IFONTDestroyCache(TRFontCache* cache);
// Fonts made through the cache take character set and pitch from the screen's families
// in this list of installed families (a name the screen does not list gets 0 for both).
KV_API void IFONTUseFontList(TRFontCache* cache, const struct TRFontListEntry* list, int count);
// The font height for a size in points on the screen: -(pixels per inch x size / 72,
// rounded); sizes that round below 1 pixel give -8.
KV_API int IFONTHeight(int size);
// Style bits: 0x01 bold, 0x02 italic, 0x04 underline, 0x08 strikethrough.
KV_API HFONT IFONTCreateFont(TRFontCache* cache, const char* name, int size, UINT style);
KV_API void GUIDeleteFont(HFONT font, TRFontCache* cache);
}
