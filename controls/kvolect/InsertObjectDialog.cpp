// The Insert Object dialog: a new object of an insertable class, a new OLE control, or an
// object made from (or linked to) a file, optionally shown as an icon whose picture the
// icon box shows and Change Icon replaces. It returns the choice; the caller creates.
#include <windows.h>
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "DialogIds.h"
#include "Module.h"
#include "OleDialogs.h"

namespace {

// Window properties that tie the state and its font to the dialog; WM_DESTROY removes both.
const char kStateProperty[] = "Structure";
const char kFontProperty[] = "Font";
// The mask of the three source choices. SelectSource clears them together before setting one, so
// Source can be compared with a single value.
enum : DWORD { kSourceBits = IOF_SELECTCREATENEW | kInsertCreateControl | IOF_SELECTCREATEFROMFILE };
constexpr DWORD kHelpContext = 900340;

// Created in Initialise and deleted in WM_DESTROY. The current as-icon choice is in `flags`; the
// two booleans remember it for the lists and for the file while the other is selected. Pictures of
// list items are not here but in the items' data.
struct DialogState {
    OLEUIINSERTOBJECTA* request;
    DWORD flags;
    bool listsAsIcon = false, fileAsIcon = false;  // the as-icon choice of each source
    HGLOBAL fileIcon = nullptr;                    // the file's picture, the dialog's until handed out
    bool fileDirty = true, fileValid = false;      // the field changed since its last check; it passed
    DWORD fileError = 0;                           // of the last check
    bool settingField = false;
    HFONT font = nullptr;                          // a non-bold copy of the dialog's font
};

// Null before Initialise has attached the state and after WM_DESTROY has removed it; DialogProc
// relies on this for early and late messages.
DialogState* State(HWND dialog) { return static_cast<DialogState*>(GetPropA(dialog, kStateProperty)); }

// The default value of a key below `parent`; false when the key cannot be read.
bool KeyDefault(HKEY parent, const std::string& name, std::string* value) {
    char text[256] = {};
    LONG size = sizeof text;
    // A value that does not fit the 256-byte buffer makes the query fail and so counts as
    // unreadable.
    if (RegQueryValueA(parent, name.c_str(), text, &size) != ERROR_SUCCESS) return false;
    *value = text;
    return true;
}

bool KeyExists(HKEY parent, const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyA(parent, name.c_str(), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Both lists come from the class names (ProgIDs) of the classes root: a name whose class
// is marked "Control" goes to the control list, else one marked "Insertable" to the object
// list; a class nobody names is not offered. The listed text is the name's description
// (the name itself when it has none); a text already listed is not listed again, so a
// versioned and a version-independent name of one class give one item.
void FillLists(HWND dialog) {
    for (int list : {IDC_OBJECTTYPES, IDC_CONTROLS}) SendDlgItemMessageA(dialog, list, LB_RESETCONTENT, 0, 0);
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Must be set again on each round, because the call replaces it with the length of the
        // name it returned.
        DWORD length = sizeof name;
        LONG found = RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_MORE_DATA) continue;  // longer than any class name can be
        if (found != ERROR_SUCCESS) break;
        std::string clsid;
        // Skips keys of the classes root that are not class names, such as file extensions, as
        // they have no CLSID subkey.
        if (!KeyDefault(HKEY_CLASSES_ROOT, std::string(name) + "\\CLSID", &clsid) || clsid.empty()) continue;
        std::string classKey = "CLSID\\" + clsid;
        // "Control" is tested first, so a class marked both ways appears in the control list
        // alone.
        int list = KeyExists(HKEY_CLASSES_ROOT, classKey + "\\Control")      ? IDC_CONTROLS
                   : KeyExists(HKEY_CLASSES_ROOT, classKey + "\\Insertable") ? IDC_OBJECTTYPES
                                                                              : 0;
        if (!list) continue;
        std::string text;
        if (!KeyDefault(HKEY_CLASSES_ROOT, name, &text) || text.empty()) text = name;
        HWND box = GetDlgItem(dialog, list);
        // LB_FINDSTRING matches beginnings. Including the tab in the search makes it match the
        // whole description: "Chart" plus a tab does not find "Chart 2".
        std::string prefix = text + "\t";
        if (SendMessageA(box, LB_FINDSTRING, WPARAM(-1), LPARAM(prefix.c_str())) != LB_ERR) continue;
        // The CLSID travels inside the item's text. SelectedName and SelectedClass split it at the
        // tab, so the separator must stay the same in all three places.
        std::string item = prefix + clsid;
        SendMessageA(box, LB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    for (int list : {IDC_OBJECTTYPES, IDC_CONTROLS}) {
        HWND box = GetDlgItem(dialog, list);
        RECT client = {};
        GetClientRect(box, &client);
        // Puts the CLSID beyond the list's right edge. A tab stop counts quarters of the base
        // width, so a 200-pixel list with base width 8 gets 200 * 8 / 8 = 200 units, which is 400
        // pixels, twice its width.
        int tab = client.right * 8 / LOWORD(GetDialogBaseUnits());
        SendMessageA(box, LB_SETTABSTOPS, 1, LPARAM(&tab));
        SendMessageA(box, LB_SETCURSEL, 0, 0);
    }
}

// The CLSID after the tab of the selected item of a list.
bool SelectedClass(HWND dialog, int list, CLSID* out) {
    HWND box = GetDlgItem(dialog, list);
    LRESULT index = SendMessageA(box, LB_GETCURSEL, 0, 0);
    // An item too long for the 512-byte buffer is refused, since LB_GETTEXT takes no buffer size
    // and would write past the end.
    if (index == LB_ERR || SendMessageA(box, LB_GETTEXTLEN, WPARAM(index), 0) >= 511) return false;
    char text[512] = {};
    SendMessageA(box, LB_GETTEXT, WPARAM(index), LPARAM(text));
    const char* tab = strchr(text, '\t');
    wchar_t wide[64] = {};
    if (!tab) return false;
    // A CLSID in text form has 38 characters, so 63 suffice, and the zeroed last element ends the
    // string.
    MultiByteToWideChar(CP_ACP, 0, tab + 1, -1, wide, 63);
    return SUCCEEDED(CLSIDFromString(wide, out));
}

// Hiding goes together with disabling, because a hidden control that is still enabled can be
// reached through its access key.
void Show(HWND dialog, int id, bool on) {
    HWND item = GetDlgItem(dialog, id);
    ShowWindow(item, on ? SW_SHOW : SW_HIDE);
    EnableWindow(item, on);
}

std::string LoadText(UINT id) {
    char text[256] = {};
    LoadStringA(ModuleInstance(), id, text, sizeof text);
    return text;
}

std::string FieldText(HWND dialog) {
    char text[256] = {};
    GetDlgItemTextA(dialog, IDC_FILENAME, text, sizeof text);
    return text;
}

DWORD Source(const DialogState* state) { return state->flags & kSourceBits; }
bool FromFile(const DialogState* state) { return Source(state) == IOF_SELECTCREATEFROMFILE; }
// Tells just the two lists apart: a file source would also give the object list, so callers deal
// with FromFile first.
int ListOf(const DialogState* state) { return Source(state) == kInsertCreateControl ? IDC_CONTROLS : IDC_OBJECTTYPES; }
bool AsIcon(const DialogState* state) { return state->flags & IOF_CHECKDISPLAYASICON; }

void SetAsIcon(DialogState* state, bool on) {
    state->flags = on ? state->flags | IOF_CHECKDISPLAYASICON : state->flags & ~DWORD(IOF_CHECKDISPLAYASICON);
}

// The field's text, without its own notification marking the file changed.
void SetFieldText(HWND dialog, const char* text) {
    DialogState* state = State(dialog);
    // Setting the text sends EN_CHANGE before the call returns, so FileFieldChanged sees the flag
    // while it is raised. Without it, CheckFile would invalidate the file it has just approved.
    state->settingField = true;
    SetDlgItemTextA(dialog, IDC_FILENAME, text);
    state->settingField = false;
}

void FocusField(HWND dialog) {
    HWND field = GetDlgItem(dialog, IDC_FILENAME);
    SendMessageA(field, EM_SETSEL, 0, -1);
    SetFocus(field);
}

void ShowFileError(HWND dialog, DWORD error) {
    // The general text serves error codes that none of the following tests replaces.
    const char* text = "File Open Failure...";
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) text = "File or Path not found.";
    if (error == ERROR_ACCESS_DENIED) text = "Access Denied";
    if (error == ERROR_SHARING_VIOLATION) text = "File Sharing Violation.";
    MessageBoxA(dialog, text, "Elvane Insert Object", MB_OK | MB_ICONEXCLAMATION);
}

// The icon box shows a picture that a list item or the dialog state owns.
HGLOBAL ShownPicture(HWND dialog) {
    return reinterpret_cast<HGLOBAL>(SendDlgItemMessageA(dialog, IDC_ICONBOX, IBXM_IMAGEGET, 0, 0));
}

bool IconsAllowed(const DialogState* state) { return !(state->flags & IOF_DISABLEDISPLAYASICON); }

void ShowPicture(HWND dialog, HGLOBAL picture) {
    // The zero last argument tells the icon box not to free the picture it showed before, which
    // still belongs to its list item or to the state.
    SendDlgItemMessageA(dialog, IDC_ICONBOX, IBXM_IMAGESET, WPARAM(picture), 0);
    DialogState* state = State(dialog);
    // Change Icon needs a picture to start from, so it is disabled whenever the box is emptied.
    EnableWindow(GetDlgItem(dialog, IDC_CHANGEICON), picture && AsIcon(state) && IconsAllowed(state));
}

// The index may come back as LB_ERR when nothing is selected; callers must test it before using it
// as an item number.
HWND SelectedList(HWND dialog, LRESULT* index) {
    HWND box = GetDlgItem(dialog, ListOf(State(dialog)));
    *index = SendMessageA(box, LB_GETCURSEL, 0, 0);
    return box;
}

// The name of the selected item of the current list: its text before the tab.
std::string SelectedName(HWND dialog) {
    LRESULT index = 0;
    HWND box = SelectedList(dialog, &index);
    if (index == LB_ERR || SendMessageA(box, LB_GETTEXTLEN, WPARAM(index), 0) >= 511) return {};
    char text[512] = {};
    SendMessageA(box, LB_GETTEXT, WPARAM(index), LPARAM(text));
    if (char* tab = strchr(text, '\t')) *tab = 0;
    return text;
}

// The file's OLE class, when it has one.
bool ClassOfFile(const std::string& file, CLSID* clsid) {
    wchar_t wide[MAX_PATH] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH)) return false;
    return SUCCEEDED(GetClassFile(wide, clsid));
}

