// GuiWindowProc: the surface in which a form's objects live. At run time window messages
// become the form object's standard events; at design time they go to the designer.
#include <cstdlib>
#include "Engine.h"
#include "Pictures.h"
#include "../designer/Designer.h"

namespace {

bool g_doubleClickSeen = false;

// The designer's own memory of the last left press made with the mouse on a design surface.
// Under Wine's X11 driver the second press of a double click can arrive as a plain press:
// the designer holds the capture from a press on a control until its release is handled,
// and input queued before then goes to the surface, not to the control Wine pairs the
// presses on. So a second press on the same surface within the double-click time and
// distance of the first, with no key held, is the double click itself. The time between
// them may be 0: the X11 driver gives input it reads in one go one time. Only presses from
// the mouse pair: while one is handled the thread's state has the left button down, which a
// press sent as a window message (a test, another program) does not have.
struct LastPress {
    HWND surface = nullptr;
    LONG time = 0;
    POINT point = {};
};
LastPress g_lastPress;

bool IsSecondPress(HWND surface, WPARAM keys, LPARAM lParam) {
    const LastPress last = g_lastPress;
    g_lastPress = {};
    if (GetKeyState(VK_LBUTTON) >= 0) return false;
    LONG now = GetMessageTime();
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    g_lastPress = {surface, now, point};
    if (keys & (MK_SHIFT | MK_CONTROL)) return false;
    bool second = last.surface == surface && UINT(now - last.time) < GetDoubleClickTime() &&
                  std::abs(point.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                  std::abs(point.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (second) g_lastPress = {};
    return second;
}

TRForm* FormOfSurface(HWND window) { return reinterpret_cast<TRForm*>(GetWindowLongPtrA(window, 0)); }

IObject* ObjectOfChild(HWND child) { return IDSGNLookup(nullptr, child); }

LPARAM Point(LPARAM lParam) { return LPARAM(uint32_t(lParam)); }

void Paint(TRForm* form, IObject* formObject, HWND window, HDC given) {
    PAINTSTRUCT ps = {};
    HDC dc = given ? given : BeginPaint(window, &ps);
    RECT area = ps.rcPaint;
    if (given || IsRectEmpty(&area)) GetClientRect(window, &area);
    // The background, with the grid dots at design time.
    bool design = FormIsDesign(form);
    if (design) {
        IDSGNEraseBackground(form, dc, &area);
    } else {
        COLORREF back = formObject->backColor;
        if (back & 0x80000000) back = GetSysColor(int(back & 0xFF));
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    // Children that meet the painted area repaint themselves.
    for (int i = 1; !given && i < form->objectCount; ++i) {
        IObject* child = form->objects[i];
        if (child->parent != formObject || !child->window || !(design || (child->flags & OBJ_VISIBLE))) continue;
        RECT meet;
        if (IntersectRect(&meet, &child->rect, &area) && !GetUpdateRect(child->window, nullptr, FALSE))
            InvalidateRect(child->window, nullptr, TRUE);
    }
    // The form's Picture lies over the background, clipped to the client area: once at
    // the top left, or tiled over the whole area.
    if (formObject->picture) {
        RECT client;
        GetClientRect(window, &client);
        int saved = SaveDC(dc);
        IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        IOBJRenderPicture(formObject, formObject->picture, dc, &client, formObject->tiled ? &client : nullptr, FALSE, 0);
        RestoreDC(dc, saved);
    }
    IOBJPaintIndentedBorders(formObject, dc);
    if (!given) EndPaint(window, &ps);
}

// The form's height is its frame's: at design time the engine's menu bar takes the top of
// the frame above the surface, and the form keeps that room (its file stores the frame's
// height, which a load gives the frame again).
LRESULT Size(TRForm* form, IObject* formObject, HWND window, WPARAM wParam, LPARAM lParam) {
    formObject->width = LOWORD(lParam);
    formObject->height = int16_t(HIWORD(lParam) + FORMDesignMenuBarHeight(form));
    if (!FormIsDesign(form)) {
        // Right edge as RightSide and bottom edge as BottomSide, as the parameter names say.
        IOBJFireStdEventV(formObject, 20, formObject->left, formObject->top, formObject->left + formObject->width,
                          formObject->top + formObject->height);
    }
    form->alignedTop = 0;
    form->alignedBottom = HIWORD(lParam);
    IOBJRealignObjects(form, 1);
    IOBJRealignObjects(form, 2);
    return DefWindowProcA(window, WM_SIZE, wParam, lParam);
}

LRESULT ButtonDown(TRForm* form, IObject* formObject, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FormIsDesign(form)) {
        g_doubleClickSeen = false;
        if (message == WM_LBUTTONDOWN && IsSecondPress(window, wParam, lParam)) {
            g_doubleClickSeen = true;
            IDSGNMouseDblClk(form, UINT(wParam), lParam);
            return 0;
        }
        if (message == WM_LBUTTONDOWN) IDSGNMouseDown(form, UINT(wParam), lParam);
        PostMessageA(window, 0x1301, 0, 0);
        return 0;
    }
    // A press that starts an automatic drag is the drag's alone: no MouseDown.
    if (message == WM_LBUTTONDOWN && DRAGDROPButtonDown(formObject)) return 0;
    form->pressedObject = formObject;
    PostMessageA(window, 0x1301, 1, 0);
    UINT button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
    IOBJFireStdEventV(formObject, 9, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam)));
    form->pressedObject = formObject;
    SetFocus(window);
    return 0;
}

// At design time keys go to the first selected object, else the form object.
IObject* KeyboardTarget(TRForm* form, IObject* formObject) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) return form->objects[i];
    return formObject;
}

