// TRControlWindowProc: the one window procedure of every control window. It binds a new
// window to its object, keeps the object's rectangle equal to the window's place, and at
// design time takes the mouse from the control for the designer; every other message
// reaches the control's procedure.
#include "Engine.h"

namespace {

constexpr WORD kClassMark = 0x2812;

bool g_hitTestGuard = false;
bool g_keyHandled = false;
bool g_buttonDown = false;

int ClassExtra(HWND window) { return int(GetClassLongPtrA(window, GCL_CBCLSEXTRA)); }
int WindowExtra(HWND window) { return int(GetClassLongPtrA(window, GCL_CBWNDEXTRA)); }

void Bind(HWND window, IObject* object) {
    object->window = window;
    int windowExtra = WindowExtra(window), classExtra = ClassExtra(window);
    if (windowExtra >= int(sizeof(LONG_PTR)))
        SetWindowLongPtrA(window, windowExtra - int(sizeof(LONG_PTR)), reinterpret_cast<LONG_PTR>(object));
    if (classExtra >= 2) SetClassWord(window, classExtra - 2, kClassMark);
}

// A form that once ran in place designs again: design is the form's mode alone.
bool IsDesign(IObject* object) { return object->form && object->form->mode == kModeDesign; }

LRESULT ToSurface(IObject* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    MapWindowPoints(window, object->form->surface, &point, 1);
    return GuiWindowProc(object->form->surface, message, wParam, MAKELPARAM(point.x, point.y));
}

LRESULT NonClientMouse(IObject* object, UINT message, WPARAM, LPARAM lParam) {
    WPARAM keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (message == WM_NCMOUSEMOVE && GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ScreenToClient(object->form->surface, &point);
    UINT client = message == WM_NCMOUSEMOVE     ? WM_MOUSEMOVE
                  : message == WM_NCLBUTTONDOWN ? WM_LBUTTONDOWN
                  : message == WM_NCLBUTTONUP   ? WM_LBUTTONUP
                                                : WM_LBUTTONDBLCLK;
    return GuiWindowProc(object->form->surface, client, keys, MAKELPARAM(point.x, point.y));
}

LRESULT Paint(IObject* object, HWND window, WPARAM wParam, LPARAM lParam, bool design) {
    if (IsGraphicalClass(object->cls)) {
        PAINTSTRUCT ps;
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        TRSendControlMsg(object, 0x1014, WPARAM(dc), reinterpret_cast<LPARAM>(&client));
        if (!wParam) EndPaint(window, &ps);
    }
    LRESULT answer = TRSendControlMsg(object, WM_PAINT, wParam, lParam);
    if (object->flags & OBJ_VISIBLE) {
        HDC dc = GetDC(window);
        IOBJPaintIndentedBorders(object, dc);
        ReleaseDC(window, dc);
    }
    if (design) IOBJRenderHandles(object);
    return answer;
}

// The window's new place becomes the object's rectangle, as far as it changed: a change of
// z order alone keeps the rectangle, and a move alone keeps its size. A window may be taller
// than its object (an edit keeps room for its font's height), which must not grow the
// rectangle the form stores.
void StoreRectangle(IObject* object, HWND window, const WINDOWPOS& change) {
    bool moved = !(change.flags & SWP_NOMOVE), sized = !(change.flags & SWP_NOSIZE);
    if (!moved && !sized) return;
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    if (object->borderStyle == 2) InflateRect(&place, 2, 2);
    if (!sized) {
        OffsetRect(&object->rect, place.left - object->rect.left, place.top - object->rect.top);
        return;
    }
    object->rect = place;
}

// The focus stays with controls that can take it: a control without the focus flag
// hands it back to the control of the same form that had it.
LRESULT SetFocusMessage(IObject* object, HWND window, WPARAM wParam, LPARAM lParam) {
    TRSetActiveSystem(object->form->instance, 1, 0);
    HWND surface = object->form->surface;
    if (!(object->cls->model.flags & MODEL_FOCUS)) {
        IObject* previous = IDSGNLookup(nullptr, reinterpret_cast<HWND>(wParam));
        if (previous && previous != object && previous->form == object->form &&
            (previous->cls->model.flags & MODEL_FOCUS)) {
            object->form->focusObject = previous;
            PostMessageA(surface, 0x1301, 1, reinterpret_cast<LPARAM>(previous));
            SetFocus(previous->window);
            return 0;
        }
    } else {
        PostMessageA(surface, 0x1301, 1, reinterpret_cast<LPARAM>(object));
        object->form->focusObject = object;
    }
    return TRSendControlMsg(object, WM_SETFOCUS, wParam, lParam);
}

LRESULT Dispatch(IObject* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool design = IsDesign(object);
    switch (message) {
    case WM_ERASEBKGND:
        if (IsGraphicalClass(object->cls)) {
            RECT client;
            GetClientRect(window, &client);
            TRSendControlMsg(object, 0x1014, wParam, reinterpret_cast<LPARAM>(&client));
        } else {
            TRSendControlMsg(object, WM_ERASEBKGND, wParam, lParam);
        }
        return 1;
    case WM_SETFOCUS: return SetFocusMessage(object, window, wParam, lParam);
    case WM_SETTEXT:
        FormStringReplace(object->form, &object->textCache, lParam ? reinterpret_cast<const char*>(lParam) : "");
        break;
    case WM_PAINT: return Paint(object, window, wParam, lParam, design);
    case WM_NCHITTEST:
        if (design) {
            if (g_hitTestGuard) return HTCLIENT;
            g_hitTestGuard = true;
        }
        break;
    case WM_WINDOWPOSCHANGING:
        if (object->borderStyle == 2) {
            RECT area = object->rect;
            InflateRect(&area, 4, 4);
            InvalidateRect(GetParent(window), &area, TRUE);
        }
        break;
    case WM_WINDOWPOSCHANGED: StoreRectangle(object, window, *reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_NCMOUSEMOVE: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
        if (design) return NonClientMouse(object, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        g_hitTestGuard = false;
        if (design && !(object->cls->model.flags & MODEL_DESIGNMOUSE))
            return IDSGNControlProc(object, window, message, wParam, lParam);
        break;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
        // At design time keys reach the surface through IDSGNControlProc. At run time Tab
        // and the arrow keys go through IOBJHandleSpecialKey in the keyboard layer; only
        // Enter and Escape are offered to it here.
        g_keyHandled = false;
        if (design) break;
        bool handled = TRProcessKeyboard(object, window, message, wParam, lParam) != 0;
        if (!handled && message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) &&
            IOBJHandleSpecialKey(object, wParam)) {
            g_keyHandled = true;
            return 0;
        }
        // The control still sees a handled key: the characters it sends itself while doing
        // so (a multi-line edit types its own tab) reach it; only the character the
        // key makes afterwards is swallowed.
        LRESULT answer = TRSendControlMsg(object, message, wParam, lParam);
        g_keyHandled = handled;
        return answer;
    }
    case WM_KEYUP: case WM_SYSKEYUP:
        // A handled key that makes no character (an arrow key) must not swallow the next one.
        g_keyHandled = false;
        break;
    case WM_CHAR: case WM_SYSCHAR:
        if (g_keyHandled) {
            g_keyHandled = false;
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        if (design) return ToSurface(object, window, message, wParam, lParam);
        if (message == WM_LBUTTONDOWN) g_buttonDown = true;
        break;
    case WM_RBUTTONDOWN:
        if (design && (object->cls->model.flags & MODEL_DESIGNMOUSE)) {
            if (!(object->flags & OBJ_SELECTED)) {
                for (int i = 1; i < object->form->objectCount; ++i)
                    if (object->form->objects[i] != object) IOBJSetSelected(object->form->objects[i], FALSE);
                IOBJSetSelected(object, TRUE);
            }
            g_buttonDown = true;
        }
        break;
    case WM_RBUTTONUP:
        if (design && (object->cls->model.flags & MODEL_DESIGNMOUSE)) g_buttonDown = false;
        break;
    default: break;
    }
    return TRSendControlMsg(object, message, wParam, lParam);
}

// Owner-drawn lists and combo boxes ask their parent to measure, compare and delete
// items; the item control's object answers as 0x2000 + the message. A measure or delete
// names its control by id, a compare by window.
LRESULT ReflectItemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!lParam) return 0;
    HWND item = nullptr;
    if (message == WM_MEASUREITEM) item = GetDlgItem(window, int(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
    else if (message == WM_DELETEITEM) item = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
    else item = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    if (!item && message == WM_DELETEITEM)
        item = GetDlgItem(window, int(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->CtlID));
    IObject* owner = item ? IDSGNLookup(nullptr, item) : nullptr;
    return owner ? TRSendControlMsg(owner, 0x2000 + message, wParam, lParam) : 0;
}

// The superclassed window procedure of the control's class, or the default one.
LRESULT PassOn(IObject* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || message >= 0x1000) return 0;
    if (object->cls->parentProc) return CallWindowProcA(object->cls->parentProc, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" {

HCTL IDSGNLookup(void*, HWND window) {
    if (!window) return nullptr;
    int classExtra = ClassExtra(window), windowExtra = WindowExtra(window);
    if (classExtra < 2 || windowExtra < int(sizeof(LONG_PTR))) return nullptr;
    if (WORD(GetClassWord(window, classExtra - 2)) != kClassMark) return nullptr;
    auto value = GetWindowLongPtrA(window, windowExtra - int(sizeof(LONG_PTR)));
    return UINT_PTR(value) >= 0x10000 ? reinterpret_cast<HCTL>(value) : nullptr;
}

LRESULT CALLBACK TRControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    IObject* object = IDSGNLookup(nullptr, window);
    if (!object && CreatingObject()) {
        object = CreatingObject();
        if (message == WM_NCCREATE) Bind(window, object);
        else object->window = window;
        return TRSendControlMsg(object, message, wParam, lParam);
    }
    if (!object) {
        char name[256] = "";
        GetClassNameA(window, name, sizeof name);
        MessageBoxA(nullptr, name, "Bad child window", MB_OK | MB_TASKMODAL);
        return 0;
    }
    if (object->cls->model.flags & MODEL_ALLMESSAGES) return TRSendControlMsg(object, message, wParam, lParam);
    return Dispatch(object, window, message, wParam, lParam);
}

LRESULT IDSGNControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool design = IsDesign(object);
    switch (message) {
    case WM_PAINT:
        if (!object->form->loading && VBXIconPaint(object, window, message, wParam, lParam)) return 0;
        break;
    case WM_SETFOCUS: TRSetActiveSystem(object->form->instance, 1, 0); break;
    case WM_MEASUREITEM: case WM_DELETEITEM: case WM_COMPAREITEM:
        if (LRESULT answer = ReflectItemMessage(window, message, wParam, lParam)) return answer;
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        IObject* owner = item ? IDSGNLookup(nullptr, item->hwndItem) : nullptr;
        return owner ? TRSendControlMsg(owner, 0x202B, wParam, lParam) : 1;
    }
    case WM_CANCELMODE: TRSendControlMsg(object, 0x1012, wParam, lParam); break;
    case WM_SETCURSOR:
        if (object->form->dragInProgress) return 1;
        if (design) {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return 1;
        }
        if (!object->mousePointer) {
            IOBJChangeCursor(FormObject(object->form));
            return 0;
        }
        IOBJChangeCursor(LOWORD(lParam) == HTCLIENT ? object : nullptr);
        return 1;
    case WM_NCHITTEST:
        if (design) return HTCLIENT;
        break;
    case WM_WINDOWPOSCHANGED:
        if (design && object->form->anchor == object) IOBJSetHandles(object, TRUE);
        break;
    case WM_NCLBUTTONDOWN: g_buttonDown = true; break;
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_DEADCHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        if (design) return GuiWindowProc(object->form->surface, message, wParam, lParam);
        break;
    case WM_COMMAND: case WM_HSCROLL: case WM_VSCROLL:
        if (!design && lParam) {
            IObject* child = IDSGNLookup(nullptr, reinterpret_cast<HWND>(lParam));
            if (child) return TRSendControlMsg(child, message == WM_COMMAND ? 0x2111 : message == WM_HSCROLL ? 0x2114 : 0x2115,
                                               wParam, lParam);
        }
        break;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        IObject* child = IDSGNLookup(nullptr, reinterpret_cast<HWND>(lParam));
        if (child) return LRESULT(GUIProcessCTLCOLOR(child, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        break;
    }
    case WM_MOUSEMOVE:
        if (!design) DRAGDROPMouseMove(object);
        break;
    case WM_LBUTTONDOWN:
        if (design) break;
        if (object->form->dragInProgress && DRAGDROPButtonUp(object)) return 0;
        if (DRAGDROPButtonDown(object)) return 0;
        break;
    case WM_LBUTTONUP:
        if (DRAGDROPButtonUp(object)) return 0;
        if (g_buttonDown) {
            // The control's own window sees the button-up first, while it still holds the
            // capture: a push button that lost its capture before would not click, and
            // a data-bound one would move no record.
            LRESULT answer = PassOn(object, window, message, wParam, lParam);
            TRSendControlMsg(object, 0x1012, WPARAM(window), 0);
            g_buttonDown = false;
            if (GetCapture() == window) ReleaseCapture();
            return answer;
        }
        break;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return 0;
    case WM_PARENTNOTIFY: {
        UINT event = LOWORD(wParam);
        HWND child = (event == WM_CREATE || event == WM_DESTROY)
                         ? reinterpret_cast<HWND>(lParam)
                         : ChildWindowFromPoint(window, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (IObject* owner = IDSGNLookup(nullptr, child)) TRSendControlMsg(owner, 0x2210, wParam, lParam);
        break;
    }
    default: break;
    }
    return PassOn(object, window, message, wParam, lParam);
}

void IOBJDrawIndentedBorder(HDC context, const RECT* rectangle, BOOL combo) {
    RECT r = *rectangle;
    InflateRect(&r, combo ? -2 : -1, combo ? -2 : -1);
    auto edge = [context](const RECT& box, int topLeft, int bottomRight) {
        HPEN first = CreatePen(PS_SOLID, 1, GetSysColor(topLeft));
        HPEN second = CreatePen(PS_SOLID, 1, GetSysColor(bottomRight));
        HGDIOBJ old = SelectObject(context, first);
        MoveToEx(context, box.left, box.bottom, nullptr);
        LineTo(context, box.left, box.top);
        LineTo(context, box.right, box.top);
        SelectObject(context, second);
        LineTo(context, box.right, box.bottom);
        LineTo(context, box.left, box.bottom);
        SelectObject(context, old);
        DeleteObject(first);
        DeleteObject(second);
    };
    edge(r, COLOR_WINDOWFRAME, COLOR_3DFACE);
    InflateRect(&r, 1, 1);
    edge(r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

void IOBJPaintIndentedBorders(HCTL container, HDC context) {
    if (!container || !container->form) return;
    TRForm* form = container->form;
    for (int i = form->objectCount - 1; i >= 1; --i) {
        IObject* child = form->objects[i];
        if (child->parent != container || child->borderStyle != 2) continue;
        if (!(child->flags & OBJ_VISIBLE) && !FormIsDesign(form)) continue;
        RECT r = child->rect;
        --r.right;
        --r.bottom;
        IOBJDrawIndentedBorder(context, &r, lstrcmpiA(child->cls->model.parentClass, "combobox") == 0);
    }
}

}  // extern "C"
