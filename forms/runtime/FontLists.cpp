// The screen's font names into a list or combo box: the lists behind font pickers.
#include "Engine.h"
#include "kvservices.h"

namespace {

int CALLBACK AddFontName(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM target) {
    auto* list = reinterpret_cast<std::pair<HWND, UINT>*>(target);
    // Vertical faces ("@" names) are not offered.
    if (font->lfFaceName[0] != '@') SendMessageA(list->first, list->second, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    return 1;
}

void FillFonts(HCTL object, UINT addMessage) {
    HWND window = TRGetControlHwnd(object);
    if (!window) return;
    std::pair<HWND, UINT> target{window, addMessage};
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesA(screen, nullptr, AddFontName, reinterpret_cast<LPARAM>(&target));
    ReleaseDC(nullptr, screen);
}

}  // namespace

extern "C" {
void _TRLBFonts(HCTL object) { FillFonts(object, LB_ADDSTRING); }
void _TRCBFonts(HCTL object) { FillFonts(object, CB_ADDSTRING); }
}
