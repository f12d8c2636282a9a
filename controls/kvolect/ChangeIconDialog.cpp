// The Change Icon dialog: the icon an object shown as an icon gets, chosen among its
// current picture, the default icon of its class (or of the request's icon program) and
// any icon of a file, with a label of the user's. The current picture is kept as it is,
// label included; a default or file icon is made anew with the label typed.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <string>
#include "DialogIds.h"
#include "Module.h"
#include "OleDialogs.h"

namespace {

// Runs a modal dialog that replaces the icon picture in the caller's request. ChangeIconDialog
// checks the request and starts DialogProc; Initialise hangs a state record on the window as a
// property, and the other handlers find the request through it. Edits, clicks and browsing end in
// Choose, which keeps the radio buttons and the label field in step. Only Confirm changes the
// request's picture, and it does so once Chosen has produced a new one. WM_DESTROY frees the
// listed icons, the default picture and the state.
const char kStateProperty[] = "Structure";
constexpr int kIconCell = 36;
constexpr int kMostIcons = 256;
constexpr int kLabelLength = 40;  // the longest label an icon picture shows
constexpr DWORD kHelpContext = 900340;

// Lives from Initialise to WM_DESTROY. The request stays the caller's and must outlive the dialog,
// which holds because the dialog is modal.
struct ChangeIconState {
    OLEUICHANGEICONA* request;
    HGLOBAL defaultPicture;  // owned by the dialog
};

ChangeIconState* State(HWND dialog) { return static_cast<ChangeIconState*>(GetPropA(dialog, kStateProperty)); }

std::string ItemText(HWND dialog, int id) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The icon program counts only if its flag is set and its name is not empty; its first icon,
// number 0, is then used. Otherwise the class supplies the icon. The caller owns the new picture.
HGLOBAL MakeDefault(const OLEUICHANGEICONA* request, const char* label) {
    if ((request->dwFlags & CIF_USEICONEXE) && request->szIconExe[0])
        return IconPictureFromFile(request->szIconExe, 0, label);
    return IconPictureOfClass(request->clsid, label);
}

// The list only carries the handles as item data, so each icon has to be destroyed before the
// reset forgets it. If the count fails with LB_ERR, which is -1, the loop does not run.
void FreeListedIcons(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CHANGE_ICONS);
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (auto icon = reinterpret_cast<HICON>(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0))) DestroyIcon(icon);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

// The icons of the file named in the file field, one list item each (at most 256).
void ListFileIcons(HWND dialog) {
    FreeListedIcons(dialog);
    std::string file = ItemText(dialog, IDC_CHANGE_FILE);
    if (file.empty()) return;
    HWND list = GetDlgItem(dialog, IDC_CHANGE_ICONS);
    // With an index of -1 ExtractIcon returns the number of icons in the file instead of a handle.
    UINT count = UINT(UINT_PTR(ExtractIconA(ModuleInstance(), file.c_str(), UINT(-1))));
    for (UINT i = 0; i < count && i < kMostIcons; ++i) {
        HICON icon = ExtractIconA(ModuleInstance(), file.c_str(), i);
        // The handle goes in where a string would. This relies on an owner-drawn list without
        // stored strings, which keeps the value as item data for DrawIconItem and FreeListedIcons.
        if (icon) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(icon));
    }
    // Selecting by message raises no LBN_SELCHANGE, so filling the list does not by itself switch
    // the choice to the file.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
}

// CheckRadioButton clears every button in the id range, so the ids of the three choices must lie
// together with these two at the ends. The label is locked for the current picture, which is
// copied unchanged.
void Choose(HWND dialog, int choice) {
    CheckRadioButton(dialog, IDC_CHANGE_CURRENT, IDC_CHANGE_FROMFILE, choice);
    EnableWindow(GetDlgItem(dialog, IDC_CHANGE_LABEL), choice != IDC_CHANGE_CURRENT);
}

