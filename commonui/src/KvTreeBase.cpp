/*
 * Wraps a tree view control registered under this library's own class name. AttachToDialogItem or
 * Create supplies the window and InitializeTree equips it with font, styles and pictures. The
 * owner passes WM_NOTIFY to HandleNotify, which calls the virtual handlers by way of Notify. Each
 * item's data string lives in data_, and the item's lParam points at it, so strings and items must
 * come and go together.
 */
#include "KvTreeBase.h"
#include <cmath>
#include "LibraryModule.h"

namespace commonui {
namespace {
constexpr const char* TreeClassName = "PCTREE";
constexpr int PictureSize = 17;
}

// May be called again at any time: once the class is registered for this module, it answers true
// without registering anew.
bool RegisterTreeControlClass() {
    // Loads the common control classes, so that the tree view's class data can be copied below.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(LibraryModule(), TreeClassName, &existing)) return true;
    WNDCLASSEXA tree{};
    tree.cbSize = sizeof tree;
    if (!GetClassInfoExA(nullptr, WC_TREEVIEWA, &tree)) return false;
    // Same window procedure and class data as the tree view: only the name and the
    // owning module differ, so no code of this library runs inside the control.
    tree.hInstance = LibraryModule();
    tree.lpszClassName = TreeClassName;
    // Without the global flag the class belongs to this module alone, which is why windows of it
    // are created with LibraryModule() as their instance.
    tree.style &= ~CS_GLOBALCLASS;
    // A class registered by someone else between the check and this call is just as usable.
    return RegisterClassExA(&tree) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The tree view does not free its image list or font, so both are freed here with the bitmaps. The
// window itself is left to its parent.
KvTreeBase::~KvTreeBase() {
    if (pictures_) ImageList_Destroy(pictures_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(firstBitmap_), static_cast<HGDIOBJ>(leafBitmap_),
                           static_cast<HGDIOBJ>(secondBitmap_), static_cast<HGDIOBJ>(font_)})
        if (object) DeleteObject(object);
}

// Only stores the ids. They take effect when InitializeTree loads the bitmaps, so a call after
// that changes no picture.
void KvTreeBase::SetPictureIds(int16_t first, int16_t leaf, int16_t second) {
    firstPictureId_ = first;
    leafPictureId_ = leaf;
    secondPictureId_ = second;
}

// Answers 0 when the dialog has no such control, and 1 once the tree is ready.
int KvTreeBase::AttachToDialogItem(HWND dialog, int id) {
    HWND control = dialog ? GetDlgItem(dialog, id) : nullptr;
    if (!control) return 0;
    window_ = control;
    return InitializeTree();
}

bool KvTreeBase::Create(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent, int id) {
    if (!RegisterTreeControlClass()) return false;
    HWND created = CreateWindowExA(exStyle, TreeClassName, "", style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), LibraryModule(), nullptr);
    if (!created) return false;
    // An object that already has a live window keeps it, and the new one is destroyed again.
    if (IsWindow(window_)) {
        DestroyWindow(created);
        return false;
    }
    window_ = created;
    return InitializeTree() != 0;
}

HTREEITEM KvTreeBase::InsertRootItem(const std::string& text, const std::string& data) {
    return AddItem(nullptr, text, data);
}