bool IsDeviceName(const std::string& name) {
    for (const char* device : {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CON", "AUX", "PRN"})
        if (lstrcmpiA(name.c_str(), device) == 0) return true;
    return false;
}

// The user type of a checked file's class; empty for a file without one.
void ShowFileType(HWND dialog) {
    CLSID clsid;
    // The order of the conditions keeps the class lookup away from a file that has not passed its
    // check.
    std::string type = State(dialog)->fileValid && ClassOfFile(FieldText(dialog), &clsid) ? UserTypeOfClass(clsid) : "";
    // Keeps a long type name to 40 characters for the dialog.
    if (type.size() > 40) type.resize(40);
    SetDlgItemTextA(dialog, IDC_FILETYPE, type.c_str());
}

// The file check: the field's text without leading and trailing blanks must name an
// existing file (a sharing violation counts as existing); a device name never does. The
// attributes are asked rather than the file opened, so a pipe cannot block the dialog.
// A good file's field gets its full path.
bool CheckFile(HWND dialog, bool tell) {
    DialogState* state = State(dialog);
    std::string name = FieldText(dialog);
    size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
    // For a field of two blanks, "a.txt" and one blank, first is 2 and last is 6, so 6 - 2 + 1 = 5
    // characters are kept. A field of blanks alone becomes empty and fails below.
    name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    DWORD error = 0;
    if (name.empty() || IsDeviceName(name)) {
        error = ERROR_FILE_NOT_FOUND;
    } else {
        DWORD attributes = GetFileAttributesA(name.c_str());
        // The error code has to be read right after the failing call, before another system call
        // can replace it.
        if (attributes == INVALID_FILE_ATTRIBUTES) error = GetLastError();
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY) error = ERROR_FILE_NOT_FOUND;
        if (error == ERROR_SHARING_VIOLATION) error = 0;
    }
    // The result is kept even for a bad file: the field counts as checked, and Confirm can report
    // this error later without asking the file system again.
    state->fileError = error;
    state->fileDirty = false;
    state->fileValid = error == 0;
    if (error) {
        if (tell) ShowFileError(dialog, error);
        return false;
    }
    char full[MAX_PATH] = {};
    // Goes through SetFieldText so that rewriting the field does not mark the file as changed
    // again.
    if (GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr)) SetFieldText(dialog, full);
    return true;
}

