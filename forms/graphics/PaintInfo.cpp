// The paint resources of an engine instance: brushes and pens in the system's colours,
// the normal fonts, the installed font families of screen and printer, and the 64-colour
// table whose last 16 colours the user may change (kept in the settings file).
#include <cstdio>
#include <cstring>
#include "Fonts.h"
#include "PaintInfo.h"
#include "Tally.h"

extern "C" KV_API HDC IOBJGetPrinterDC(void);

namespace {

// How each brush and pen is made: a stock object, a system colour or a fixed colour.
enum Source { kStock, kSystem, kFixed };
struct Recipe {
    Source source;
    int value;
};

const Recipe kBrushRecipes[kPaintBrushes] = {
    {kStock, WHITE_BRUSH},         {kStock, BLACK_BRUSH},           {kSystem, COLOR_BTNFACE},
    {kSystem, COLOR_BTNSHADOW},    {kSystem, COLOR_BTNSHADOW},      {kStock, NULL_BRUSH},
    {kSystem, COLOR_HIGHLIGHT},    {kSystem, COLOR_WINDOW},         {kSystem, COLOR_WINDOWTEXT},
    {kSystem, COLOR_HIGHLIGHTTEXT}, {kSystem, COLOR_GRAYTEXT},      {kFixed, 0x0000FF},
};
const Recipe kPenRecipes[kPaintPens] = {
    {kStock, NULL_PEN},            {kStock, BLACK_PEN},             {kSystem, COLOR_BTNHIGHLIGHT},
    {kSystem, COLOR_BTNFACE},      {kSystem, COLOR_BTNSHADOW},      {kSystem, COLOR_BTNSHADOW},
    {kSystem, COLOR_HIGHLIGHT},    {kSystem, COLOR_WINDOW},         {kSystem, COLOR_WINDOWTEXT},
    {kSystem, COLOR_HIGHLIGHTTEXT}, {kSystem, COLOR_GRAYTEXT},
};

COLORREF RecipeColour(const Recipe& r) { return r.source == kSystem ? GetSysColor(r.value) : COLORREF(r.value); }

const COLORREF kFixed48[kFixedColours] = {
    0xFFFFFF, 0xE0E0E0, 0xC0C0FF, 0xC0E0FF, 0xE0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF, 0x0000C0, 0x0040C0, 0x00C0C0,
    0x00C000, 0xC0C000, 0xC00000, 0xC000C0, 0xC0C0C0, 0x404040, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080,
    0xFF80FF, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0x808080, 0x000000, 0x0000FF, 0x0080FF,
    0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040,
};

// The custom colours every instance starts from; the settings file may change them.
COLORREF g_customColours[kCustomColours] = {
    0xFFFFFF, 0xEFEFEF, 0xDFDFDF, 0xCFCFCF, 0xC0C0C0, 0xAFAFAF, 0x9F9F9F, 0x8F8F8F,
    0x7F7F7F, 0x6F6F6F, 0x5F5F5F, 0x4F4F4F, 0x3F3F3F, 0x3F3F3F, 0x1F1F1F, 0x0F0F0F,
};

void CustomKey(char* key, size_t size, int i) { snprintf(key, size, "CustomColor%d", i); }

// The value of key among a section's "key=value" rows (NUL-separated, ended by an empty
// row) as a read of that key gives it: the first row of the key, one pair of matching
// quotes taken off, cut to the size of value. Empty when the section has no such row.
void RowValue(const char* rows, const char* key, char* value, size_t size) {
    value[0] = '\0';
    for (const char* row = rows; *row; row += strlen(row) + 1) {
        const char* equals = strchr(row, '=');
        if (!equals || size_t(equals - row) != strlen(key) || _strnicmp(row, key, strlen(key)) != 0) continue;
        const char* text = equals + 1;
        size_t length = strlen(text);
        if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
            ++text;
            length -= 2;
        }
        snprintf(value, size, "%.*s", int(length), text);
        return;
    }
}

// An empty or missing value keeps the colour as it is. The section is read once: a read
// per colour cost each instance's start sixteen reads of the settings file.
void ReadCustomColours(const char* ini) {
    char rows[4096];
    DWORD length = GetPrivateProfileSectionA("CustomColors", rows, sizeof rows, ini);
    if (length > sizeof rows - 2) length = sizeof rows - 2;
    rows[length] = rows[length + 1] = '\0';   // ended whatever the read left
    for (int i = 0; i < kCustomColours; ++i) {
        char key[24], value[32];
        CustomKey(key, sizeof key, i);
        RowValue(rows, key, value, sizeof value);
        char* end = nullptr;
        long number = strtol(value, &end, 10);
        if (value[0] && end && *end == 0) g_customColours[i] = COLORREF(number);
    }
}

