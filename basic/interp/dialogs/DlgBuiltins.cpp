// The Dlg built-ins: a dialog function reads and changes the controls of the dialog it
// serves. A control is named by its identifier (a String) or by its number in the
// dialog's identifier list; an option group's name stands for its buttons.
#include <cstring>
#include "Arrays.h"
#include "BasicStrings.h"
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DialogFunction.h"
#include "EngineAddress.h"
#include "PictureControl.h"

namespace {

// A resolved identifier: one control, or an option group (its buttons from `control` on).
struct DlgTarget {
    // Filled by Resolve, and to be read only after it returned true; control points into the
    // record's list, so it holds while that list is not resized.
    ActiveDialog* node = nullptr;
    DialogControl* control = nullptr;
    bool group = false;
    int number = 0;   // the position in the identifier list
    // For a group this is the first button's window.
    HWND Window() const { return GetDlgItem(node->window, control->id); }
};

// A dialog that has been closed or whose window is gone counts as none. The error is already
// raised when null comes back, so callers just return.
ActiveDialog* ServedOrRaise(zelContext* context) {
    ActiveDialog* node = ServedDialogOf(context);
    if (!node || node->closed || !IsWindow(node->window)) {
        RaiseError(context, kErrDlgNoActive);
        return nullptr;
    }
    return node;
}

// The entry's meaning: a group gives its first option button, a refused name 141.
bool TargetAtEntry(zelContext* context, DlgTarget* target, size_t entry) {
    DialogRecord& record = *target->node->record;
    const std::string& name = record.identifiers[entry];
    target->number = static_cast<int>(entry);
    // The mark is tested before the control is looked up, so such an entry is refused by number as
    // well as by name.
    if (!name.empty() && name[0] == '#') {
        RaiseError(context, kErrDlgNotForControl);
        return false;
    }
    target->group = !name.empty() && name[0] == '@';
    target->control = ControlAtEntry(record, entry);
    // A group must begin at an option button; one that does not, or has no control, gives
    // kErrDlgNotForControl, while a plain name without a control gives kErrDlgControlNotFound.
    if (!target->control || (target->group && target->control->kind != kCtlOptionButton)) {
        RaiseError(context, target->group ? kErrDlgNotForControl : kErrDlgControlNotFound);
        return false;
    }
    return true;
}

bool Resolve(zelContext* context, const ZEL_VARIANT* identifier, DlgTarget* target) {
    target->node = ServedOrRaise(context);
    if (!target->node) return false;
    DialogRecord& record = *target->node->record;
    // A String is taken as a name and never as a number, so "2" looks for an identifier spelled 2.
    if (identifier && identifier->type == kVtString) {
        int entry = FindIdentifierEntry(record, BstrText(identifier->value.bstr));
        if (entry >= 0) return TargetAtEntry(context, target, static_cast<size_t>(entry));
        RaiseError(context, kErrDlgControlNotFound);
        return false;
    }
    ZEL_VARIANT number{};
    // Null, a failed conversion, a negative number and one past the list all end in the same
    // error, so the index below is in range.
    if (!identifier || ZelVariantChangeType(&number, identifier, 0, kVtInteger) != 0 || number.value.i2 < 0 ||
        static_cast<size_t>(number.value.i2) >= record.identifiers.size()) {
        RaiseError(context, kErrDlgControlNotFound);
        return false;
    }
    return TargetAtEntry(context, target, static_cast<size_t>(number.value.i2));
}

// The option buttons of the target's group (one control when it is no group).
std::vector<DialogControl*> Members(const DlgTarget& t) {
    std::vector<DialogControl*> members{t.control};
    if (!t.group) return members;
    DialogRecord& record = *t.node->record;
    // Walks on from the group's first button while kind and field stay the same, the rule by which
    // BuildDialogTemplate splits groups. With fields 4, 4, 6 the first group has two members.
    for (size_t i = static_cast<size_t>(t.control - record.controls.data()) + 1;
         i < record.controls.size() && record.controls[i].kind == kCtlOptionButton &&
         record.controls[i].field == t.control->field; ++i)
        members.push_back(&record.controls[i]);
    return members;
}

// Shown by its own style, whether or not the dialog is visible yet.
bool IsShown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

bool IsList(const DialogControl& c) { return c.kind == kCtlListBox || c.kind == kCtlComboBox; }
std::string ItemText(HWND window, bool list, LRESULT index) {
    LRESULT length = SendMessageA(window, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, index, 0);
    if (length <= 0) return {};
    // One byte more than the length, for the terminating zero the message writes; the resize below
    // drops it again. A bad index answers with a negative length and has returned already.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(window, list ? LB_GETTEXT : CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// The one control a statement needs: an option group is refused.
bool ResolveSingle(zelContext* context, const ZEL_VARIANT* identifier, DlgTarget* t) {
    if (!Resolve(context, identifier, t)) return false;
    if (t->group) {
        RaiseError(context, kErrDlgNotForControl);
        return false;
    }
    return true;
}

void SetEnabled(const DlgTarget& t, bool enable) {
    for (DialogControl* c : Members(t)) EnableWindow(GetDlgItem(t.node->window, c->id), enable);
}

void SetVisible(const DlgTarget& t, bool show) {
    for (DialogControl* c : Members(t)) {
        HWND window = GetDlgItem(t.node->window, c->id);
        ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        RECT r;
        // The window rectangle comes in screen coordinates, while invalidating works in the
        // dialog's client coordinates. Mapping two points converts both corners; 5 more pixels on
        // each side make (10, 10, 60, 30) into (5, 5, 65, 35).
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, t.node->window, reinterpret_cast<POINT*>(&r), 2);
        InflateRect(&r, 5, 5);
        InvalidateRect(t.node->window, &r, TRUE);
    }
}

}  // namespace