LRESULT ButtonUp(TRForm* form, IObject* formObject, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!FormIsDesign(form) && message == WM_LBUTTONUP && DRAGDROPButtonUp(formObject)) return 0;
    IObject* pressed = form->pressedObject;
    form->pressedObject = nullptr;
    if (!FormIsDesign(form)) {
        UINT button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
        IOBJFireStdEventV(formObject, 11, button, GUIShiftState(), short(LOWORD(lParam)), short(HIWORD(lParam)));
        if (message == WM_LBUTTONUP && pressed == formObject) IOBJFireStdEvent(formObject, 0);
        return 0;
    }
    if (message == WM_LBUTTONUP) IDSGNMouseUp(form, UINT(wParam), lParam);
    if (!g_doubleClickSeen) SetFocus(window);
    g_doubleClickSeen = false;
    return 0;
}

void ActiveOleObject(TRForm* form, HWND window, WPARAM wParam, LPARAM lParam) {
    auto* object = reinterpret_cast<IObject*>(lParam);
    if (wParam == 1) {
        if (!object || object == form->activeOleObject) return;
        if (object->cls->model.flags & MODEL_FOCUS) TRSendControlMsg(object, 0x1214, 1, 1);
        if (form->activeOleObject && form->activeOleObject->cls) TRSendControlMsg(form->activeOleObject, 0x1214, 0, 1);
        form->activeOleObject = object;
        return;
    }
    MSG waiting;
    if (PeekMessageA(&waiting, window, 0x1301, 0x1301, PM_NOREMOVE)) return;
    IObject* active = form->activeOleObject;
    if (!active || !(active->cls->model.flags & MODEL_FOCUS) || active->form != form) return;
    TRSendControlMsg(active, 0x1214, 0, 1);
    form->activeOleObject = nullptr;
}

LRESULT Reflect(HWND child, UINT code, WPARAM wParam, LPARAM lParam) {
    IObject* object = ObjectOfChild(child);
    return object ? TRSendControlMsg(object, code, wParam, lParam) : 0;
}

int ReflectItem(TRForm* form, UINT code, WPARAM wParam, LPARAM lParam, UINT controlId) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->window && UINT(GetDlgCtrlID(form->objects[i]->window)) == controlId) {
            TRSendControlMsg(form->objects[i], code, wParam, lParam);
            return 1;
        }
    return 0;
}

HWND ParentNotifyChild(IObject* formObject, WPARAM wParam, LPARAM lParam) {
    UINT event = LOWORD(wParam);
    if (event == WM_CREATE || event == WM_DESTROY) return reinterpret_cast<HWND>(lParam);
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    return ChildWindowFromPoint(formObject->window, point);
}

}  // namespace

