/*
 * Shows a user dialog modally on a message loop of its own and turns what the user did into a
 * result number or a Basic error. A run is opened afresh or taken up again after a suspension;
 * values go from the dialog variable into the controls when the window is initialised and back
 * before it is destroyed. The window procedure answers button clicks itself, or queues them for
 * the loop when the dialog has a function. Setting the node's closed mark is what normally ends
 * the loop. The node must stay listed while its window exists, as messages find it through the
 * list, and must be unlinked before the run that owns it is freed.
 */
#include "DialogRun.h"
#include <memory>
#include <utility>
#include "BasicThread.h"
#include "BuiltinSupport.h"
#include "DialogFunction.h"
#include "DialogTemplate.h"
#include "EngineLibrary.h"
#include "Instance.h"

namespace {

// Newest dialog first. The list links the nodes but does not own them; each belongs to its
// DialogRun.
ActiveDialog* g_activeDialogs = nullptr;   // only touched on the thread that runs the dialogs

// With this flag OK and Cancel buttons count in the index a button writes to its field, and an OK
// button writes its field too.
constexpr uint32_t kInstanceFlagCountOkCancel = 0x0800;
constexpr uint32_t kInstanceFlagSuspendEachRound = 0x0004;
constexpr WPARAM kSelectAllEnd = 0x7FFF0000;

// No context or no instance gives 0, so the optional behaviours are off.
uint32_t InstanceFlags(zelContext* context) {
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    return instance ? instance->hostFlags : 0;
}

// Walks the links rather than the nodes, so the head needs no case of its own. A node that is not
// listed changes nothing.
void Unlink(ActiveDialog* node) {
    for (ActiveDialog** at = &g_activeDialogs; *at; at = &(*at)->next)
        if (*at == node) { *at = node->next; return; }
}

// Tells RunUserDialog whether a failed opening got as far as linking the node, and so whether
// there is something to undo.
bool Listed(const ActiveDialog* node) {
    for (ActiveDialog* n = g_activeDialogs; n; n = n->next)
        if (n == node) return true;
    return false;
}

// Open dialogs on this OS thread: nested modal loops of message boxes, dialogs opened by
// dialog functions, or from event procedures that run while a dialog waits.
int OpenDialogCount() {
    // Dialogs already closed still count until EndDialogRun unlinks them.
    int count = 0;
    for (ActiveDialog* n = g_activeDialogs; n; n = n->next) ++count;
    return count;
}

// A picture window's data block: the dialog's run owns it.
void* PictureDataOf(DialogControl& control, void* closure) {
    // Each block is allocated on its own, so the address returned here stays good when the vector
    // grows. The block also points at creationError, which OpenDialogWindow reads when no window
    // came up.
    auto* node = static_cast<ActiveDialog*>(closure);
    node->pictures.push_back(std::make_unique<PictureControlData>(PictureControlData{&control, &node->creationError}));
    return node->pictures.back().get();
}

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void KeepDialogOnScreen(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    RECT s = ScreenRect();
    // Moves one axis. A window smaller than the screen is pushed fully inside: with size 1000,
    // 900..1200 shifts by -200 to 700..1000. A larger one is moved until it covers the screen:
    // 200..1400 becomes 0..1200, and -600..600 becomes -200..1000. One that already sticks out on
    // both sides stays.
    auto fit = [](LONG& low, LONG& high, LONG size) {
        LONG extent = high - low, shift = 0;
        if (extent < size) {
            if (low < 0) shift = -low;
            else if (high > size) shift = size - high;
        } else if (!(low < 0 && high > size)) {
            if (low < 0) shift = size - high;
            else if (high > size) shift = -low;
        }
        low += shift;
        high += shift;
        return shift != 0;
    };
    bool moved = fit(r.left, r.right, s.right);
    // The vertical fit stands before the || so that it runs even when the horizontal one has
    // already moved the window.
    moved = fit(r.top, r.bottom, s.bottom) || moved;
    if (moved) SetWindowPos(window, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Positions are relative to the parent's window, or to the screen when the record says so or the
// parent is missing or minimised, since a minimised window's rectangle is of no use here.
void PlaceDialog(HWND window, const ActiveDialog& node) {
    const DialogRecord& record = *node.record;
    RECT area = ScreenRect();
    if (!(record.flags & kDlgScreenRelative) && node.parent && IsWindow(node.parent) && !IsIconic(node.parent))
        GetWindowRect(node.parent, &area);
    RECT own;
    GetWindowRect(window, &own);
    LONG w = own.right - own.left, h = own.bottom - own.top, x, y;
    // Comparing the low 16 bits matches both kCentred (-32768) and 0x8000. With a parent from 100
    // to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350.
    if ((record.x & 0xFFFF) == 0x8000) {
        x = area.left + (area.right - area.left - w) / 2;
        y = area.top + (area.bottom - area.top - h) / 2;
    } else {
        x = area.left + DialogToPixelsX(record.x);
        y = area.top + DialogToPixelsY(record.y);
    }
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    KeepDialogOnScreen(window);
}

// Stops at the first item that finds no room. Items go in record order, as the dialog variable
// holds an index into them.
bool AddItems(HWND control, const DialogControl& c) {
    UINT add = c.kind == kCtlListBox ? LB_ADDSTRING : CB_ADDSTRING;
    for (const std::string& item : c.items) {
        LRESULT answer = SendMessageA(control, add, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (answer == LB_ERRSPACE || answer == CB_ERRSPACE) return false;
    }
    return true;
}


// Fills the controls from the dialog variable; the control that should get the focus,
// or null. False when a list ran out of space (the record's error is then 7).
bool InitDialogControls(HWND window, ActiveDialog& node, HWND* focus) {
    DialogRecord& record = *node.record;
    // Set now because the create call has not returned yet, while filling the controls below can
    // already send WM_COMMAND, which looks the node up by its window.
    node.window = window;
    record.error = 0;
    HWND candidate = nullptr;
    bool hasCancel = false;
    uint16_t groupField = kNoField;
    int groupIndex = 0;
    uint16_t groupFirstId = 0;
    bool previousWasOption = false;
    for (DialogControl& c : record.controls) {
        HWND item = GetDlgItem(window, c.id);
        bool hasValue = c.field != kNoField;
        bool mayFocus = false;
        switch (c.kind) {
        case kCtlTextBox: {
            std::string text = hasValue ? node.values.Text(c.field) : std::string();
            if (!text.empty()) {
                SetWindowTextA(item, text.c_str());
                SendMessageA(item, EM_SETSEL, 0, kSelectAllEnd);
            }
            c.keptText = text;
            c.hasKeptText = true;
            // The limit applies to typing and does not shorten the text set above.
            SendMessageA(item, EM_LIMITTEXT, 32767, 0);
            mayFocus = true;
            break;
        }
        case kCtlOptionButton:
            // A group is a run of adjacent option buttons with the same field; another kind of
            // control or another field starts a new one. With fields 4, 4, 6 the indices are 0, 1,
            // 0. StoreDialogValues must count the same way.
            if (!previousWasOption || c.field != groupField) {
                groupField = c.field;
                groupIndex = 0;
                groupFirstId = c.id;
            } else {
                ++groupIndex;
            }
            c.selected = false;
            if (hasValue && node.values.Integer(c.field) == groupIndex) {
                CheckRadioButton(window, groupFirstId, c.id, c.id);
                c.selected = true;
                // An option button can take the first focus only when it is the selected one, so
                // mayFocus stays false for the others.
                if (!candidate) candidate = item;
            }
            break;
        case kCtlCheckBox: {
            int16_t v = hasValue ? node.values.Integer(c.field) : 0;
            // A two-state box cannot show the grey mark, so the style changes before the check is
            // set. Any other nonzero value shows as checked and is stored back as 1.
            if (v == -1) {
                SendMessageA(item, BM_SETSTYLE, BS_AUTO3STATE, FALSE);
                SendMessageA(item, BM_SETCHECK, BST_INDETERMINATE, 0);
            } else {
                SendMessageA(item, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            mayFocus = true;
            break;
        }
        case kCtlListBox: case kCtlComboBox: {
            if (!AddItems(item, c)) {
                record.error = kErrDlgNoMemory;
                return false;
            }
            if (c.kind == kCtlListBox || IsDropList(c)) {
                // A missing, negative or too large index leaves the list without a selection,
                // which StoreDialogValues later writes as -1.
                int16_t v = hasValue ? node.values.Integer(c.field) : -1;
                if (v >= 0 && static_cast<size_t>(v) < c.items.size())
                    SendMessageA(item, c.kind == kCtlListBox ? LB_SETCURSEL : CB_SETCURSEL, v, 0);
            } else {
                std::string text = hasValue ? node.values.Text(c.field) : std::string();
                SetWindowTextA(item, text.c_str());
                c.keptText = text;
                c.hasKeptText = true;
            }
            mayFocus = true;
            break;
        }
        // Buttons compete for the first focus only when they are the default; otherwise the first
        // text box, list, check box, picture or selected option in record order gets it.
        case kCtlCancelButton:
            hasCancel = true;
            mayFocus = (c.style & kStyleDefault) != 0;
            break;
        case kCtlOkButton: case kCtlPushButton:
            mayFocus = (c.style & kStyleDefault) != 0;
            break;
        case kCtlIcon:
            SetWindowPos(item, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case kCtlPicture:
            mayFocus = true;
            break;
        default: break;
        }
        previousWasOption = c.kind == kCtlOptionButton;
        if (!candidate && mayFocus) candidate = item;
    }
    // Without a Cancel button, Close in the system menu would cancel all the same.
    if (!hasCancel && !record.caption.empty()) DeleteMenu(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND);
    *focus = candidate;
    return true;
}

const DialogControl* ControlWithId(const DialogRecord& record, uint16_t id) {
    for (const DialogControl& c : record.controls)
        if (c.id == id) return &c;
    return nullptr;
}

INT_PTR CALLBACK UserDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // The node comes as the creation parameter here; the later messages find it through the
        // list.
        auto* node = reinterpret_cast<ActiveDialog*>(lParam);
        PlaceDialog(window, *node);
        HWND focus = nullptr;
        if (!InitDialogControls(window, *node, &focus)) {
            // Marked closed so that a loop started on this node ends at once; the error is already
            // in the record.
            node->closed = true;
            DestroyWindow(window);
            return FALSE;
        }
        if (node->function) {
            // The window is not shown here when there is a dialog function; the focus candidate is
            // passed on with the initial notification.
            QueueInitialNotification(*node, focus);
        } else {
            if (focus) SetFocus(focus);
            ShowWindow(window, SW_SHOWNORMAL);
        }
        // FALSE keeps the dialog manager from setting a focus of its own choice.
        return FALSE;
    }
    case WM_COMMAND: {
        ActiveDialog* node = FindActiveDialog(window);
        if (!node || node->closed) return FALSE;
        const DialogControl* c = ControlWithId(*node->record, LOWORD(wParam));
        // Esc sends id 2 even when the dialog has no Cancel button; without a matching control it
        // does nothing.
        if (!c) return FALSE;
        switch (c->kind) {
        case kCtlOkButton: case kCtlPushButton:
            // A dialog function is told of the click first, so the window stays open here and the
            // modal loop handles the queued notification.
            if (node->function) {
                QueueButtonNotification(*node, *c);
                return TRUE;
            }
            // The values are read from the controls, so this must come before the window is
            // destroyed.
            AcceptButton(*node, *c);
            CloseUserDialog(*node);
            return TRUE;
        case kCtlCancelButton:
            // While Ctrl+Break is held down the command is not taken as Cancel.
            if (GetKeyState(VK_CANCEL) < 0) return FALSE;
            if (node->function) {
                QueueButtonNotification(*node, *c);
                return TRUE;
            }
            // The controls are not read, so Cancel leaves the dialog variable as it was.
            // RunUserDialog turns error 102 into a plain 0 unless the Dialog statement opened the
            // dialog.
            node->record->result = 0;
            node->record->error = kErrDlgCancelled;
            CloseUserDialog(*node);
            return TRUE;
        default:
            if (node->function) DialogCommandNotify(*node, *c, wParam);
            return TRUE;
        }
    }
    case WM_DESTROY:
        // Covers a window destroyed by some way other than CloseUserDialog; without the mark the
        // loop would go on with no window.
        if (ActiveDialog* node = FindActiveDialog(window)) node->closed = true;
        return FALSE;
    default:
        return FALSE;
    }
}

// The context must have an instance. Its callback, when set, creates the window in place of the
// system call and must pass the node's address on to WM_INITDIALOG.
HWND CreateUserDialogWindow(ActiveDialog& node, const std::vector<uint8_t>& dialogTemplate) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(engine::Library().module);
    if (node.parent && IsWindow(node.parent))
        module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(node.parent, GWLP_HINSTANCE));
    auto* dlg = reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data());
    auto parameter = reinterpret_cast<LPARAM>(&node);
    if (auto create = static_cast<zelInstance*>(node.context->GetInstance())->dialogCreateCallback)
        return create(module, dlg, node.parent, UserDialogProc, parameter);
    return CreateDialogIndirectParamA(module, dlg, node.parent, UserDialogProc, parameter);
}

// Runs the window until it is closed; 0, or the error that ended the loop (a halt).
int16_t DialogModalLoop(ActiveDialog& node) {
    // An idle call that waited for the host comes first when the loop is resumed.
    if (node.function && (node.function->pending == kPendingIdle || node.function->pending == kPendingMouse)) {
        int16_t status = 0;
        DialogIdle(node, false, &status);
        if (status != 0) return status;
    }
    while (!node.closed) {
        // Queued notifications are answered before the next message is taken, so a click is dealt
        // with before later input.
        int16_t status = ProcessDialogNotifications(node);
        if (status != 0) return status;
        if (node.closed) break;
        // The host that asks for it gets control back before every round.
        if ((InstanceFlags(node.context) & kInstanceFlagSuspendEachRound) && !std::exchange(node.resumed, false)) {
            // The resumed mark lets one round through after a resumption; without it the loop
            // would suspend again at this point and never reach a message. With no owner thread to
            // suspend, the loop simply goes on.
            zelThreadCore* core = node.context ? node.context->GetThread() : nullptr;
            if (zelThread* owner = core ? zelThread::FromHandle(core) : nullptr) {
                owner->Suspend(kCallPending);
                return kCallPending;
            }
        }
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The thread sleeps only when DialogIdle returns false; otherwise the next round
            // starts at once.
            if (!DialogIdle(node, false, &status)) WaitMessage();
            if (status != 0) return status;
            continue;
        }
        bool accepted = false;
        // Messages are offered to the other open dialogs too, so that keyboard handling works in
        // whichever one has the focus.
        for (ActiveDialog* n = g_activeDialogs; n && !accepted; n = n->next) {
            if (n->closed || !IsWindow(n->window)) continue;
            accepted = IsDialogMessageA(n->window, &message) != 0;
            // Mouse moves and button messages accepted by this dialog also give it an idle call,
            // since a steady stream of them would keep the queue from running empty.
            if (accepted && n == &node && message.message >= WM_MOUSEMOVE && message.message <= WM_MBUTTONDBLCLK &&
                status == 0)
                DialogIdle(node, true, &status);
        }
        if (!accepted) {
            // Messages that belong to no dialog still go to their windows, which keeps the
            // thread's other windows alive.
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (status != 0) return status;
        // A halt stored for the thread while a message was handled ends the dialog; the
        // machine raises it when the built-in returns.
        if (node.context && node.context->code != 0) return static_cast<int16_t>(node.context->code);
    }
    return 0;
}

void RaiseDialogError(zelContext* context, int16_t code) {
    // An error or halt already stored in the context is kept and not overwritten.
    if (code != 0 && !(context && context->code != 0)) RaiseError(context, code);
}

}  // namespace

