// The "Grid Settings" dialog: the form's grid spacing, snapping and visibility. Check
// boxes and the spin arrows change the form at once; OK writes everything typed.
#include <cstdio>
#include <cstdlib>
#include "FormImpl.h"
#include "FormLibrary.h"
#include "FormStrings.h"

namespace formcomp {
namespace {

enum : int {
    kSnapBox = 101, kVisibleBox = 102, kEditX = 103, kEditY = 104, kSpinY = 1021, kSpinX = 1080,
    kSmallestByArrow = 5, kLargestByArrow = 50,
};

FormImpl* FormOfDialog(HWND dialog) { return reinterpret_cast<FormImpl*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// At most three characters are read, converted as atoi converts them.
int16_t ReadSpacing(HWND dialog, int id) {
    char text[4] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return int16_t(atoi(text));
}

void ShowSpacing(HWND dialog, int id, int16_t value) {
    char text[8];
    snprintf(text, sizeof text, "%hd", value);
    SetDlgItemTextA(dialog, id, text);
}

int16_t Checked(HWND dialog, int id) {
    return (SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) & (BST_CHECKED | BST_INDETERMINATE)) ? 1 : 0;
}

void InitDialog(HWND dialog, LPARAM form) {
    if (!FormOfDialog(dialog)) SetWindowLongPtrA(dialog, DWLP_USER, form);
    FormImpl* owner = FormOfDialog(dialog);
    if (!owner) return;
    int16_t x = 0, y = 0, snap = 0, show = 0;
    owner->GetGrid(&x, &y, &snap, &show);
    CheckDlgButton(dialog, kSnapBox, snap ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kVisibleBox, show ? BST_CHECKED : BST_UNCHECKED);
    ShowSpacing(dialog, kEditX, x);
    ShowSpacing(dialog, kEditY, y);
}

// OK: a negative spacing has no meaning on the form; the user is told and the dialog
// stays open with the form as it was.
void Accept(HWND dialog, FormImpl* form) {
    const int16_t x = ReadSpacing(dialog, kEditX), y = ReadSpacing(dialog, kEditY);
    if (x < 0 || y < 0) {
        MessageBoxA(dialog, LibraryString(IdsGridSpacingRange), LibraryString(IdsGridSettings), MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, x < 0 ? kEditX : kEditY));
        return;
    }
    if (form) {
        form->SetGrid(7, Checked(dialog, kSnapBox));
        form->SetGrid(8, Checked(dialog, kVisibleBox));
        form->SetGrid(5, x);
        form->SetGrid(6, y);
    }
    EndDialog(dialog, 1);
}

// The arrows keep the spacing between 5 and 50; other scroll codes change nothing.
void Spin(HWND dialog, FormImpl* form, int code, HWND bar) {
    int16_t x = ReadSpacing(dialog, kEditX), y = ReadSpacing(dialog, kEditY);
    const int bar_id = GetDlgCtrlID(bar);
    if (bar_id != kSpinX && bar_id != kSpinY) return;
    int16_t& value = bar_id == kSpinX ? x : y;
    if (code == SB_LINEUP) {
        if (value < kLargestByArrow) ++value;
    } else if (code == SB_LINEDOWN) {
        if (value > kSmallestByArrow) --value;
    } else {
        return;
    }
    ShowSpacing(dialog, bar_id == kSpinX ? kEditX : kEditY, value);
    if (!form || x < 0 || y < 0) return;
    form->SetGrid(5, x);
    form->SetGrid(6, y);
}

INT_PTR CALLBACK GridSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    FormImpl* form = FormOfDialog(dialog);
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog, lParam);
        return FormOfDialog(dialog) ? TRUE : FALSE;
    case WM_ACTIVATE:
        if (form) form->GridHelp(1);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: Accept(dialog, form); return TRUE;
        case IDCANCEL: EndDialog(dialog, 1); return TRUE;
        case kSnapBox: if (form) form->SetGrid(7, Checked(dialog, kSnapBox)); return TRUE;
        case kVisibleBox: if (form) form->SetGrid(8, Checked(dialog, kVisibleBox)); return TRUE;
        default: return FALSE;
        }
    case WM_VSCROLL:
        Spin(dialog, form, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

KvStatus FormImpl::OpenGridSettings() {
    RefreshHostWindowService();
    DialogBoxParamA(LibraryModule(), "KVGRIDDIALOG", WorkbenchWindowOf(), GridSettingsDialogProc,
                    reinterpret_cast<LPARAM>(this));
    return KvOk;
}

}  // namespace formcomp
