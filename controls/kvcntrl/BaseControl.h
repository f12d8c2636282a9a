// What the parts of the base control procedure share: the message handlers each file
// offers and the small helpers they all use.
#pragma once
#include "Models.h"
#include "kvservices.h"

LRESULT CALLBACK BaseControlProc(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The engine's default processing of a message.
inline LRESULT Default(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return TRDefControlProc(control, window, message, wParam, lParam);
}

// Answer of a handler that leaves the message to the default processing.
constexpr LRESULT kNotHandled = -1;

// The engine's control messages used here.
enum ControlMessage : UINT {
    kMsgCreated = 0x1000, kMsgInitialise = 0x1002, kMsgGetProperty = 0x1003, kMsgCheckProperty = 0x1004,
    kMsgSetProperty = 0x1005, kMsgPasteQuery = 0x100A, kMsgPaste = 0x100B, kMsgCopy = 0x100C,
    kMsgAccessKey = 0x100D, kMsgMethod = 0x1011, kMsgPalette = 0x101C, kMsgHelp = 0x1022, kMsgDefaultSize = 0x1023,
    kMsgWantsKey = 0x1027, kMsgDataNotice = 0x102B, kMsgWindowStyle = 0x1200, kMsgEnter = 0x1215,
    kMsgEscape = 0x1216, kMsgTakeFocus = 0x1218, kMsgDrawItem = 0x202B, kMsgCommand = 0x2111,
    kMsgHScroll = 0x2114, kMsgVScroll = 0x2115,
};

bool IsRunMode();
bool HasWindow(HCTL control);
void Invalidate(HCTL control);
void InvalidateAndUpdate(HCTL control);
void Recreate(HCTL control);
int ControlWidth(HCTL control);
int ControlHeight(HCTL control);
void SetControlRect(HCTL control, int left, int top, int width, int height);

// Lifecycle (ControlProc.cpp).
void InitialiseControl(HCTL control);
void CompleteWindowStyle(HCTL control, CREATESTRUCTA* creation);
void WindowCreated(HCTL control);
void WindowDestroyed(HCTL control);

// Properties (PropertyGet.cpp, PropertySet.cpp).
LRESULT GetProperty(HCTL control, UINT position, void* value);
LRESULT SetProperty(HCTL control, HWND window, UINT position, LPARAM value);
LRESULT CheckProperty(HCTL control, UINT position, LPARAM value);
void ClearOptionGroup(HCTL control);
void SetListItemHeight(HCTL control);
void ApplyEditLimits(HCTL control);
void ResizeLabel(HCTL control);
int EditMinimumHeight(HCTL control);

// Colours (Colours.cpp).
COLORREF TranslateColour(COLORREF colour);
COLORREF DisabledTextColour(COLORREF back);
COLORREF BackColour(HCTL control);
COLORREF ForeColour(HCTL control);
HBRUSH ComboBrush(HCTL control);
void DeleteComboBrush(HCTL control);
COLORREF ContainerBackColour(HCTL control);

// Painting (DrawItem.cpp, FramePainting.cpp, Images.cpp).
LRESULT DrawItem(HCTL control, const DRAWITEMSTRUCT* item);
LRESULT PaintFrame(HCTL control, HWND window, HDC given);
LRESULT PaintImage(HCTL control, HWND window, HDC context);

// Input and commands (Keyboard.cpp, Commands.cpp).
LRESULT KeyDown(HCTL control, HWND window, WPARAM key, LPARAM lParam);
LRESULT Character(HCTL control, HWND window, WPARAM code, LPARAM lParam);
LRESULT WantsKey(HCTL control, WPARAM key);
LRESULT ClickButton(HCTL control);
HCTL FindFormButton(HCTL control, int field);
LRESULT CommandNotice(HCTL control, HWND window, WPARAM wParam);
LRESULT ScrollNotice(HCTL control, HWND window, WPARAM wParam);
LRESULT StandardMethod(HCTL control, WPARAM method, LPARAM arguments);
LRESULT PasteQuery(HCTL control);
LRESULT Paste(HCTL control, LPARAM format);
LRESULT Copy(HCTL control, HWND window);
bool HasPicture(ControlKind kind);
// The position of the kind's Picture property.
UINT PicturePosition(ControlKind kind);
LRESULT PaletteQuery(HCTL control, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HelpContext(HCTL control, WPARAM request);
LRESULT DefaultSize(HCTL control);

// Data binding (DataActions.cpp).
// A clicked push button's DataAction on the data control its DataSource names.
LRESULT RunDataAction(HCTL button);
// Frees the bookmark a push button keeps.
void ForgetBookmark(HCTL button);
// A list box's answer to its data control's notice 0x102B (lParam the binding block).
LRESULT RefillFromData(HCTL list, HWND window, LPARAM record);