void DrawIconItem(const DRAWITEMSTRUCT* item) {
    // An item id of -1 is sent when an empty list has the focus; there is no icon to draw then.
    if (item->itemID == UINT(-1)) return;
    bool selected = item->itemState & ODS_SELECTED;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    int size = GetSystemMetrics(SM_CXICON);
    // Centres the icon in its cell: with a 32 pixel icon in a cell from 0 to 36, x is (0 + 36 -
    // 32) / 2 = 2.
    int x = (item->rcItem.left + item->rcItem.right - size) / 2, y = (item->rcItem.top + item->rcItem.bottom - size) / 2;
    if (item->itemData) DrawIconEx(item->hDC, x, y, reinterpret_cast<HICON>(item->itemData), size, size, 0, nullptr, DI_NORMAL);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

void Initialise(HWND dialog, OLEUICHANGEICONA* request) {
    auto* state = new ChangeIconState{request, nullptr};
    SetPropA(dialog, kStateProperty, state);
    if (request->lpszCaption) SetWindowTextA(dialog, request->lpszCaption);
    std::string label = IconPictureLabel(request->hMetaPict);
    // Without a label in the current picture the class's user type name is proposed.
    if (label.empty()) label = UserTypeOfClass(request->clsid);
    SetDlgItemTextA(dialog, IDC_CHANGE_LABEL, label.c_str());
    SendDlgItemMessageA(dialog, IDC_CHANGE_LABEL, EM_LIMITTEXT, kLabelLength, 0);
    SendDlgItemMessageA(dialog, IDC_CHANGE_CURRENTICON, IBXM_IMAGESET, WPARAM(request->hMetaPict), 0);
    // This picture serves the preview only. On OK Chosen makes another with the label as typed by
    // then.
    state->defaultPicture = MakeDefault(request, label.c_str());
    SendDlgItemMessageA(dialog, IDC_CHANGE_DEFAULTICON, IBXM_IMAGESET, WPARAM(state->defaultPicture), 0);
    SendDlgItemMessageA(dialog, IDC_CHANGE_ICONS, LB_SETCOLUMNWIDTH, kIconCell, 0);
    if (request->szIconExe[0]) {
        SetDlgItemTextA(dialog, IDC_CHANGE_FILE, request->szIconExe);
        ListFileIcons(dialog);
    }
    int choice = IDC_CHANGE_CURRENT;
    if ((request->dwFlags & CIF_SELECTDEFAULT) || !request->hMetaPict) choice = IDC_CHANGE_DEFAULT;
    // The file flag is tested last and so wins over the default flag. The default is also taken
    // when the request has no current picture, whose button is then disabled.
    if (request->dwFlags & CIF_SELECTFROMFILE) choice = IDC_CHANGE_FROMFILE;
    EnableWindow(GetDlgItem(dialog, IDC_CHANGE_CURRENT), request->hMetaPict != nullptr);
    // Has to follow the filling of the file field above: setting the text of a single-line field
    // raises EN_CHANGE, and Command answers that by choosing the file option.
    Choose(dialog, choice);
    ShowWindow(GetDlgItem(dialog, IDC_CHANGE_HELP), (request->dwFlags & CIF_SHOWHELP) ? SW_SHOW : SW_HIDE);
}

void Browse(HWND dialog) {
    char name[MAX_PATH] = {};
    GetDlgItemTextA(dialog, IDC_CHANGE_FILE, name, sizeof name);
    OLEUICHANGEICONA* request = State(dialog)->request;
    // The request's hook is asked first; a nonzero answer takes the place of the file dialog
    // below.
    if (request->lpfnHook && request->lpfnHook(dialog, BrowseMessage(), MAX_PATH, LPARAM(name))) return;
    OPENFILENAMEA open = {};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    // The list of label and pattern pairs must end in two zeros; the literal's own terminator is
    // the second.
    open.lpstrFilter = "Icon Files (*.exe;*.dll;*.ico)\0*.exe;*.dll;*.ico\0All Files (*.*)\0*.*\0";
    open.nFilterIndex = 1;
    open.lpstrFile = name;
    open.nMaxFile = sizeof name;
    open.lpstrTitle = "Browse";
    open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&open)) return;
    SetDlgItemTextA(dialog, IDC_CHANGE_FILE, name);
    // The list is otherwise refilled when the file field loses the focus, which setting its text
    // does not cause.
    ListFileIcons(dialog);
    Choose(dialog, IDC_CHANGE_FROMFILE);
}