// The picture of the current source while it is shown as an icon: a list item's picture
// is made once and kept as the item's data; the file's is made anew.
void ShowIcon(HWND dialog) {
    DialogState* state = State(dialog);
    // Pictures are made when they are first needed; with the option off nothing is loaded from a
    // class or file.
    if (!AsIcon(state)) return;
    if (FromFile(state)) {
        HGLOBAL picture = nullptr;
        if (state->fileValid) picture = IconPictureOfFile(FieldText(dialog).c_str(), state->flags & IOF_CHECKLINK);
        // The box must receive the new picture before the old one is freed, since it paints from
        // the handle it holds and would otherwise draw a freed one.
        ShowPicture(dialog, picture);
        OleUIMetafilePictIconFree(state->fileIcon);
        state->fileIcon = picture;
        return;
    }
    LRESULT index = 0;
    HWND box = SelectedList(dialog, &index);
    if (index == LB_ERR) {
        ShowPicture(dialog, nullptr);
        return;
    }
    // Zero item data means that no picture was made yet. If making one fails, zero is stored again
    // and the next selection retries.
    auto picture = reinterpret_cast<HGLOBAL>(SendMessageA(box, LB_GETITEMDATA, WPARAM(index), 0));
    CLSID clsid;
    if (!picture && SelectedClass(dialog, ListOf(state), &clsid)) {
        picture = IconPictureOfClass(clsid, nullptr);
        // From here the item owns the picture. FreeItemPictures frees it when the dialog closes,
        // unless Confirm has taken it out.
        SendMessageA(box, LB_SETITEMDATA, WPARAM(index), LPARAM(picture));
    }
    ShowPicture(dialog, picture);
}

void ShowIconControls(HWND dialog) {
    DialogState* state = State(dialog);
    bool shown = IconsAllowed(state) && AsIcon(state);
    CheckDlgButton(dialog, IDC_DISPLAYASICON, AsIcon(state) ? BST_CHECKED : BST_UNCHECKED);
    Show(dialog, IDC_DISPLAYASICON, IconsAllowed(state));
    Show(dialog, IDC_ICONBOX, shown);
    Show(dialog, IDC_CHANGEICON, shown);
    // Corrects the enabling just done by Show: the button may be visible, yet it is of no use
    // without a picture in the box.
    EnableWindow(GetDlgItem(dialog, IDC_CHANGEICON), shown && ShownPicture(dialog));
}

void ShowResult(HWND dialog) {
    DialogState* state = State(dialog);
    bool icon = AsIcon(state);
    std::string text;
    UINT image = icon ? kResultEmbedIcon : kResultEmbed;
    if (!FromFile(state)) {
        std::string format = LoadText(icon ? IDS_RESULT_NEWICON : IDS_RESULT_NEW);
        std::string name = SelectedName(dialog);
        std::vector<char> buffer(format.size() + name.size() + 512);
        // The string resource serves as the format and is given one argument, the class name, so
        // its text may hold one %s at most. The buffer allows for both texts plus 512 bytes.
        snprintf(buffer.data(), buffer.size(), format.c_str(), name.c_str());
        text = buffer.data();
    } else if (state->flags & IOF_CHECKLINK) {
        // The sentence is stored in two resources and joined here; LoadText returns at most 255
        // characters of each.
        text = icon ? LoadText(IDS_RESULT_LINKICON) + LoadText(IDS_RESULT_LINKICONEND)
                    : LoadText(IDS_RESULT_LINK) + LoadText(IDS_RESULT_LINKEND);
        image = icon ? kResultLinkIcon : kResultLink;
    } else {
        text = LoadText(IDS_RESULT_FILE) + LoadText(icon ? IDS_RESULT_FILEICONEND : IDS_RESULT_FILEEND);
    }
    SetDlgItemTextA(dialog, IDC_RESULTTEXT, text.c_str());
    SendDlgItemMessageA(dialog, IDC_RESULTIMAGE, RIM_IMAGESET, image, 0);
}

