// Control messages: how the engine talks to a control through its control procedure, and
// the default control procedure that turns window messages into standard events and
// answers the control messages with the engine's defaults.
#include <cstring>
#include "Engine.h"
#include "ToolWindows.h"

namespace {

// Every message for a control passes TRDefControlProc, which splits at 0x1000: lower numbers are
// window messages that go through IDSGNControlProc and become standard events, higher ones are
// control messages answered with the engine's defaults. The engine's own way in is
// TRSendControlMsg, which picks the class's procedure and keeps the object's mode in g_mode during
// the call. A mouse click is followed across several messages by the form's pressedObject,
// pendingMouseDown and replayedButtonUp together with g_doubleClickSeen, so the down, double-click
// and up cases depend on each other.
int16_t g_mode = 1;
IObject* g_creating = nullptr;
// Raised by a left double-click that fires event 1 and lowered by the next button-down or handled
// button-up. While it is up, the release that ends the double-click fires no second Click.
bool g_doubleClickSeen = false;

int16_t ModeOf(HCTL object) { return VBX_GetObjectMode(object); }

// Key, mouse and lost-focus events fire only in mode 2; in other modes the messages still get
// their default handling.
bool Runs(HCTL object) { return ModeOf(object) == 2; }

// Answers -1 when the object has no such standard event, otherwise what TRFireEvent returns. The
// count may be at most 4, the size of both arrays below.
int16_t FireStd(HCTL object, UINT n, int count, const LPARAM* values) {
    int index = IOBJGetStdEventIndex(object, n);
    if (index < 0) return int16_t(0xFFFF);
    // The parameter block lists the addresses of the values, the last parameter's first.
    LPARAM copies[4];
    void* block[4];
    for (int i = 0; i < count; ++i) {
        copies[i] = values[i];
        // For a MouseDown with button, shift, x and y, block[0] points to y and block[3] to the
        // button. The addresses are those of local copies, so a handler that writes through them
        // does not change the caller's values, and they end with this call.
        block[count - 1 - i] = &copies[i];
    }
    return TRFireEvent(object, UINT(index), count ? block : nullptr);
}

// Uses the cursor's position at this moment, not the one in the message. PtInRect leaves out the
// right and bottom edges: in a client area 100 wide, x = 99 is inside and x = 100 is not.
bool InClientArea(HCTL object) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(object->window, &cursor);
    RECT client;
    GetClientRect(object->window, &client);
    return PtInRect(&client, cursor) != 0;
}

// The default handling runs first, then event 11, then Click (0) for the left or event 17 for the
// right button. Nothing fires for a release whose press went to another object.
LRESULT ButtonUp(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
    TRForm* form = object->form;
    // A button-up replayed by RestoreFocus stops here: the control gets its default handling, but
    // no events fire.
    if (form->replayedButtonUp == object || form->pressedObject != object) return answer;
    if (Runs(object)) {
        UINT button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
        // The casts to short keep the sign: with the mouse captured, a point left of the window
        // arrives as 0xFFFB and must become -5, not 65531.
        int result = IOBJFireStdEventV(object, 11, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam)));
        // A handler can close the form. After answer 3 or the loss of the parent window, neither
        // object nor form is touched again; the same test follows the Click below.
        if (result == 3 || !IsWindow(GetParent(window))) return answer;
        // Click only when the button is released inside the object that took it.
        bool inside = InClientArea(object) && form->pressedObject == object;
        if (message == WM_LBUTTONUP && !g_doubleClickSeen && inside) {
            // Cleared before the handler runs, so another button-up arriving during Click finds no
            // pressed object and cannot fire it again.
            form->pressedObject = nullptr;
            result = IOBJFireStdEvent(object, 0);
        } else if (message == WM_RBUTTONUP && inside) {
            result = IOBJFireStdEvent(object, 17);
        }
        g_doubleClickSeen = false;
        if (result == 3 || !IsWindow(GetParent(window))) return answer;
    }
    g_doubleClickSeen = false;
    form->pressedObject = nullptr;
    return answer;
}

