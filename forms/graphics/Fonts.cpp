// Fonts made for the engine's objects, shared through a cache: the same face, size and
// style give the same font handle with one more use; the font goes with its last use.
#include <cstring>
#include "Engine.h"
#include "Fonts.h"
#include "Tally.h"

struct TRFontEntry {
    char face[32];
    int size;
    UINT style;
    HFONT font;
    UINT uses;
    TRFontEntry* next;
};

struct TRFontCache {
    TRFontEntry* first;
    const TRFontListEntry* list;
    int listCount;
};

namespace {

enum : UINT { kBold = 0x01, kItalic = 0x02, kUnderline = 0x04, kStrikeOut = 0x08 };

}  // namespace

extern "C" {

TRFontCache* IFONTCreateCache(void) { return static_cast<TRFontCache*>(MEMAlloc(0, sizeof(TRFontCache))); }

void IFONTUseFontList(TRFontCache* cache, const TRFontListEntry* list, int count) {
    if (!cache) return;
    cache->list = list;
    cache->listCount = list ? count : 0;
}

void IFONTDestroyCache(TRFontCache* cache) {
    if (!cache) return;
    while (TRFontEntry* entry = cache->first) {
        cache->first = entry->next;
        GUIDeleteGdiFont(entry->font);
        MEMFree(entry);
    }
    MEMFree(cache);
}

int IFONTHeight(int size) {
    HDC screen = GetDC(nullptr);
    int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    int height = int(double(perInch) * size / 72 + 0.5);
    return -(height < 1 ? 8 : height);
}

HFONT IFONTCreateFont(TRFontCache* cache, const char* name, int size, UINT style) {
    if (!cache || !name) return nullptr;
    for (TRFontEntry* entry = cache->first; entry; entry = entry->next)
        if (lstrcmpiA(entry->face, name) == 0 && entry->size == size && entry->style == style) {
            ++entry->uses;
            return entry->font;
        }
    LOGFONTA logfont = {};
    logfont.lfHeight = IFONTHeight(size);
    logfont.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
    logfont.lfItalic = BYTE((style & kItalic) != 0);
    logfont.lfUnderline = BYTE((style & kUnderline) != 0);
    logfont.lfStrikeOut = BYTE((style & kStrikeOut) != 0);
    logfont.lfCharSet = DEFAULT_CHARSET;
    // A screen font takes what the screen's family says; a family only the printer has
    // is left to the screen's font mapper, the same before and after the printer's
    // families were listed.
    for (int i = 0; i < cache->listCount; ++i)
        if (cache->list[i].device == 0 && lstrcmpiA(cache->list[i].face, name) == 0) {
            logfont.lfCharSet = BYTE(cache->list[i].charSet);
            logfont.lfPitchAndFamily = BYTE(cache->list[i].pitchAndFamily);
            break;
        }
    MEMCopyStringN(logfont.lfFaceName, name, sizeof logfont.lfFaceName);
    auto* entry = static_cast<TRFontEntry*>(MEMAlloc(0, sizeof(TRFontEntry)));
    if (!entry) return nullptr;
    entry->font = GUICreateFont(&logfont);
    if (!entry->font) {
        MEMFree(entry);
        return nullptr;
    }
    MEMCopyStringN(entry->face, name, sizeof entry->face);
    entry->size = size;
    entry->style = style;
    entry->uses = 1;
    entry->next = cache->first;
    cache->first = entry;
    return entry->font;
}

void GUIDeleteFont(HFONT font, TRFontCache* cache) {
    if (!cache || !font) return;
    for (TRFontEntry** link = &cache->first; *link; link = &(*link)->next) {
        TRFontEntry* entry = *link;
        if (entry->font != font) continue;
        if (--entry->uses == 0) {
            *link = entry->next;
            GUIDeleteGdiFont(entry->font);
            MEMFree(entry);
        }
        return;
    }
}

}  // extern "C"
