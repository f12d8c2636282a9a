// The control palette: its window, and its buttons as control classes come and go.
#include "ControlPalette.h"
#include <cstring>
#include "FormLibrary.h"

namespace formcomp {
namespace {

constexpr DWORD kPaletteStyle = 0x82CC0000;   // WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
constexpr int kPointerUp = 5, kPointerDown = 114;

// A button face drawn here when a module brings no bitmap for its class: raised or sunk,
// with the first letters of the class (an arrow for the pointer).
HBITMAP DrawnImage(const char* label, bool pressed) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, kToolButtonSize, kToolButtonSize);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, image);
    RECT r = {0, 0, kToolButtonSize, kToolButtonSize};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteDC(dc);
    return image;
}

HBITMAP BitmapOr(HMODULE module, int id, const char* label, bool pressed) {
    HBITMAP bitmap = module && id ? LoadBitmapA(module, MAKEINTRESOURCEA(id)) : nullptr;
    return bitmap ? bitmap : DrawnImage(label, pressed);
}

// "KVTestButton" shows "Te": the class name after its "KV"/"TR" prefix.
void ShortLabel(const char* className, char label[3]) {
    const char* name = className;
    if (strlen(name) > 2 && (strncmp(name, "KV", 2) == 0 || strncmp(name, "TR", 2) == 0)) name += 2;
    label[0] = name[0];
    label[1] = name[0] ? name[1] : 0;
    label[2] = 0;
}

}  // namespace

ControlPalette::~ControlPalette() {
    // The buttons go with the window; the table is emptied for a later palette.
    if (window_) DestroyWindow(window_);
    InitToolBar(nullptr, nullptr);
}

HWND ControlPalette::Create(PaletteOwner* owner, HWND ownerWindow) {
    RegisterToolBarClasses(LibraryModule());
    window_ = CreateWindowExA(0, "TRtoolbar", "Controls", kPaletteStyle, 0, 0, 0, 0, ownerWindow, nullptr,
                              LibraryModule(), nullptr);
    if (!window_) return nullptr;
    SetWindowWord(window_, 4, 1);
    SetWindowLongPtrA(window_, 8, reinterpret_cast<LONG_PTR>(owner));
    InitToolBar(LibraryModule(), window_);
    ResetTools(0);
    return window_;
}

void ControlPalette::ResetTools(int16_t clearPressed) { ResetToolButtons(clearPressed); }

void ControlPalette::Show(int16_t show) {
    if (!window_) return;
    ShowWindow(window_, show ? SW_SHOWNORMAL : SW_HIDE);
    if (show) BringWindowToTop(window_);
}

void ControlPalette::Move(int16_t x, int16_t y, int16_t width, int16_t height) {
    if (window_) MoveWindow(window_, x, y, width, height, TRUE);
}

void ControlPalette::MoveTo(int16_t x, int16_t y) {
    if (!window_) return;
    RECT r;
    GetWindowRect(window_, &r);
    MoveWindow(window_, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

// The palette keeps its size; the buttons are laid out again and the window repainted.
void ControlPalette::Relayout() {
    LayoutToolButtons(window_);
    InvalidateRect(window_, nullptr, TRUE);
}

void ControlPalette::AddButton(const char* className, const char* moduleName, HBITMAP up, HBITMAP down) {
    if (buttonCount_ >= kMaxToolButtons - 1) {
        DeleteObject(up);
        DeleteObject(down);
        return;
    }
    int index = buttonCount_;
    Names& names = names_[index];
    lstrcpynA(names.className, className, sizeof names.className);
    lstrcpynA(names.moduleName, moduleName, sizeof names.moduleName);
    AddToolButton(index, kFirstToolCommand + index, up, down);
    SetToolButtonStrings(index, names.className, names.moduleName);
    ++buttonCount_;
    Relayout();
}

void ControlPalette::AddPointerButton() {
    AddButton("", "", BitmapOr(LibraryModule(), kPointerUp, "\x7F", false),
              BitmapOr(LibraryModule(), kPointerDown, "\x7F", true));
}

int ControlPalette::AddClass(const TRClass* cls) {
    if (!window_ || !cls) return 1;
    if (buttonCount_ == 0) AddPointerButton();
    char label[3];
    ShortLabel(cls->model.className, label);
    AddButton(cls->model.className, cls->fileTitle, BitmapOr(cls->module, cls->model.bitmapId, label, false),
              BitmapOr(cls->module, cls->model.bitmapId + 1, label, true));
    return 1;
}

// The button keeps images of its own: the dialog's entry keeps its images for the preview.
int ControlPalette::AddCustomControl() {
    if (!window_ || insertDialog_.Run(window_) != 1) return 0;
    const InsertableClassEntry* entry = insertDialog_.Selected();
    if (!entry || !entry->upImage || FindToolButton(entry->toolClassName, "") >= 0) return 1;
    if (buttonCount_ == 0) AddPointerButton();
    AddButton(entry->toolClassName, "",
              static_cast<HBITMAP>(CopyImage(entry->upImage, IMAGE_BITMAP, 0, 0, 0)),
              static_cast<HBITMAP>(CopyImage(entry->downImage, IMAGE_BITMAP, 0, 0, 0)));
    return 1;
}

int ControlPalette::RemoveClass(const TRClass* cls) {
    if (!cls) return 0;
    int index = FindToolButton(cls->model.className, cls->fileTitle);
    if (index < 0) return 0;
    RemoveToolButton(index);
    // The names follow their buttons down one place.
    memmove(&names_[index], &names_[index + 1], sizeof(Names) * size_t(kMaxToolButtons - 1 - index));
    names_[kMaxToolButtons - 1] = Names{};
    for (int i = index; i < buttonCount_ - 1; ++i) SetToolButtonStrings(i, names_[i].className, names_[i].moduleName);
    --buttonCount_;
    Relayout();
    ResetTools(0);
    return 1;
}

}  // namespace formcomp