extern "C" LRESULT CALLBACK GuiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    TRForm* form = FormOfSurface(window);
    IObject* formObject = FormObject(form);
    if (!form || !formObject) return DefWindowProcA(window, message, wParam, lParam);
    bool design = FormIsDesign(form);
    switch (message) {
    case WM_DESTROY: FORMTearDown(form); return 0;
    case WM_SIZE: return Size(form, formObject, window, wParam, lParam);
    case WM_ACTIVATE:
        if (design && LOWORD(wParam) != WA_INACTIVE) TRInternalCallback(form->instance, form, 401, 0);
        IOBJSendActivation(formObject, window, LOWORD(wParam) == WA_INACTIVE);
        break;
    case WM_SETFOCUS:
        TRSetActiveSystem(form->instance, 1, 0);
        if (!design) {
            // The focus goes on to the control that last had it, else to the first in
            // tab order that can take it; the form keeps it only when none can.
            IObject* target = form->focusObject ? form->focusObject
                                                : IOBJGetNextTabObject(form, formObject, TRUE, TRUE, nullptr);
            if (target && target->window) {
                SetFocus(target->window);
            } else if (!form->focusObject && form->instanceRecord->focusObject != formObject) {
                form->instanceRecord->focusObject = formObject;
                IOBJFireStdEvent(formObject, 4);
            }
        }
        break;
    case WM_KILLFOCUS:
        if (!design && !form->focusObject) IOBJFireStdEvent(formObject, 8);
        break;
    case WM_PAINT: Paint(form, formObject, window, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_PRINTCLIENT: Paint(form, formObject, window, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(window, &point);
        if (design) {
            IDSGNSetTrackCursor(form, point);
            return 1;
        }
        int handle = 0;
        IObject* under = IOBJFindObject(form, point, &handle);
        if (under && !under->mousePointer) return 0;
        if (form->dragInProgress) return 1;
        IObject* shown = under ? under : formObject;
        if (!(shown->flags & OBJ_VISIBLE)) return 0;
        IOBJChangeCursor(shown);
        return 1;
    }
    case WM_MOUSEACTIVATE:
        TRRaiseMessage(form->instance, form, 26, TRGetActiveForm(form->instance), 0, 0);
        break;
    case WM_DRAWITEM:
        if (auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) Reflect(item->hwndItem, 0x202B, wParam, lParam);
        return 1;
    case WM_MEASUREITEM:
        return ReflectItem(form, 0x202C, wParam, lParam, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
    case WM_DELETEITEM:
        return ReflectItem(form, 0x202D, wParam, lParam, reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->CtlID);
    case WM_COMPAREITEM:
        return ReflectItem(form, 0x2039, wParam, lParam, reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->CtlID);
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (!design) IOBJFireStdEvent2(formObject, 5, wParam, GUIShiftState());
        if (TRProcessKeyboard(design ? KeyboardTarget(form, formObject) : formObject, window, message, wParam, lParam))
            return 0;
        break;
    case WM_KEYUP:
        if (design) break;
        if (TRProcessKeyboard(formObject, window, message, wParam, lParam)) return 0;
        IOBJFireStdEvent2(formObject, 7, wParam, GUIShiftState());
        break;
    case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        if (!design && TRProcessKeyboard(formObject, window, message, wParam, lParam)) return 0;
        break;
    case WM_CHAR:
        if (!design) IOBJFireStdEvent1(formObject, 6, wParam);
        return 0;
    case WM_COMMAND:
        if (!design && lParam) return Reflect(reinterpret_cast<HWND>(lParam), 0x2111, wParam, lParam);
        break;
    case WM_HSCROLL: case WM_VSCROLL:
        Reflect(reinterpret_cast<HWND>(lParam), message == WM_HSCROLL ? 0x2114 : 0x2115, wParam, lParam);
        return 1;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        IObject* object = ObjectOfChild(reinterpret_cast<HWND>(lParam));
        return object ? LRESULT(GUIProcessCTLCOLOR(object, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) : 0;
    }
    case WM_MOUSEMOVE:
        if (design) IDSGNMouseMove(form, UINT(wParam), Point(lParam));
        if (!design) DRAGDROPMouseMove(formObject);
        if (!design && IOBJHasStdEvent(formObject, 10))
            IOBJFireStdEventV(formObject, 10, GUIMouseButtonState(), GUIShiftState(), short(LOWORD(lParam)),
                              short(HIWORD(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        if (design && form->design.active && reinterpret_cast<HWND>(lParam) != window) IDSGNCancelGesture(form);
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        return ButtonDown(form, formObject, window, message, wParam, Point(lParam));
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        return ButtonUp(form, formObject, window, message, wParam, Point(lParam));
    case WM_LBUTTONDBLCLK:
        if (design) {
            g_doubleClickSeen = true;
            g_lastPress = {};
            return IDSGNMouseDblClk(form, UINT(wParam), Point(lParam));
        }
        IOBJFireStdEvent(formObject, 1);
        return 0;
    case WM_PARENTNOTIFY:
        Reflect(ParentNotifyChild(formObject, wParam, lParam), 0x2210, wParam, lParam);
        return 0;
    case 0x0400: TRInternalCallback(form->instance, form, 413, LPARAM(wParam)); break;
    case WM_PALETTECHANGED:
        IOBJSendActivation(formObject, window, TRUE);
        return 0;
    case 0x1218:
        TRSendControlMsg(reinterpret_cast<IObject*>(lParam), 0x1218, 0, 0);
        return 0;
    case 0x1301: ActiveOleObject(form, window, wParam, lParam); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
