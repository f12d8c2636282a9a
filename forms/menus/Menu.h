// A form's menu: the tree of menu entries the engine saves, shows at design time in its
// own windows and turns into a Windows menu when the form runs. Entries are records of
// the menu, not objects; the form's one menu object (class TRMenuBar) addresses them by id.
#pragma once
#include "Engine.h"

// Menu flags, as Windows menus take them.
enum : uint16_t {
    kMenuGrey = 0x0001, kMenuDisabled = 0x0002, kMenuChecked = 0x0008, kMenuPopup = 0x0010,
    kMenuBarBreak = 0x0020, kMenuColumnBreak = 0x0040, kMenuSeparator = 0x0800,
};
enum : uint8_t { kEntryBar = 1, kEntryCommand = 2, kEntrySubmenu = 3 };
// Designer states of the menu record: idle, an entry dragged, a new menu bar or a new
// menu entry armed for placing by a press in the menu windows.
enum : UINT { kDesignerIdle = 1, kDesignerDragging = 2, kArmedMenuBar = 9, kArmedMenuEntry = 10 };
// The scroll arrows of a popup (their states, named by the arrows' picture ids).
enum {
    kArrowDownPressed = 9151, kArrowDownOn = 9150, kArrowDownOff = 9152,
    kArrowUpPressed = 9161, kArrowUpOn = 9160, kArrowUpOff = 9162,
};
// The menu classes' properties by number; each is an array whose index is an entry id.
enum MenuProperty {
    kGreyed, kChecked, kHelpID, kHelpString, kCaption, kId, kSeparator, kMenuBreak, kAccelState, kAccelChar, kOleGroup,
    kHMenu,
};
enum { kItemHeight = 20, kSeparatorHeight = 10, kScrollStrip = 20, kCaptionLimit = 256, kMaxMenuDepth = 16,
       kMaxMenuEntries = 4096 };

struct TRMenuEntry {
    HMENU entryMenu;            // run time: the Windows popup menu of a bar or submenu entry
    HWND popupWindow;           // design time: the window that lists the children
    int shortcutColumn;
    int scrollUp, scrollDown;   // arrow states of this entry's popup
    int position;               // index in the parent's list
    int accelKey, accelState;
    uint8_t kind;
    uint8_t reserved;
    char* caption;
    char* helpString;
    uint32_t helpId;
    int id;
    uint16_t flags;
    RECT popupRect;             // bar entry: its place in the bar; popup owners: where the popup opens
    RECT itemRect;              // the item inside the parent's popup
    uint32_t userValue;
    TRMenuEntry** children;
    uint16_t childCount;
    TRMenuEntry* parent;
    int topIndex;               // first item shown by a scrolled popup
};

struct TRMenuInfo {
    HMENU windowMenu;           // the run-time menu bar
    HWND barWindow;
    HWND captionEditor;
    int barHeight;
    UINT designerState;         // kDesignerIdle, kDesignerDragging, kArmedMenuBar or kArmedMenuEntry
    uint16_t checkWidth;
    uint8_t editState;          // 0 none, 1 caption edited in the bar, 2 in a popup
    TRMenuEntry** entries;      // the bar entries in display order
    uint16_t count;
    TRMenuEntry* current;
    int barScroll;
    int rightArrow, leftArrow;
    int pressedArrow;           // -1 left, 1 right, 0 none
    TRMenuEntry* dragged;       // the entry being dragged (designer state 2)
    TRMenuEntry* dropTarget;    // the entry under the mouse while dragging
    int dropPosition;           // 0 none; 1, 2 before or after a bar entry; 3, 4 above or below a popup entry
    TRForm* form;
};

// The model (MenuModel.cpp).
TRMenuInfo* MenuOf(TRForm* form);
TRMenuInfo* MenuOfObject(HCTL menuObject);
TRMenuInfo* IMENUCreateMenuBar(TRForm* form, HCTL menuObject);
// Creates an entry of `kind` under `parent` (null: the bar) at list index `index` (-1: the
// end); an id below 1 takes the next free id, an empty caption the default caption.
TRMenuEntry* IMENUCreateItem(TRMenuInfo* menu, uint8_t kind, TRMenuEntry* parent, int index, int id,
                             const char* caption);
