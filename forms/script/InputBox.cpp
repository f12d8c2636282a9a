// The engine's InputBox for scripts: a prompt, a title, a default text and an optional
// position, answered by dialog 172 of the engine library.
#include <cstring>
#include <string>
#include "ScriptBridge.h"

namespace {

// Turns the variants of a script call into a fixed record, runs a modal dialog on it and hands the
// typed text back as a String variant. APIInputBoxOptParam drives this: it fills the record,
// disables the task's windows, shows the dialog and clears the arguments. APIInputBoxDlgProc
// shares only the record with it, so text goes in and comes out through those arrays.
constexpr uint16_t kVtInteger = 2, kVtLong = 3, kVtString = 8;
constexpr int kPromptItem = 1024, kAnswerItem = 1023;

// What the dialog shows and what it answers; -1 places it by the screen.
struct InputBoxRecord {
    char prompt[272];
    char title[256];
    char defaultText[256];
    char result[256];
    int x, y;
};

// The variant must already be known to be a String, because its text word is read without a check
// of the type.
std::string TextOf(const ZEL_VARIANT& variant) {
    auto text = static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant.value.bstr));
    return text ? std::string(text, ZelStringLen(text)) : std::string();
}

// A missing or non-String argument leaves the place as it was; in the zeroed record that is an
// empty text, which the dialog procedure skips.
void TakeText(char* place, size_t size, const ZEL_VARIANT* argument) {
    if (!argument || argument->type != kVtString) return;
    MEMCopyStringN(place, TextOf(*argument).c_str(), UINT(size));
}

// Only Integer and Long positions count; anything else centres the dialog.
int Position(const ZEL_VARIANT* argument) {
    if (!argument) return -1;
    if (argument->type == kVtInteger) return argument->value.i2;
    if (argument->type == kVtLong) return argument->value.i4;
    return -1;
}

void PlaceDialog(HWND dialog, const InputBoxRecord& record) {
    RECT bounds;
    GetWindowRect(dialog, &bounds);
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    int x = record.x >= 0 ? record.x : (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    // Each axis falls back on its own. On a screen 1080 high, a dialog 180 high gets 360 - 60 =
    // 300 as its top edge.
    int y = record.y >= 0 ? record.y : GetSystemMetrics(SM_CYSCREEN) / 3 - height / 3;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The form's own window is preferred and its surface comes second. IsWindow drops handles whose
// window is gone, and a null result leaves the dialog without an owner.
HWND OwnerOfEvent(TRMacroEngine* engine) {
    IObject* object = engine ? engine->currentEventObject : nullptr;
    if (!object || !object->form) return nullptr;
    TRForm* form = object->form;
    if (form->objectCount > 0 && form->objects[0] && IsWindow(form->objects[0]->window)) return form->objects[0]->window;
    return IsWindow(form->surface) ? form->surface : nullptr;
}

ZEL_VARIANT StringVariant(const char* text) {
    ZEL_VARIANT v;
    ZelVariantInit(&v);
    v.type = kVtString;
    v.value.bstr = ZelPointerToEngineAddress(ZelAllocString(text));
    return v;
}

}  // namespace

extern "C" {

INT_PTR CALLBACK APIInputBoxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<InputBoxRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        // DWLP_USER is still empty at this message, so the record comes from lParam and is stored
        // for the messages that follow.
        record = reinterpret_cast<InputBoxRecord*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (record) {
            if (record->prompt[0]) SetDlgItemTextA(dialog, kPromptItem, record->prompt);
            if (record->title[0]) SetWindowTextA(dialog, record->title);
            if (record->defaultText[0]) SetDlgItemTextA(dialog, kAnswerItem, record->defaultText);
            PlaceDialog(dialog, *record);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (!record) {
                // Any code but IDOK makes the caller answer with an empty text.
                EndDialog(dialog, 3);
                return TRUE;
            }
            GetDlgItemTextA(dialog, kAnswerItem, record->result, sizeof record->result);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// The arguments are cleared on both ways out, so their values are gone after the call. Cancel
// gives an empty String, while a prompt that cannot be shown gives Empty.
ZEL_VARIANT* APIInputBoxOptParam(ZEL_VARIANT* out, ZEL_VARIANT* prompt, ZEL_VARIANT* title, ZEL_VARIANT* defaultText,
                                 ZEL_VARIANT* x, ZEL_VARIANT* y) {
    ZelVariantInit(out);
    ZEL_VARIANT* arguments[] = {prompt, title, defaultText, x, y};
    if (!prompt || prompt->type < 2 || prompt->type > 8) {
        for (ZEL_VARIANT* argument : arguments)
            if (argument) ZelVariantClear(argument);
        return out;   // Empty: nothing that could be asked
    }
    auto* record = new InputBoxRecord{};
    ZEL_VARIANT text;
    ZelVariantInit(&text);
    // The conversion goes into a local variant, so a numeric prompt can be shown too; title and
    // default text count only when they are Strings already.
    ZelVariantChangeType(&text, prompt, 0, kVtString);
    TakeText(record->prompt, sizeof record->prompt, &text);
    ZelVariantClear(&text);
    TakeText(record->title, sizeof record->title, title);
    TakeText(record->defaultText, sizeof record->defaultText, defaultText);
    record->x = Position(x);
    record->y = Position(y);

    TRMacroEngine* engine = CurrentMacroEngine();
    if (engine) TREnableTaskWindows(engine->instance, FALSE);
    INT_PTR pressed = DialogBoxParamA(GUIGetInstance(), MAKEINTRESOURCEA(172), OwnerOfEvent(engine), APIInputBoxDlgProc,
                                      LPARAM(record));
    // This must match the disabling call above, or the task's windows would stay disabled after
    // the dialog closes.
    if (engine) TREnableTaskWindows(engine->instance, TRUE);

    for (ZEL_VARIANT* argument : arguments)
        if (argument) ZelVariantClear(argument);
    *out = StringVariant(pressed == IDOK ? record->result : "");
    // The record goes only after the answer has been made from its result array.
    delete record;
    return out;
}

}  // extern "C"