// Font, layout and pictures, once per control; a second call changes nothing.
int KvTreeBase::InitializeTree() {
    userWord_ = 0;
    if (initialised_) return 1;
    initialised_ = true;
    font_ = CreateTreeFont(8, FW_NORMAL);
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    // Added to the styles the control already has. TVS_SHOWSELALWAYS keeps the selection visible
    // while the focus is on another control.
    SetWindowLongPtrA(window_, GWL_STYLE, style | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    SendMessageA(window_, TVM_SETINDENT, 18, 0);
    // Pictures are numbered in the order they are added: when all three load, the second is 0, the
    // first is 1 and the leaf is 2.
    pictures_ = ImageList_Create(PictureSize, PictureSize, ILC_COLOR24 | ILC_MASK, 3, 1);
    firstBitmap_ = LoadBitmapA(LibraryModule(), MAKEINTRESOURCEA(firstPictureId_));
    secondBitmap_ = LoadBitmapA(LibraryModule(), MAKEINTRESOURCEA(secondPictureId_));
    leafBitmap_ = LoadBitmapA(LibraryModule(), MAKEINTRESOURCEA(leafPictureId_));
    // A picture that cannot be defined leaves its items with picture 0.
    folderPicture_ = AddPicture(secondBitmap_);
    int open = AddPicture(firstBitmap_);
    (void)open;   // the open folder directly follows the closed one
    leafPicture_ = AddPicture(leafBitmap_);
    if (pictures_) SendMessageA(window_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(pictures_));
    return 1;
}

// Magenta pixels become transparent. A failure answers 0 and not -1, so the result can be used as
// a picture index.
int KvTreeBase::AddPicture(HBITMAP bitmap) {
    if (!pictures_ || !bitmap) return 0;
    int index = ImageList_AddMasked(pictures_, bitmap, RGB(255, 0, 255));
    return index < 0 ? 0 : index;
}

HFONT KvTreeBase::CreateTreeFont(int points, int weight) const {
    HDC screen = GetDC(window_);
    int pixelsPerInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(window_, screen);
    LOGFONTA font{};
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch, 8 points give 8 * 96 / 72 = 10.67, rounded to 11, so the height is -11.
    font.lfHeight = -static_cast<LONG>(std::lround(points * pixelsPerInch / 72.0));
    font.lfWeight = weight;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

LRESULT KvTreeBase::HandleNotify(const NMHDR* header) {
    // The parent receives notifications of all its controls; those of other controls are ignored
    // here.
    if (!header || header->hwndFrom != window_ || !window_) return 0;
    switch (header->code) {
    // The control sends the ANSI or the wide form depending on what its parent answered to
    // WM_NOTIFYFORMAT, so both are accepted.
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        return Notify(TreeCurrentItemChanged);
    case NM_DBLCLK:
        Notify(TreeItemActivated);
        // A result other than 0 stops the control's own expansion. Otherwise an owner that toggles
        // the item would see it toggled twice.
        return 1;   // the item's own expansion is decided by the owner
    case TVN_KEYDOWN:
        // Enter activates the current item just like a double click.
        if (reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey == VK_RETURN) Notify(TreeItemActivated);
        return 0;
    default:
        return 0;
    }
}

int KvTreeBase::Notify(int code) {
    switch (code) {
    case TreeCurrentItemChanged: return OnCurrentItemChanged();
    case TreeItemActivated: return OnItemActivated();
    case TreeNotify1214: return OnNotify1214();
    case TreeNotify1224: return OnNotify1224();
    default: return 0;
    }
}

// Items are appended below their parent, so callers can rely on insertion order.
HTREEITEM KvTreeBase::AddItem(HTREEITEM parent, const std::string& text, const std::string& data) {
    if (!window_) return nullptr;
    // Stored before the insertion, because the item needs the string's final address. data_ must
    // therefore be a container whose elements stay in place as it grows.
    data_.push_back(data);
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(&data_.back());
    insert.item.iImage = folderPicture_;
    insert.item.iSelectedImage = folderPicture_;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(window_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // A failed insertion takes its string back, so data_ holds no entry without an item.
    if (!item) data_.pop_back();
    return item;
}

void KvTreeBase::RemoveAllItems() {
    // Items go before their strings: handlers that run during the deletion may still read an
    // item's data.
    if (window_) SendMessageA(window_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    data_.clear();
}

// Goes to the first child, then the next sibling, then the next sibling of the nearest ancestor
// that has one. With A holding A1 and A2, followed by B, the order is A, A1, A2, B, null.
// Collapsed items are visited too.
HTREEITEM KvTreeBase::NextInTreeOrder(HTREEITEM item) const {
    if (HTREEITEM child = FirstChild(item)) return child;
    for (HTREEITEM at = item; at; at = TreeView_GetParent(window_, at))
        if (HTREEITEM sibling = NextSibling(at)) return sibling;
    return nullptr;
}

int KvTreeBase::ItemCount() const { return window_ ? static_cast<int>(TreeView_GetCount(window_)) : 0; }

// Counts items of all levels in tree order: in the tree A (A1, A2), B, index 3 is B. An index past
// the end gives null.
HTREEITEM KvTreeBase::ItemAt(int index) const {
    if (!window_ || index < 0) return nullptr;
    HTREEITEM item = TreeView_GetRoot(window_);
    for (int i = 0; item && i < index; ++i) item = NextInTreeOrder(item);
    return item;
}

// Counts root items only, so in that same tree index 1 is B.
HTREEITEM KvTreeBase::TopLevelItem(int index) const {
    if (!window_ || index < 0) return nullptr;
    HTREEITEM item = TreeView_GetRoot(window_);
    for (int i = 0; item && i < index; ++i) item = NextSibling(item);
    return item;
}

HTREEITEM KvTreeBase::FirstChild(HTREEITEM item) const { return window_ && item ? TreeView_GetChild(window_, item) : nullptr; }
HTREEITEM KvTreeBase::NextSibling(HTREEITEM item) const { return window_ && item ? TreeView_GetNextSibling(window_, item) : nullptr; }
HTREEITEM KvTreeBase::CurrentItem() const { return window_ ? TreeView_GetSelection(window_) : nullptr; }

// Goes by each item's selected state, while CurrentItem asks the control for its one current item.
// NextSelected continues from the item found here.
HTREEITEM KvTreeBase::FirstSelected() const {
    HTREEITEM item = window_ ? TreeView_GetRoot(window_) : nullptr;
    while (item && !(TreeView_GetItemState(window_, item, TVIS_SELECTED) & TVIS_SELECTED)) item = NextInTreeOrder(item);
    return item;
}

HTREEITEM KvTreeBase::NextSelected(HTREEITEM after) const {
    HTREEITEM item = after ? NextInTreeOrder(after) : nullptr;
    while (item && !(TreeView_GetItemState(window_, item, TVIS_SELECTED) & TVIS_SELECTED)) item = NextInTreeOrder(item);
    return item;
}

void KvTreeBase::SetSelected(HTREEITEM item, bool on) {
    if (window_ && item) TreeView_SetItemState(window_, item, on ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// Has an effect only on an item with children, so members must be added before their component is
// toggled.
void KvTreeBase::Toggle(HTREEITEM item) { if (window_ && item) TreeView_Expand(window_, item, TVE_TOGGLE); }

void KvTreeBase::SelectFirstItem() {
    HTREEITEM first = window_ ? TreeView_GetRoot(window_) : nullptr;
    if (!first) return;
    // If this changes the current item, the control notifies its parent, and the owner's
    // OnCurrentItemChanged runs.
    TreeView_SelectItem(window_, first);
    SetSelected(first, true);
}

std::string KvTreeBase::ItemText(HTREEITEM item) const {
    // Room for 511 characters and the terminator; longer item texts are cut off.
    char text[512] = "";
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = sizeof text;
    if (!window_ || !item || !SendMessageA(window_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record))) return {};
    return text;
}

// Reads lParam as a pointer to a string, which holds only for items inserted by AddItem. The
// answer is a copy, so it stays valid after RemoveAllItems.
std::string KvTreeBase::ItemData(HTREEITEM item) const {
    TVITEMA record{};
    record.mask = TVIF_PARAM;
    record.hItem = item;
    if (!window_ || !item || !SendMessageA(window_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)) || !record.lParam)
        return {};
    return *reinterpret_cast<const std::string*>(record.lParam);
}
}
