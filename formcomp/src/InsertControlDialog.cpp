// The Insert-OLE-control dialog: the registry scan, the dialog's list and check boxes, and
// the preview of the selected class's button image.
#include "InsertControlDialog.h"
#include <cstdlib>
#include <cstring>
#include "FormLibrary.h"
#include "FormStrings.h"
#include "ToolPalette.h"

namespace formcomp {
namespace {

constexpr int kValueSize = 512;
constexpr const char* kToolPrefix = "KvOLECT:";

// The default value of a key below the classes root; false when the key is not there.
bool ReadValue(HKEY root, const KvString& key, char (&out)[1024]) {
    // The size goes in as the buffer limit in bytes. A value that does not fit in 512 with its
    // terminator makes the query fail, so it is treated like a missing key.
    LONG size = kValueSize;
    out[0] = 0;
    if (RegQueryValueA(root, key, out, &size) != ERROR_SUCCESS) return false;
    out[kValueSize - 1] = 0;
    return true;
}

// Used for marker keys and server keys, where only the success of the query counts; the text goes
// to a buffer of its own, so the caller's value is kept.
bool HasValue(HKEY root, const KvString& key) {
    char ignored[1024];
    return ReadValue(root, key, ignored);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The number after the first comma of an image value: decimal, blanks and a sign allowed.
int32_t ImageIndex(const char* value) {
    // For "tools.ocx, 5" ImageFile gives "tools.ocx" and this gives 5. Without a comma the whole
    // value is the file and the index is 0.
    const char* comma = strchr(value, ',');
    return comma ? int32_t(strtol(comma + 1, nullptr, 10)) : 0;
}

KvString ImageFile(const char* value) {
    KvString file;
    for (const char* p = value; *p && *p != ','; ++p) file += *p;
    return file;
}

// A 28 by 28 button face with the source bitmap centred on it, raised or pressed.
HBITMAP ButtonImage(HDC screen, HBITMAP source, bool pressed) {
    HBITMAP image = CreateCompatibleBitmap(screen, kToolButtonSize, kToolButtonSize);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldImage = SelectObject(dc, image);
    RECT all = {0, 0, kToolButtonSize, kToolButtonSize};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    auto line = [dc](int x1, int y1, int x2, int y2, HBRUSH brush) {
        // Lines include both ends, like the platform's line drawing with the end point.
        RECT r = {x1, y1, x2 + 1, y2 + 1};
        FillRect(dc, &r, brush);
    };
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    line(0, 0, 27, 0, black);
    line(0, 27, 27, 27, black);
    line(0, 0, 0, 27, black);
    line(27, 0, 27, 27, black);
    if (!pressed) {
        line(1, 1, 26, 1, white);
        line(1, 1, 1, 26, white);
        // The shadow lines come after the white ones and take the corner pixel at 26, 1 from them.
        // The bottom lines start at 2, which leaves the left edge white down to 26.
        line(26, 1, 26, 26, shadow);
        line(25, 2, 25, 25, shadow);
        line(2, 25, 26, 25, shadow);
        line(2, 26, 26, 26, shadow);
    } else {
        // A pressed face has a shadow two pixels wide along the top and left, and no shading at
        // the right and bottom.
        line(1, 1, 26, 1, shadow);
        line(1, 2, 26, 2, shadow);
        line(1, 1, 1, 26, shadow);
        line(2, 1, 2, 26, shadow);
    }
    BITMAP size = {};
    if (source && GetObjectA(source, sizeof size, &size)) {
        HDC from = CreateCompatibleDC(screen);
        HGDIOBJ oldFrom = SelectObject(from, source);
        // Half the source size is taken from the centre at 14: a 16 by 15 bitmap lands at 6, 7. A
        // null source skips this step and leaves a plain button.
        BitBlt(dc, 14 - size.bmWidth / 2, 14 - size.bmHeight / 2, size.bmWidth, size.bmHeight, from, 0, 0, SRCCOPY);
        SelectObject(from, oldFrom);
        DeleteDC(from);
    }
    // The image must be out of this DC before it is returned, because a bitmap can be selected
    // into only one DC at a time and PaintPreview selects it into another.
    SelectObject(dc, oldImage);
    DeleteDC(dc);
    return image;
}

// The entry owns both images and its destructor deletes them. Earlier images are overwritten
// without being deleted, so this must run only for an entry that has none; OnSelect checks upImage
// for that.
void MakeButtonImages(InsertableClassEntry* entry, HBITMAP source) {
    HDC screen = GetDC(nullptr);
    entry->upImage = ButtonImage(screen, source, false);
    entry->downImage = ButtonImage(screen, source, true);
    ReleaseDC(nullptr, screen);
}

// An icon drawn at the top left of a 28 by 28 bitmap, that bitmap shrunk to 16 by 15.
HBITMAP SmallIconBitmap(HICON icon) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HDC small = CreateCompatibleDC(screen);
    HBITMAP drawn = CreateCompatibleBitmap(screen, kToolButtonSize, kToolButtonSize);
    HBITMAP shrunk = CreateCompatibleBitmap(screen, 16, 15);
    HGDIOBJ oldDrawn = SelectObject(dc, drawn);
    RECT all = {0, 0, kToolButtonSize, kToolButtonSize};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // DrawIcon draws at the system icon size, so a 32 pixel icon loses its last four columns and
    // rows at the edge of the 28 pixel bitmap.
    DrawIcon(dc, 0, 0, icon);
    HGDIOBJ oldShrunk = SelectObject(small, shrunk);
    // In this mode the stretch drops surplus rows and columns instead of combining their pixels,
    // which would distort the colours.
    SetStretchBltMode(small, COLORONCOLOR);
    StretchBlt(small, 0, 0, 16, 15, dc, 0, 0, kToolButtonSize, kToolButtonSize, SRCCOPY);
    SelectObject(small, oldShrunk);
    SelectObject(dc, oldDrawn);
    DeleteObject(drawn);
    DeleteDC(small);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return shrunk;
}

// The entry's button images from its image file. The file is read as resources only: no
// code of it runs, and it is unloaded again at once.
void LoadEntryImages(InsertableClassEntry* entry) {
    HMODULE file = LoadLibraryExA(entry->imageFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file) return;
    // The number after the comma serves as a resource identifier, of which only the low 16 bits
    // are used. It names a bitmap for a control and an icon for any other insertable class.
    LPCSTR id = MAKEINTRESOURCEA(LOWORD(entry->imageIndex));
    if (entry->isControl) {
        if (HBITMAP bitmap = LoadBitmapA(file, id)) {
            MakeButtonImages(entry, bitmap);
            // The button images hold their own copy of the pixels, so the source can go at once,
            // and the file can be unloaded below.
            DeleteObject(bitmap);
        }
    } else if (HICON icon = LoadIconA(file, id)) {
        HBITMAP small = SmallIconBitmap(icon);
        MakeButtonImages(entry, small);
        DeleteObject(small);
        DestroyIcon(icon);
    }
    FreeLibrary(file);
}

}  // namespace

InsertableClassEntry::~InsertableClassEntry() {
    if (upImage) DeleteObject(upImage);
    if (downImage) DeleteObject(downImage);
}

// Names are compared without regard to case. Controls are searched first, so a name present in
// both lists finds the control.
InsertableClassEntry* InsertControlDialog::FindByName(const char* name) const {
    for (const EntryList* list : {&controls_, &insertables_})
        for (const auto& entry : *list)
            if (lstrcmpiA(entry->displayName, name) == 0) return entry.get();
    return nullptr;
}

// Walks the keys below the classes root and keeps those that lead to a class with a server, a
// display name and an image value. Each failed test skips just that key. An entry joins a list
// only after its last test, so a skipped one is freed with its unique_ptr.
void InsertControlDialog::ScanRegistry() {
    HKEY root = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, nullptr, &root) != ERROR_SUCCESS) return;
    char name[1024];
    char value[1024];
    for (DWORD index = 0; RegEnumKeyA(root, index, name, kValueSize) == ERROR_SUCCESS; ++index) {
        const KvString key = name;
        if (HasValue(root, key + "\\NotInsertable")) continue;
        if (!ReadValue(root, key + "\\CLSID", value)) continue;
        // A key whose CLSID value is "{id}" leads to "CLSID\{id}", where the remaining markers are
        // looked up. NotInsertable on either key rules the class out.
        const KvString classKey = KvString("CLSID\\") + value;
        if (HasValue(root, classKey + "\\NotInsertable")) continue;
        bool insertableObject = true;
        // Control takes precedence: a class marked both Control and Insertable is listed as a
        // control only. A class with neither marker is skipped.
        if (HasValue(root, classKey + "\\Control")) insertableObject = false;
        else if (!HasValue(root, classKey + "\\Insertable")) continue;
        if (!HasValue(root, classKey + "\\InProcServer32") && !HasValue(root, classKey + "\\LocalServer32")) continue;
        auto entry = std::make_unique<InsertableClassEntry>();
        if (!ReadValue(root, key + "\\CLSID", value)) continue;
        entry->clsid = value;
        entry->toolClassName = KvString(kToolPrefix) + value;
        if (!ReadValue(root, key, value)) continue;
        entry->displayName = value;
        EntryList& target = insertableObject ? insertables_ : controls_;
        bool listed = false;
        // Several keys may carry the same display name; the first one accepted wins within its
        // list. This also keeps a second Run from listing everything twice, since the scan adds to
        // lists that are not emptied here.
        for (const auto& other : target) listed = listed || lstrcmpiA(other->displayName, entry->displayName) == 0;
        if (listed) continue;
        // The image value comes from different places: DefaultIcon below the enumerated key for an
        // insertable object, ToolboxBitmap32 below the class key for a control.
        if (!ReadValue(root, insertableObject ? key + "\\DefaultIcon" : classKey + "\\ToolboxBitmap32", value)) continue;
        entry->isControl = insertableObject ? 0 : 1;
        entry->imageFile = ImageFile(value);
        entry->imageIndex = ImageIndex(value);
        // The list holds pointers, so entries stay where they are when it grows, and the plain
        // pointers from FindByName remain good while the entry is listed.
        target.push_back(std::move(entry));
    }
    RegCloseKey(root);
}

