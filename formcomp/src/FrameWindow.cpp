/*
 * Makes and drives the window around a form. A modeless frame is an ordinary window served by
 * FormFrameProc, a modal one a dialog box served by ModalFormDialogProc; both find their FormImpl
 * in the window's own data and pass sizing, activation, closing and events on to it. Since a
 * dialog's handle is first known inside its procedure, CreateModal leaves owner and frame in two
 * file-wide pointers for WM_INITDIALOG to pick up. An existing modeless frame can change kind
 * through Restyle, provided CanRestyle agrees. A separate procedure paints the notice shown while
 * the form system loads.
 */
#include "FrameWindow.h"
#include "FormFlags.h"
#include <cstring>
#include "FormImpl.h"
#include "FormManagerImpl.h"
#include "FormLibrary.h"
#include "RunMenuBar.h"

namespace formcomp {
namespace {

// The owner and frame of a modal frame while its dialog box is being made.
FormImpl* modalOwner = nullptr;
FormFrameWindow* modalFrame = nullptr;

struct KindRow {
    uint32_t kind;
    const char* windowClass;
    const char* title;
};
// FrameDialog alone has its own window class. The other kinds share one, which is what lets
// CanRestyle turn one into another.
constexpr KindRow kKinds[] = {
    {FrameNone, FormFrameClass, "KV Form POPUP"},
    {FrameSingle, FormFrameClass, "KV Form POPUP"},
    {FrameSizable, FormFrameClass, "KV Form Overlapped"},
    {FrameDialog, FormDialogFrameClass, "KV Form Dialog"},
    {FrameDesign, FormFrameClass, "KV Form Overlapped"},
};

const KindRow* FindKind(uint32_t kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

// A design frame ignores the style asked for. For a dialog, 0x00CF0000 loses its sizing border and
// both boxes (0x00C80000), then gains the clip bits and DS_MODALFRAME: 0x06C80080.
DWORD KindStyle(uint32_t kind, DWORD style) {
    if (kind == FrameDesign) return kDesignStyle;
    if (kind == FrameDialog)
        return (style & ~(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
               DS_MODALFRAME;
    return style;
}

// A dialog frame's system menu offers only what its style allows.
void TrimDialogSystemMenu(HWND window, DWORD style) {
    // TRUE first puts the standard menu back, so entries deleted under an earlier style return
    // before the new trimming; the second call fetches a copy that may be changed.
    GetSystemMenu(window, TRUE);
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    if (!(style & WS_MINIMIZEBOX)) DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
    if (!(style & WS_MAXIMIZEBOX)) DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    if (!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
}

// Null until CreateModeless stores the owner, which happens after CreateWindowExA returns.
// Messages sent during creation therefore arrive without a form, and FormFrameProc has to allow
// for that.
FormImpl* FrameOwner(HWND window) { return reinterpret_cast<FormImpl*>(GetWindowLongPtrA(window, 0)); }

// A click on the frame's border or title closes an open drop-down list of the form.
void CloseComboDropDown(HWND frame) {
    HWND focus = ::GetFocus();
    if (!focus || focus == frame) return;
    // The low four bits hold the combo box type. A drop-down list has the focus itself, while in
    // an editable combo box its edit child has it, so there the parent is tested.
    if ((GetWindowLongA(focus, GWL_STYLE) & 0xF) == CBS_DROPDOWNLIST) {
        SendMessageA(focus, CB_SHOWDROPDOWN, FALSE, 0);
        return;
    }
    HWND parent = GetParent(focus);
    if (parent && parent != frame && (GetWindowLongA(parent, GWL_STYLE) & 0xF) == CBS_DROPDOWN)
        SendMessageA(parent, CB_SHOWDROPDOWN, FALSE, 0);
}

void ActivateFormFrame(FormImpl* form, WORD state) {
    if (!form || state == WA_INACTIVE) return;
    FormManager* manager = nullptr;
    if (form->GetFormManager(&manager) != KvOk || !manager) return;
    auto* managerImpl = static_cast<FormManagerImpl*>(manager);
    manager->Release();
    if (state == WA_CLICKACTIVE) form->DesignActivate(managerImpl->IsRunning() ? 0 : 1);
    Form* active = managerImpl->ActiveRunForm();
    // Coming back to the form that is already active fires no events; they mark a change from one
    // form to another.
    if (active == form) return;
    // The new form is recorded before any event fires, so a Deactivate handler that asks already
    // sees it as active. The old form hears Deactivate before the new one hears Activate.
    managerImpl->SetActiveRunForm(form);
    if (active) static_cast<FormImpl*>(active)->FireFormEvent(Vocabulary(Word::Deactivate));
    form->FireFormEvent(Vocabulary(Word::Activate));
    if (state == WA_ACTIVE) form->ActivateDesignTools(1);
}

// BeginPaint and EndPaint mark the window as painted; without them Windows would keep sending
// WM_PAINT.
void PaintNothing(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

}  // namespace

FormFrameWindow::FormFrameWindow()
    : window_(nullptr), module_(LibraryModule()), owner_(nullptr), kind_(0), modal_(0) {}

// The fields are set first because both ways of creating read them. A modal call returns only when
// the dialog has ended, a modeless one as soon as the window stands.
int FormFrameWindow::Create(FormImpl* owner, HWND parent, int16_t modal, uint32_t kind, uint32_t, DWORD style,
                            int16_t creationMessage) {
    owner_ = owner;
    kind_ = kind;
    modal_ = modal;
    return modal ? CreateModal(parent, style) : CreateModeless(parent, style, creationMessage);
}

int FormFrameWindow::CreateModeless(HWND parent, DWORD style, int16_t creationMessage) {
    const KindRow* row = FindKind(kind_);
    if (!row) return 0;
    DWORD exStyle = kind_ == FrameDialog ? WS_EX_DLGMODALFRAME : 0;
    window_ = CreateWindowExA(exStyle, row->windowClass, row->title, KindStyle(kind_, style), 100, 100, 300, 400,
                              parent, nullptr, module_, nullptr);
    if (!window_) return 0;
    if (kind_ == FrameDialog) TrimDialogSystemMenu(window_, style);
    SetWindowLongPtrA(window_, 0, reinterpret_cast<LONG_PTR>(owner_));
    // Sent rather than posted, so with creationMessage 1 FormFrameProc has already called
    // CreateEngineForm when this returns. The owner must be stored beforehand, or the handler
    // would find no form.
    SendMessageA(window_, creationMessage == 1 ? FrameCreateForm : FrameCreated, 0, 0);
    return 1;
}

// The dialog box has no items and no title; the form fills it once it is initialised.
int FormFrameWindow::CreateModal(HWND parent, DWORD style) {
    modalOwner = owner_;
    modalFrame = this;
    // The zeroed bytes after the DLGTEMPLATE serve as its empty menu, class and title, and the
    // item count is 0. Its size is zero too, so WM_INITDIALOG moves the dialog to the saved
    // rectangle.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
    auto* dialogTemplate = block ? static_cast<DLGTEMPLATE*>(GlobalLock(block)) : nullptr;
    if (dialogTemplate) {
        DWORD dialogStyle = style | DS_ABSALIGN;
        // Replaces the whole style: a bordered pop-up, with 1 for DS_ABSALIGN because the bit
        // added above is lost.
        if (kind_ == FrameNone) dialogStyle = 0x80800001;
        if (kind_ == FrameDialog) dialogStyle = (dialogStyle | DS_MODALFRAME) & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
        dialogTemplate->style = dialogStyle;
        DialogBoxIndirectParamA(module_, dialogTemplate, parent, ModalFormDialogProc, 0);
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
    modalOwner = nullptr;
    modalFrame = nullptr;
    // The dialog's result is not used; window_, set in WM_INITDIALOG, is what tells that the
    // dialog came up.
    return window_ ? 1 : 0;
}

// A window cannot change its class, so both kinds must share one: FrameSingle to FrameSizable is
// possible, FrameSizable to FrameDialog is not. Modal frames are excluded altogether.
bool FormFrameWindow::CanRestyle(uint32_t kind) const {
    const KindRow* row = FindKind(kind);
    const KindRow* current = FindKind(kind_);
    return window_ && !modal_ && row && current && strcmp(row->windowClass, current->windowClass) == 0;
}

void FormFrameWindow::Restyle(HWND parent, uint32_t kind, DWORD style) {
    DWORD next = KindStyle(kind, style);
    // A new window would not get the frame messages posted to the one it replaced, nor
    // does this one: a Load posted before the form moved fires once, from the later post.
    MSG pending;
    // Takes out every message numbered from FrameCreateForm to FrameFireLoad, so a new frame
    // message given a number in that range is dropped here too.
    while (PeekMessageA(&pending, window_, FrameCreateForm, FrameFireLoad, PM_REMOVE)) {}
    ShowWindow(window_, SW_HIDE);
    // A child window takes its parent after its style says child, a pop-up its owner after
    // it has left any parent.
    if (next & WS_CHILD) {
        // WS_VISIBLE is held back until the end, so the window does not count as visible while
        // half changed; the last line shows it without activating it.
        SetWindowLongA(window_, GWL_STYLE, LONG(next & ~WS_VISIBLE));
        ::SetParent(window_, parent);
    } else {
        if (GetWindowLongA(window_, GWL_STYLE) & WS_CHILD) ::SetParent(window_, nullptr);
        SetWindowLongA(window_, GWL_STYLE, LONG(next & ~WS_VISIBLE));
        SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(parent));
    }
    // Windows keeps the old frame measurements after a style change until SWP_FRAMECHANGED makes
    // it work them out again.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kind_ = kind;
    if (kind == FrameDialog) TrimDialogSystemMenu(window_, style);
    if (next & WS_VISIBLE) ShowWindow(window_, SW_SHOWNA);
}

int FormFrameWindow::Destroy() {
    if (!window_) return 0;
    DestroyWindow(window_);
    return 1;
}

// Lets ModalFormDialogProc hand over the dialog's handle while CreateModal is still waiting for
// the dialog to end.
int FormFrameWindow::SetWindow(HWND window) {
    window_ = window;
    return 1;
}

int FormFrameWindow::SetText(const char* text) {
    if (window_) SetWindowTextA(window_, text);
    return 1;
}

int FormFrameWindow::GetText(char* buffer, int size) {
    if (window_) GetWindowTextA(window_, buffer, size);
    return 1;
}

// Returns 1 even without a window and then leaves *out untouched, so the caller's rectangle should
// hold a usable value beforehand.
int FormFrameWindow::GetWindowRect(RECT* out) {
    if (window_) ::GetWindowRect(window_, out);
    return 1;
}

void FormFrameWindow::Show(int command) { if (window_) ShowWindow(window_, command); }
void FormFrameWindow::Enable(BOOL enable) { if (window_) EnableWindow(window_, enable); }
void FormFrameWindow::Move(int x, int y, int width, int height, BOOL repaint) {
    if (window_) MoveWindow(window_, x, y, width, height, repaint);
}

int FormFrameWindow::SetFocus() {
    if (!window_) return 0;
    return ::SetFocus(window_) ? 1 : 0;
}

// A case that breaks still gets the default handling; one that returns has finished the message.
LRESULT CALLBACK FormFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FormImpl* form = FrameOwner(window);
    HWND surface = form ? form->SurfaceWindow() : nullptr;
    switch (message) {
    case WM_MOVE:
        if (form) form->RememberFrameRect();
        break;
    case WM_SIZE:
        if (form) form->OnFrameSized(0, 0, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ACTIVATE:
        ActivateFormFrame(form, LOWORD(wParam));
        break;
    case WM_SETFOCUS:
        if (surface) SetFocus(surface);
        break;
    case WM_PAINT:
        if (IsIconic(window)) break;
        PaintNothing(window);
        return 1;
    case WM_CLOSE:
        // Returning 0 keeps the default handling from destroying the window, so closing is left to
        // CloseEngineForm.
        if (form) form->CloseEngineForm(0);
        return 0;
    case WM_DESTROY:
        // The run-time menu is the engine's: the window must not destroy it with itself.
        if (GetMenu(window)) SetMenu(window, nullptr);
        break;
    case WM_COMMAND: case WM_INITMENUPOPUP:
        if (ForwardRunMenuMessage(form, message, wParam, lParam)) return 0;
        break;
    case WM_SHOWWINDOW:
        // CloseWindow minimises a window and does not destroy it: the frame follows its owner when
        // that is minimised.
        if (lParam == SW_PARENTCLOSING) CloseWindow(window);
        break;
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        CloseComboDropDown(window);
        break;
    case WM_KEYDOWN:
        if (wParam == VK_TAB && surface) {
            SetFocus(surface);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so 0xF022 must still count as
        // SC_MINIMIZE, 0xF020. The default handling then does the minimising.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && form) form->NotifyMinimized();
        break;
    case WM_INITMENU: {
        char className[32] = "";
        GetClassNameA(window, className, sizeof className);
        if (strcmp(className, FormDialogFrameClass) != 0) break;
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        BOOL iconic = IsIconic(window), zoomed = IsZoomed(window);
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | (iconic ? MF_GRAYED : MF_ENABLED));
        EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | (zoomed ? MF_GRAYED : MF_ENABLED));
        EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (iconic || zoomed ? MF_ENABLED : MF_GRAYED));
        break;
    }
    case FrameCreateForm:
        if (form) form->CreateEngineForm(WS_CHILD, window);
        return 1;
    case FrameCreated:
        return 1;
    case FrameFireEvent:
        // The event name travels as a pointer, so whoever posts this message must keep the string
        // alive until it is handled.
        if (form) form->FireFormEvent(reinterpret_cast<const char*>(lParam));
        break;
    case FrameFireLoad:
        if (form) form->FireLoadAndPostActivate();
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK ModalFormDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<FormImpl*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        // Returns early if the form is already attached or no modal creation is under way.
        if (form || !modalOwner) return 1;
        form = modalOwner;
        // Stored before the dialog is moved, because MoveWindow sends WM_SIZE and that case needs
        // the form.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(form));
        if (modalFrame) modalFrame->SetWindow(dialog);
        form->SetParentWindow(dialog);
        RECT saved = {};
        form->GetSavedFrameRect(&saved);
        MoveWindow(dialog, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, TRUE);
        form->FireEvent(EventDesignActivated, nullptr);
        return 1;
    }
    case WM_SIZE:
        if (form) form->OnFrameSized(0, 0, LOWORD(lParam), HIWORD(lParam));
        return 1;
    case WM_ACTIVATE:
        ActivateFormFrame(form, LOWORD(wParam));
        return 0;
    case WM_PAINT:
        // The opposite test to FormFrameProc: the dialog manager paints a dialog of normal size,
        // and only a minimised one is handled here.
        if (!IsIconic(dialog)) return 0;
        PaintNothing(dialog);
        return 1;
    case WM_CLOSE:
        // Returning 1 keeps the dialog manager from turning the close into a Cancel command.
        if (form) form->CloseEngineForm(1);
        return 1;
    case WM_DESTROY:
        if (GetMenu(dialog)) SetMenu(dialog, nullptr);
        if (form) form->EndModalQuietly();
        return 0;
    case WM_COMMAND: case WM_INITMENUPOPUP:
        // Only a dialog that shows the run-time menu takes its commands: without a menu, a
        // command without a control is the dialog manager's Enter or Escape.
        return GetMenu(dialog) && ForwardRunMenuMessage(form, message, wParam, lParam) ? 1 : 0;
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        CloseComboDropDown(dialog);
        return 0;
    case FrameFireEvent:
        if (form) form->FireFormEvent(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    return 0;
}

LRESULT CALLBACK WaitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, TRANSPARENT);
    // The negative height asks for a character height of 12 points: at 96 dots per inch MulDiv
    // gives 16, so -16 is passed.
    HFONT font = CreateFontA(-MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 900, TRUE, FALSE, FALSE,
                             OEM_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    const char* text = "Loading Form System";
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &extent);
    // Centred by halving the space left over: a client width of 300 and a text width of 180 start
    // the text at 60.
    TextOutA(dc, (client.right - extent.cx) / 2, (client.bottom - extent.cy) / 2, text, int(strlen(text)));
    // The font must be out of the device context before it is deleted. The grey brush is a stock
    // object and needs no deleting.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(window, &paint);
    return 1;
}

}  // namespace formcomp
