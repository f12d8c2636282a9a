// The dialog function's side of an open dialog: notifications queued by the dialog
// procedure and delivered from the modal loop, idle calls, and the dialog a Basic
// thread serves while it runs a dialog function (where the Dlg built-ins act).
#pragma once
#include <windows.h>
#include <cstdint>
#include "DialogRun.h"

// The status with which a dialog function's run ends after DlgEnd.
constexpr int16_t kErrDialogEnded = -2534;

// The dialog the context's thread serves as a dialog function, or null.
ActiveDialog* ServedDialogOf(zelContext* context);
// True while the served dialog's focus notification runs (Dialog and DlgEnd refuse).
bool ServedDialogBusy(zelContext* context);

int16_t StartDialogFunction(ActiveDialog& node);
void EndDialogFunction(ActiveDialog& node);
void QueueInitialNotification(ActiveDialog& node, HWND focus);
void QueueButtonNotification(ActiveDialog& node, const DialogControl& button);
void DialogCommandNotify(ActiveDialog& node, const DialogControl& control, WPARAM wParam);
// Delivers the queued notifications; 0, or the status that ends the dialog.
int16_t ProcessDialogNotifications(ActiveDialog& node);
// An idle call (mouse false) or a mouse call; false when none was made.
bool DialogIdle(ActiveDialog& node, bool mouse, int16_t* status);
