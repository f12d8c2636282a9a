// Small window and rectangle helpers.
#include <utility>
#include "Engine.h"

extern "C" {

// The high bit of GetAsyncKeyState means the button is down at this moment, whatever messages are
// still queued. Left and middle held together give 1 | 4 = 5.
UINT GUIMouseButtonState(void) {
    UINT state = 0;
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) state |= 1;
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) state |= 2;
    if (GetAsyncKeyState(VK_MBUTTON) & 0x8000) state |= 4;
    return state;
}

UINT GUIShiftState(void) {
    UINT state = 0;
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) state |= 1;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) state |= 2;
    return state;
}

void GUISetRectSize(RECT* rectangle, int left, int top, int width, int height) {
    SetRect(rectangle, left, top, left + width, top + height);
}

void GUINormalizeRect(RECT* rectangle) {
    if (rectangle->left > rectangle->right) std::swap(rectangle->left, rectangle->right);
    if (rectangle->top > rectangle->bottom) std::swap(rectangle->top, rectangle->bottom);
}

// Right and bottom edges lie outside: for 0 to 10, x = 9 is in and x = 10 is not. A rectangle with
// swapped edges contains no point until GUINormalizeRect orders them.
int GUIPtInRect(const RECT* rectangle, POINT point) {
    return point.x >= rectangle->left && point.x < rectangle->right && point.y >= rectangle->top &&
           point.y < rectangle->bottom;
}

void GUIOffsetRect(RECT* rectangle, int dx, int dy) { OffsetRect(rectangle, dx, dy); }

void GUIBeep(void) { MessageBeep(0); }

// GetParent also yields the owner of a popup, so the walk can pass from a dialog to its owner
// window.
void GUIEnableWindowChain(HWND window, BOOL enable) {
    for (; window; window = GetParent(window)) EnableWindow(window, enable);
}

}  // extern "C"
