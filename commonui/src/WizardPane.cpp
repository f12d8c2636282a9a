/*
 * Runs a wizard as one modal frame dialog holding a list of child dialogs, of which the current
 * one is visible. The frame's Initialise creates the pane windows, then Next and Back move
 * current_, hide the old pane, activate and show the new one and refresh the buttons. Buttons
 * pressed inside a pane are forwarded to the same frame methods. Finish and Cancel detach the
 * panes before ending the dialog, so their windows survive the frame. The frame does not own its
 * panes, and each pane destroys its own window.
 */
#include "WizardPane.h"
#include "DialogIds.h"
#include "DialogSupport.h"
#include "LibraryModule.h"

namespace commonui {
WizardPane::WizardPane(int templateId) : templateId_(templateId), grey_(CreateSolidBrush(DialogGrey)) {}

// Destroying the window sends messages back through Procedure while the derived part is already
// gone, so they reach the base versions of the virtual methods. The brush goes last because the
// window may use it until then.
WizardPane::~WizardPane() {
    if (window_) DestroyWindow(window_);
    DeleteObject(grey_);
}

void WizardPane::CreatePane(WizardFrame* frame) {
    frame_ = frame;
    if (window_) return;
    window_ = CreateDialogParamA(LibraryModule(), MAKEINTRESOURCEA(templateId_), frame->Window(), &Procedure,
                                 reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK WizardPane::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        // Stored here because CreateDialogParamA has not returned yet, and OnInitialise already
        // needs window_ to reach its controls.
        reinterpret_cast<WizardPane*>(lParam)->window_ = window;
    }
    auto* self = reinterpret_cast<WizardPane*>(GetWindowLongPtrA(window, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR WizardPane::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        OnInitialise();
        // FALSE keeps Windows from moving the focus into a pane that is only being created; the
        // frame sets the focus when it shows one.
        return FALSE;
    case WM_NCDESTROY:   // the frame's window takes its panes' windows with it
        window_ = nullptr;
        return FALSE;
    case WM_SETFOCUS:
        SetInitialFocus();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDC_WIZARD_NEXT) {
            if (frame_) frame_->Next();
        } else if (LOWORD(wParam) == IDCANCEL) {
            if (frame_) frame_->Cancel();
        } else {
            OnCommand(LOWORD(wParam), HIWORD(wParam));
        }
        return TRUE;
    case WM_NOTIFY:
        // A dialog procedure cannot return a notification's result directly: it goes into
        // DWLP_MSGRESULT, and TRUE tells Windows to use it.
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, OnNotify(reinterpret_cast<const NMHDR*>(lParam)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return AnswerDialogColor(message, wParam, grey_);
    default:
        return FALSE;
    }
}

WizardFrame::WizardFrame(std::string title, ProjectCache* environment)
    : title_(std::move(title)), environment_(environment), grey_(CreateSolidBrush(DialogGrey)) {}

WizardFrame::~WizardFrame() { DeleteObject(grey_); }

INT_PTR WizardFrame::Run(HWND owner) {
    return DialogBoxParamA(LibraryModule(), MAKEINTRESOURCEA(IDD_WIZARD_FRAME), owner, &Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK WizardFrame::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        reinterpret_cast<WizardFrame*>(lParam)->window_ = window;
    }
    auto* self = reinterpret_cast<WizardFrame*>(GetWindowLongPtrA(window, DWLP_USER));
    return self ? self->Handle(message, wParam) : FALSE;
}

INT_PTR WizardFrame::Handle(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return FALSE;   // the current pane has the focus already
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: case IDC_WIZARD_NEXT: Next(); break;
        case IDC_WIZARD_BACK: Back(); break;
        case IDC_WIZARD_FINISHED: Finish(); break;
        case IDCANCEL: case IDC_WIZARD_CANCEL: Cancel(); break;
        case IDC_WIZARD_HELP: case ID_HELP_COMMAND: ShowCurrentHelp(environment_); break;
        default: break;
        }
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return AnswerDialogColor(message, wParam, grey_);
    default:
        return FALSE;
    }
}

// Panes may add or remove panes while they are created: the count is read each time.
void WizardFrame::Initialise() {
    SetWindowTextA(window_, title_.c_str());
    // A pane added during this loop already got its window from AddPane, so the base CreatePane
    // returns early when the loop reaches it.
    for (size_t i = 0; i < panes_.size() && !finishing_; ++i) panes_[i]->CreatePane(this);
    if (finishing_) return;   // a pane finished the wizard while it opened
    UpdateButtons();
    // The first pane is shown directly, without ShowCurrentPane, so its OnActivate is not called
    // at opening.
    if (WizardPane* pane = Current()) {
        ShowWindow(pane->Window(), SW_SHOW);
        SetHelpContext(environment_, pane->GetHelpContext());
        pane->SetInitialFocus();
    }
}