// The data-control module hears of every focus change of a control that may be bound.
enum FocusAction { kFocusGained = 1, kFocusLost = 2 };
void ReportFocusToDataControl(HCTL object, FocusAction action) {
    using BoundControlAction = LRESULT(WINAPI*)(HCTL, int, int);
    // The entry is fetched from the instance at each report because TRUnRegisterModelFile sets it
    // to null when the data-control module goes.
    if (object->cls->model.flags & MODEL_NODATABINDING) return;
    if (auto report = reinterpret_cast<BoundControlAction>(object->form->instanceRecord->dataEntries[kDataBoundAction]))
        report(object, 0, action);
}

// Keys, focus changes, moves and button-ups get their default handling before the event, and its
// answer is returned whatever the handler does. Button-down is the reverse: the event comes first,
// so that it can suppress the default handling.
LRESULT WindowMessage(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: case WM_CHAR: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        if (!Runs(object)) return answer;
        // The control has already processed the key, and the handler sees only a copy of the
        // value, so changing it there does not change what was typed.
        if (message == WM_CHAR) IOBJFireStdEvent1(object, 6, wParam);
        else IOBJFireStdEvent2(object, (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ? 5 : 7, wParam, GUIShiftState());
        return answer;
    }
    case WM_SETFOCUS: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        ReportFocusToDataControl(object, kFocusGained);
        TRInstance* instance = object->form->instanceRecord;
        // Focus that comes back to the object already recorded, for example after a switch to
        // another program, does not fire event 4 again.
        if (instance->focusObject == object || object->form->pointerMode == 2) return answer;
        if (IOBJHasStdEvent(object, 4)) {
            // Recorded before the event, so a nested WM_SETFOCUS for the same object during the
            // handler ends at the test above.
            instance->focusObject = object;
            IOBJFireStdEvent(object, 4);
        }
        return answer;
    }
    case WM_KILLFOCUS: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        ReportFocusToDataControl(object, kFocusLost);
        auto* next = reinterpret_cast<HWND>(wParam);
        // Windows passes the window that gains the focus, or null. Event 8 fires only if
        // IOBJIsOwnWindow accepts that window. The recorded focusObject stays as it is, which lets
        // RestoreFocus return to it.
        if (Runs(object) && next && IOBJIsOwnWindow(object, next))
            IOBJFireStdEvent(object, 8);
        return answer;
    }
    case WM_MOUSEMOVE: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        if (Runs(object) && IOBJHasStdEvent(object, 10))
            IOBJFireStdEventV(object, 10, GUIMouseButtonState(), GUIShiftState(), short(LOWORD(lParam)),
                              short(HIWORD(lParam)));
        return answer;
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
        // Noted in every mode, since ButtonUp handles only a release whose press was recorded
        // here.
        object->form->pressedObject = object;
        g_doubleClickSeen = false;
        if (Runs(object)) {
            UINT button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
            // Set before the handler runs: if the handler causes the button-up to be lost,
            // RestoreFocus knows which object still needs one.
            object->form->pendingMouseDown = object;
            if (IOBJFireStdEventV(object, 9, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam))) == 3)
                return 0;
        }
        // Checked after the event because the handler may have begun a drag; the control must not
        // then start a press of its own.
        if (object->form->dragInProgress) return 0;
        return IDSGNControlProc(object, window, message, wParam, lParam);
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: return ButtonUp(object, window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        if (Runs(object) && IOBJHasStdEvent(object, 1)) {
            // Set before the default handling, so that a button-up processed inside that call
            // already counts as the end of the double-click.
            g_doubleClickSeen = true;
            LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
            IOBJFireStdEvent(object, 1);
            return answer;
        }
        return IDSGNControlProc(object, window, message, wParam, lParam);
    default: return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    }
}

// Help contexts of the built-in classes' properties, by property index; 0 none.
const UINT kMenuPropertyHelp[] = {1037, 1029, 1031, 1040, 1012, 1073, 1057, 1047, 1069, 1068, 0, 0};
const UINT kFormPropertyHelp[] = {1003, 1022, 0,    1035, 1009, 1008, 1031, 1005, 1011, 1025, 1006, 1010,
                                  1007, 1053, 1012, 0,    1002, 1061, 1062, 1066, 1023, 1039, 1042, 1045,
                                  1049, 1074, 1021, 1072, 0,    0,    1000, 1071, 1070, 0,    0};