TRMenuEntry* IMENUMakeSubmenu(TRMenuInfo* menu, TRMenuEntry* entry, int id, const char* caption);
void IMENURemoveEntry(TRMenuInfo* menu, TRMenuEntry* entry, bool repaint);
// Moves an entry with its subtree under `parent` (null: the bar) to list index `index`.
bool IMENUMoveEntry(TRMenuInfo* menu, TRMenuEntry* entry, TRMenuEntry* parent, int index);
// Depth-first, each entry before its children; an id below 1 is the current entry at design time.
TRMenuEntry* IMENUFindEntry(TRMenuInfo* menu, int id);
int IMENUNextFreeId(TRMenuInfo* menu);
bool IMENUIsIdFree(TRMenuInfo* menu, int id);
void IMENUDestroyMenu(TRForm* form);
// The list that holds an entry: its parent's children or the bar.
TRMenuEntry** SiblingsOf(TRMenuInfo* menu, TRMenuEntry* entry, uint16_t* count);
int IndexInSiblings(TRMenuInfo* menu, TRMenuEntry* entry);
// Inserts a ready entry at `index` of `parent`'s list (null: the bar); false when memory fails.
bool LinkEntry(TRMenuInfo* menu, TRMenuEntry* parent, TRMenuEntry* entry, int index);
void UnlinkEntry(TRMenuInfo* menu, TRMenuEntry* entry);
TRMenuEntry* NewEntry(TRMenuInfo* menu);
void FreeEntryTree(TRMenuEntry* entry);
void MarkMenuModified(TRMenuInfo* menu);
bool InDesign(TRMenuInfo* menu);
// Caption split at the two-character escape \t: label and shortcut text.
void SplitCaption(const char* caption, char* label, char* shortcut, int size);

// Design-time windows (MenuWindows.cpp).
void IMENURegisterClasses();
HWND CreateBarWindow(TRMenuInfo* menu);
HWND CreatePopupWindow(TRMenuInfo* menu, TRMenuEntry* owner);
void IMENULayoutBar(TRMenuInfo* menu);
void IMENULayoutPopup(TRMenuInfo* menu, TRMenuEntry* owner);
void IMENULayoutAll(TRMenuInfo* menu);
void IMENUShowPopup(TRMenuInfo* menu, TRMenuEntry* owner, bool show);
void IMENUHidePopups(TRMenuInfo* menu);
void IMENUOpenPath(TRMenuInfo* menu, TRMenuEntry* entry);
void IMENUScrollToCurrent(TRMenuInfo* menu);
void IMENURepaint(TRMenuInfo* menu);
void IMENUShowBar(TRMenuInfo* menu, bool show);
RECT BarEntryRect(TRMenuInfo* menu, int index);
// The entry under a point of a bar or popup window (client coordinates) and its rectangle there.
TRMenuEntry* EntryAt(TRMenuInfo* menu, HWND window, POINT p, RECT* rect);
bool IsMenuWindow(TRMenuInfo* menu, HWND window);
void DrawDropMark(HDC dc, RECT r, int position);
// Dragging entries (MenuDrag.cpp): a press with Control starts a drag; true when taken.
bool DragPress(TRMenuInfo* menu, HWND window, POINT p, WPARAM keys);
bool DragMove(TRMenuInfo* menu, HWND window, POINT p);
bool DragRelease(TRMenuInfo* menu);
// Design-time selection (MenuDesigner.cpp).
// A press while the designer has armed a new menu bar or menu entry places it; true when placed.
bool PlaceArmed(TRMenuInfo* menu, HWND window, POINT p);
void IMENUSetCurrent(TRMenuInfo* menu, TRMenuEntry* entry, UINT event);
LRESULT BarKey(TRMenuInfo* menu, WPARAM key);
LRESULT PopupKey(TRMenuInfo* menu, TRMenuEntry* owner, WPARAM key);
void OpenCaptionEditor(TRMenuInfo* menu, TRMenuEntry* entry, char typed);
void CloseCaptionEditor(TRMenuInfo* menu);

// Run time (RunMenu.cpp).
void IMENUBuildWindowsMenu(TRForm* form);
void IMENUDestroyWindowsMenu(TRForm* form);
HMENU RunMenuOfParent(TRMenuInfo* menu, TRMenuEntry* entry);
// The Windows text of a command entry (label, tab, shortcut text) and its Windows flags.
void RunText(const TRMenuEntry* e, char* text, int size);
UINT RunFlags(const TRMenuEntry* e);
void AttachRunMenu(TRForm* form);
void RedrawRunMenu(TRForm* form);