INT_PTR InsertControlDialog::Run(HWND parent) {
    ScanRegistry();
    INT_PTR answer = DialogBoxParamA(LibraryModule(), "KVCUSTOM", parent, DialogProc, reinterpret_cast<LPARAM>(this));
    // Everything but 1 counts as cancelled, including the -1 that DialogBoxParamA returns when the
    // dialog cannot be made.
    return answer == 1 ? 1 : 2;
}

INT_PTR CALLBACK InsertControlDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer; messages can arrive before that, hence the
    // checks below.
    auto* self = reinterpret_cast<InsertControlDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        self = reinterpret_cast<InsertControlDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The box must be set before FillList, which reads both boxes to decide what to list.
        CheckDlgButton(dialog, IdcInsertableCheck, BST_CHECKED);
        self->FillList(dialog);
        return 1;
    case WM_COMMAND:
        if (!self) return 1;
        switch (LOWORD(wParam)) {
        case IdcClassList:
            if (HIWORD(wParam) == LBN_SELCHANGE) self->OnSelect(dialog);
            break;
        case IDOK: EndDialog(dialog, 1); break;
        case IDCANCEL: EndDialog(dialog, 2); break;
        case IdcControlsCheck:
        case IdcInsertableCheck: self->FillList(dialog); break;
        default: break;   // "Browse..." does nothing
        }
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the dialog's update region; without it WM_PAINT would keep coming.
        // The preview itself is drawn through the preview control's own DC.
        BeginPaint(dialog, &ps);
        if (self) self->PaintPreview(dialog);
        EndPaint(dialog, &ps);
        return 1;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return 1;
    default: return 0;
    }
}