// The names are tested before the class and the standard number, so those properties get the same
// answer in every class. Menu and form properties use the tables, with 0 for an index past the
// end; elsewhere standard property 12 gives 1012 and a property of the class's own gives 0.
UINT PropertyHelpContext(HCTL object, UINT index) {
    const PROPINFO* property = IOBJGetProperty(object, index);
    if (!property || !property->name) return 0;
    if (strcmp(property->name, "DataSource") == 0 || strcmp(property->name, "DataField") == 0) return 0;
    if (strcmp(property->name, "DragOverCursor") == 0) return 1053;
    UINT cls = ObjectClassIndex(object);
    if (cls == kClassMenuBar || cls == kClassMenuItem)
        return index < sizeof kMenuPropertyHelp / sizeof(UINT) ? kMenuPropertyHelp[index] : 0;
    if (cls == kClassForm) return index < sizeof kFormPropertyHelp / sizeof(UINT) ? kFormPropertyHelp[index] : 0;
    int standard = IOBJGetStdPropNumber(object, index);
    return standard >= 0 ? 1000 + UINT(standard) : 0;
}

// Request kind in the low byte (1 property, 2 event, 3 control), property in the high byte.
LRESULT HelpRequest(HCTL object, UINT request) {
    UINT context = 0;
    // Request 0x0501 asks for help on the property with index 5; one byte limits the index to 255.
    if ((request & 0xFF) == 1) context = PropertyHelpContext(object, (request >> 8) & 0xFF);
    else if ((request & 0xFF) == 3) context = object->cls->helpContext;
    else return 0;
    // A control request is passed on even with context 0, while a property without a context
    // raises nothing.
    if ((request & 0xFF) == 3 || context) TRRaiseMessage(object->form->instance, object->form, 90, context, 0, 0);
    return 0;
}

// Move with up to four words: left, top, width, height (the low 16 bits of each).
void MoveByMethod(HCTL object, const int32_t* values, int count) {
    TRForm* form = object->form;
    bool isForm = ObjectClassIndex(object) == kClassForm;
    RECT r;
    // A form's rectangle is first asked of the host with message 3; formRect serves when the
    // answer is 0.
    if (!isForm) IOBJGetPosition(object, &r);
    else if (!TRRaiseMessage(form->instance, form, 3, LPARAM(&r), 0, 0)) r = form->formRect;
    // The size is taken before the edges change, so a move keeps it. A rectangle from 10 to 60
    // moved to left 100 has width 50 and ends at 150.
    int width = r.right - r.left, height = r.bottom - r.top;
    if (count >= 1) r.left = int16_t(values[0]);
    if (count >= 2) r.top = int16_t(values[1]);
    if (count >= 3) width = int16_t(values[2]);
    if (count >= 4) height = int16_t(values[3]);
    r.right = r.left + width;
    r.bottom = r.top + height;
    if (!isForm) {
        IOBJSetPosition(object, &r);
        return;
    }
    RECT frame = r;
    TRRaiseMessage(form->instance, form, 4, LPARAM(&r), LPARAM(&frame), 0);
}

// The focus goes back to the instance's focus object; a MouseDown fired at run time
// whose button-up was swallowed gets that button-up replayed.
void RestoreFocus(TRForm* form) {
    IObject* focus = form->instanceRecord->focusObject;
    if (focus && focus->window) SetFocus(focus->window);
    IObject* pending = form->pendingMouseDown;
    if (!pending) return;
    // SendMessageA returns only after the button-up has been handled, so the mark covers exactly
    // this one message. Without it ButtonUp could fire the events of a release that the user did
    // not make here.
    form->replayedButtonUp = pending;
    if (pending->window) SendMessageA(pending->window, WM_LBUTTONUP, 0, 0);
    form->pendingMouseDown = form->replayedButtonUp = nullptr;
    ReleaseCapture();
}

