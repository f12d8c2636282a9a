// Showing a dialog record: a modeless Win32 dialog made from the record's template, run
// by the engine's own message loop until a button, DlgEnd, an error or a halt ends it.
// Values move between the controls and the dialog variable: read when the dialog opens,
// written back only for OK, a push button or DlgEnd.
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <vector>
#include "DialogRecord.h"
#include "DialogValues.h"
#include "Context.h"
#include "PictureControl.h"

class zelContext;
struct DialogFunctionState;

// The context a host reaches an open dialog by (ZelGetDlgContext): the thread and
// instance of the Dialog call, and the module that built the dialog.
class DialogContext : public zelContext {
public:
    zelContext* owner = nullptr;
    uint32_t module = 0;
    zelInstanceCore* GetInstance() override { return owner ? owner->GetInstance() : nullptr; }
    zelThreadCore* GetThread() override { return owner ? owner->GetThread() : nullptr; }
    int16_t GetCurrentModule(uint32_t* out) override {
        *out = module;
        return 0;
    }
};

// One open dialog; the process keeps them in one list, the newest first.
struct ActiveDialog {
    ActiveDialog* next = nullptr;
    HWND window = nullptr;
    DialogRecord* record = nullptr;
    DialogValues values;
    bool closed = false;
    zelContext* context = nullptr;       // the thread that executes the Dialog call
    HWND parent = nullptr;
    int16_t creationError = 0;           // a picture control that could not be made leaves its error here
    DialogFunctionState* function = nullptr;   // the dialog function's side, when the record has one
    std::vector<std::unique_ptr<PictureControlData>> pictures;   // one per picture window
    DialogContext hostContext;
    bool resumed = false;                // the Dialog call runs again after its thread was suspended
};

// A window's text.
std::string WindowTextOf(HWND window);

// The thread's parent window (ZelSetHwndParent), or none.
HWND ParentWindowOf(zelContext* context);

// Shows the dialog and returns when it is closed: -1 OK, 0 Cancel, n for the n-th push
// button, or DlgEnd's value. Errors are raised on the context (and 0 returned): the
// record's error when the dialog ended with one (102 for a Cancel only when the record
// has kDlgStatement), or the failure of the run itself; `raised` tells which.
// `recordOnStack`: the record is the caller's own (an engine box) and goes away with the
// call, so a suspended run keeps it; made again, the call hands over an unbuilt record and
// gets the answer in it.
int16_t RunUserDialog(zelContext* context, DialogRecord& record, const DialogValues& values, bool* raised = nullptr,
                      bool recordOnStack = false);
// True when the thread's call is made again for a dialog run it left suspended.
bool DialogRunWaits(zelContext* context);

// Operations the dialog function's side uses.
ActiveDialog* FindActiveDialog(HWND window);
// The newest open dialog that the thread's Dialog call shows, or null.
ActiveDialog* DialogShownBy(zelThreadCore* thread);
void StoreDialogValues(ActiveDialog& node);
void CloseUserDialog(ActiveDialog& node);
// The OK, Cancel and push buttons that stand before a button.
struct ButtonPosition { int pushBefore = 0; int okCancelBefore = 0; };
ButtonPosition PositionOfButton(const DialogRecord& record, const DialogControl& button);
// The record's answer to a button that closes the dialog: values stored, result set.
void AcceptButton(ActiveDialog& node, const DialogControl& button);