// Rebuilds the list from the check boxes. selected_ is not touched, so the last chosen class stays
// selected and previewed even when its name is no longer listed.
void InsertControlDialog::FillList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IdcClassList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (Checked(dialog, IdcControlsCheck))
        for (const auto& entry : controls_) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(static_cast<const char*>(entry->displayName)));
    if (Checked(dialog, IdcInsertableCheck))
        for (const auto& entry : insertables_)
            SendMessageA(list, LB_ADDSTRING, 0, LPARAM(static_cast<const char*>(entry->displayName)));
}

void InsertControlDialog::OnSelect(HWND dialog) {
    HWND list = GetDlgItem(dialog, IdcClassList);
    LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return;
    char text[kValueSize] = "";
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first: 511 characters still fit
    // with their terminator, 512 do not.
    if (length == LB_ERR || length >= kValueSize) return;
    SendMessageA(list, LB_GETTEXT, WPARAM(index), LPARAM(text));
    // The list box holds only names, so the text is the way back to the entry.
    InsertableClassEntry* entry = FindByName(text);
    if (!entry) return;
    selected_ = entry;
    // Images are loaded on the first selection and then kept. If loading failed, upImage is still
    // null and the next selection tries again.
    if (!entry->upImage) LoadEntryImages(entry);
    PaintPreview(dialog);
}

void InsertControlDialog::PaintPreview(HWND dialog) {
    if (!selected_) return;
    HWND preview = GetDlgItem(dialog, IdcPreview);
    HDC dc = GetDC(preview);
    RECT client;
    GetClientRect(preview, &client);
    // The brush belongs to the system and must not be deleted. Rectangle fills with it and draws
    // the outline with the DC's current pen, which also wipes the previous preview.
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    if (selected_->upImage) {
        HDC from = CreateCompatibleDC(dc);
        HGDIOBJ oldImage = SelectObject(from, selected_->upImage);
        // Centres the button: in a client area of 100 by 60 it starts at 36, 16.
        BitBlt(dc, (client.right - kToolButtonSize) / 2, (client.bottom - kToolButtonSize) / 2, kToolButtonSize,
               kToolButtonSize, from, 0, 0, SRCCOPY);
        SelectObject(from, oldImage);
        DeleteDC(from);
    }
    ReleaseDC(preview, dc);
}

}  // namespace formcomp