// Only the colours this instance changed are written: instances that changed nothing
// leave the settings file alone (parallel processes share it).
void WriteCustomColours(const char* ini, const COLORREF* colours) {
    for (int i = 0; i < kCustomColours; ++i) {
        if (colours[i] == g_customColours[i]) continue;
        char key[24], value[32];
        CustomKey(key, sizeof key, i);
        snprintf(value, sizeof value, "%ld", long(colours[i]));
        WritePrivateProfileStringA("CustomColors", key, value, ini);
        g_customColours[i] = colours[i];
    }
}

struct Enumeration {
    TRPaintInfo* paint;
    UINT device;
};

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
    auto* e = reinterpret_cast<Enumeration*>(data);
    TRPaintInfo* paint = e->paint;
    if (paint->fontCount >= kMaxFontList) return 0;
    for (int i = 0; i < paint->fontCount; ++i)
        if (lstrcmpiA(paint->fontList[i].face, font->lfFaceName) == 0) return 1;
    TRFontListEntry& entry = paint->fontList[paint->fontCount++];
    entry = {type, e->device, font->lfCharSet, font->lfPitchAndFamily, ""};
    MEMCopyStringN(entry.face, font->lfFaceName, sizeof entry.face);
    if (!(type & TRUETYPE_FONTTYPE)) CharUpperA(entry.face);
    return 1;
}

void EnumerateFamilies(TRPaintInfo* paint, HDC dc, UINT device) {
    Enumeration e = {paint, device};
    if (dc) EnumFontFamiliesA(dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(&e));
}

void MakeBrushesAndPens(TRPaintInfo* paint) {
    for (int i = 0; i < kPaintBrushes; ++i)
        paint->brushes[i] = kBrushRecipes[i].source == kStock ? HBRUSH(GetStockObject(kBrushRecipes[i].value))
                                                              : GUICreateBrush(RecipeColour(kBrushRecipes[i]));
    for (int i = 0; i < kPaintPens; ++i)
        paint->pens[i] = kPenRecipes[i].source == kStock ? HPEN(GetStockObject(kPenRecipes[i].value))
                                                         : GUICreatePen(PS_SOLID, 1, RecipeColour(kPenRecipes[i]));
}

void DeleteBrushesAndPens(TRPaintInfo* paint) {
    for (int i = 0; i < kPaintBrushes; ++i)
        if (kBrushRecipes[i].source != kStock) GUIDeleteBrush(paint->brushes[i]);
    for (int i = 0; i < kPaintPens; ++i)
        if (kPenRecipes[i].source != kStock) GUIDeletePen(paint->pens[i]);
}

// The normal fonts and the colour table as the settings file gives them now.
void ApplySettings(const char* ini, TRPaintInfo* paint) {
    char name[32];
    GetPrivateProfileStringA("Trellimore", "NormalFontName", "MS Sans Serif", name, sizeof name, ini);
    int size = GetPrivateProfileIntA("Trellimore", "NormalFontSize", 7, ini);
    paint->normalFont = IFONTCreateFont(paint->fontCache, name, size, 0);
    paint->boldFont = IFONTCreateFont(paint->fontCache, name, size, 0x01);
    ReadCustomColours(ini);
    memcpy(paint->colours, kFixed48, sizeof kFixed48);
    memcpy(paint->colours + kFixedColours, g_customColours, sizeof g_customColours);
    paint->colourCount = kPaintColours;
}

void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
    SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Top and left in one pen, bottom and right in another, on the rectangle (l, t)-(r, b)
// whose edges are drawn inclusive; `longerBottom` carries the bottom under the left edge too.
void Bevel(HDC dc, HPEN light, HPEN dark, int l, int t, int r, int b, bool longerBottom) {
    Line(dc, light, l, b, l, t);
    Line(dc, light, l, t, r + 1, t);
    Line(dc, dark, r, t + 1, r, b + 1);
    Line(dc, dark, longerBottom ? l : l + 1, b, r, b);
}

}  // namespace

