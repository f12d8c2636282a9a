// Control messages: how the engine talks to a control through its control procedure, the
// default control procedure, and event firing: an event reaches the host (message 95),
// the form's event procedure through the script bridge, the host again (message 96) and
// the class's host event callback.
#include <cstring>
#include "Engine.h"

namespace {

int16_t g_mode = 1;
IObject* g_creating = nullptr;
bool g_doubleClickSeen = false;

int16_t ModeOf(HCTL object) {
    TRForm* form = object ? object->form : nullptr;
    return form && (form->mode == kModeRun || form->runInPlace || form->copying) ? 2 : 1;
}

bool Runs(HCTL object) { return ModeOf(object) == 2; }

int16_t FireStd(HCTL object, UINT n, int count, const LPARAM* values) {
    int index = IOBJGetStdEventIndex(object, n);
    if (index < 0) return int16_t(0xFFFF);
    // The parameter block lists the addresses of the values, the last parameter's first.
    LPARAM copies[4];
    void* block[4];
    for (int i = 0; i < count; ++i) {
        copies[i] = values[i];
        block[count - 1 - i] = &copies[i];
    }
    return TRFireEvent(object, UINT(index), count ? block : nullptr);
}

bool InClientArea(HCTL object) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(object->window, &cursor);
    RECT client;
    GetClientRect(object->window, &client);
    return PtInRect(&client, cursor) != 0;
}

LRESULT ButtonUp(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
    TRForm* form = object->form;
    if (form->pressedObject != object) return answer;
    if (Runs(object)) {
        UINT button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
        IOBJFireStdEventV(object, 11, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam)));
        bool inside = InClientArea(object) && form->pressedObject == object;
        if (message == WM_LBUTTONUP && !g_doubleClickSeen && inside) {
            form->pressedObject = nullptr;
            IOBJFireStdEvent(object, 0);
        } else if (message == WM_RBUTTONUP && inside) {
            IOBJFireStdEvent(object, 17);
        }
    }
    g_doubleClickSeen = false;
    form->pressedObject = nullptr;
    return answer;
}

LRESULT WindowMessage(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: case WM_CHAR: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        if (!Runs(object)) return answer;
        if (message == WM_CHAR) IOBJFireStdEvent1(object, 6, wParam);
        else IOBJFireStdEvent2(object, (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ? 5 : 7, wParam, GUIShiftState());
        return answer;
    }
    case WM_SETFOCUS: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        TRInstance* instance = object->form->instanceRecord;
        if (instance->focusObject == object || object->form->pointerMode == 2) return answer;
        if (IOBJHasStdEvent(object, 4)) {
            instance->focusObject = object;
            IOBJFireStdEvent(object, 4);
        }
        return answer;
    }
    case WM_KILLFOCUS: {
        LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
        auto* next = reinterpret_cast<HWND>(wParam);
        if (Runs(object) && next && (IDSGNLookup(nullptr, next) || IOBJFindOwnerFromWindow(next)))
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
        object->form->pressedObject = object;
        g_doubleClickSeen = false;
        if (Runs(object)) {
            UINT button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
            object->form->pendingMouseDown = object;
            if (IOBJFireStdEventV(object, 9, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam))) == 3)
                return 0;
        }
        if (object->form->dragInProgress) return 0;
        return IDSGNControlProc(object, window, message, wParam, lParam);
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: return ButtonUp(object, window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        if (Runs(object) && IOBJHasStdEvent(object, 1)) {
            g_doubleClickSeen = true;
            LRESULT answer = IDSGNControlProc(object, window, message, wParam, lParam);
            IOBJFireStdEvent(object, 1);
            return answer;
        }
        return IDSGNControlProc(object, window, message, wParam, lParam);
    default: return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    }
}

LRESULT ControlMessage(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case 0x1000:
        if (window && (!Runs(object) || (object->flags & OBJ_VISIBLE))) ShowWindow(window, SW_SHOWNA);
        return 0;
    case 0x100E: TRFireEvent(object, UINT(wParam), nullptr); return 0;
    case 0x1012: ReleaseCapture(); return 0;
    case 0x1015: return 7;
    case 0x1023: return 0x00190050;
    case 0x1027: return (object->cls->model.flags & MODEL_ARROWS) && wParam >= 0x25 && wParam <= 0x28 ? 1 : 0;
    case 0x1013: case 0x1018: case 0x1019: case 0x101A: case 0x101D: case 0x1028: case 0x1029: case 0x102A:
    case 0x102C: case 0x1224: case 0x1225:
        return window ? IDSGNControlProc(object, window, message, wParam, lParam) : 0;
    default:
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
    if (procedure) procedure(nullptr, nullptr, 0x1017, 0, 0);
    if (object->cls->model.flags & MODEL_INITMSG) TRSendControlMsg(object, 0x1002, 0, 0);
}

LRESULT TRVBX_CreatedObject(HCTL object) {
    LRESULT answer = 0;
    if (object->cls->model.flags & MODEL_LOADMSG) answer = TRSendControlMsg(object, 0x1000, 0, 0);
    else if (object->window && IOBJHasWindow(object) && (!Runs(object) || (object->flags & OBJ_VISIBLE)))
        ShowWindow(object->window, SW_SHOWNA);
    UINT events = IOBJGetEventCount(object);
    if (events && !object->scripts)
        object->scripts = static_cast<SCRIPTENTRY*>(MEMAlloc(object->form->heap, UINT(events * sizeof(SCRIPTENTRY))));
    return answer;
}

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

extern "C" {

LRESULT TRSendControlMsg(HCTL object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!object || !object->cls) return 0;
    TRCTLPROC procedure = object->cls->hook ? object->cls->hook : object->cls->model.controlProc;
    if (!procedure) return 0;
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
    if (object->cls->parentProc) return CallWindowProcA(object->cls->parentProc, object->window, message, wParam, lParam);
    return DefWindowProcA(object->window, message, wParam, lParam);
}

int16_t TRGetMode(void) { return g_mode; }

int16_t TRFireEvent(HCTL object, UINT eventIndex, void** parameters) {
    TRForm* form = object ? object->form : nullptr;
    if (!form || form->pointerMode == 2 || object->deleting || !object->scripts || form->mode != kModeRun ||
        form->errorCount || form->stopped || (object->flags & OBJ_SETTINGTEXT) ||
        !(form->instanceRecord->flags & TRF_EVENTS))
        return 0;
    form->unloadRequested = 0;
    const EVENTINFO* event = IOBJGetEvent(object, eventIndex);
    const char* eventName = event && event->name ? event->name : "";
    char name[256];
    MEMCopyStringN(name, IOBJGetName(object), sizeof name);
    TRRaiseMessage(form->instance, form, 95, reinterpret_cast<LPARAM>(name), reinterpret_cast<LPARAM>(eventName), 0);
    SCRIPTFireEvent(object, eventIndex, parameters);
    TRRaiseMessage(form->instance, form, 96, reinterpret_cast<LPARAM>(name), reinterpret_cast<LPARAM>(eventName), 0);
    if (TRSendControlMsg(object, 0x1220, 0, 0) == 0 && object->cls->eventCallback)
        if (object->cls->eventCallback(object, eventIndex, parameters)) return 0;
    return 0;
}

}  // extern "C"