void EnableFileChoices(HWND dialog) {
    DialogState* state = State(dialog);
    // Tests merely that the field has text. Whether the text names a file is left to CheckFile,
    // which may run later.
    bool selected = !FieldText(dialog).empty();
    EnableWindow(GetDlgItem(dialog, IDC_LINK), selected && !(state->flags & IOF_DISABLELINK));
    EnableWindow(GetDlgItem(dialog, IDC_DISPLAYASICON), selected && IconsAllowed(state));
    EnableWindow(GetDlgItem(dialog, IDOK), selected);
}

// The two class lists share one as-icon choice; the file keeps its own.
void SelectSource(HWND dialog, DWORD source) {
    DialogState* state = State(dialog);
    state->flags = (state->flags & ~kSourceBits) | source;
    bool file = source == IOF_SELECTCREATEFROMFILE, control = source == kInsertCreateControl;
    // Brings back the as-icon choice that belongs to the new source before any control is updated
    // from the flags.
    SetAsIcon(state, file ? state->fileAsIcon : state->listsAsIcon);
    CheckRadioButton(dialog, IDC_CREATENEW, IDC_CREATEFROMFILE,
                     file ? IDC_CREATEFROMFILE : control ? IDC_CREATECONTROL : IDC_CREATENEW);
    Show(dialog, IDC_OBJECTTYPES, !file && !control);
    Show(dialog, IDC_OBJECTTYPELABEL, !file && !control);
    Show(dialog, IDC_CONTROLS, control);
    Show(dialog, IDC_CONTROLLABEL, control);
    for (int id : {IDC_FILELABEL, IDC_FILETYPE, IDC_FILENAME, IDC_BROWSE}) Show(dialog, id, file);
    Show(dialog, IDC_LINK, file && !(state->flags & IOF_DISABLELINK));
    CheckDlgButton(dialog, IDC_LINK, (state->flags & IOF_CHECKLINK) ? BST_CHECKED : BST_UNCHECKED);
    ShowIconControls(dialog);
    // Empties the box first, since ShowIcon returns at once when the option is off and would leave
    // the previous source's picture displayed.
    ShowPicture(dialog, nullptr);
    // Returning to the file reuses the picture it already has, so an icon picked with Change Icon
    // is not lost by switching sources.
    if (file && state->fileIcon && AsIcon(state)) ShowPicture(dialog, state->fileIcon);
    else ShowIcon(dialog);
    if (file) EnableFileChoices(dialog);
    else EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    // Repeated because the state of Change Icon depends on the picture, which was put into the box
    // after the first call.
    ShowIconControls(dialog);
    ShowResult(dialog);
    // Done last, since a control that is still hidden or disabled cannot sensibly take the focus.
    SetFocus(GetDlgItem(dialog, file ? IDC_BROWSE : ListOf(state)));
}

void DisplayAsIcon(HWND dialog) {
    DialogState* state = State(dialog);
    bool checked = IsDlgButtonChecked(dialog, IDC_DISPLAYASICON) == BST_CHECKED;
    SetAsIcon(state, checked);
    (FromFile(state) ? state->fileAsIcon : state->listsAsIcon) = checked;
    // A file's icon needs a checked file. When the check fails, the choice is taken back in both
    // the flags and the file's own memory, and the user is returned to the field.
    if (checked && FromFile(state) && (state->fileDirty || !state->fileValid) && !CheckFile(dialog, true)) {
        state->fileAsIcon = false;
        SetAsIcon(state, false);
        ShowPicture(dialog, nullptr);
        SetDlgItemTextA(dialog, IDC_FILETYPE, "");
        ShowIconControls(dialog);
        FocusField(dialog);
        return;
    }
    if (FromFile(state)) ShowFileType(dialog);
    ShowIcon(dialog);
    ShowResult(dialog);
    ShowIconControls(dialog);
}

// The program a file's extension is associated with: the first word of the open
// command of the class the extension names.
std::string AssociatedProgram(const std::string& file) {
    // For a file ending in .txt whose extension key names "txtfile", the command is read from
    // txtfile\Shell\Open\Command; "notepad.exe %1" then yields "notepad.exe". A missing extension,
    // class or command yields an empty string.
    const char* dot = strrchr(file.c_str(), '.');
    if (!dot) return {};
    std::string type, command;
    if (!KeyDefault(HKEY_CLASSES_ROOT, dot, &type) || type.empty()) return {};
    KeyDefault(HKEY_CLASSES_ROOT, type + "\\Shell\\Open\\Command", &command);
    return command.substr(0, command.find_first_of(" \t\n"));
}

