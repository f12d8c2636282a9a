// What a key pressed on a form does before it reaches a control: F1 help, Tab and the
// arrow keys along the tab order (or moving the selection at design time), access keys
// marked with "&" in captions, Enter and Escape for the default and cancel push buttons.
#include <cctype>
#include <cstring>
#include "Engine.h"

namespace {

bool IsDesign(HCTL object) { return object->form->mode != kModeRun; }
bool IsArrow(WPARAM key) { return key >= VK_LEFT && key <= VK_DOWN; }
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool IsPushButton(HCTL object) {
    const char* name = IOBJGetClassName(object);
    return strcmp(name, "KVPushButton") == 0 || strcmp(name, "TRPushButton") == 0;
}

// Enter and Escape go to the first push button; its module knows whether it is the
// default (0x1215) or the cancel (0x1216) button.
int PushButtonKey(TRForm* form, WPARAM key) {
    for (int i = 1; i < form->objectCount; ++i)
        if (IsPushButton(form->objects[i]))
            return int(TRSendControlMsg(form->objects[i], key == VK_RETURN ? 0x1215 : 0x1216, 0, 0));
    return 0;
}

int MoveSelection(HCTL object, WPARAM key) {
    TRForm* form = object->form;
    int dx = form->snapToGrid ? form->gridWidth : 1, dy = form->snapToGrid ? form->gridHeight : 1;
    if (dx <= 0) dx = 1;
    if (dy <= 0) dy = 1;
    switch (key) {
    case VK_LEFT: IOBJMoveObjects(form, -dx, 0); break;
    case VK_UP: IOBJMoveObjects(form, 0, -dy); break;
    case VK_RIGHT: IOBJMoveObjects(form, dx, 0); break;
    default: IOBJMoveObjects(form, 0, dy); break;
    }
    TRInternalCallback(form->instance, form, 419, LPARAM(object));
    return 1;
}

HCTL ObjectOfFocus() {
    HWND focus = GetFocus();
    HCTL object = focus ? IDSGNLookup(nullptr, focus) : nullptr;
    return object && object->form->mode == kModeRun ? object : nullptr;
}

struct HelpContext {
    char file[64];
    HWND window;
    HCTL object;
} g_help;

UINT HelpIdOutwards(HCTL object) {
    for (HCTL up = object; up; up = up->parent)
        if (UINT id = IOBJGetHelpId(up)) return id;
    return 0;
}

}  // namespace