extern "C" {

void GUISortFontList(TRFontListEntry* list, int count) {
    for (int i = 0; i < count; ++i)
        for (int k = i + 1; k < count; ++k)
            if (lstrcmpiA(list[k].face, list[i].face) < 0) {
                TRFontListEntry swap = list[i];
                list[i] = list[k];
                list[k] = swap;
            }
}

// The screen's families only: reaching the default printer loads the spooler and the
// printer driver, which cost a form's first showing more than anything else it does.
// The printer's families join the list when it is first wanted in full (the designer's
// choice of font names); the fonts the engine makes take only the screen's families.
int GUICreateFontList(TRPaintInfo* paint) {
    paint->fontList = static_cast<TRFontListEntry*>(MEMAlloc(0, UINT(kMaxFontList * sizeof(TRFontListEntry))));
    paint->fontCount = 0;
    paint->printerFamiliesListed = false;
    if (!paint->fontList) return 0;
    HDC screen = GetDC(nullptr);
    EnumerateFamilies(paint, screen, 0);
    ReleaseDC(nullptr, screen);
    GUISortFontList(paint->fontList, paint->fontCount);
    return paint->fontCount;
}

int GUIListPrinterFamilies(TRPaintInfo* paint) {
    if (!paint || !paint->fontList || paint->printerFamiliesListed) return paint ? paint->fontCount : 0;
    paint->printerFamiliesListed = true;
    if (HDC printer = IOBJGetPrinterDC()) {
        EnumerateFamilies(paint, printer, 1);
        DeleteDC(printer);
    }
    GUISortFontList(paint->fontList, paint->fontCount);
    IFONTUseFontList(paint->fontCache, paint->fontList, paint->fontCount);
    return paint->fontCount;
}

int IWNDPAINTInit(UINT instance, TRPaintInfo* paint, HDC dc) {
    TRInstance* record = TRSystemFromHandle(instance);
    if (!record || !paint) return -1;
    *paint = TRPaintInfo();
    paint->dc = dc;
    paint->defaultFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    MakeBrushesAndPens(paint);
    GUICreateFontList(paint);
    paint->fontCache = IFONTCreateCache();
    IFONTUseFontList(paint->fontCache, paint->fontList, paint->fontCount);
    ApplySettings(record->iniFile, paint);
    return 0;
}

void IWNDPAINTTerm(UINT instance, TRPaintInfo* paint) {
    if (!paint) return;
    if (TRInstance* record = TRSystemFromHandle(instance)) WriteCustomColours(record->iniFile, paint->colours + kFixedColours);
    DeleteBrushesAndPens(paint);
    IFONTDestroyCache(paint->fontCache);
    MEMFree(paint->fontList);
    *paint = TRPaintInfo();
}

// The font cache outlives the reset: the tool windows' fonts live in it. A normal font
// the settings still name is the same cache entry, so windows showing it keep it.
int IWNDPAINTReset(UINT instance, TRPaintInfo* paint) {
    TRInstance* record = TRSystemFromHandle(instance);
    if (!record || !paint || !paint->fontCache) return -1;
    WriteCustomColours(record->iniFile, paint->colours + kFixedColours);
    DeleteBrushesAndPens(paint);
    MakeBrushesAndPens(paint);
    TRFontListEntry* oldList = paint->fontList;
    GUICreateFontList(paint);
    IFONTUseFontList(paint->fontCache, paint->fontList, paint->fontCount);
    MEMFree(oldList);
    HFONT oldNormal = paint->normalFont, oldBold = paint->boldFont;
    ApplySettings(record->iniFile, paint);
    GUIDeleteFont(oldNormal, paint->fontCache);
    GUIDeleteFont(oldBold, paint->fontCache);
    return 0;
}

void IWNDPAINTBorder(TRPaintInfo* paint, const RECT* rect, int style) {
    HDC dc = paint ? paint->dc : nullptr;
    if (!dc || !rect) return;
    int rop = SetROP2(dc, R2_COPYPEN), background = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldBrush = SelectObject(dc, paint->brushes[kBrushNull]), oldPen = SelectObject(dc, paint->pens[kPenBlack]);
    int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
    HPEN* pens = paint->pens;
    switch (style) {
    case 1: Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom); break;
    case 2: Bevel(dc, pens[kPenButtonHighlight], pens[kPenBlack], l, t, r, b, false); break;
    case 3: Bevel(dc, pens[kPenShadow], pens[kPenButtonHighlight], l, t, r, b, false); break;
    case 6: case 7:
        Bevel(dc, pens[kPenShadow], pens[kPenButtonHighlight], l, t, r, b, true);
        Bevel(dc, pens[kPenBlack], pens[kPenFace], l + 1, t + 1, r - 1, b - 1, false);
        break;
    default: break;
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, background);
    SetROP2(dc, rop);
}

HFONT IWNDSetFont(HWND window, HFONT font) {
    if (!window || !font) return nullptr;
    SendMessageA(window, WM_SETFONT, WPARAM(font), FALSE);
    return font;
}

TRPaintInfo* TRInstancePaintInfo(UINT instance) {
    TRInstance* record = TRSystemFromHandle(instance);
    return record ? &record->paint : nullptr;
}

}  // extern "C"