int16_t DlgControlId(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    // 0 is also the number of the first entry, so only the raised error tells a failure.
    return Resolve(context, identifier, &t) ? static_cast<int16_t>(t.number) : 0;
}

void DlgEnableStatement(zelContext* context, ZEL_VARIANT* identifier, int32_t state) {
    DlgTarget t;
    // Only the low 16 bits of the state count, so 0x10000 disables.
    if (Resolve(context, identifier, &t)) SetEnabled(t, static_cast<int16_t>(state) != 0);
}

int16_t DlgEnableFunction(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    return Resolve(context, identifier, &t) && IsWindowEnabled(t.Window()) ? -1 : 0;
}

void DlgEnableToggle(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    // The first button decides for a group: buttons in mixed states all end up the same.
    if (Resolve(context, identifier, &t)) SetEnabled(t, !IsWindowEnabled(t.Window()));
}

void DlgFocusStatement(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    if (!Resolve(context, identifier, &t)) return;
    DialogControl* target = t.control;
    // In a group the focus goes to the selected button, or to the first when none is selected.
    if (t.group)
        for (DialogControl* c : Members(t))
            if (c->selected) target = c;
    HWND window = GetDlgItem(t.node->window, target->id);
    // The move is the function's own doing: the focus hook does not report it.
    if (t.node->function) t.node->function->focusId = target->id;
    // Windows gives no focus to a child of a disabled dialog, so the dialog is enabled for the
    // move and put back afterwards.
    bool wasEnabled = IsWindowEnabled(t.node->window);
    EnableWindow(t.node->window, TRUE);
    // Before the dialog is shown the focus is only noted; it is set when it appears.
    bool focused = (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(window);
    if (focused && IsWindowVisible(t.node->window)) {
        SetFocus(window);
        // SetFocus can be refused or its effect undone, so the outcome is read back.
        focused = GetFocus() == window;
    }
    if (!wasEnabled) EnableWindow(t.node->window, FALSE);
    if (!focused) RaiseError(context, kErrDlgFocus);
}

ZEL_STRING_DESCR DlgFocusFunction(zelContext* context) {
    ActiveDialog* node = ServedOrRaise(context);
    if (!node) return {};
    uint16_t id = node->function ? node->function->focusId : 0;
    for (const DialogControl& c : node->record->controls)
        if (c.id == id && id != 0) return StringResult(context, IdentifierOf(*node->record, c));
    return {};
}

void DlgListBoxArrayStatement(zelContext* context, ZEL_VARIANT* identifier, ZEL_ARRAY_DESCR* array) {
    DlgTarget t;
    if (!ResolveSingle(context, identifier, &t)) return;
    if (!IsList(*t.control)) {
        RaiseError(context, kErrDlgNotForControl);
        return;
    }
    bool list = t.control->kind == kCtlListBox;
    HWND window = t.Window();
    // Emptied before the array is examined: an array without elements leaves an empty list and no
    // error, and one with several dimensions raises the error over an already empty list.
    SendMessageA(window, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    ZEL_ARRAY_INFO info{};
    if (!array || !array->block || ZelGetArrayInfo(array, &info, sizeof info) != 0 || info.dimensions == 0) return;
    if (info.dimensions > 1) {
        RaiseError(context, kErrDlgIllegalCall);
        return;
    }
    auto* element = static_cast<const ZEL_STRING_DESCR*>(engine::PointerAt(info.first));
    for (uint16_t i = 0; i < info.count; ++i) {
        // The copy supplies the terminating zero the message needs; a zero inside the text would
        // end the entry early.
        std::string text(TextOf(&element[i]));
        LRESULT answer = SendMessageA(window, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (answer == LB_ERRSPACE || answer == CB_ERRSPACE) {
            RaiseError(context, kErrDlgNoMemory);
            return;
        }
    }
}

int16_t DlgListBoxCount(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    if (!ResolveSingle(context, identifier, &t)) return 0;
    if (!IsList(*t.control)) {
        RaiseError(context, kErrDlgNotForControl);
        return 0;
    }
    LRESULT count = SendMessageA(t.Window(), t.control->kind == kCtlListBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    return static_cast<int16_t>(count < 0 ? 0 : count);
}

int16_t DlgListBoxArrayFunction(zelContext* context, ZEL_VARIANT* identifier, ZEL_ARRAY_DESCR* array) {
    // This call makes all the checks on the control, so the second Resolve below repeats a lookup
    // that has just succeeded and its answer is not tested.
    int16_t count = DlgListBoxCount(context, identifier);
    if (ErrorRaised(context) || !array) return 0;
    DlgTarget t;
    Resolve(context, identifier, &t);
    bool list = t.control->kind == kCtlListBox;
    ZEL_ARRAY_INFO info{};
    bool hasInfo = array->block && ZelGetArrayInfo(array, &info, sizeof info) == 0;
    if (hasInfo && info.dimensions > 1) {
        RaiseError(context, kErrDlgIllegalCall);
        return 0;
    }
    if (array->flags & kArrayDynamic) {
        // A dynamic array keeps its lower bound if it has one dimension, otherwise it starts at 0:
        // lower bound 1 and 3 entries give 1 to 3.
        int16_t bounds[2] = {0, 0};
        if (hasInfo && info.dimensions == 1) ZelGetArrayBounds(array, bounds, 2);
        bounds[1] = static_cast<int16_t>(bounds[0] + count - 1);
        // With no entries the upper bound would fall below the lower, so the array is left as it
        // is.
        if (count > 0) {
            int16_t status = ZelRedim(reinterpret_cast<ZEL_INSTANCE>(context->GetInstance()), array, bounds, 1, 0);
            if (status != 0) {
                RaiseError(context, status);
                return 0;
            }
        }
        hasInfo = ZelGetArrayInfo(array, &info, sizeof info) == 0;
    }
    // A fixed array has to have room for the entries already; if it is too small nothing is
    // copied, yet the count is returned along with the error. A larger one keeps its surplus
    // elements.
    if (!hasInfo || info.count < count) {
        if (count > 0) RaiseError(context, kErrDlgSubscript);
        return count;
    }
    auto* element = static_cast<ZEL_STRING_DESCR*>(engine::PointerAt(info.first));
    HWND window = t.Window();
    for (int16_t i = 0; i < count; ++i) {
        std::string text = ItemText(window, list, i);
        // The element owns its old text, which must be freed before the descriptor is overwritten.
        ZelFreeDescr(&element[i]);
        element[i] = StringResult(context, text);
    }
    return count;
}

void DlgSetPictureStatement(zelContext* context, ZEL_VARIANT* identifier, ZEL_STRING_DESCR* name, int32_t type) {
    DlgTarget t;
    if (!ResolveSingle(context, identifier, &t)) return;
    if (t.control->kind != kCtlPicture) {
        RaiseError(context, kErrDlgNotForControl);
        return;
    }
    std::string file(TextOf(name));
    // SendMessage returns after the window has handled the load, so the local string lives long
    // enough. Any answer but 0 is taken as a failed load.
    if (SendMessageA(t.Window(), kPictureLoadMessage, static_cast<WPARAM>(type & 0xFFFF),
                     reinterpret_cast<LPARAM>(file.c_str())) != 0)
        RaiseError(context, kErrDlgMissingPicture);
}

void DlgTextStatement(zelContext* context, ZEL_VARIANT* identifier, ZEL_STRING_DESCR* text) {
    DlgTarget t;
    if (!ResolveSingle(context, identifier, &t)) return;
    std::string value(TextOf(text));
    HWND window = t.Window();
    if (IsSelectList(*t.control)) {
        bool list = t.control->kind == kCtlListBox;
        // Searches from the top for an item that begins with the text, ignoring case; without a
        // match the selection stays and no error is raised.
        SendMessageA(window, list ? LB_SELECTSTRING : CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(value.c_str()));
        return;
    }
    SetWindowTextA(window, value.c_str());
    // A text the function set itself is no change to report.
    if (HoldsText(*t.control)) {
        t.control->keptText = value;
        t.control->hasKeptText = true;
    }
}

ZEL_STRING_DESCR DlgTextFunction(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    if (!ResolveSingle(context, identifier, &t)) return {};
    HWND window = t.Window();
    if (IsSelectList(*t.control)) {
        bool list = t.control->kind == kCtlListBox;
        LRESULT selection = SendMessageA(window, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        return selection < 0 ? ZEL_STRING_DESCR{} : StringResult(context, ItemText(window, list, selection));
    }
    return StringResult(context, WindowTextOf(window));
}

void DlgValueStatement(zelContext* context, ZEL_VARIANT* identifier, int32_t value) {
    DlgTarget t;
    if (!Resolve(context, identifier, &t)) return;
    int16_t v = static_cast<int16_t>(value);
    DialogControl& c = *t.control;
    HWND window = t.Window();
    if (t.group) {
        std::vector<DialogControl*> members = Members(t);
        // Positions count from 0, so three buttons take 0 to 2; -1 is refused here, though
        // DlgValueFunction returns it when none is checked.
        if (v < 0 || static_cast<size_t>(v) >= members.size()) {
            RaiseError(context, kErrDlgSubscript);
            return;
        }
        // BM_SETCHECK does not clear the other buttons of a group, so each is set in turn. The
        // selected flags move along because DlgFocusStatement reads them.
        for (size_t i = 0; i < members.size(); ++i) {
            members[i]->selected = i == static_cast<size_t>(v);
            SendMessageA(GetDlgItem(t.node->window, members[i]->id), BM_SETCHECK,
                         members[i]->selected ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    } else if (c.kind == kCtlCheckBox) {
        if (v == -1) {
            // An ordinary check box cannot show the third state, so its style is changed first; it
            // is not changed back by a later 0 or 1.
            SendMessageA(window, BM_SETSTYLE, BS_AUTO3STATE, FALSE);
            SendMessageA(window, BM_SETCHECK, BST_INDETERMINATE, 0);
        } else if (v == 0 || v == 1) {
            SendMessageA(window, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
        } else {
            RaiseError(context, kErrDlgIllegalCall);
        }
    } else if (IsList(c)) {
        bool list = c.kind == kCtlListBox;
        LRESULT answer = SendMessageA(window, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(v), 0);
        // -1 clears the selection, and the control answers that with an error code although it
        // worked.
        if (answer < 0 && v != -1) RaiseError(context, kErrDlgIllegalCall);
    } else {
        RaiseError(context, kErrDlgNotForControl);
    }
}

int16_t DlgValueFunction(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    if (!Resolve(context, identifier, &t)) return 0;
    DialogControl& c = *t.control;
    HWND window = t.Window();
    if (t.group) {
        std::vector<DialogControl*> members = Members(t);
        // Asks the windows rather than the selected flags, and gives the position within the
        // group, or -1 when no button is checked.
        for (size_t i = 0; i < members.size(); ++i)
            if (SendMessageA(GetDlgItem(t.node->window, members[i]->id), BM_GETCHECK, 0, 0) == BST_CHECKED)
                return static_cast<int16_t>(i);
        return -1;
    }
    if (c.kind == kCtlCheckBox) {
        LRESULT state = SendMessageA(window, BM_GETCHECK, 0, 0);
        return state == BST_INDETERMINATE ? -1 : state == BST_CHECKED ? 1 : 0;
    }
    if (IsList(c)) {
        LRESULT selection = SendMessageA(window, c.kind == kCtlListBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        return static_cast<int16_t>(selection < 0 ? -1 : selection);
    }
    RaiseError(context, kErrDlgNotForControl);
    return 0;
}

void DlgVisibleStatement(zelContext* context, ZEL_VARIANT* identifier, int32_t state) {
    DlgTarget t;
    if (Resolve(context, identifier, &t)) SetVisible(t, static_cast<int16_t>(state) != 0);
}

int16_t DlgVisibleFunction(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    return Resolve(context, identifier, &t) && IsShown(t.Window()) ? -1 : 0;
}

void DlgVisibleToggle(zelContext* context, ZEL_VARIANT* identifier) {
    DlgTarget t;
    if (Resolve(context, identifier, &t)) SetVisible(t, !IsShown(t.Window()));
}

void DlgEndStatement(zelContext* context, int32_t value) {
    ActiveDialog* node = ServedOrRaise(context);
    if (!node) return;
    if (ServedDialogBusy(context)) {
        RaiseError(context, kErrDlgFocusChanging);
        return;
    }
    // The value goes into the record before kErrDialogEnded is raised: the end of the dialog
    // travels as an error, with the result waiting in the record.
    node->record->result = static_cast<int16_t>(value);
    RaiseError(context, kErrDialogEnded);
}
