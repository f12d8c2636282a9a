// The designer's Edit commands while the property window holds the user: the text in its
// value field is what a person selected, so Cut, Copy, Paste, Delete and Undo act on that
// text and never on the selected controls.
#include "Designer.h"
#include "PropertyWindow.h"

namespace {

enum : UINT { kCopy = 26, kCut = 27, kPaste = 28, kUndo = 30, kDelete = 32 };
enum : UINT { kTargetPropertyWindow = 2 };

}  // namespace

INFOWINDOW* PropertyWindowEditTarget(TRForm* form, UINT target) {
    auto* window = static_cast<INFOWINDOW*>(form->instanceRecord ? form->instanceRecord->propertyWindow : nullptr);
    if (!window || !IsWindow(window->frame) || !IsWindow(window->edit)) return nullptr;
    return target == kTargetPropertyWindow ? window : nullptr;
}

bool PropertyWindowEditCommand(INFOWINDOW* window, UINT command, int* result) {
    *result = 1;
    switch (command) {
    case kCopy: SendMessageA(window->edit, WM_COPY, 0, 0); return true;
    case kCut: SendMessageA(window->edit, WM_CUT, 0, 0); return true;
    case kPaste: SendMessageA(window->edit, WM_PASTE, 0, 0); return true;
    case kUndo: SendMessageA(window->edit, EM_UNDO, 0, 0); return true;
    case kDelete: SendMessageA(window->edit, WM_KEYDOWN, VK_DELETE, 1); return true;
    default: return false;
    }
}

int PropertyWindowEditState(INFOWINDOW* window, UINT command) {
    DWORD start = 0, end = 0;
    switch (command) {
    case kCopy: case kCut: case kDelete:
        SendMessageA(window->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return start != end && (command == kCopy || !(GetWindowLongA(window->edit, GWL_STYLE) & ES_READONLY)) ? 1 : 0;
    case kPaste: return IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0;
    case kUndo: return SendMessageA(window->edit, EM_CANUNDO, 0, 0) ? 1 : 0;
    default: return -1;
    }
}
