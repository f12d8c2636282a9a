// The dialog function's side of an open dialog: notifications queued by the dialog
// procedure, the focus hook and the command handler, delivered from the modal loop; idle
// calls; and the dialog a Basic thread serves while it runs a dialog function (where the
// Dlg built-ins act).
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "DialogRun.h"
#include "kvvb.h"

// The status with which a dialog function's run ends after DlgEnd.
constexpr int16_t kErrDialogEnded = -2534;
// The status of a call that is not answered yet: the owner thread is suspended until the
// host resumes it, and the call is made again then (the host's answer, or the function's
// suspended run continued).
constexpr int16_t kCallPending = -1083;

enum DialogAction : int16_t { kActionInit = 1, kActionClick = 2, kActionText = 3, kActionFocus = 4, kActionIdle = 5 };

// One queued call of the dialog function.
struct DialogNotification {
    const DialogControl* control = nullptr;
    std::string identifier;
    int16_t action = 0;
    bool hasText = false;      // a text to put into the control before the call
    std::string text;
    int32_t value = 0;
    uint8_t followUp = 0;      // 0 none, 1 show the dialog, 2 close with values, 3 cancel
    uint16_t focusOrIndex = 0; // the control id to focus (1), the push-button index (2)
};

// The argument slots of a call of the function on its own thread. They live with the
// dialog, so that a call whose run is suspended still finds them when it is resumed.
struct DialogFunctionArgs {
    int16_t result = 0;
    ZEL_VARIANT resultVariant{}, idVariant{}, actionVariant{}, valueVariant{};
    ZEL_STRING_DESCR id{};
    int16_t action = 0;
    int32_t value = 0;
};

// Where a pending call was made: a queued notification, an idle call or a mouse call.
enum PendingCall : uint8_t { kNoPendingCall, kPendingEntry, kPendingIdle, kPendingMouse };

struct DialogFunctionState {
    void* thread = nullptr;    // the Basic thread the function runs on
    DialogFunctionArgs args;
    uint8_t pending = kNoPendingCall;
    size_t pendingEntry = 0;   // the queue entry of a pending notification
    int32_t pendingIdleValue = 0;
    std::vector<DialogNotification> queue;
    uint16_t stateBits = 0;    // 0x1 idle calls suppressed, 0x2 focus notification running, 0x4 queue being processed
    uint16_t focusId = 0;      // the control that last got the focus as far as the function knows
    int32_t idleCounter = 0;
};
constexpr uint16_t kStateIdleOff = 0x1, kStateFocusRunning = 0x2, kStateProcessing = 0x4;
constexpr size_t kNotificationQueueMax = 20;

// Checks the dialog function's parameters and notes which are Variants: 0, 903 or 906.
int16_t CheckDialogFunctionPrototype(zelContext* context, DialogRecord& record);

// The dialog the context's thread serves as a dialog function, or null.
ActiveDialog* ServedDialogOf(zelContext* context);
// True while the served dialog's focus notification runs (Dialog and DlgEnd refuse).
bool ServedDialogBusy(zelContext* context);

// A host thread serves the dialog whose Dialog call the context's thread executes (the
// host serves its function): 0, -2463 when that thread starts no such dialog, -1020 for a
// bad thread. Stopping answers -1020 when the thread serves no dialog.
int16_t ServeDialogFromThread(zelContext* context, void* thread);
int16_t StopServingDialog(void* thread);

int16_t StartDialogFunction(ActiveDialog& node);
void EndDialogFunction(ActiveDialog& node);
void QueueInitialNotification(ActiveDialog& node, HWND focus);
void QueueButtonNotification(ActiveDialog& node, const DialogControl& button);
void DialogCommandNotify(ActiveDialog& node, const DialogControl& control, WPARAM wParam);
// Delivers the queued notifications, first the pending one when there is one; 0,
// kCallPending, or the status that ends the dialog.
int16_t ProcessDialogNotifications(ActiveDialog& node);
// An idle call (mouse false) or a mouse call, or the pending one again; false when none
// was made.
bool DialogIdle(ActiveDialog& node, bool mouse, int16_t* status);

// The identifier list and the controls, walked together.
// The identifier of a control as the dialog function sees it.
std::string IdentifierOf(const DialogRecord& record, const DialogControl& control);
// The control's position in the identifier list, or -1.
int ControlNumberOf(const DialogRecord& record, const DialogControl& control);
// The identifier-list entry a name matches, or -1: a plain entry by equality, a '#' or
// '@' entry by the name after its mark, a '_' entry also by its control's text.
int FindIdentifierEntry(DialogRecord& record, std::string_view name);
// The control an entry belongs to (for an '@' entry the group's first button), or null.
DialogControl* ControlAtEntry(DialogRecord& record, size_t entry);