// The chosen picture, made new; null (with the user told) keeps the dialog open.
HGLOBAL Chosen(HWND dialog) {
    ChangeIconState* state = State(dialog);
    std::string label = ItemText(dialog, IDC_CHANGE_LABEL);
    // A copy, because Confirm frees the request's picture before storing the new one.
    if (IsDlgButtonChecked(dialog, IDC_CHANGE_CURRENT)) return CopyIconPicture(state->request->hMetaPict);
    if (IsDlgButtonChecked(dialog, IDC_CHANGE_DEFAULT)) return MakeDefault(state->request, label.c_str());
    LRESULT index = SendDlgItemMessageA(dialog, IDC_CHANGE_ICONS, LB_GETCURSEL, 0, 0);
    // LB_ERR means nothing is selected, as with an empty list, and leads to the message below.
    HGLOBAL picture = index == LB_ERR ? nullptr
                                      : IconPictureFromFile(ItemText(dialog, IDC_CHANGE_FILE).c_str(), int(index), label.c_str());
    if (!picture) {
        MessageBoxA(dialog, "There are no icons in this file.", "Change Icon", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, IDC_CHANGE_FILE));
    }
    return picture;
}

// The new picture must exist before the old one is freed, since it may be a copy of it. If none
// could be made, the request is untouched and the dialog stays open.
void Confirm(HWND dialog) {
    OLEUICHANGEICONA* request = State(dialog)->request;
    HGLOBAL picture = Chosen(dialog);
    if (!picture) return;
    OleUIMetafilePictIconFree(request->hMetaPict);
    request->hMetaPict = picture;
    EndDialog(dialog, OLEUI_OK);
}

BOOL Command(HWND dialog, WORD id, WORD code) {
    switch (id) {
    case IDC_CHANGE_CURRENT: case IDC_CHANGE_DEFAULT: case IDC_CHANGE_FROMFILE:
        if (code == BN_CLICKED) Choose(dialog, id);
        return TRUE;
    case IDC_CHANGE_FILE:
        // Refilling also puts the selection back on the first icon.
        if (code == EN_KILLFOCUS) ListFileIcons(dialog);
        if (code == EN_CHANGE) Choose(dialog, IDC_CHANGE_FROMFILE);
        return TRUE;
    case IDC_CHANGE_ICONS:
        if (code == LBN_SELCHANGE) Choose(dialog, IDC_CHANGE_FROMFILE);
        if (code == LBN_DBLCLK) Confirm(dialog);
        return TRUE;
    case IDC_CHANGE_BROWSE: Browse(dialog); return TRUE;
    case IDC_CHANGE_HELP: WinHelpA(dialog, "kvref.hlp", HELP_CONTEXT, kHelpContext); return TRUE;
    case IDOK: Confirm(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, OLEUI_CANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ChangeIconState* state = State(dialog);
    // The hook sees each message first, and a nonzero answer ends the handling here. WM_INITDIALOG
    // is the exception: the hook gets it after Initialise, with the caller's custom data as
    // lParam. Messages that arrive before Initialise find no state and pass by the hook.
    if (state && state->request->lpfnHook && message != WM_INITDIALOG)
        if (UINT answer = state->request->lpfnHook(dialog, message, wParam, lParam)) return answer;
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<OLEUICHANGEICONA*>(lParam);
        Initialise(dialog, request);
        if (request->lpfnHook) request->lpfnHook(dialog, message, wParam, request->lCustData);
        return TRUE;
    }
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measure->itemWidth = measure->itemHeight = kIconCell;
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawIconItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        // The parent gets WM_DESTROY before its child windows go, so the list can still be read.
        FreeListedIcons(dialog);
        if (state) {
            // The preview lets go of the picture before it is freed.
            SendDlgItemMessageA(dialog, IDC_CHANGE_DEFAULTICON, IBXM_IMAGESET, 0, 0);
            OleUIMetafilePictIconFree(state->defaultPicture);
        }
        delete state;
        RemovePropA(dialog, kStateProperty);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

UINT ChangeIconDialog(OLEUICHANGEICONA* request) {
    if (!request) return OLEUI_ERR_STRUCTURENULL;
    if (request->cbStruct != sizeof(OLEUICHANGEICONA)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (request->hWndOwner && !IsWindow(request->hWndOwner)) return OLEUI_ERR_HWNDOWNERINVALID;
    // The caller's buffer is read as a string from here on, so it is ended by force.
    request->szIconExe[MAX_PATH - 1] = 0;
    INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_KVOLE_CHANGEICON), request->hWndOwner,
                                     DialogProc, reinterpret_cast<LPARAM>(request));
    // DialogBoxParam gives -1 when the dialog could not be created; other results come from
    // EndDialog.
    if (result == -1) return OLEUI_ERR_DIALOGFAILURE;
    return UINT(result);
}
