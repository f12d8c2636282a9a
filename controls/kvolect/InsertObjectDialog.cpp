// The Insert Object dialog: a new object of an insertable class, a new OLE control, or an
// object made from (or linked to) a file. It returns the choice; the caller creates.
#include <windows.h>
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "DialogIds.h"
#include "Module.h"
#include "OleDialogs.h"

namespace {

const char kStateProperty[] = "Structure";
enum : DWORD { kSourceBits = IOF_SELECTCREATENEW | kInsertCreateControl | IOF_SELECTCREATEFROMFILE };

struct DialogState {
    OLEUIINSERTOBJECTA* request;
    DWORD flags;
};

DialogState* State(HWND dialog) { return static_cast<DialogState*>(GetPropA(dialog, kStateProperty)); }

std::string KeyDefault(HKEY parent, const char* name) {
    char value[256] = {};
    LONG size = sizeof value;
    if (RegQueryValueA(parent, name, value, &size) != ERROR_SUCCESS) return {};
    return value;
}

// The listed name of a class: its ProgID's description, else the ProgID, else its own.
std::string ClassName(HKEY classKey) {
    std::string progId = KeyDefault(classKey, "ProgID");
    if (!progId.empty()) {
        std::string described = KeyDefault(HKEY_CLASSES_ROOT, progId.c_str());
        return described.empty() ? progId : described;
    }
    return KeyDefault(classKey, nullptr);
}

bool HasSubKey(HKEY key, const char* name) {
    HKEY sub = nullptr;
    if (RegOpenKeyA(key, name, &sub) != ERROR_SUCCESS) return false;
    RegCloseKey(sub);
    return true;
}

// Each registered class goes to the control list when it has a "Control" key, else to
// the object list when it has an "Insertable" key; one item per listed name.
void FillLists(HWND dialog) {
    HKEY classes = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID", &classes) != ERROR_SUCCESS) return;
    char clsid[64];
    for (DWORD i = 0; RegEnumKeyA(classes, i, clsid, sizeof clsid) == ERROR_SUCCESS; ++i) {
        HKEY classKey = nullptr;
        if (RegOpenKeyA(classes, clsid, &classKey) != ERROR_SUCCESS) continue;
        int list = HasSubKey(classKey, "Control") ? IDC_CONTROLS : HasSubKey(classKey, "Insertable") ? IDC_OBJECTTYPES : 0;
        std::string name = list ? ClassName(classKey) : std::string();
        RegCloseKey(classKey);
        if (name.empty()) continue;
        HWND box = GetDlgItem(dialog, list);
        std::string prefix = name + "\t";
        if (SendMessageA(box, LB_FINDSTRING, WPARAM(-1), LPARAM(prefix.c_str())) != LB_ERR) continue;
        std::string item = prefix + clsid;
        SendMessageA(box, LB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    RegCloseKey(classes);
    for (int list : {IDC_OBJECTTYPES, IDC_CONTROLS}) {
        HWND box = GetDlgItem(dialog, list);
        RECT client = {};
        GetClientRect(box, &client);
        int tab = client.right * 8 / LOWORD(GetDialogBaseUnits());
        SendMessageA(box, LB_SETTABSTOPS, 1, LPARAM(&tab));
        SendMessageA(box, LB_SETCURSEL, 0, 0);
    }
}

void Show(HWND dialog, int id, bool on) {
    HWND item = GetDlgItem(dialog, id);
    ShowWindow(item, on ? SW_SHOW : SW_HIDE);
    EnableWindow(item, on);
}

void SelectSource(HWND dialog, DWORD source) {
    DialogState* state = State(dialog);
    state->flags = (state->flags & ~kSourceBits) | source;
    bool file = source == IOF_SELECTCREATEFROMFILE, control = source == kInsertCreateControl;
    CheckRadioButton(dialog, IDC_CREATENEW, IDC_CREATEFROMFILE,
                     file ? IDC_CREATEFROMFILE : control ? IDC_CREATECONTROL : IDC_CREATENEW);
    Show(dialog, IDC_OBJECTTYPES, !file && !control);
    Show(dialog, IDC_OBJECTTYPELABEL, !file && !control);
    Show(dialog, IDC_CONTROLS, control);
    Show(dialog, IDC_CONTROLLABEL, control);
    for (int id : {IDC_FILELABEL, IDC_FILETYPE, IDC_FILENAME, IDC_BROWSE}) Show(dialog, id, file);
    Show(dialog, IDC_LINK, file && !(state->flags & IOF_DISABLELINK));
    Show(dialog, IDC_DISPLAYASICON, !control && !(state->flags & IOF_DISABLEDISPLAYASICON));
    Show(dialog, IDC_CHANGEICON, false);
    SetDlgItemTextA(dialog, IDC_RESULTTEXT,
                    file ? "Inserts the contents of the file as an object into your document."
                         : control ? "Inserts a new control into your form."
                                   : "Inserts a new object into your document.");
}

// The CLSID after the tab of the selected item of a list.
bool SelectedClass(HWND dialog, int list, CLSID* out) {
    HWND box = GetDlgItem(dialog, list);
    LRESULT index = SendMessageA(box, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || SendMessageA(box, LB_GETTEXTLEN, WPARAM(index), 0) >= 511) return false;
    char text[512] = {};
    SendMessageA(box, LB_GETTEXT, WPARAM(index), LPARAM(text));
    const char* tab = strchr(text, '\t');
    wchar_t wide[64] = {};
    if (!tab) return false;
    MultiByteToWideChar(CP_ACP, 0, tab + 1, -1, wide, 63);
    return SUCCEEDED(CLSIDFromString(wide, out));
}

bool FileExists(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Browse(HWND dialog) {
    char name[256] = {};
    GetDlgItemTextA(dialog, IDC_FILENAME, name, sizeof name);
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.lpstrFilter = "All Files (*.*)\0*.*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = name;
    request.nMaxFile = sizeof name;
    request.lpstrTitle = "Browse";
    request.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&request)) SetDlgItemTextA(dialog, IDC_FILENAME, name);
}

bool Confirm(HWND dialog) {
    DialogState* state = State(dialog);
    OLEUIINSERTOBJECTA* request = state->request;
    DWORD source = state->flags & kSourceBits;
    char file[256] = {};
    GetDlgItemTextA(dialog, IDC_FILENAME, file, sizeof file);
    if (source == IOF_SELECTCREATEFROMFILE && !FileExists(file)) {
        MessageBoxA(dialog, "File or Path not found.", "Elvane Insert OLE Object", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, IDC_FILENAME));
        return false;
    }
    CLSID clsid = CLSID_NULL;
    if (source != IOF_SELECTCREATEFROMFILE &&
        !SelectedClass(dialog, source == kInsertCreateControl ? IDC_CONTROLS : IDC_OBJECTTYPES, &clsid))
        return false;
    DWORD flags = state->flags & ~(IOF_CHECKLINK | IOF_CHECKDISPLAYASICON);
    if (source == IOF_SELECTCREATEFROMFILE && IsDlgButtonChecked(dialog, IDC_LINK)) flags |= IOF_CHECKLINK;
    if (source != kInsertCreateControl && IsDlgButtonChecked(dialog, IDC_DISPLAYASICON)) flags |= IOF_CHECKDISPLAYASICON;
    request->dwFlags = flags;
    request->clsid = clsid;
    request->hMetaPict = nullptr;
    lstrcpynA(request->lpszFile, file, int(request->cchFile));
    return true;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = State(dialog);
    if (state && state->request->lpfnHook && message != WM_INITDIALOG)
        if (UINT answer = state->request->lpfnHook(dialog, message, wParam, lParam)) return answer;
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<OLEUIINSERTOBJECTA*>(lParam);
        auto* fresh = new DialogState{request, request->dwFlags};
        SetPropA(dialog, kStateProperty, fresh);
        if (request->lpszCaption) SetWindowTextA(dialog, request->lpszCaption);
        FillLists(dialog);
        SetDlgItemTextA(dialog, IDC_FILENAME, request->lpszFile);
        CheckDlgButton(dialog, IDC_LINK, (request->dwFlags & IOF_CHECKLINK) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_DISPLAYASICON, (request->dwFlags & IOF_CHECKDISPLAYASICON) ? BST_CHECKED : BST_UNCHECKED);
        DWORD source = request->dwFlags & kSourceBits;
        SelectSource(dialog, source == kInsertCreateControl || source == IOF_SELECTCREATEFROMFILE ? source : IOF_SELECTCREATENEW);
        if (request->lpfnHook) request->lpfnHook(dialog, message, wParam, request->lCustData);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CREATENEW: SelectSource(dialog, IOF_SELECTCREATENEW); return TRUE;
        case IDC_CREATECONTROL: SelectSource(dialog, kInsertCreateControl); return TRUE;
        case IDC_CREATEFROMFILE: SelectSource(dialog, IOF_SELECTCREATEFROMFILE); return TRUE;
        case IDC_BROWSE: Browse(dialog); return TRUE;
        case IDC_HELPBUTTON: WinHelpA(dialog, "kvref.hlp", HELP_CONTEXT, 900340); return TRUE;
        case IDC_OBJECTTYPES:
        case IDC_CONTROLS:
            if (HIWORD(wParam) == LBN_DBLCLK) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        case IDOK:
            if (Confirm(dialog)) EndDialog(dialog, OLEUI_OK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, OLEUI_CANCEL); return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        delete state;
        RemovePropA(dialog, kStateProperty);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

UINT InsertObjectDialog(OLEUIINSERTOBJECTA* request) {
    if (!request) return OLEUI_ERR_STRUCTURENULL;
    if (request->cbStruct != sizeof(OLEUIINSERTOBJECTA)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (request->hWndOwner && !IsWindow(request->hWndOwner)) return OLEUI_ERR_HWNDOWNERINVALID;
    if (!request->lpszFile) return OLEUI_IOERR_LPSZFILEINVALID;
    if (request->cchFile == 0 || request->cchFile > 256) return OLEUI_IOERR_CCHFILEINVALID;
    request->sc = S_OK;
    INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_KVOLE_INSERTOBJECT), request->hWndOwner,
                                     DialogProc, reinterpret_cast<LPARAM>(request));
    if (result == -1) return OLEUI_ERR_DIALOGFAILURE;
    return UINT(result);
}
