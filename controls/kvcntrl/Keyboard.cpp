// Keys at the base controls: Enter and Escape reach the form's default and cancel push
// buttons, Space presses buttons, Tab types into multi-line edits that expand tabs, and
// Enter opens or closes a combo box's list.
#include "BaseControl.h"

namespace {

// Set when a key-down was answered as a click: the character the same key makes must
// not reach the control as well (an Enter would otherwise also start a new line).
bool g_swallowCharacter = false;

bool TypesTabs(HCTL control) {
    ControlData data(control);
    return KindOf(control) == kEdit && IsRunMode() && data.Long(Field::kExpandTabs) && data.Long(Field::kMultiline);
}

// Draws the button pushed, fires Click and, for a push button, draws it released again;
// true when Click ran without error.
bool Press(HCTL control, HWND window, bool release) {
    SendMessageA(window, BM_SETSTATE, 1, 0);
    bool clicked = TRFireEvent(control, EventPos::kClick, nullptr) == 0;
    if (release) SendMessageA(window, BM_SETSTATE, 0, 0);
    return clicked;
}

}  // namespace

HCTL FindFormButton(HCTL control, int field) {
    for (HCTL c = TRGetControl(control, TRCTL_FIRSTINFORM); c; c = TRGetControl(c, TRCTL_NEXTINFORM))
        if (KindOfAnyControl(c) == kPushButton && ControlData(c).Long(field)) return c;
    return nullptr;
}

// A programmatic click (Enter, Escape, Space, access key) of a push button, with its data action
// when Click succeeded; anything else is not clicked and answers 0.
LRESULT ClickButton(HCTL control) {
    if (KindOfAnyControl(control) != kPushButton) return 0;
    if (Press(control, TRGetControlHwnd(control), true)) RunDataAction(control);
    return 1;
}

LRESULT KeyDown(HCTL control, HWND window, WPARAM key, LPARAM) {
    ControlKind kind = KindOf(control);
    switch (key) {
    case VK_TAB:
        // The character goes through the control's own processing, which fires KeyPress
        // with the code 9 as it does for every typed character.
        if (!TypesTabs(control)) return kNotHandled;
        SendMessageA(window, WM_CHAR, VK_TAB, 0);
        return 0;
    case VK_RETURN: {
        LRESULT clicked = ClickButton(kind == kPushButton ? control : FindFormButton(control, Field::kDefault));
        if (!clicked) return kNotHandled;
        g_swallowCharacter = true;
        return 0;
    }
    case VK_ESCAPE:
        if (!ClickButton(FindFormButton(control, Field::kCancel))) return kNotHandled;
        g_swallowCharacter = true;
        return 0;
    case VK_SPACE:
        // A push button pressed by Space is clicked as by Enter, data action included.
        if (kind == kPushButton) {
            ClickButton(control);
            return 0;
        }
        if (kind != kOptionButton && kind != kCheckBox) return kNotHandled;
        Press(control, window, false);
        return 0;
    default: return kNotHandled;
    }
}

LRESULT Character(HCTL control, HWND window, WPARAM code, LPARAM) {
    if (g_swallowCharacter && (code == '\r' || code == 27)) {
        g_swallowCharacter = false;
        return 0;
    }
    g_swallowCharacter = false;
    if (!IsRunMode()) return kNotHandled;
    ControlKind kind = KindOf(control);
    if (kind == kEdit && code == VK_TAB && !ControlData(control).Long(Field::kExpandTabs)) return 1;
    if (kind == kComboBox && code == '\r') {
        BOOL dropped = BOOL(SendMessageA(window, CB_GETDROPPEDSTATE, 0, 0));
        SendMessageA(window, CB_SHOWDROPDOWN, !dropped, 0);
        return 0;
    }
    // The arrow codes open a closed list; with the list open they take their usual way.
    if (kind == kComboBox && code >= 37 && code <= 40 && !SendMessageA(window, CB_GETDROPPEDSTATE, 0, 0)) {
        SendMessageA(window, CB_SHOWDROPDOWN, TRUE, 0);
        return 0;
    }
    return kNotHandled;
}

LRESULT WantsKey(HCTL control, WPARAM key) {
    ControlKind kind = KindOf(control);
    switch (key) {
    case VK_TAB: return TypesTabs(control) ? 1 : 0;
    case VK_RETURN: return kind == kPushButton || FindFormButton(control, Field::kDefault) ? 1 : 0;
    case VK_ESCAPE: return FindFormButton(control, Field::kCancel) ? 1 : 0;
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        return kind == kEdit || kind == kListBox || kind == kComboBox || kind == kVScroll || kind == kHScroll ? 1 : 0;
    default: return 0;
    }
}
