// The property window's record and the operations its files share: windows, objects and
// the property list (PropertyWindow.cpp), painting and the palette (PropertyPaint.cpp),
// value texts, checks and conversions (PropertyValues.cpp), and the edit cycle
// (PropertyEdit.cpp).
#pragma once
#include "Engine.h"
#include "ToolWindows.h"

// What the button at the right end of the selected row shows.
enum EipGlyph { kGlyphCheck, kGlyphArrow, kGlyphEllipsis };

// The drop-down of the current property: none (the button applies the value), the file
// dialog, the drop list (a list of values, or the palette for colours) or a window the
// control supplied.
constexpr LONG_PTR kDropNone = 0, kDropFileDialog = -1;

// PROPINFO flag bits the window tests.
enum : uint32_t {
    kPropHidden = 0x00000800, kPropNotCommon = 0x04000000, kPropControlText = 0x00040000,
    kPropTypeWithDrop = 0x00100000, kPropReadOnlyHere = 0x08000000,
};

// Window numbers of INFOSetFocusTo and INFOSetCaptureTo.
enum { kWinFrame = 1, kWinList = 2, kWinCombo = 3, kWinEdit = 4, kWinPopup = 5, kWinDropList = 6 };

struct INFOWINDOW {
    HWND parent;
    HWND frame, list, combo, edit, dropList, popup;
    LONG_PTR dropDown;
    HWND errorPopup;
    UINT instance;
    UINT_PTR heap;
    IObject* object;              // none, one, or kSeveral
    TRForm* form;
    bool selecting;
    int rememberedRow;
    char rememberedName[64];
    uint8_t defaultProperty;
    bool editAllowed;
    int dropCount;
    int paletteCell;
    HCURSOR paletteCursor;
    bool buttonPressed;
    EipGlyph glyph;
    bool dropOpen;
    int dropItem;
    const PROPINFO* property;
    int row;
    int propertyId;
    bool several;
    const PROPINFO** commonList;  // several objects: the shared properties, null-ended
    int entryCount;
    bool maskValues;
    bool setting;
    int nameWidth;
    HFONT boldFont;
    TRINFOSTYLE* style;           // the instance's block
    COLORREF controlTextColour;
    int rowHeight;
    int itemHeight[3];
    bool committing;
    bool errorShown;
    bool closing;
    bool typedIntoList;           // the user chose a row of the drop list since the last load
};

inline IObject* const kSeveral = reinterpret_cast<IObject*>(INT_PTR(-1));
inline bool IsRealObject(IObject* object) { return object && object != kSeveral; }

// PropertyWindow.cpp
const PROPINFO* INFOGetCurrentProp(INFOWINDOW* window, int row, int* id);
IObject* INFODesignerObject(INFOWINDOW* window);
int INFOFindMultiProperty(INFOWINDOW* window, IObject* object, int index);
void INFOSetName(INFOWINDOW* window);
void INFOSetFocusTo(INFOWINDOW* window, int which);
TRPaintInfo* INFOPaint(INFOWINDOW* window);

// The designer's Edit commands aimed at the value field (PropertyEditCommands.cpp): the
// window they go to (target 2, or 0 while it has the focus or is the active window), or
// null; the command done (false when it is not a text command); its enable state, -1 for
// a command the value field does not take.
INFOWINDOW* PropertyWindowEditTarget(TRForm* form, UINT target);
bool PropertyWindowEditCommand(INFOWINDOW* window, UINT command, int* result);
int PropertyWindowEditState(INFOWINDOW* window, UINT command);

// The subclassed children's own class procedures, and the record of a child.
LRESULT INFOCallList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT INFOCallEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT INFOCallDropList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INFOWINDOW* INFORecordOf(HWND hwnd);

// PropertyPaint.cpp
void INFOInitPaint(INFOWINDOW* window);
void INFOPaintListboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item);
void INFOPaintDropListboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item);
void INFOPaintObjectsComboboxItem(INFOWINDOW* window, const DRAWITEMSTRUCT* item);
void INFOShowEIPBitmap(INFOWINDOW* window, HDC dc, int row);
void INFOApplyControlStyle(INFOWINDOW* window);
void INFORefreshEdit(INFOWINDOW* window);
void INFOGetPaintFocusRect(INFOWINDOW* window, int cell, RECT* rect);
void INFOPaintColorFocusRect(INFOWINDOW* window, HDC dc, int cell, bool on);
void INFOChooseColor(INFOWINDOW* window);
LRESULT CALLBACK InfoPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void INFOApplyPaletteCell(INFOWINDOW* window);

// PropertyValues.cpp
void INFOGetPropertyValue(INFOWINDOW* window, const PROPINFO* property, int id, char* out, int size);
void INFOFormatColour(char* out, int size, uint32_t colour);
int INFOParseInteger(const char* text, int32_t* value, int16_t* error);
int INFOParseHex(const char* text, uint32_t* value, int16_t* error);
int16_t INFOValidate(INFOWINDOW* window, const char* text);
extern "C" {
KV_API int16_t INFOPropertyChange(INFOWINDOW* window, BOOL force);
KV_API int16_t INFOSetProperty(INFOWINDOW* window, int id, LPARAM value);
KV_API int16_t INFOGetProperty(INFOWINDOW* window, int id, LPARAM* value);
KV_API const PROPINFO* INFOGetCurrentPropExport(INFOWINDOW* window, int row, int* id);
}

// PropertyEdit.cpp
void INFOSelectProperty(INFOWINDOW* window, int row);
// PropertyFontDialog.cpp: the font row opens the platform's font dialog from its button.
bool INFOIsFontDialogRow(INFOWINDOW* window);
void INFOChooseFont(INFOWINDOW* window);
int16_t INFOCommitEdit(INFOWINDOW* window, bool apply, bool force);
void INFOShowValueError(INFOWINDOW* window, int stringId);
void INFOArrangeEIPWindows(INFOWINDOW* window, int row);
LRESULT CALLBACK PropertyListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK INFOEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK INFODropListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" {
KV_API int INFOToggleDropDown(INFOWINDOW* window, int how);
KV_API int INFOApplyValueToAllObjects(INFOWINDOW* window);
KV_API void INFOHelp(INFOWINDOW* window);
}

// The graphic file dialog (forms/graphics): 0 when a file was chosen.
extern "C" KV_API int IOBJGetGraphicFileName(UINT instance, char* buffer, UINT size, int kind);
