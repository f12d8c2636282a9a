/*
 * Turns what happens in an open dialog into calls of the dialog's own procedure and acts on the
 * answers. The focus hook and the command and button handlers append to a queue;
 * ProcessDialogNotifications delivers it in order, and DialogIdle makes its calls while nothing is
 * pending. Both go through CallDialogFunction, which asks the host's callback or runs the
 * procedure on a separate Basic thread. A suspended call leaves its place in DialogFunctionState
 * and is repeated later. StartDialogFunction must come before any queuing, and EndDialogFunction
 * must run on the same OS thread, since the hook count is kept per thread.
 */
#include "DialogFunction.h"
#include "DialogLinks.h"
#include "EngineAddress.h"
#include <cstring>
#include <map>
#include "BasicStrings.h"
#include "BasicThread.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineLibrary.h"
#include "Instance.h"

namespace {

// The dialog each function thread serves; only touched on the thread that runs the dialogs.
std::map<zelThreadCore*, ActiveDialog*> g_served;
// The dialog whose Dialog call a thread executes while the host serves its function: the
// host's own threads may then take over serving it (ZelIniDlgFuncThread).
std::map<zelThreadCore*, ActiveDialog*> g_starting;

// Chooses between the two ways of calling: with the flag set the host's callback answers and no
// Basic thread is created for the function.
bool HostServed(const ActiveDialog& node) { return (node.record->flags & kDlgHostFunction) != 0; }

// The focus hook of this OS thread and the open dialogs with a function that use it.
struct FocusHook {
    HHOOK hook = nullptr;
    // Dialogs open at the same time on one OS thread share one hook: the count going from 0 to 1
    // installs it, and going back to 0 removes it.
    int users = 0;
};
thread_local FocusHook t_focusHook;

constexpr int kPrototypeCapacity = 32;
constexpr int16_t kErrBadThreadId = -1020;

// Dereferences without a check, so it may be used only between StartDialogFunction and
// EndDialogFunction.
DialogFunctionState& StateOf(ActiveDialog& node) { return *node.function; }

bool IsOption(const DialogControl& c) { return c.kind == kCtlOptionButton; }


// Without always, an entry is dropped once kNotificationQueueMax entries are held. Delivered
// entries count too, because the queue is emptied only after a whole pass.
void Queue(ActiveDialog& node, DialogNotification entry, bool always = false) {
    DialogFunctionState& state = StateOf(node);
    // Button clicks are never dropped: the dialog could not be closed otherwise.
    if (!always && (state.queue.size() >= kNotificationQueueMax || entry.action == kActionIdle)) return;
    state.queue.push_back(std::move(entry));
}

// The entry keeps a pointer to the control, so record.controls must not grow or be replaced while
// entries wait.
DialogNotification For(const ActiveDialog& node, const DialogControl& control, int16_t action, int32_t value) {
    DialogNotification entry;
    entry.control = &control;
    entry.identifier = IdentifierOf(*node.record, control);
    entry.action = action;
    entry.value = value;
    return entry;
}

// The Basic error of a function run that ended badly: the error the thread stopped on.
int16_t FunctionError(void* thread, int16_t status) {
    // Only kErrUnhandled hides a more exact error in the thread; other statuses are passed on as
    // they are. If the thread has no error details, kErrUnhandled itself is returned.
    if (status != kErrUnhandled) return status;
    ZEL_ERROR_INFO info{};
    if (ZelGetErrorInfo(thread, &info, sizeof info) == 0 && info.code != 0) return static_cast<int16_t>(info.code);
    return status;
}

// One call of a dialog function the host serves: the host's answer, its status in *status.
int16_t CallHostDialogFunction(ActiveDialog& node, const std::string& identifier, int16_t action, int32_t value,
                               int16_t* status) {
    DialogRecord& record = *node.record;
    auto callback = static_cast<zelInstance*>(node.context->GetInstance())->dialogFunctionCallback;
    // Without a callback the call counts as answered with 0, and *status keeps the 0 its caller
    // set. For a button click that answer lets the dialog close.
    if (!callback) return 0;
    uint32_t object = 0;
    if (node.context->GetCallObject(&object) != 0) object = 0;
    int16_t result = 0;
    *status = callback(node.context, identifier.c_str(), action, value, &result, record.module, record.procedure, object);
    return result;
}

zelThread* OwnerThread(const ActiveDialog& node) {
    zelThreadCore* core = node.context ? node.context->GetThread() : nullptr;
    return core ? zelThread::FromHandle(core) : nullptr;
}

// A call that ended with the function's run suspended (or the owner thread suspended by
// the host while it served the call) stays pending: the owner thread is suspended with
// that reason and the call is made again when the host resumes it.
bool KeepPending(ActiveDialog& node, int16_t status) {
    // The owner may already be suspended although the status is 0. That also makes the call
    // pending, but the owner is then not suspended a second time, so its first reason stays.
    zelThread* owner = OwnerThread(node);
    bool ownerSuspended = owner && (owner->suspendFlags & kSuspendSuspended);
    if (status != kErrProcedureInterrupted && status != kErrProcedureSuspended && !ownerSuspended) return false;
    if (owner && !ownerSuspended) owner->Suspend(status);
    return true;
}

// The final reset leaves no old pointers in the slots, so releasing them again finds them empty.
void ReleaseArguments(DialogFunctionArgs& args) {
    ZelVariantClear(&args.resultVariant);
    ZelVariantClear(&args.idVariant);
    ZelVariantClear(&args.actionVariant);
    ZelVariantClear(&args.valueVariant);
    ZelFreeDescr(&args.id);
    args = DialogFunctionArgs{};
}

// Starts a run of the function on its own thread with fresh argument slots.
int16_t StartFunctionRun(ActiveDialog& node, const std::string& identifier, int16_t action, int32_t value) {
    DialogRecord& record = *node.record;
    DialogFunctionState& state = StateOf(node);
    DialogFunctionArgs& args = state.args;
    // The slots must be empty before they are refilled, or strings of an earlier run would be lost
    // without being freed.
    ReleaseArguments(args);
    auto* thread = zelThread::FromHandle(state.thread);
    zelHeapHolder* heap = thread ? thread->Instance() : nullptr;
    // The string is made on the heap of the function's thread. An empty identifier, as idle calls
    // pass, leaves the descriptor zeroed.
    if (!identifier.empty() && heap) args.id = MakeStringDescr(heap, identifier.data(), static_cast<uint16_t>(identifier.size()));
    args.action = action;
    args.value = value;
    // Slot 0 takes the result; slots 1 to 3 are the identifier, action and value. The flags set by
    // CheckDialogFunctionPrototype decide whether a slot points to a Variant or to the plain
    // field. All of them point into the dialog's state rather than this stack frame, because a
    // suspended run outlives this call.
    uintptr_t slots[4];
    slots[0] = (record.flags & kDlgResultVariant) ? reinterpret_cast<uintptr_t>(&args.resultVariant)
                                                  : reinterpret_cast<uintptr_t>(&args.result);
    if (record.flags & kDlgIdVariant) {
        // The type is set even for an empty identifier, so the function sees a String and not an
        // empty Variant.
        args.idVariant.type = kVtString;
        if (!identifier.empty()) VariantStringResult(node.context, &args.idVariant, identifier);
        slots[1] = reinterpret_cast<uintptr_t>(&args.idVariant);
    } else {
        slots[1] = reinterpret_cast<uintptr_t>(&args.id);
    }
    if (record.flags & kDlgActionVariant) {
        args.actionVariant.type = kVtInteger;
        args.actionVariant.value.i2 = action;
        slots[2] = reinterpret_cast<uintptr_t>(&args.actionVariant);
    } else {
        slots[2] = reinterpret_cast<uintptr_t>(&args.action);
    }
    if (record.flags & kDlgValueVariant) {
        args.valueVariant.type = kVtLong;
        args.valueVariant.value.i4 = value;
        slots[3] = reinterpret_cast<uintptr_t>(&args.valueVariant);
    } else {
        slots[3] = reinterpret_cast<uintptr_t>(&args.value);
    }
    return ZelCallProcObject(state.thread, record.module, record.procedure, slots, nullptr);
}

// The function's answer from the slots of a finished run; the slots are released.
int16_t FunctionResult(ActiveDialog& node) {
    // Must run before the next StartFunctionRun, which clears the slots. A Variant answer that
    // cannot be converted to an Integer counts as 0.
    DialogFunctionArgs& args = StateOf(node).args;
    int16_t result = args.result;
    if (node.record->flags & kDlgResultVariant) {
        ZEL_VARIANT asInteger{};
        result = ZelVariantChangeType(&asInteger, &args.resultVariant, 0, kVtInteger) == 0 ? asInteger.value.i2 : 0;
    }
    ReleaseArguments(args);
    return result;
}

// One call of the dialog function, or the pending call again (repeat): the function's
// result, and in *status 0, DlgEnd's status, the error that ended the run, or
// kCallPending while the call waits for the host to resume the owner thread.
int16_t CallDialogFunction(ActiveDialog& node, const std::string& identifier, int16_t action, int32_t value,
                           int16_t* status, bool repeat) {
    *status = 0;
    DialogRecord& record = *node.record;
    DialogFunctionState& state = StateOf(node);
    // A dialog without a function, or without a thread to run it on, answers 0 with status 0,
    // which callers treat like a normal answer.
    if (!(record.flags & kDlgHasFunction)) return 0;
    if (!HostServed(node) && !state.thread) return 0;
    // A repeated call skips this step: the first attempt left the window disabled and the focus
    // bit set when it returned as pending.
    if (!repeat) {
        // The dialog takes no input while the function runs.
        if (node.window) EnableWindow(node.window, FALSE);
        if (action == kActionFocus) state.stateBits |= kStateFocusRunning;
    }
    int16_t result = 0;
    if (HostServed(node)) {
        result = CallHostDialogFunction(node, identifier, action, value, status);
        // A repeated call that the host finds already answered counts as answered.
        if (repeat && (*status == kErrResumeWithoutError || *status == kErrBadThreadId)) *status = 0;
    } else {
        // A suspended run goes on in the resume mode that the host gave the owner thread, not one
        // of the function's thread.
        zelThread* owner = OwnerThread(node);
        int16_t run = repeat ? ZelResumeThread(state.thread, owner ? owner->resumeMode : kResumeAtStatement)
                             : StartFunctionRun(node, identifier, action, value);
        if (run != 0 && run != kErrProcedureInterrupted && run != kErrProcedureSuspended) {
            *status = FunctionError(state.thread, run);
            // The function's thread is ready for the next call only after its run is ended.
            if (auto* thread = zelThread::FromHandle(state.thread)) thread->EndRun();
        } else {
            *status = run;
        }
    }
    // The call may have left another instance or thread current, so the dialog's own are set again
    // before anything else uses the engine.
    engine::SetCurrent(node.context->GetInstance(), node.context->GetThread());
    if (KeepPending(node, *status)) {
        *status = kCallPending;
        // Leaving here skips the release of the slots, the clearing of the focus bit and the
        // enabling of the window. All three wait for the repeated call that finishes the run.
        return 0;
    }
    // The argument slots are used only by runs on the function's own thread; the host's answer is
    // already in result.
    if (!HostServed(node)) result = FunctionResult(node);
    if (action == kActionFocus) state.stateBits &= ~kStateFocusRunning;
    // The function may have brought the window down during the call, so the handle is tested
    // first.
    if (node.window && IsWindow(node.window)) EnableWindow(node.window, TRUE);
    return result;
}

// The open dialog with a function whose window is this window's parent or grandparent (the
// edit field inside a combo box); the control that stands for the window in *control.
ActiveDialog* DialogOfFocusWindow(HWND window, HWND* control) {
    if (!window) return nullptr;
    HWND parent = GetParent(window);
    for (int level = 0; level < 2 && parent; ++level) {
        ActiveDialog* node = FindActiveDialog(parent);
        // A dialog that is already closed gets no more focus notifications, even if its window
        // still exists.
        if (node && node->function && !node->closed) {
            *control = level == 0 ? window : GetParent(window);
            return node;
        }
        window = parent;
        parent = GetParent(parent);
    }
    return nullptr;
}

// Finds the control by its window id, the one AddDialogControl gave it; a window with an id that
// is not in the record yields null.
const DialogControl* ControlOfWindow(const ActiveDialog& node, HWND window) {
    if (!window) return nullptr;
    int id = GetDlgCtrlID(window);
    for (const DialogControl& c : node.record->controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Queues up to two entries for one focus move: first the changed text of the control being left,
// then the focus on the new one. The function thus learns of the new text before it hears of the
// move.
void NoteFocusChange(HWND gaining, HWND losing) {
    HWND gainingControl = nullptr;
    ActiveDialog* node = DialogOfFocusWindow(gaining, &gainingControl);
    if (!node) return;
    const DialogControl* control = ControlOfWindow(*node, gainingControl);
    if (!control) return;
    DialogFunctionState& state = StateOf(*node);
    // The control that the function already knows as focused is not reported again, for example
    // when the user switches to another program and back.
    if (control->id == state.focusId) return;
    HWND losingControl = nullptr;
    // Stays -1 when the focus comes from outside this dialog or from a window without a control in
    // the record.
    int losingNumber = -1;
    if (DialogOfFocusWindow(losing, &losingControl) == node) {
        if (losingControl == gainingControl) return;   // a combo box to its own edit field
        if (auto* lost = const_cast<DialogControl*>(ControlOfWindow(*node, losingControl))) {
            if (HoldsText(*lost)) {
                std::string text = WindowTextOf(losingControl);
                // Compares with the text last reported. With "ab" kept and "abc" in the field, a
                // text entry with value 3 is queued and "abc" becomes the kept text.
                if (!lost->hasKeptText || text != lost->keptText) {
                    Queue(*node, For(*node, *lost, kActionText, static_cast<int32_t>(text.size())));
                    lost->keptText = text;
                    lost->hasKeptText = true;
                }
            }
            losingNumber = ControlNumberOf(*node->record, *lost);
        }
    }
    state.focusId = control->id;
    Queue(*node, For(*node, *control, kActionFocus, losingNumber));
}

// Windows passes the window gaining the focus in wParam and the one losing it in lParam. The hook
// only watches: the result comes from the next hook, so it does not stop a focus move itself.
LRESULT CALLBACK FocusHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS) NoteFocusChange(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Only the bits in 0x20FF take part in the comparison, so 0x0102 compares as 0x0002. A Variant is
// accepted in place of any plain type.
bool TypeAllowed(uint32_t type, uint32_t plain) {
    uint32_t kind = type & 0x20FF;
    return kind == plain || kind == kDtVariant;
}

}  // namespace

int16_t CheckDialogFunctionPrototype(zelContext* context, DialogRecord& record) {
    uint32_t types[kPrototypeCapacity] = {};
    auto instance = reinterpret_cast<ZEL_INSTANCE>(context->GetInstance());
    // types[0] receives the result type and types[1] to types[3] the parameters, while count
    // covers the parameters alone; hence 3 is required below but four types are checked.
    int16_t count = ZelGetProcPrototype(instance, record.module, record.procedure, types, kPrototypeCapacity);
    if (count < 0) return kErrDlgProcNotFound;
    const uint32_t plain[4] = {kDtInteger, kDtString, kDtInteger, kDtLong};
    const uint16_t variantFlag[4] = {kDlgResultVariant, kDlgIdVariant, kDlgActionVariant, kDlgValueVariant};
    if (count != 3) return kErrDlgInterface;
    for (int i = 0; i < 4; ++i)
        if (!TypeAllowed(types[i], plain[i])) return kErrDlgInterface;
    // Flags are added only after all four types have passed, so a refused prototype leaves the
    // record unchanged. StartFunctionRun reads them to choose its slots.
    for (int i = 0; i < 4; ++i)
        if ((types[i] & 0x20FF) == kDtVariant) record.flags |= variantFlag[i];
    return 0;
}

ActiveDialog* ServedDialogOf(zelContext* context) {
    zelThreadCore* thread = context ? context->GetThread() : nullptr;
    auto found = thread ? g_served.find(thread) : g_served.end();
    return found == g_served.end() ? nullptr : found->second;
}

// The bit stays set while a focus call is pending, so the dialog also counts as busy during a
// suspension.
bool ServedDialogBusy(zelContext* context) {
    ActiveDialog* node = ServedDialogOf(context);
    return node && node->function && (node->function->stateBits & kStateFocusRunning);
}

int16_t StartDialogFunction(ActiveDialog& node) {
    if (t_focusHook.users++ == 0)
        t_focusHook.hook = SetWindowsHookExA(WH_CBT, FocusHookProc, nullptr, GetCurrentThreadId());
    // The hook count is already raised at this point. EndDialogFunction lowers it only when this
    // state exists, so the two must stay together.
    node.function = new DialogFunctionState;
    if (HostServed(node)) {
        // No thread is made here. The dialog is filed under the thread that shows it, where
        // ServeDialogFromThread looks it up when a host thread takes over.
        g_starting[node.context->GetThread()] = &node;
        return 0;
    }
    void* thread = nullptr;
    auto instance = reinterpret_cast<ZEL_INSTANCE>(node.context->GetInstance());
    int16_t status = ZelCreateThread(instance, &thread);
    engine::SetCurrent(node.context->GetInstance(), node.context->GetThread());
    if (status != 0) {
        // Undoes the hook count and the state; without this a failed start would leave the hook
        // installed.
        EndDialogFunction(node);
        return status;
    }
    node.function->thread = thread;
    ZelSetHwndParent(thread, node.parent);
    // From here on ServedDialogOf finds this dialog for code running on the function's thread.
    if (auto* core = static_cast<zelThreadCore*>(zelThread::FromHandle(thread))) g_served[core] = &node;
    return 0;
}

void EndDialogFunction(ActiveDialog& node) {
    // The state doubles as the mark of a started function, so a second call, or one for a dialog
    // without a function, does nothing.
    if (!node.function) return;
    if (--t_focusHook.users == 0 && t_focusHook.hook) {
        UnhookWindowsHookEx(t_focusHook.hook);
        t_focusHook.hook = nullptr;
    }
    // Host threads that still serve this dialog stop serving it with it.
    for (auto* links : {&g_served, &g_starting})
        for (auto it = links->begin(); it != links->end();)
            it = it->second == &node ? links->erase(it) : std::next(it);
    // The map entries go before the thread is killed, so that no key is left pointing to a dead
    // thread.
    if (void* thread = node.function->thread) {
        if (auto* core = static_cast<zelThreadCore*>(zelThread::FromHandle(thread))) g_served.erase(core);
        ZelKillThread(thread);
        engine::SetCurrent(node.context->GetInstance(), node.context->GetThread());
    }
    // The slots are released after the thread has ended, because a suspended run still holds their
    // addresses.
    ReleaseArguments(node.function->args);
    delete node.function;
    node.function = nullptr;
}

// Reports the first OK button, or else the first control of the record; a dialog without controls
// gets an empty identifier. The entry is forced into the queue because its follow-up is what shows
// the window.
void QueueInitialNotification(ActiveDialog& node, HWND focus) {
    const DialogRecord& record = *node.record;
    const DialogControl* first = nullptr;
    for (const DialogControl& c : record.controls)
        if (c.kind == kCtlOkButton && !first) first = &c;
    if (!first && !record.controls.empty()) first = &record.controls.front();
    DialogNotification entry;
    if (first) entry = For(node, *first, kActionInit, 0);
    entry.action = kActionInit;
    entry.followUp = 1;
    entry.focusOrIndex = focus ? static_cast<uint16_t>(GetDlgCtrlID(focus)) : 0;
    Queue(node, std::move(entry), true);
}

// OK reports value 1, Cancel 2 and a push button its id, so a push button added as the third
// control reports 13. The follow-up closes the dialog only if the function answers 0.
void QueueButtonNotification(ActiveDialog& node, const DialogControl& button) {
    DialogNotification entry;
    if (button.kind == kCtlCancelButton) {
        entry = For(node, button, kActionClick, 2);
        entry.followUp = 3;
    } else {
        entry = For(node, button, kActionClick, button.kind == kCtlOkButton ? 1 : button.id);
        entry.followUp = 2;
    }
    Queue(node, std::move(entry), true);
}

void DialogCommandNotify(ActiveDialog& node, const DialogControl& control, WPARAM wParam) {
    DialogRecord& record = *node.record;
    HWND item = GetDlgItem(node.window, control.id);
    switch (control.kind) {
    case kCtlOptionButton: {
        // A click on the button that is already chosen changes nothing and is not reported.
        if (control.selected) return;
        // The group: the buttons from its first one on that share its field.
        size_t at = static_cast<size_t>(&control - record.controls.data());
        // Walks back to the start of the group. If controls 4, 5 and 6 share a field and 6 is
        // clicked, first becomes 4 and the reported index is 2.
        size_t first = at;
        while (first > 0 && IsOption(record.controls[first - 1]) && record.controls[first - 1].field == control.field) --first;
        int index = 0;
        for (size_t i = first; i < record.controls.size() && IsOption(record.controls[i]) &&
                               record.controls[i].field == control.field; ++i) {
            // Marks the clicked button and clears the others of the group, so that exactly one
            // stays selected.
            record.controls[i].selected = i == at;
            if (i < at) ++index;
        }
        Queue(node, For(node, control, kActionClick, index));
        return;
    }
    case kCtlCheckBox: {
        // The function sees 0 for unchecked, 1 for checked and -1 for the grey state.
        LRESULT state = SendMessageA(item, BM_GETCHECK, 0, 0);
        Queue(node, For(node, control, kActionClick, state == BST_INDETERMINATE ? -1 : static_cast<int32_t>(state)));
        return;
    }
    case kCtlListBox: case kCtlComboBox: {
        if (HIWORD(wParam) != LBN_SELCHANGE) return;   // CBN_SELCHANGE has the same code
        bool list = control.kind == kCtlListBox;
        LRESULT selection = SendMessageA(item, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        DialogNotification entry = For(node, control, kActionClick, selection < 0 ? -1 : static_cast<int32_t>(selection));
        if (!HoldsText(control)) {
            Queue(node, std::move(entry));
            return;
        }
        // An editable combo box: the edit text stays as it is for this call; then the
        // selected item's text arrives as a text change.
        entry.hasText = true;
        // Delivery writes this saved text back into the field just before the call, so the
        // function still reads the old text even if the list has changed it by then.
        entry.text = WindowTextOf(item);
        Queue(node, std::move(entry));
        if (selection < 0) return;
        LRESULT length = SendMessageA(item, CB_GETLBTEXTLEN, selection, 0);
        // One extra byte takes the terminator that CB_GETLBTEXT writes, and the resize below cuts
        // it off: "Red" needs 4 bytes and is reported with value 3.
        std::string text(length > 0 ? length + 1 : 1, '\0');
        if (length > 0) SendMessageA(item, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(text.data()));
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        auto& editable = const_cast<DialogControl&>(control);
        if (editable.hasKeptText && text == editable.keptText) return;
        DialogNotification changed = For(node, control, kActionText, static_cast<int32_t>(text.size()));
        changed.hasText = true;
        changed.text = text;
        Queue(node, std::move(changed));
        // Kept so that NoteFocusChange does not report the same text again when the box loses the
        // focus.
        editable.keptText = text;
        editable.hasKeptText = true;
        return;
    }
    default: return;
    }
}

// Delivers from the first entry, or from the pending one on resumption. If B of A, B, C was
// suspended, pendingEntry is 1: the next pass repeats B, then calls C afresh and empties the
// queue.
int16_t ProcessDialogNotifications(ActiveDialog& node) {
    if (!node.function) return 0;
    DialogFunctionState& state = StateOf(node);
    bool resuming = state.pending == kPendingEntry;
    // The processing bit turns away nested calls made while the function runs. It stays set during
    // a suspension, so only the resuming call gets through.
    if (!resuming && ((state.stateBits & kStateProcessing) || state.queue.empty())) return 0;
    state.stateBits |= kStateProcessing;
    state.pending = kNoPendingCall;
    int16_t status = 0;
    // Calls may queue more notifications (focus moves the function causes); they follow.
    for (size_t i = resuming ? state.pendingEntry : 0; i < state.queue.size() && status == 0 && !node.closed; ++i) {
        // Works on a copy, since a notification queued during the call may move the vector's
        // storage.
        DialogNotification entry = state.queue[i];
        bool repeat = resuming && i == state.pendingEntry;
        if (entry.hasText && entry.control && !repeat)
            SetWindowTextA(GetDlgItem(node.window, entry.control->id), entry.text.c_str());
        int16_t result = CallDialogFunction(node, entry.identifier, entry.action, entry.value, &status, repeat);
        if (status == kCallPending) {
            // The queue waits as it is; the entry is called again on resumption.
            state.pending = kPendingEntry;
            state.pendingEntry = i;
            return status;
        }
        // After an error or a close the follow-up is skipped, and the entries still waiting are
        // discarded with the queue.
        if (status != 0 || node.closed) break;
        switch (entry.followUp) {
        case 1:
            // A focus the function chose while the dialog was hidden is kept.
            if (state.focusId == 0) state.focusId = entry.focusOrIndex;
            ShowWindow(node.window, SW_SHOWNORMAL);
            // For the starting control focusId is set before SetFocus, so the hook sees no change
            // and queues no focus notification for it.
            if (state.focusId) SetFocus(GetDlgItem(node.window, state.focusId));
            break;
        case 2:
            // Any answer other than 0 keeps the dialog open and leaves its values untouched.
            if (result == 0 && entry.control) {
                AcceptButton(node, *entry.control);
                CloseUserDialog(node);
            }
            break;
        case 3:
            if (result == 0) {
                node.record->result = 0;
                node.record->error = kErrDlgCancelled;
                CloseUserDialog(node);
            }
            break;
        default: break;
        }
    }
    // Entries are removed only here, all at once, so the loop index and pendingEntry keep pointing
    // to the same entry throughout.
    state.queue.clear();
    state.stateBits &= ~kStateProcessing;
    return status;
}

// Idle calls go on until the function answers 0, which sets kStateIdleOff. From then on only mouse
// calls are made, until one gets an answer other than 0 and clears the bit. True means that a call
// was made, even if it failed or is pending, so the caller must read *status.
bool DialogIdle(ActiveDialog& node, bool mouse, int16_t* status) {
    *status = 0;
    if (!node.function || !(node.record->flags & kDlgHasFunction)) return false;
    DialogFunctionState& state = StateOf(node);
    bool repeat = state.pending == kPendingIdle || state.pending == kPendingMouse;
    int32_t value = 0;
    if (repeat) {
        // The pending call decides its own kind and value; the mouse argument of this round is
        // ignored.
        mouse = state.pending == kPendingMouse;
        value = state.pendingIdleValue;
        state.pending = kNoPendingCall;
    } else {
        bool suppressed = (state.stateBits & kStateIdleOff) != 0;
        // Lets idle calls through only while they are not suppressed and mouse calls only while
        // they are. A pending notification blocks both, as the function's thread is still in that
        // run.
        if (state.pending != kNoPendingCall || mouse != suppressed) return false;
        value = state.idleCounter++;
    }
    int16_t result = CallDialogFunction(node, std::string(), kActionIdle, value, status, repeat);
    if (*status == kCallPending) {
        state.pending = mouse ? kPendingMouse : kPendingIdle;
        state.pendingIdleValue = value;
        return true;
    }
    if (mouse && result != 0) state.stateBits &= ~kStateIdleOff;
    if (!mouse && result == 0) state.stateBits |= kStateIdleOff;
    return true;
}

// Entries marked '#' or '@' have no control of their own; the others pair with the controls in
// order. With "#Dlg", "Name", "@Grp", "Opt1", control 0 is entry 1 and control 1 is entry 3. The
// control must be an element of record.controls, since its index comes from its address.
int ControlNumberOf(const DialogRecord& record, const DialogControl& control) {
    size_t index = static_cast<size_t>(&control - record.controls.data());
    size_t controlAt = 0;
    for (size_t entry = 0; entry < record.identifiers.size(); ++entry) {
        char mark = record.identifiers[entry].empty() ? 0 : record.identifiers[entry][0];
        if (mark == '#' || mark == '@') continue;
        if (controlAt++ == index) return static_cast<int>(entry);
    }
    return -1;
}

std::string IdentifierOf(const DialogRecord& record, const DialogControl& control) {
    int number = ControlNumberOf(record, control);
    // A control beyond the end of the list, or one whose entry is just "_", is known by its own
    // text.
    if (number < 0) return control.text;
    const std::string& entry = record.identifiers[static_cast<size_t>(number)];
    return entry == "_" ? control.text : entry;
}

// The reverse walk: counts the unmarked entries before this one. In "#Dlg", "Name", "@Grp",
// "Opt1", entry 2 has one before it and so yields control 1, the group's first button.
DialogControl* ControlAtEntry(DialogRecord& record, size_t entry) {
    size_t controlAt = 0;
    for (size_t i = 0; i < entry && i < record.identifiers.size(); ++i) {
        char mark = record.identifiers[i].empty() ? 0 : record.identifiers[i][0];
        if (mark != '#' && mark != '@') ++controlAt;
    }
    return controlAt < record.controls.size() ? &record.controls[controlAt] : nullptr;
}

// Compares case and all, and the first match in list order wins when names occur twice.
int FindIdentifierEntry(DialogRecord& record, std::string_view name) {
    for (size_t entry = 0; entry < record.identifiers.size(); ++entry) {
        const std::string& e = record.identifiers[entry];
        bool marked = !e.empty() && (e[0] == '#' || e[0] == '@');
        bool matches = marked ? name == std::string_view(e).substr(1) : name == e;
        if (!matches && !e.empty() && e[0] == '_') {
            DialogControl* c = ControlAtEntry(record, entry);
            matches = c && name == c->text;
        }
        if (matches) return static_cast<int>(entry);
    }
    return -1;
}

int16_t ServeDialogFromThread(zelContext* context, void* thread) {
    uint32_t address = 0;
    // Only the status matters: a context that the engine refuses ends the call before any map is
    // searched.
    if (int16_t status = ZelContext(context, 1, &address)) return status;
    auto starting = g_starting.find(context->GetThread());
    if (starting == g_starting.end()) return kErrBadContext;
    auto* core = static_cast<zelThreadCore*>(zelThread::FromHandle(thread));
    if (!core) return kErrBadThreadId;
    // A thread serves one dialog at a time; taking on another replaces the earlier link.
    g_served[core] = starting->second;
    ZelSetHwndParent(thread, ParentWindowOf(context));
    return 0;
}

int16_t StopServingDialog(void* thread) {
    auto* core = static_cast<zelThreadCore*>(zelThread::FromHandle(thread));
    auto served = core ? g_served.find(core) : g_served.end();
    if (served == g_served.end()) return kErrBadThreadId;
    // The dialog's entry in g_starting stays, so the same or another host thread can take over
    // serving it later.
    g_served.erase(served);
    return 0;
}

namespace {

// Window handles carry 32 significant bits on Windows, so the cut loses nothing.
uint32_t WindowWord(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

zelThreadCore* ThreadOfNode(const ActiveDialog& node) { return node.context ? node.context->GetThread() : nullptr; }

}  // namespace

// Fills the two links separately, since a thread may show one dialog while it serves another.
// Fields without a matching dialog are left as the caller set them.
void FillDialogLinks(zelThreadCore* thread, ZEL_THREAD_INFO* info) {
    if (ActiveDialog* shown = DialogShownBy(thread)) {
        info->dialogWindow = WindowWord(shown->window);
        if (zelThread* function = shown->function ? zelThread::FromHandle(shown->function->thread) : nullptr)
            info->dialogFunctionThread = function->address;
    }
    auto served = g_served.find(thread);
    if (served != g_served.end() && !served->second->closed) {
        info->functionDialogWindow = WindowWord(served->second->window);
        info->dialogOwnerThread = engine::AddressOf(ThreadOfNode(*served->second));
    }
}
