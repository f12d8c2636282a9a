/*
 * Waits up to kRejectedWaitMs, ending early when a message arrives, then dispatches at most one.
 */
#include "OleRetry.h"

namespace ole {

void WaitWhileRejected() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kRejectedWaitMs, QS_ALLINPUT);
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace ole