// Gives null when current_ lies outside the list, as with no panes at all, so callers must test
// the result.
WizardPane* WizardFrame::Current() const {
    return current_ >= 0 && current_ < PaneCount() ? panes_[static_cast<size_t>(current_)] : nullptr;
}

void WizardFrame::SetButton(int id, bool enabled, bool makeDefault) {
    EnableWindow(GetDlgItem(window_, id), enabled);
    if (makeDefault) SendMessageA(window_, DM_SETDEFID, id, 0);
}

// The order of the three calls matters, since the last one to ask becomes the default button. With
// three panes and current_ 1, Back asks first and Next then replaces it; at current_ 2 Finished
// does. When the pane cannot advance, Back stays the default.
void WizardFrame::UpdateButtons() {
    if (!window_) return;
    WizardPane* pane = Current();
    bool advance = pane && pane->CanAdvance();
    bool last = current_ == PaneCount() - 1;
    SetButton(IDC_WIZARD_BACK, current_ != 0, current_ != 0);
    SetButton(IDC_WIZARD_NEXT, advance && !last, advance && !last);
    SetButton(IDC_WIZARD_FINISHED, advance && last, advance && last);
}

void WizardFrame::HideCurrentPane() {
    if (WizardPane* pane = Current()) ShowWindow(pane->Window(), SW_HIDE);
}

void WizardFrame::Next() {
    WizardPane* pane = Current();
    // CanAdvance is asked again because Enter in a pane can get here without the Next button being
    // enabled.
    if (!pane || !pane->CanAdvance() || finishing_) return;
    if (current_ >= PaneCount() - 1) { Finish(); return; }
    HideCurrentPane();
    ++current_;
    ShowCurrentPane();
    UpdateButtons();
}

void WizardFrame::Back() {
    if (current_ <= 0 || finishing_) return;
    HideCurrentPane();
    --current_;
    ShowCurrentPane();
    UpdateButtons();
}

// The pane's activation may move the wizard on (or finish it) by itself.
void WizardFrame::ShowCurrentPane() {
    WizardPane* pane = Current();
    if (!pane) return;
    pane->OnActivate();
    // If OnActivate moved on, the nested call has already shown the right pane; showing this one
    // too would leave two visible.
    if (finishing_ || Current() != pane) return;
    ShowWindow(pane->Window(), SW_SHOW);
    SetHelpContext(environment_, pane->GetHelpContext());
    pane->SetInitialFocus();
}

// Detached panes outlive the frame's window, so their owner can still read them (the
// relations tree, for one) after the wizard closed; each pane destroys its own window.
void WizardFrame::DetachPanes() {
    for (WizardPane* pane : panes_) DetachPane(pane);
}

// Hidden first, because a window whose parent becomes null belongs to the desktop and would appear
// there. This has to happen before the frame's window is destroyed, which would destroy its
// children too.
void WizardFrame::DetachPane(WizardPane* pane) {
    if (!pane->Window()) return;
    ShowWindow(pane->Window(), SW_HIDE);
    SetParent(pane->Window(), nullptr);
}

void WizardFrame::Finish() {
    // Set first, so that calls still running further up the stack, such as Initialise or
    // ShowCurrentPane, stop instead of showing a pane again.
    finishing_ = true;
    HideCurrentPane();
    DetachPanes();
    EndDialog(window_, 1);
}

void WizardFrame::Cancel() {
    HideCurrentPane();
    DetachPanes();
    EndDialog(window_, 2);
}

// Before the frame has a window the pane is only listed, and Initialise creates it later. A pane
// that RemovePane detached earlier still has its window and is just given its parent back.
void WizardFrame::AddPane(WizardPane* pane) {
    panes_.push_back(pane);
    if (window_ && !pane->Window()) pane->CreatePane(this);
    else if (window_) SetParent(pane->Window(), window_);
}

// The pane's window is kept, so its controls hold their contents if it is added again. current_ is
// not adjusted, so callers should remove only panes after the current one.
void WizardFrame::RemovePane(int index) {
    if (index < 0 || index >= PaneCount()) return;
    DetachPane(panes_[static_cast<size_t>(index)]);
    panes_.erase(panes_.begin() + index);
}

// A wanted pane already in the list keeps its place. The buttons are not refreshed here: with two
// panes and current_ 1, adding a third turns Finished into Next only once UpdateButtons is called.
void WizardFrame::ShowOptionalPane(WizardPane* pane, bool wanted) {
    if (!pane) return;
    for (int i = 0; i < PaneCount(); ++i) {
        if (panes_[static_cast<size_t>(i)] != pane) continue;
        if (!wanted) RemovePane(i);
        return;
    }
    if (wanted) AddPane(pane);
}
}
