// Paste Special: the clipboard formats the single selected control can take, offered by
// name in a dialog; the chosen one goes to the control (or, for the designer's own
// objects, pastes them).
#include <cstring>
#include "Designer.h"
#include "kvclipboard.h"

namespace {

// Lets the user pick one of the clipboard's formats by name and turns the pick into a paste.
// TRProcessPasteSpecial runs the dialog with the form as its parameter; FillList offers the
// formats that have a name here, and OK maps the chosen name back to a format number, which
// becomes the dialog's result. ClipFormatName and ClipFormatFromName must therefore know the same
// names.
enum : int { kPasteSpecialDialog = 1542, kFormatList = 1014, kHelpButton = 1021 };
enum : UINT { kMsgPasteQuery = 0x100A, kMsgPaste = 0x100B };

struct NamedFormat {
    UINT format;
    const char* name;
};
const NamedFormat kStandardFormats[] = {
    {CF_TEXT, "Text"},
    {CF_BITMAP, "Device Dependant Bitmap"},
    {CF_METAFILEPICT, "Windows Metafile"},
    {CF_DIB, "Device Independant Bitmap"},
};

// The name a format is offered under; null for a format the dialog does not offer.
const char* ClipFormatName(UINT format) {
    for (const NamedFormat& known : kStandardFormats)
        if (known.format == format) return known.name;
    if (format == ObjectFormat()) return kObjectFormatName;
    if (format == MenuFormat()) return kMenuFormatName;
    return nullptr;
}

UINT ClipFormatFromName(const char* name) {
    for (const NamedFormat& known : kStandardFormats)
        if (_stricmp(known.name, name) == 0) return known.format;
    if (_stricmp(name, kObjectFormatName) == 0) return ObjectFormat();
    if (_stricmp(name, kMenuFormatName) == 0) return MenuFormat();
    return 0;
}

IObject* LastSelected(TRForm* form) { return form->anchor ? form->anchor : FormObject(form); }

void FillList(HWND dialog, TRForm* form) {
    // EnumClipboardFormats needs the clipboard open, so the list is filled between opening and
    // closing it.
    if (!KvOpenClipboard(dialog)) return;
    IObject* target = LastSelected(form);
    // The list stays empty when the form itself is the target or the control answers 0 to the
    // paste query.
    if (target != FormObject(form) && TRSendControlMsg(target, kMsgPasteQuery, 0, 0) != 0)
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
            if (const char* name = ClipFormatName(format))
                if (SendDlgItemMessageA(dialog, kFormatList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name)) == LB_ERR)
                    SendDlgItemMessageA(dialog, kFormatList, LB_ADDSTRING, 0, LPARAM(name));
    CloseClipboard();
}

INT_PTR CALLBACK PasteSpecialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TRForm*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        form = reinterpret_cast<TRForm*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        TRRaiseMessage(form->instance, form, 52, 1000, LPARAM(dialog), 0);
        FillList(dialog, form);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: {
        LRESULT row = SendDlgItemMessageA(dialog, kFormatList, LB_GETCURSEL, 0, 0);
        if (row == LB_ERR) return TRUE;
        char name[64] = "";
        // LB_GETTEXT takes no buffer size, so the length is checked first: 63 characters and the
        // terminator just fit.
        if (SendDlgItemMessageA(dialog, kFormatList, LB_GETTEXTLEN, WPARAM(row), 0) < LRESULT(sizeof name))
            SendDlgItemMessageA(dialog, kFormatList, LB_GETTEXT, WPARAM(row), LPARAM(name));
        EndDialog(dialog, INT_PTR(ClipFormatFromName(name)));
        return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case kHelpButton:
        // The form is null until WM_INITDIALOG has stored it in DWLP_USER.
        if (form) TRRaiseMessage(form->instance, form, 50, 1000, 0, 0);
        EndDialog(dialog, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int TRGetPasteSpecialState(TRForm* form) {
    if (MenuBarSelected(form) || form->selectedCount != 1 || !form->anchor) return 0;
    LRESULT offered = TRSendControlMsg(form->anchor, kMsgPasteQuery, 0, 0);
    // The designer's own object format counts even when the control takes nothing: 0 + 1 still
    // enables the command.
    if (IsClipboardFormatAvailable(ObjectFormat())) ++offered;
    return offered >= 1 ? 1 : 0;
}

// A cancelled dialog pastes nothing: the control is not asked to paste "format 0".
int TRProcessPasteSpecial(TRForm* form, const char*) {
    if (form->selectedCount > 1) return 0;
    IObject* target = form->selectedCount == 1 && form->anchor ? form->anchor : FormObject(form);
    INT_PTR chosen = DialogBoxParamA(EngineModule(), MAKEINTRESOURCEA(kPasteSpecialDialog), TRTopWindow(form->instance),
                                     PasteSpecialDlgProc, LPARAM(form));
    // Zero is a cancel, the help button or a name with no format; -1 is a dialog that could not be
    // created.
    if (chosen <= 0) return 0;
    // The designer's objects are pasted into the form, while other formats, the menu format among
    // them, go to the target as a message.
    if (UINT(chosen) == ObjectFormat()) return ICLIPPasteFromClipboard(form);
    return int(TRSendControlMsg(target, kMsgPaste, 0, LPARAM(chosen)));
}