void ChangeIcon(HWND dialog) {
    DialogState* state = State(dialog);
    bool file = FromFile(state);
    if (file && state->fileDirty && !CheckFile(dialog, true)) {
        // CheckFile has cleared the mark although the check failed; setting it again makes the
        // next attempt check the file anew.
        state->fileDirty = true;
        FocusField(dialog);
        return;
    }
    OLEUICHANGEICONA change = {};
    change.cbStruct = sizeof change;
    change.dwFlags = CIF_SELECTCURRENT | ((state->flags & IOF_SHOWHELP) ? CIF_SHOWHELP : 0);
    change.hWndOwner = dialog;
    // Passes on the picture the box is showing. If the dialog is not left with OK, this function
    // returns early and that picture stays with its owner.
    change.hMetaPict = ShownPicture(dialog);
    if (!file) {
        SelectedClass(dialog, ListOf(state), &change.clsid);
    } else if (!ClassOfFile(FieldText(dialog), &change.clsid)) {
        // A file without a class of its own offers the icons of the program that opens it;
        // CIF_USEICONEXE makes the dialog look there instead of at the class.
        lstrcpynA(change.szIconExe, AssociatedProgram(FieldText(dialog)).c_str(), MAX_PATH);
        change.cchIconExe = MAX_PATH;
        change.dwFlags |= CIF_USEICONEXE;
    }
    OLEUIINSERTOBJECTA* request = state->request;
    // A nonzero answer means the hook has dealt with the request itself: the built-in dialog is
    // not shown and nothing is taken from `change`.
    if (request->lpfnHook && request->lpfnHook(dialog, ChangeIconMessage(), 0, LPARAM(&change))) return;
    if (ChangeIconDialog(&change) != OLEUI_OK) return;
    // Change Icon freed the picture it was given, which the item or the state held.
    if (file) {
        // The old handle is overwritten, not freed, as a second release would hit a picture that
        // no longer exists. The list branch does the same with the item's data.
        state->fileIcon = change.hMetaPict;
    } else {
        LRESULT index = 0;
        HWND box = SelectedList(dialog, &index);
        if (index != LB_ERR) SendMessageA(box, LB_SETITEMDATA, WPARAM(index), LPARAM(change.hMetaPict));
    }
    ShowPicture(dialog, change.hMetaPict);
}

void Browse(HWND dialog) {
    DialogState* state = State(dialog);
    // Read before the check, which may replace the field's text with the full path. The comparison
    // after browsing is against what was there at the start.
    std::string old = FieldText(dialog);
    char name[256] = {}, folder[256] = {};
    if (CheckFile(dialog, false)) {
        std::string full = FieldText(dialog);
        // Splits the full path for the file dialog: in C:\docs\a.txt the last separator is at
        // index 7, giving the folder C:\docs and the name a.txt.
        size_t slash = full.find_last_of("\\/");
        size_t cut = slash == std::string::npos ? 0 : slash;
        lstrcpynA(folder, full.substr(0, cut).c_str(), sizeof folder);
        lstrcpynA(name, full.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), sizeof name);
    } else {
        std::string text = old;
        // Text that is no file may still be a folder, such as the current directory that
        // Initialise puts in the field with a trailing backslash. The backslash is dropped before
        // its attributes are asked.
        if (!text.empty() && text.back() == '\\') text.pop_back();
        DWORD attributes = GetFileAttributesA(text.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            lstrcpynA(folder, text.c_str(), sizeof folder);
    }
    OLEUIINSERTOBJECTA* request = state->request;
    bool chosen = false;
    // The hook may show a browser of its own. It then leaves the chosen name in the buffer, and an
    // empty name counts as no choice.
    if (request->lpfnHook && request->lpfnHook(dialog, BrowseMessage(), sizeof name, LPARAM(name))) {
        chosen = name[0] != 0;
    } else {
        OPENFILENAMEA open = {};
        open.lStructSize = sizeof open;
        open.hwndOwner = dialog;
        // The filter is a list of zero-terminated pairs closed by an additional zero, which the
        // literal's own terminator supplies.
        open.lpstrFilter = "All Files (*.*)\0*.*\0";
        open.nFilterIndex = 1;
        open.lpstrFile = name;
        open.nMaxFile = sizeof name;
        open.lpstrInitialDir = folder[0] ? folder : nullptr;
        open.lpstrTitle = "Browse";
        open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        chosen = GetOpenFileNameA(&open) != 0;
    }
    // Picking the name that was already there changes nothing, so the check and the new picture
    // are skipped.
    if (!chosen || lstrcmpiA(name, old.c_str()) == 0) return;
    SetFieldText(dialog, name);
    if (!CheckFile(dialog, true)) {
        FocusField(dialog);
        return;
    }
    ShowIcon(dialog);
    ShowFileType(dialog);
    EnableFileChoices(dialog);
    // The next step after a good choice is to confirm it, so OK becomes the default button and
    // receives the focus.
    SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
    SetFocus(GetDlgItem(dialog, IDOK));
}

void FileFieldChanged(HWND dialog, WORD code) {
    DialogState* state = State(dialog);
    // Typing withdraws the earlier approval at once, without touching the file system; the actual
    // check waits until the field loses the focus or the file is needed.
    if (code == EN_CHANGE && !state->settingField) {
        state->fileDirty = true;
        state->fileValid = false;
        EnableFileChoices(dialog);
        EnableWindow(GetDlgItem(dialog, IDC_CHANGEICON), !FieldText(dialog).empty() && AsIcon(state));
    } else if (code == EN_KILLFOCUS && state->fileDirty) {
        // This check is silent, since a message box during a focus change would get in the user's
        // way. A bad file just shows an empty type here, and OK reports the error.
        if (CheckFile(dialog, false)) ShowIcon(dialog);
        ShowFileType(dialog);
    }
}

