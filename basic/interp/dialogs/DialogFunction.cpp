#include "DialogFunction.h"
#include "BuiltinSupport.h"

ActiveDialog* ServedDialogOf(zelContext*) { return nullptr; }
bool ServedDialogBusy(zelContext*) { return false; }

// Dialog functions are not part of this engine yet: a dialog that names one is refused.
int16_t StartDialogFunction(ActiveDialog&) { return kErrNotAvailable; }
void EndDialogFunction(ActiveDialog&) {}
void QueueInitialNotification(ActiveDialog&, HWND) {}
void QueueButtonNotification(ActiveDialog&, const DialogControl&) {}
void DialogCommandNotify(ActiveDialog&, const DialogControl&, WPARAM) {}
int16_t ProcessDialogNotifications(ActiveDialog&) { return 0; }
bool DialogIdle(ActiveDialog&, bool, int16_t* status) {
    *status = 0;
    return false;
}
