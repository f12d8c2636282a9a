// The form designer's mouse gestures, selection queries and grid: what the surface's
// window procedure and the other design-time code call.
#pragma once
#include "Engine.h"

// DesignerState values.
enum DesignState : UINT {
    kDesignIdle = 1, kDesignMoveOne = 2, kDesignShiftClick = 3, kDesignBand = 4, kDesignToggleBand = 5,
    kDesignArmed = 6, kDesignDrawing = 7, kDesignMoveGroup = 8, kDesignIntoContainer = 11
};
// Hit code of a band or a new object's rectangle.
enum { kHitBand = 999 };
// Smallest width and height sizing leaves an object.
enum { kMinTrackWidth = 12, kMinTrackHeight = 8 };

UINT DesignState(TRForm* form);

// Mouse (DesignMouse.cpp); `keys` is the mouse message's key word.
void IDSGNMouseDown(TRForm* form, UINT keys, LPARAM point);
void IDSGNMouseMove(TRForm* form, UINT keys, LPARAM point);
void IDSGNMouseUp(TRForm* form, UINT keys, LPARAM point);
int IDSGNMouseDblClk(TRForm* form, UINT keys, LPARAM point);
HCURSOR IDSGNSetTrackCursor(TRForm* form, POINT point);
int IDSGNCanDropInto(TRForm* form, POINT point);

// Tracking rectangles (DesignTracking.cpp).
void IDSGNInitTrack(TRForm* form, POINT point, const RECT& rectangle, const RECT& confinement, int style);
void IDSGNStartTrack(TRForm* form, POINT point, int hitCode);
void IDSGNTrackMove(TRForm* form, POINT point);
void IDSGNEndTrack(TRForm* form, POINT point);

// Selection (DesignSelection.cpp).
bool MenuBarSelected(TRForm* form);
IObject* IDSGNGetCurrentObject(TRForm* form, int* count, int* same);

// Grid (SnapGrid.cpp).
void IDSGNSnapTrackPoint(TRForm* form, POINT* point, BOOL onlyWhenSnapping);
void IDSGNEraseBackground(TRForm* form, HDC dc, const RECT* rectangle);
int IDSGNSnapControlToGrid(HCTL object);

extern "C" {
KV_API int IDSGNStartNewObject(void* form, UINT classIndex);
KV_API int IDSGNSelectObject(void* form, HCTL object, BOOL add);
KV_API int IDSGNSelectGroup(void* form, HCTL container);
KV_API int IDSGNGetSelectionStatus(void* form, int* same);
KV_API int IDSGNGetSelectionList(void* form, HCTL** list, int* count);
KV_API void IDSGNGetSelectedBoundingRect(void* form, RECT* rectangle);
KV_API void IDSGNSnapPoint(void* form, POINT* point, BOOL onlyWhenSnapping);
KV_API int KVAlignSelectedControls(UINT instance, UINT form);
}

// The design clipboard (DesignClipboard.cpp). Files are engine files; a handle below
// 0x10000 is a failure.
struct TRFile;
extern "C" {
KV_API TRFile* ICLIPOpenTempFile(char* name, BOOL create);
KV_API int ICLIPCloseTempFile(TRFile* file);
KV_API int TRClearUndoBuffer(void* form, char* name);
KV_API int ICLIPGetSelectionOrigin(void* form, int* left, int* top);
KV_API int ICLIPCopySelection(TRFile* file, void* form, BOOL undo);
// 1 done, 0 nothing to paste, TRE_LOADFAILED for damaged records (the form unchanged).
KV_API int ICLIPPasteObjects(TRFile* file, void* form, BOOL undo);
// An Edit command (26 copy, 27 cut, 28 paste, 29 paste special, 30 undo, 31 empty the
// clipboard, 32 delete, 44 redo); target 0 finds where it goes.
KV_API int ICLIPProcessClipboard(void* form, UINT command, UINT target);
KV_API int ICLIPGetClipboardState(void* form, UINT command, UINT kind);
KV_API int TREmptyClipboard(HWND window);
KV_API UINT TRClipboardRegisterFormat(const char* name);
KV_API int TRClipboardIsFormatAvailable(UINT format);
KV_API int TRClipboardSetPrivateData(void* form, UINT format, HGLOBAL block);
}

// The designer's private clipboard formats, and a paste of what the clipboard holds.
extern const char kObjectFormatName[];
extern const char kMenuFormatName[];
UINT ObjectFormat();
UINT MenuFormat();
int ICLIPPasteFromClipboard(TRForm* form);
// Whether a tool window has the focus in it or is the active window: the Edit commands
// sent with no target go to it then.
bool ToolWindowHoldsUser(HWND frame);

// Paste Special (PasteSpecial.cpp): the formats the single selected control can take, in a
// dialog; 1 when the command can be offered.
int TRGetPasteSpecialState(TRForm* form);
int TRProcessPasteSpecial(TRForm* form, const char* clipboardFile);