extern "C" {

HCTL IOBJCanAccessObject(HCTL object, int character) {
    if (!object || !(object->cls->model.flags & MODEL_MNEMONIC) || !object->window) return nullptr;
    char caption[256];
    GetWindowTextA(object->window, caption, sizeof caption);
    int wanted = std::toupper(character & 0xFF);
    for (const char* c = strchr(caption, '&'); c && c[1]; c = strchr(c + 2, '&'))
        if (c[1] != '&' && std::toupper(static_cast<unsigned char>(c[1])) == wanted) return object;
    return nullptr;
}

int TRProcessTabs(HCTL object, WPARAM key) {
    TRForm* form = object->form;
    bool forward = !ShiftHeld();
    if (IsDesign(object)) {
        HCTL next = IOBJGetNextTabObject(form, object, forward, TRUE, nullptr);
        for (int i = 1; i < form->objectCount; ++i)
            if (form->objects[i] != next && IOBJIsSelected(form->objects[i])) IOBJSetSelected(form->objects[i], FALSE);
        if (next && !IOBJIsSelected(next)) IOBJSetSelected(next, TRUE);
        TRInternalCallback(form->instance, form, 402, 0);
        return 1;
    }
    HCTL next = key == VK_TAB ? IOBJGetNextTabObject(form, object, forward, TRUE, nullptr)
                              : IOBJGetNextTabObject(form, object, key == VK_RIGHT || key == VK_DOWN, FALSE,
                                                     object->parent);
    if (next && IOBJIsTabStopAvailable(next)) SetFocus(next->window);
    return 0;
}

int IOBJHandleSpecialKey(HCTL object, WPARAM key) {
    if (!object) return 0;
    if (IsDesign(object)) {
        if (key == VK_TAB) return TRProcessTabs(object, key);
        return IsArrow(key) ? MoveSelection(object, key) : 0;
    }
    if (key == VK_TAB || IsArrow(key)) return TRProcessTabs(object, key);
    if (key == VK_RETURN || key == VK_ESCAPE) return PushButtonKey(object->form, key);
    return 0;
}

int TRProcessAccessKeys(HCTL object, UINT message, WPARAM key) {
    TRForm* form = object->form;
    // The key is a virtual-key code; only a key that types a character is an access key
    // (F4 has the code of 's', and Alt+F4 must not click a button captioned "&Say").
    WPARAM character = MapVirtualKeyA(UINT(key), MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
    if (!character) return 0;
    for (int i = 1; i < form->objectCount; ++i) {
        HCTL candidate = form->objects[i];
        if (!TRSendControlMsg(candidate, 0x1026, character, 0) || message != WM_SYSKEYDOWN) continue;
        // A control that cannot take the focus (a label) passes it to the next in tab order.
        HCTL target = (candidate->cls->model.flags & MODEL_FOCUS)
                          ? candidate
                          : IOBJGetNextTabObject(form, candidate, TRUE, TRUE, nullptr);
        if (!target || !IOBJIsTabStopAvailable(target)) continue;
        SetFocus(target->window);
        TRSendControlMsg(target, 0x100D, key, 0);
        return 1;
    }
    return 0;
}

int TRProcessKeyboard(HCTL object, HWND window, UINT message, WPARAM key, LPARAM) {
    if (!object) return 0;
    bool menuObject = ObjectClassIndex(object) == kClassMenuBar;
    if (!IsDesign(object) && IMENUProcessAccelerator(object->form, message, key)) return 1;
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        return !menuObject && !IsDesign(object) ? TRProcessAccessKeys(object, message, key) : 0;
    if (message != WM_KEYDOWN && message != WM_KEYUP) return 0;
    if (key == VK_F1) {
        if (message != WM_KEYDOWN) return 0;
        TRSetHelpContext(window, nullptr, object);
        TRProcessHelp(object);
        return 1;
    }
    if (menuObject) return 0;
    if (key == VK_TAB || IsArrow(key)) {
        // At run time the control is asked first: a multi-line edit that expands tabs keeps
        // its Tab, a list keeps its arrow keys, and only a key the control leaves moves the
        // focus. At design time the key moves the selection whatever the control wants.
        if (!IsDesign(object)) {
            if (LRESULT wanted = TRSendControlMsg(object, 0x1027, key, 0)) return int(wanted);
            return IOBJHandleSpecialKey(object, key);
        }
        IOBJHandleSpecialKey(object, key);
        return int(TRSendControlMsg(object, 0x1027, key, 0));
    }
    if (key == VK_DELETE && IsDesign(object)) return IDSGNDeleteSelection(object->form);
    if (key == VK_DELETE || key == VK_RETURN || key == VK_ESCAPE || key == 0x03 || key == 0x2B)
        return int(TRSendControlMsg(object, 0x1027, key, 0));
    return 0;
}

int IOBJProcessEditKeys(HWND window, UINT message, WPARAM key) {
    if (message != WM_KEYDOWN) return 0;
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key == VK_INSERT && control) return SendMessageA(window, WM_COPY, 0, 0), 1;
    if (key == VK_INSERT && ShiftHeld()) return SendMessageA(window, WM_PASTE, 0, 0), 1;
    if (key != VK_DELETE) return 0;
    DWORD start = 0, end = 0;
    SendMessageA(window, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (start == end) SendMessageA(window, EM_SETSEL, start, start + 1);
    SendMessageA(window, EM_REPLACESEL, TRUE, LPARAM(""));
    return 1;
}

void TRSetHelpContext(HWND window, const char* helpFile, HCTL object) {
    MEMCopyStringN(g_help.file, helpFile ? helpFile : "", sizeof g_help.file);
    g_help.window = window;
    HCTL chosen = ObjectOfFocus();
    if (!chosen) chosen = object;
    HCTL stored = g_help.object;
    g_help.object = object;
    if (!chosen && !stored) {
        if (auto* form = static_cast<TRForm*>(IOBJFindOwnerFromWindow(window)))
            TRRaiseMessage(form->instance, form, 90, 900202, 0, 0);
        return;
    }
    if (chosen && IsDesign(chosen)) {
        if (UINT_PTR context = TRVBX_Help(chosen, 2, 0))
            TRRaiseMessage(chosen->form->instance, chosen->form, 90, LPARAM(context), 0, 0);
    }
}

// At run time the form's help file opens at the help id of the focused object or of its
// nearest container that has one, else at its contents.
void TRProcessHelp(HCTL object) {
    if (!object) return;
    TRForm* form = object->form;
    if (IsDesign(object)) {
        TRVBX_Help(object, 2, 0);
        return;
    }
    if (!form->helpFile[0]) return;
    HWND window = ObjectClassIndex(object) == kClassForm ? form->surface : object->window;
    HCTL focused = ObjectOfFocus();
    UINT id = HelpIdOutwards(focused ? focused : object);
    WinHelpA(window, form->helpFile, id ? HELP_CONTEXT : HELP_CONTENTS, id);
}

}  // extern "C"