// Method codes of the standard-method message 0x1011: 3 Refresh, 4 Move, 5 Drag,
// 7 ZOrder; the block is a count of 32-bit words (itself included), then the arguments.
LRESULT StandardMethod(HCTL object, UINT method, const int32_t* block) {
    // A Move with all four values has block[0] = 5, which gives 4 arguments; a null block gives 0.
    // Methods 5 and 7 do nothing without an argument.
    int arguments = block ? block[0] - 1 : 0;
    switch (method) {
    case 3:
        if (ObjectClassIndex(object) == kClassMenuBar) TRRaiseMessage(object->form->instance, object->form, 17, 37, 0, 0);
        IOBJInvalidate(object);
        // IOBJInvalidate alone would leave the drawing to a later WM_PAINT; this call has it done
        // before Refresh returns.
        if (object->window) UpdateWindow(object->window);
        return 0;
    case 4: MoveByMethod(object, block + 1, arguments); return 0;
    case 5:
        if (arguments >= 1) DRAGDROPDrag(object, block[1]);
        return 0;
    case 7:
        if (arguments >= 1) IOBJZOrder(object, block[1] == 1);
        return 0;
    default: return 0;
    }
}

// The control's own palette realized in its window (as a background palette when asked),
// the control drawn again; the number of colours realized, 0 without a palette.
LRESULT RealizeControlPalette(HCTL object, HWND window, WPARAM background) {
    // The palette is asked for through the class's own procedure. TRDefControlProc answers 0x101C
    // with 0, so a control that does not handle it counts as having no palette.
    auto palette = reinterpret_cast<HPALETTE>(TRSendControlMsg(object, 0x101C, 0, 0));
    if (!palette || !window) return 0;
    HDC dc = GetDC(window);
    HPALETTE previous = SelectPalette(dc, palette, background != 0);
    UINT realized = RealizePalette(dc);
    // The previous palette goes back into the device context before its release, so the control's
    // palette is no longer selected there.
    SelectPalette(dc, previous, TRUE);
    ReleaseDC(window, dc);
    IOBJInvalidate(object);
    return LRESULT(realized == GDI_ERROR ? 0 : realized);
}

// Unlisted messages answer 0. Those passed on to IDSGNControlProc need a window and answer 0
// without one.
LRESULT ControlMessage(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case 0x101B: return RealizeControlPalette(object, window ? window : object->window, wParam);
    case 0x1000:
        // Outside run time the window is shown even if the object is marked invisible, so that it
        // can still be worked on. SW_SHOWNA does not activate it.
        if (window && (!Runs(object) || (object->flags & OBJ_VISIBLE))) ShowWindow(window, SW_SHOWNA);
        return 0;
    case 0x1003:
        // For a class's own property nothing is written to the address in lParam, so the class
        // must answer this message itself. Forms are let through for every property.
        if (IOBJGetStdPropNumber(object, UINT(wParam)) >= 0 || ObjectClassIndex(object) == kClassForm)
            BASEGet(object, UINT(wParam), reinterpret_cast<LPARAM*>(lParam));
        return 0;
    case 0x1005:
        if (IOBJGetStdPropNumber(object, UINT(wParam)) >= 0) BASEPostSet(object, UINT(wParam), lParam);
        return 0;
    // wParam is already the object's event index here, not a standard event number, so it does not
    // pass through FireStd.
    case 0x100E: TRFireEvent(object, UINT(wParam), nullptr); return 0;
    case 0x1009: return INFOHandleDefaultPropPopup(object, UINT(wParam), reinterpret_cast<HWND>(lParam));
    case 0x1011: return StandardMethod(object, UINT(wParam), reinterpret_cast<const int32_t*>(lParam));
    case 0x1022: return HelpRequest(object, UINT(wParam));
    case 0x1026: return IOBJCanAccessObject(object, int(wParam)) == object ? 1 : 0;
    case 0x1217:
        if (object->form->focusObject && ObjectClassIndex(object) != kClassForm)
            object->form->instanceRecord->focusObject = object;
        return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    case 0x1218: RestoreFocus(object->form); return 0;
    case 0x102B: case 0x102D: {
        // DataBindingMessage reports separately whether it dealt with the message, because 0 can
        // also be a valid answer.
        bool handled = false;
        LRESULT answer = DataBindingMessage(object, message, lParam, &handled);
        if (handled) return answer;
        return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    }
    case 0x1012: ReleaseCapture(); return 0;
    case 0x1015: return 7;
    case 0x1023: return 0x00190050;
    // 0x25 to 0x28 are the virtual key codes of the left, up, right and down arrows; 1 is answered
    // only for classes that ask for them.
    case 0x1027: return (object->cls->model.flags & MODEL_ARROWS) && wParam >= 0x25 && wParam <= 0x28 ? 1 : 0;
    case 0x1013: case 0x1018: case 0x1019: case 0x101A: case 0x101D: case 0x1028: case 0x1029: case 0x102A:
    case 0x102C: case 0x1224: case 0x1225:
        return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    default:
        // Messages from 0x2000 to 0x2FFF are passed on instead of getting the default 0.
        if (message >= 0x2000 && message < 0x3000)
            return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
        return 0;  // the other control messages answer the engine's default 0
    }
}

}  // namespace

