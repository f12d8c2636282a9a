// Brushes for the colours of child controls, shared by every form of the process.
#include "Engine.h"

namespace {

// Keeps up to 64 solid brushes, keyed by the colour as asked for, and reuses them when controls
// are painted. GUIProcessCTLCOLOR lets the control answer first and falls back to a cached brush.
// The cache owns its brushes, so callers must not delete them.
constexpr int kEntries = 64;
constexpr COLORREF kUnused = 0xFFFFFFFF;

struct Entry {
    COLORREF colour = kUnused;
    HBRUSH brush = nullptr;
};
Entry g_cache[kEntries];
int g_used = 0;

// A set high bit marks a system colour with its index in the low byte: 0x80000005 becomes
// GetSysColor(5), the window background.
COLORREF Resolve(COLORREF colour) { return (colour & 0x80000000) ? GetSysColor(int(colour & 0xFF)) : colour; }

}  // namespace

extern "C" {

HBRUSH GUIGetCachedBrush(COLORREF colour) {
    for (int i = 0; i < g_used; ++i)
        if (g_cache[i].colour == colour) return g_cache[i].brush;
    // A full cache is emptied as a whole, which ends the brushes handed out earlier; ask again for
    // each use.
    if (g_used == kEntries) GUIFlushBrushCache();
    g_cache[g_used] = {colour, CreateSolidBrush(Resolve(colour))};
    return g_cache[g_used++].brush;
}

void GUIFlushBrushCache(void) {
    for (int i = 0; i < g_used; ++i) {
        DeleteObject(g_cache[i].brush);
        g_cache[i] = Entry();
    }
    g_used = 0;
}

// System colours may have changed, so their brushes are made anew under the same key; fixed
// colours keep theirs.
void GUIRefreshBrushCache(void) {
    for (int i = 0; i < g_used; ++i)
        if (g_cache[i].colour & 0x80000000) {
            DeleteObject(g_cache[i].brush);
            g_cache[i].brush = CreateSolidBrush(Resolve(g_cache[i].colour));
        }
}

HBRUSH GUIProcessCTLCOLOR(HCTL object, HDC context, HWND child) {
    LRESULT answer = TRSendControlMsg(object, 0x2019, WPARAM(context), LPARAM(child));
    if (LOWORD(answer)) return reinterpret_cast<HBRUSH>(answer);
    SetBkColor(context, Resolve(object->backColor));
    SetTextColor(context, Resolve(object->foreColor));
    SetBkMode(context, OPAQUE);
    return GUIGetCachedBrush(object->backColor);
}

}  // extern "C"