// OK: the choice goes back into the request. A file must pass its check first; a picture
// shown as an icon is handed to the caller, who frees it.
bool Confirm(HWND dialog) {
    DialogState* state = State(dialog);
    OLEUIINSERTOBJECTA* request = state->request;
    // A file not checked since its last change is checked here, and the dialog stays open either
    // way. After a good check the user sees the full path, type and icon, and a further OK is
    // accepted because the mark is cleared.
    if (FromFile(state) && state->fileDirty) {
        if (CheckFile(dialog, true)) {
            ShowIcon(dialog);
            ShowFileType(dialog);
        } else {
            FocusField(dialog);
        }
        return false;
    }
    if (FromFile(state) && !state->fileValid) {
        // Reports the error stored by the last check. An empty field gets the focus without a
        // message.
        if (!FieldText(dialog).empty()) ShowFileError(dialog, state->fileError);
        FocusField(dialog);
        return false;
    }
    CLSID clsid = CLSID_NULL;
    HGLOBAL picture = nullptr;
    if (!FromFile(state)) {
        if (!SelectedClass(dialog, ListOf(state), &clsid)) return false;
        if (AsIcon(state)) {
            // Makes sure the item has a picture before it is taken, as the item's data may still
            // be zero.
            ShowIcon(dialog);
            LRESULT index = 0;
            HWND box = SelectedList(dialog, &index);
            picture = reinterpret_cast<HGLOBAL>(SendMessageA(box, LB_GETITEMDATA, WPARAM(index), 0));
            // Ownership moves to the caller. Clearing the item's data keeps WM_DESTROY from
            // freeing the same picture; the file branch clears fileIcon for the same reason.
            SendMessageA(box, LB_SETITEMDATA, WPARAM(index), 0);
        }
    } else if (AsIcon(state)) {
        picture = state->fileIcon;
        state->fileIcon = nullptr;
    }
    // The box must let go of the picture, which from now on the caller may free at will.
    ShowPicture(dialog, nullptr);
    // The choice is written to the request here and nowhere earlier, so a cancelled dialog leaves
    // the caller's flags, class, picture and file name as they were.
    request->dwFlags = state->flags;
    request->clsid = clsid;
    request->hMetaPict = picture;
    // cchFile counts the terminator and was limited to 256 by CheckInsertFields, which matches the
    // buffer of FieldText.
    lstrcpynA(request->lpszFile, FieldText(dialog).c_str(), int(request->cchFile));
    return true;
}

void FreeItemPictures(HWND dialog, int list) {
    HWND box = GetDlgItem(dialog, list);
    LRESULT count = SendMessageA(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        OleUIMetafilePictIconFree(reinterpret_cast<HGLOBAL>(SendMessageA(box, LB_GETITEMDATA, WPARAM(i), 0)));
        // Clearing the data after the release means that a second pass over the list would find
        // nothing to free.
        SendMessageA(box, LB_SETITEMDATA, WPARAM(i), 0);
    }
}

void Initialise(HWND dialog, OLEUIINSERTOBJECTA* request) {
    auto* state = new DialogState{request, request->dwFlags};
    // Attached before the field or the lists are filled, because SetFieldText, CheckFile and
    // SelectSource fetch the state from the window.
    SetPropA(dialog, kStateProperty, state);
    LOGFONTA look = {};
    if (GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof look, &look)) {
        // Copies the dialog's own font at normal weight, so the result text and file type keep its
        // face and size. WM_DESTROY deletes the copy.
        look.lfWeight = FW_NORMAL;
        state->font = CreateFontIndirectA(&look);
        SetPropA(dialog, kFontProperty, state->font);
        for (int id : {IDC_RESULTTEXT, IDC_FILETYPE}) SendDlgItemMessageA(dialog, id, WM_SETFONT, WPARAM(state->font), 0);
    }
    if (request->lpszCaption) SetWindowTextA(dialog, request->lpszCaption);
    FillLists(dialog);
    if (request->lpszFile[0]) {
        char name[257] = {};
        lstrcpynA(name, request->lpszFile, sizeof name);
        SetFieldText(dialog, name);
        // A preset name is checked without a message. If it fails, the mark is set again
        // (CheckFile has cleared it), so the file is checked once more when it is needed.
        if (CheckFile(dialog, false)) ShowFileType(dialog);
        else state->fileDirty = true;
    } else {
        char folder[MAX_PATH] = {};
        DWORD length = GetCurrentDirectoryA(MAX_PATH - 1, folder);
        if (length > 0 && length < MAX_PATH - 1 && folder[length - 1] != '\\') lstrcatA(folder, "\\");
        SetFieldText(dialog, length && length < MAX_PATH - 1 ? folder : "");
        state->fileDirty = true;
    }
    DWORD source = request->dwFlags & kSourceBits;
    // No source bit, or a combination of them, falls back to creating a new object.
    if (source != kInsertCreateControl && source != IOF_SELECTCREATEFROMFILE) source = IOF_SELECTCREATENEW;
    bool asIcon = request->dwFlags & IOF_CHECKDISPLAYASICON;
    // The file starts out as an icon only if its preset name passed the check, as there is no
    // picture to show otherwise.
    if (source == IOF_SELECTCREATEFROMFILE) state->fileAsIcon = asIcon && !state->fileDirty;
    else state->listsAsIcon = asIcon;
    SelectSource(dialog, source);
}