void TRVBX_CreatingObject(HCTL object) { g_creating = object; }
HCTL CreatingObject() { return g_creating; }

void TRVBX_Initialize(HCTL object) {
    TRCTLPROC procedure = object->cls->model.controlProc;
    // This call has neither object nor window and goes straight to the model's procedure, past any
    // hook and without setting g_mode. A control procedure must therefore accept a null object;
    // TRDefControlProc answers it with 0.
    if (procedure) procedure(nullptr, nullptr, 0x1017, 0, 0);
    if (object->cls->model.flags & MODEL_INITMSG) TRSendControlMsg(object, 0x1002, 0, 0);
}

LRESULT TRVBX_CreatedObject(HCTL object) {
    LRESULT answer = 0;
    // A class with MODEL_LOADMSG gets 0x1000 and is shown by the default answer to it; for the
    // others the same visibility test is made here.
    if (object->cls->model.flags & MODEL_LOADMSG) answer = TRSendControlMsg(object, 0x1000, 0, 0);
    else if (object->window && IOBJHasWindow(object) && (!Runs(object) || (object->flags & OBJ_VISIBLE)))
        ShowWindow(object->window, SW_SHOWNA);
    UINT events = IOBJGetEventCount(object);
    // One entry for each event, from the form's heap. A script table that the object already has
    // is kept.
    if (events && !object->scripts)
        object->scripts = static_cast<SCRIPTENTRY*>(MEMAlloc(object->form->heap, UINT(events * sizeof(SCRIPTENTRY))));
    return answer;
}

extern "C" {

int IOBJFireStdEvent(HCTL object, UINT n) { return FireStd(object, n, 0, nullptr); }
int IOBJFireStdEvent1(HCTL object, UINT n, LPARAM a) { return FireStd(object, n, 1, &a); }
int IOBJFireStdEvent2(HCTL object, UINT n, LPARAM a, LPARAM b) {
    const LPARAM values[] = {a, b};
    return FireStd(object, n, 2, values);
}
int IOBJFireStdEventV(HCTL object, UINT n, LPARAM a, LPARAM b, LPARAM c, LPARAM d) {
    const LPARAM values[] = {a, b, c, d};
    return FireStd(object, n, 4, values);
}

LRESULT TRSendControlMsg(HCTL object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!object || !object->cls) return 0;
    // A hook replaces the class's procedure completely; the model's procedure then runs only if
    // the hook calls it.
    TRCTLPROC procedure = object->cls->hook ? object->cls->hook : object->cls->model.controlProc;
    if (!procedure) return 0;
    // Calls nest: a procedure may send a message to a control in another mode. Restoring the old
    // value lets the outer procedure read its own mode from TRGetMode again.
    int16_t saved = g_mode;
    g_mode = ModeOf(object);
    LRESULT answer = procedure(object, object->window, message, wParam, lParam);
    g_mode = saved;
    return answer;
}

LRESULT CALLBACK TRDefControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!object) return window ? DefWindowProcA(window, message, wParam, lParam) : 0;
    if (message >= 0x1000) return ControlMessage(object, window, message, wParam, lParam);
    return WindowMessage(object, window, message, wParam, lParam);
}

LRESULT TRSuperControlProc(HCTL object, UINT message, WPARAM wParam, LPARAM lParam) {
    // A class built on an existing window class hands the message to that class's procedure,
    // others to Windows. Object and class must not be null.
    if (object->cls->parentProc) return CallWindowProcA(object->cls->parentProc, object->window, message, wParam, lParam);
    return DefWindowProcA(object->window, message, wParam, lParam);
}

int16_t TRGetMode(void) { return g_mode; }

}  // extern "C"