std::string WindowTextOf(HWND window) {
    int length = GetWindowTextLengthA(window);
    // One more byte for the NUL that GetWindowTextA writes. The length asked for beforehand can be
    // too large, so the string is cut to the count really copied.
    std::string text(length > 0 ? length + 1 : 0, '\0');
    if (length > 0) text.resize(GetWindowTextA(window, text.data(), length + 1));
    return text;
}

HWND ParentWindowOf(zelContext* context) {
    zelThreadCore* core = context ? context->GetThread() : nullptr;
    zelThread* thread = core ? zelThread::FromHandle(core) : nullptr;
    return thread ? thread->parentWindow : nullptr;
}

// The list is newest first, so of several open dialogs of one thread the innermost is returned.
ActiveDialog* DialogShownBy(zelThreadCore* thread) {
    for (ActiveDialog* n = g_activeDialogs; n; n = n->next)
        if (!n->closed && n->context && n->context->GetThread() == thread) return n;
    return nullptr;
}

// Also returns nodes that are already closed but still listed; callers that act on input check the
// mark.
ActiveDialog* FindActiveDialog(HWND window) {
    for (ActiveDialog* n = g_activeDialogs; n; n = n->next)
        if (n->window == window) return n;
    return nullptr;
}

// Reads the controls into the dialog variable and so needs the window to exist. Button fields are
// left to AcceptButton. When a text cannot be stored, error 7 is noted and the remaining controls
// are still read.
void StoreDialogValues(ActiveDialog& node) {
    DialogRecord& record = *node.record;
    int optionIndex = 0;
    uint16_t optionField = kNoField;
    bool previousWasOption = false;
    for (const DialogControl& c : record.controls) {
        bool option = c.kind == kCtlOptionButton;
        if (option) {
            // Counting comes before the test for a missing field, in the same manner as
            // InitDialogControls, so both give a button the same index.
            optionIndex = previousWasOption && c.field == optionField ? optionIndex + 1 : 0;
            optionField = c.field;
        }
        previousWasOption = option;
        if (c.field == kNoField) continue;
        HWND item = GetDlgItem(node.window, c.id);
        if (HoldsText(c)) {
            if (!node.values.SetText(c.field, WindowTextOf(item))) record.error = kErrDlgNoMemory;
        } else if (option) {
            // Only a checked button writes, so a group with none checked leaves its field alone.
            if (SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED) node.values.SetInteger(c.field, static_cast<int16_t>(optionIndex));
        } else if (c.kind == kCtlCheckBox) {
            LRESULT state = SendMessageA(item, BM_GETCHECK, 0, 0);
            node.values.SetInteger(c.field, state == BST_INDETERMINATE ? -1 : state == BST_CHECKED ? 1 : 0);
        } else if (c.kind == kCtlListBox || IsDropList(c)) {
            LRESULT selection = SendMessageA(item, c.kind == kCtlListBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
            node.values.SetInteger(c.field, static_cast<int16_t>(selection < 0 ? -1 : selection));
        }
    }
}

void CloseUserDialog(ActiveDialog& node) {
    // Set before the window goes, so commands sent during its destruction are ignored.
    node.closed = true;
    HWND back = node.parent && IsWindow(node.parent) ? node.parent : nullptr;
    // When the context serves another dialog, that dialog's window is activated again instead of
    // the parent.
    if (ActiveDialog* outer = ServedDialogOf(node.context)) back = outer->window;
    // Enabled before the dialog is destroyed: Windows would otherwise find the owner disabled and
    // could activate another program's window.
    if (back) EnableWindow(back, TRUE);
    if (IsWindow(node.window)) DestroyWindow(node.window);
    if (back) SetActiveWindow(back);
}

ButtonPosition PositionOfButton(const DialogRecord& record, const DialogControl& button) {
    ButtonPosition position;
    for (const DialogControl& c : record.controls) {
        // Compares addresses, so the button must be an element of this record; for a copy the
        // whole list would be counted.
        if (&c == &button) break;
        if (c.kind == kCtlPushButton) ++position.pushBefore;
        if (c.kind == kCtlOkButton || c.kind == kCtlCancelButton) ++position.okCancelBefore;
    }
    return position;
}

// The result counts push buttons from 1, the field from 0. For OK, push, Cancel, push, a click on
// the last gives pushBefore 1 and okCancelBefore 2: the result is 2 and the field gets 1, or 3
// when OK and Cancel count.
void AcceptButton(ActiveDialog& node, const DialogControl& button) {
    DialogRecord& record = *node.record;
    ButtonPosition position = PositionOfButton(record, button);
    bool countOkCancel = (InstanceFlags(node.context) & kInstanceFlagCountOkCancel) != 0;
    int index = position.pushBefore + (countOkCancel ? position.okCancelBefore : 0);
    StoreDialogValues(node);
    if (button.kind == kCtlOkButton) record.result = -1;
    else record.result = static_cast<int16_t>(position.pushBefore + 1);
    bool writesField = button.kind == kCtlPushButton || countOkCancel;
    if (writesField && button.field != kNoField) node.values.SetInteger(button.field, static_cast<int16_t>(index));
}

namespace {

// A Dialog call in progress: it outlives a suspension of the owner thread as the thread's
// suspend data, and is taken up again when the call runs again on resumption.
struct DialogRun {
    std::unique_ptr<ActiveDialog> node;
    bool ownerDisabled = false;   // the run disabled the parent window
    // The record of an engine box, built on the stack of the call that was suspended:
    // kept here, as that stack is gone when the call is made again.
    std::unique_ptr<DialogRecord> keptRecord;
};

// Ends a run: the owner's parent window back, the function's side ended, the node unlinked.
void EndDialogRun(DialogRun& run) {
    ActiveDialog& node = *run.node;
    // Other Basic code can have run while the dialog waited, so this run's instance and thread are
    // made current again first.
    engine::SetCurrent(node.context->GetInstance(), node.context->GetThread());
    // A parent that was disabled before this run stays disabled.
    if (run.ownerDisabled && !ServedDialogOf(node.context) && IsWindow(node.parent)) EnableWindow(node.parent, TRUE);
    if (node.function) EndDialogFunction(node);
    Unlink(&node);
}

// The release routine of a suspended run whose thread ends without resuming it; the
// engine's current thread stays as it was (the ending thread may be on its way out).
int16_t ReleaseSuspendedRun(ZEL_CONTEXT context, uint32_t data) {
    // The pointer must be fetched before its handle is released.
    auto* run = static_cast<DialogRun*>(engine::PointerAt(data));
    engine::ReleaseHandle(data);
    if (!run) return 0;
    // EndDialogRun changes the engine's current pair, so it is saved here and put back at the end,
    // without the thread that is ending.
    zelInstanceCore* instance = engine::CurrentInstance();
    zelThreadCore* current = engine::CurrentThread();
    if (!run->node->closed) CloseUserDialog(*run->node);
    EndDialogRun(*run);
    delete run;
    zelThreadCore* ending = context ? context->GetThread() : nullptr;
    engine::SetCurrent(instance, current == ending ? nullptr : current);
    return 0;
}

// The run that this Dialog call left when its thread was suspended, or null for a fresh call.
std::unique_ptr<DialogRun> TakeSuspendedRun(zelContext* context) {
    if (!DialogRunWaits(context)) return nullptr;
    uint32_t data = 0;
    // Popping the data and clearing the resuming mark makes the next Dialog call on this thread a
    // fresh one. Ownership passes from the suspend data to the returned pointer.
    ZelPopSuspendData(reinterpret_cast<ZEL_CONTEXT>(context), &data);
    ZelClrResuming(reinterpret_cast<ZEL_CONTEXT>(context));
    auto* run = static_cast<DialogRun*>(engine::PointerAt(data));
    engine::ReleaseHandle(data);
    return std::unique_ptr<DialogRun>(run);
}

}  // namespace

bool DialogRunWaits(zelContext* context) {
    zelThreadCore* core = context ? context->GetThread() : nullptr;
    zelThread* thread = core ? zelThread::FromHandle(core) : nullptr;
    // The cleanup routine serves as the type mark: suspend data pushed with it is a DialogRun,
    // which the cast in TakeSuspendedRun relies on.
    return thread && (thread->suspendFlags & kSuspendResuming) && thread->suspendTop &&
           thread->suspendTop->cleanup == ReleaseSuspendedRun;
}

namespace {

// Keeps the run with the suspended thread; false when no memory was left for it.
bool KeepSuspendedRun(zelContext* context, std::unique_ptr<DialogRun>& run) {
    uint32_t data = engine::AddressOf(run.get());
    // Ownership moves to the thread only when the push succeeds; after a failure the caller still
    // has the run and must end it.
    if (ZelPushSuspendData(reinterpret_cast<ZEL_CONTEXT>(context), data, ReleaseSuspendedRun) != 0) {
        engine::ReleaseHandle(data);
        return false;
    }
    run.release();
    return true;
}

// Opens the dialog's window; 0, or the error that kept it from opening.
int16_t OpenDialogWindow(zelContext* context, DialogRecord& record, const DialogValues& values, DialogRun& run) {
    ActiveDialog& node = *run.node;
    node.record = &record;
    node.values = values;
    node.context = context;
    node.parent = ParentWindowOf(context);
    node.hostContext.owner = context;
    node.hostContext.module = record.module;
    bool hasPicture = false;
    for (const DialogControl& c : record.controls) hasPicture |= c.kind == kCtlPicture;
    // The class must exist before the window is created, or creating a dialog with a picture
    // control would fail.
    if (hasPicture && !RegisterPictureClass()) return kErrDlgNoMemory;
    std::vector<uint8_t> dialogTemplate =
        BuildDialogTemplate(record, values, node.parent, InstanceDialogFont(), PictureDataOf, &node);
    if (record.flags & kDlgHasFunction) {
        // A failure here leaves the node unlisted, so the caller raises the error without ending a
        // run.
        if (int16_t status = StartDialogFunction(node)) return status;
    }
    // Linked before creation because messages sent during it look the node up. From here on a
    // failure needs EndDialogRun.
    node.next = g_activeDialogs;
    g_activeDialogs = &node;
    HWND window = CreateUserDialogWindow(node, dialogTemplate);
    // A picture's error goes first, then the one from filling the controls; with neither, error 7.
    if (!window) return node.creationError ? node.creationError : record.error ? record.error : int16_t(kErrDlgNoMemory);
    // Remembered only when the parent was enabled, so that a nested box does not enable a window
    // that an outer run disabled.
    if (!ServedDialogOf(context) && node.parent && IsWindow(node.parent) && IsWindowEnabled(node.parent)) {
        EnableWindow(node.parent, FALSE);
        run.ownerDisabled = true;
    }
    return 0;
}

}  // namespace

// Returns the dialog's answer, or 0 with *raised true after an error; raised may be null. A
// suspended call returns 0 with *raised false and must be made again on resumption. Pass
// recordOnStack when the record does not outlive the call; otherwise it must stay in place while
// the thread is suspended.
int16_t RunUserDialog(zelContext* context, DialogRecord& record, const DialogValues& values, bool* raised,
                      bool recordOnStack) {
    bool ignored = false;
    bool& failed = raised ? *raised : ignored;
    // True from the start, so the early exits below count as errors.
    failed = true;
    std::unique_ptr<DialogRun> run = TakeSuspendedRun(context);
    int16_t status = 0;
    if (run) {
        // The caller hands the dialog variable over again.
        run->node->values = values;
        run->node->resumed = true;
    } else {
        if (ServedDialogBusy(context)) { RaiseError(context, kErrDlgFocusChanging); return 0; }
        int limit = DialogSettingNumber(kSetDialogLimit, 4);
        // With a limit of 4, a fifth dialog still opens, as four are counted then; a sixth raises
        // error 170.
        if (OpenDialogCount() > limit) { RaiseError(context, kErrDlgTooMany); return 0; }
        if (record.flags & kDlgNoButton) { RaiseError(context, kErrDlgNoPushButton); return 0; }
        run = std::make_unique<DialogRun>();
        run->node = std::make_unique<ActiveDialog>();
        status = OpenDialogWindow(context, record, values, *run);
        if (status != 0 && !Listed(run->node.get())) {
            // Refused before the dialog was listed: nothing to end.
            RaiseError(context, status);
            return 0;
        }
    }
    ActiveDialog& node = *run->node;
    if (status == 0) {
        status = DialogModalLoop(node);
        if (status == kCallPending) {
            engine::SetCurrent(context->GetInstance(), context->GetThread());
            failed = false;
            if (recordOnStack && node.record == &record) {
                // Moving the vector keeps the controls at their addresses, so the pointers held by
                // the picture blocks remain good. On later suspensions the node already uses the
                // kept record.
                run->keptRecord = std::make_unique<DialogRecord>(std::move(record));
                node.record = run->keptRecord.get();
            }
            if (KeepSuspendedRun(context, run)) return 0;
            // Without room to keep the run the thread cannot wait for the host.
            if (zelThread* owner = zelThread::FromHandle(context->GetThread())) owner->suspendFlags &= ~kSuspendSuspended;
            // Falls through to the closing below, so the dialog ends with error 7.
            status = kErrDlgNoMemory;
        }
        // This status ends the dialog in the regular way: values are stored and the result already
        // in the record stands. Any other status closes it without storing and sets the result to
        // 0.
        if (status == kErrDialogEnded) {
            StoreDialogValues(node);
            CloseUserDialog(node);
            node.record->error = 0;
        } else if (status != 0) {
            CloseUserDialog(node);
            node.record->result = 0;
            node.record->error = status;
        }
    }
    // Ended before an error is raised, so the parent window, the list and the current thread are
    // in order by then. The node itself lives until run goes out of scope, which the copying below
    // needs.
    EndDialogRun(*run);
    if (node.record != &record) {
        // The kept record's answer goes to the caller, which did not build its own again.
        record.result = node.record->result;
        record.error = node.record->error;
        record.flags = node.record->flags;
    }

    failed = false;
    if (status == 0) {
        if (record.error == 0) return record.result;
        // Cancel is an ordinary answer of 0 here; just the Dialog statement makes it an error.
        if (record.error == kErrDlgCancelled && !(record.flags & kDlgStatement)) return record.result;
        failed = true;
        RaiseDialogError(context, record.error);
        return 0;
    }
    if (status == kErrDialogEnded) return record.result;
    failed = true;
    RaiseDialogError(context, status);
    return 0;
}