BOOL Command(HWND dialog, WORD id, WORD code) {
    DialogState* state = State(dialog);
    switch (id) {
    case IDC_CREATENEW: case IDC_CREATECONTROL: case IDC_CREATEFROMFILE: {
        DWORD source = id == IDC_CREATENEW       ? IOF_SELECTCREATENEW
                       : id == IDC_CREATECONTROL ? kInsertCreateControl
                                                 : IOF_SELECTCREATEFROMFILE;
        // Clicking the source that is already selected is ignored, so the lists, the field and the
        // focus are not reset.
        if (code == BN_CLICKED && Source(state) != source) SelectSource(dialog, source);
        return TRUE;
    }
    case IDC_LINK:
        state->flags = IsDlgButtonChecked(dialog, IDC_LINK) ? state->flags | IOF_CHECKLINK : state->flags & ~DWORD(IOF_CHECKLINK);
        ShowResult(dialog);
        // The picture is made anew because IconPictureOfFile takes the link choice as an argument.
        ShowIcon(dialog);
        return TRUE;
    case IDC_OBJECTTYPES: case IDC_CONTROLS:
        if (code == LBN_SELCHANGE) {
            ShowIcon(dialog);
            ShowResult(dialog);
        }
        // Posted so that the list box finishes its own double-click handling before the dialog
        // closes. The zero high word equals BN_CLICKED, so it is treated like a click on OK.
        if (code == LBN_DBLCLK) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    case IDC_DISPLAYASICON: DisplayAsIcon(dialog); return TRUE;
    case IDC_CHANGEICON: ChangeIcon(dialog); return TRUE;
    case IDC_BROWSE: Browse(dialog); return TRUE;
    case IDC_FILENAME: FileFieldChanged(dialog, code); return TRUE;
    case IDC_HELPBUTTON: WinHelpA(dialog, "kvref.hlp", HELP_CONTEXT, kHelpContext); return TRUE;
    case IDOK:
        // Enter presses OK while the focus may still be in the file field. Moving the focus sends
        // EN_KILLFOCUS first, so the field is checked before Confirm looks at the result.
        if (HWND sender = GetDlgItem(dialog, IDOK); GetFocus() != sender && code == BN_CLICKED) SetFocus(sender);
        if (Confirm(dialog)) EndDialog(dialog, OLEUI_OK);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, OLEUI_CANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = State(dialog);
    // Once the state exists the caller's hook sees messages before the dialog does, and a nonzero
    // answer ends their handling here.
    if (state && state->request->lpfnHook && message != WM_INITDIALOG)
        if (UINT answer = state->request->lpfnHook(dialog, message, wParam, lParam)) return answer;
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<OLEUIINSERTOBJECTA*>(lParam);
        Initialise(dialog, request);
        // For this message the hook runs after the dialog is filled, so it can adjust the finished
        // controls, and it receives the caller's own data in place of the request.
        if (request->lpfnHook) request->lpfnHook(dialog, message, wParam, request->lCustData);
        return FALSE;  // the focus is set
    }
    case WM_HELP: WinHelpA(dialog, "kvref.hlp", HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
        if (!state) return FALSE;
        // Emptied before the releases below, so the box holds no handle to a freed picture.
        ShowPicture(dialog, nullptr);
        FreeItemPictures(dialog, IDC_OBJECTTYPES);
        FreeItemPictures(dialog, IDC_CONTROLS);
        OleUIMetafilePictIconFree(state->fileIcon);
        if (state->font) DeleteObject(state->font);
        RemovePropA(dialog, kFontProperty);
        // The property goes before the state is deleted, so later messages find null, not a
        // dangling pointer.
        RemovePropA(dialog, kStateProperty);
        delete state;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

namespace {

// The caller's requests for an object to be made. CheckInsertFields looks at the creation pointers
// when at least one of these is set.
constexpr DWORD kCreationBits = IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_CREATELINKOBJECT;

// The dialog template the caller gives: a named template of its module, or a loaded
// resource. Null with 0 when the caller gives none; the code of the first failure else.
UINT CallerTemplate(const OLEUIINSERTOBJECTA* request, const DLGTEMPLATE** out) {
    *out = nullptr;
    // A module given by the caller takes precedence over a loaded resource; hResource is looked at
    // only without one.
    if (request->hInstance) {
        const char* name = request->lpszTemplate;
        // A template may be named by number. Such a value is not an address, so the string test
        // applies to real pointers alone.
        if (!name || (!IS_INTRESOURCE(name) && IsBadStringPtrA(name, UINT_PTR(-1)))) return OLEUI_ERR_LPSZTEMPLATEINVALID;
        HRSRC found = FindResourceA(request->hInstance, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
        if (!found) return OLEUI_ERR_FINDTEMPLATEFAILURE;
        HGLOBAL loaded = LoadResource(request->hInstance, found);
        *out = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
        if (!*out) return OLEUI_ERR_LOADTEMPLATEFAILURE;
    }
    if (request->hResource) {
        // The handle is the caller's loaded template (the record types it as a resource).
        *out = static_cast<const DLGTEMPLATE*>(LockResource(reinterpret_cast<HGLOBAL>(request->hResource)));
        if (!*out) return OLEUI_ERR_HRESOURCEINVALID;
    }
    return 0;
}

// The checks of the standard OLE dialog record, in the order the dialog library makes
// them; 0 when the record may be used.
UINT CheckStandardFields(const OLEUIINSERTOBJECTA* request, const DLGTEMPLATE** caller) {
    // The order carries meaning: the pointer must be non-null and readable before cbStruct is
    // read, and the size must match before the later fields are.
    if (!request) return OLEUI_ERR_STRUCTURENULL;
    if (IsBadReadPtr(request, sizeof *request) || IsBadWritePtr(const_cast<OLEUIINSERTOBJECTA*>(request), sizeof *request))
        return OLEUI_ERR_STRUCTUREINVALID;
    if (request->cbStruct != sizeof(OLEUIINSERTOBJECTA)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (request->hWndOwner && !IsWindow(request->hWndOwner)) return OLEUI_ERR_HWNDOWNERINVALID;
    if (request->lpszCaption && IsBadStringPtrA(request->lpszCaption, UINT_PTR(-1))) return OLEUI_ERR_LPSZCAPTIONINVALID;
    if (request->lpfnHook && IsBadCodePtr(reinterpret_cast<FARPROC>(request->lpfnHook))) return OLEUI_ERR_LPFNHOOKINVALID;
    return CallerTemplate(request, caller);
}

// The checks of the Insert Object fields: every one is made and the last that fails
// gives the code.
UINT CheckInsertFields(const OLEUIINSERTOBJECTA* request) {
    UINT code = 0;
    if (!request->lpszFile || IsBadReadPtr(request->lpszFile, request->cchFile) ||
        IsBadWritePtr(request->lpszFile, request->cchFile))
        code = OLEUI_IOERR_LPSZFILEINVALID;
    // With a null lpszFile and a cchFile of 300 this test overwrites the first code, so the caller
    // learns of the length. The limit of 256 agrees with the dialog's file name buffers.
    if (request->cchFile == 0 || request->cchFile > 256) code = OLEUI_IOERR_CCHFILEINVALID;
    if (request->cClsidExclude &&
        (!request->lpClsidExclude || IsBadReadPtr(request->lpClsidExclude, request->cClsidExclude * sizeof(CLSID))))
        code = OLEUI_IOERR_LPCLSIDEXCLUDEINVALID;
    if (request->dwFlags & kCreationBits) {
        if (request->lpFormatEtc && IsBadReadPtr(request->lpFormatEtc, sizeof(FORMATETC)))
            code = OLEUI_IOERR_LPFORMATETCINVALID;
        if (request->ppvObj && IsBadWritePtr(request->ppvObj, sizeof(void*))) code = OLEUI_IOERR_PPVOBJINVALID;
    }
    return code;
}

// The object the caller asked to have made before the dialog returns: a new one of the
// chosen class, or one made from or linked to the chosen file. S_OK when none was asked.
HRESULT CreateRequestedObject(OLEUIINSERTOBJECTA* request) {
    DWORD flags = request->dwFlags;
    if ((flags & IOF_SELECTCREATENEW) && (flags & IOF_CREATENEWOBJECT))
        return OleCreate(request->clsid, request->iid, request->oleRender, request->lpFormatEtc,
                         request->lpIOleClientSite, request->lpIStorage, request->ppvObj);
    // A new control ends here with S_OK: its class goes back in the request, and making the
    // control is the caller's task.
    if (!(flags & IOF_SELECTCREATEFROMFILE)) return S_OK;
    bool link = flags & IOF_CHECKLINK;
    // The link choice decides which creation bit counts. With a link chosen and just
    // IOF_CREATEFILEOBJECT set, nothing is made and S_OK is returned.
    if (!(flags & (link ? IOF_CREATELINKOBJECT : IOF_CREATEFILEOBJECT))) return S_OK;
    wchar_t file[256] = {};
    MultiByteToWideChar(CP_ACP, 0, request->lpszFile, -1, file, 255);
    if (link)
        return OleCreateLinkToFile(file, request->iid, request->oleRender, request->lpFormatEtc,
                                   request->lpIOleClientSite, request->lpIStorage, request->ppvObj);
    // OleCreateFromFile reserves its class argument and requires CLSID_NULL; the file itself
    // determines the class.
    return OleCreateFromFile(CLSID_NULL, file, request->iid, request->oleRender, request->lpFormatEtc,
                             request->lpIOleClientSite, request->lpIStorage, request->ppvObj);
}

}  // namespace

extern "C" UINT WINAPI InsertObjectDialog(OLEUIINSERTOBJECTA* request) {
    RegisterDialogMessages();
    const DLGTEMPLATE* caller = nullptr;
    // Both groups of checks use 0 for success, so a nonzero code goes straight back to the caller
    // before a window is opened. The first also finds the caller's template, if there is one.
    if (UINT code = CheckStandardFields(request, &caller)) return code;
    if (UINT code = CheckInsertFields(request)) return code;
    request->sc = S_OK;
    // A template from the caller replaces the module's own, while the dialog procedure stays the
    // same, so it must contain controls with the same identifiers.
    INT_PTR result = caller ? DialogBoxIndirectParamA(ModuleInstance(), caller, request->hWndOwner, DialogProc,
                                                      reinterpret_cast<LPARAM>(request))
                            : DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_KVOLE_INSERTOBJECT),
                                              request->hWndOwner, DialogProc, reinterpret_cast<LPARAM>(request));
    if (result == -1) return OLEUI_ERR_DIALOGFAILURE;
    // Cancel and other results are passed on here, so an object is created only after OK.
    if (result != OLEUI_OK) return UINT(result);
    // The request now holds the confirmed choice, which is all the creation step reads. A failure
    // is kept in `sc` for the caller, while hMetaPict remains filled in and still has to be freed.
    request->sc = CreateRequestedObject(request);
    return request->sc == S_OK ? OLEUI_OK : OLEUI_IOERR_SCODEHASERROR;
}
