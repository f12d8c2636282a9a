// The form's frame ("TRContainer"), the frame of forms opened by file ("TROpenForm") and
// the layout of the surface inside the frame.
#include "Engine.h"

namespace {

TRForm* FormOfContainer(HWND window) { return reinterpret_cast<TRForm*>(GetWindowLongPtrA(window, 0)); }

// A minimised frame shows the form's icon.
void PaintIcon(HWND window, HICON icon) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SendMessageA(window, WM_ICONERASEBKGND, WPARAM(dc), 0);
    if (icon) DrawIcon(dc, 0, 0, icon);
    EndPaint(window, &ps);
}

HICON OpenFormIcon(HWND window) {
    LPARAM icon = 0;
    TRFormAttrGet(UINT(GetWindowLongPtrA(window, 0)), UINT(GetWindowLongPtrA(window, sizeof(LONG_PTR))), 28, &icon);
    return reinterpret_cast<HICON>(icon);
}

}  // namespace

// The engine-drawn menu bar takes the top of the frame at design time.
int FORMDesignMenuBarHeight(TRForm* form) {
    if (!form || form->copying || form->objectCount == 0 || form->mode != kModeDesign || !form->menu) return 0;
    return IMENUDesignBarHeight(form);
}

void FORMArrangeContainer(TRForm* form) {
    if (!form || form->objectCount == 0) return;
    RECT client;
    GetClientRect(form->container, &client);
    int top = FORMDesignMenuBarHeight(form);
    MoveWindow(form->surface, 0, top, client.right, client.bottom - top, TRUE);
}

void FORMGetFrameSize(TRForm* form, RECT* rectangle) {
    IOBJGetPosition(FormObject(form), rectangle);
    int style = FormObject(form) ? FormObject(form)->borderStyle : 0;
    int dx = 0, dy = 0;
    if (style == 1) dx = 2 * GetSystemMetrics(SM_CXBORDER), dy = 2 * GetSystemMetrics(SM_CYBORDER);
    if (style == 2) dx = 2 * GetSystemMetrics(SM_CXFRAME), dy = 2 * GetSystemMetrics(SM_CYFRAME);
    if (style == 3) dx = 2 * GetSystemMetrics(SM_CXDLGFRAME), dy = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    if (form->menu) dy += GetSystemMetrics(SM_CYMENU);
    dy += GetSystemMetrics(SM_CYCAPTION);
    rectangle->right += dx;
    rectangle->bottom += dy;
}

extern "C" {

LRESULT CALLBACK TRContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    TRForm* form = FormOfContainer(window);
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE: FORMArrangeContainer(form); return 0;
    case WM_SETFOCUS:
        TRSetActiveSystem(form->instance, 1, 0);
        if (form->focusObject && form->focusObject->window) SetFocus(form->focusObject->window);
        break;
    case WM_PAINT:
        if (!IsIconic(window)) break;
        PaintIcon(window, FORMGetIcon(form));
        return 0;
    case WM_DRAWITEM: case WM_MEASUREITEM: return 1;
    case WM_COMMAND: case WM_INITMENUPOPUP:
        if (IMENUProcessCommand(form, message, wParam, lParam)) return 0;
        break;
    case WM_QUERYDRAGICON: return LRESULT(FORMGetIcon(form));
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TROpenFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    UINT instance = UINT(GetWindowLongPtrA(window, 0));
    UINT form = UINT(GetWindowLongPtrA(window, sizeof(LONG_PTR)));
    switch (message) {
    case WM_SIZE:
        if (form) {
            TRMoveForm(instance, form, 0, 0, LOWORD(lParam), HIWORD(lParam));
            TRFormAttrSet(instance, form, 13, 17);
        }
        break;
    case WM_PAINT:
        if (IsIconic(window)) {
            PaintIcon(window, OpenFormIcon(window));
            return 0;
        }
        break;
    case WM_QUERYDRAGICON: return LRESULT(OpenFormIcon(window));
    // Keys that reach the frame and the commands of a run menu the host gave it go to
    // the form as its host would hand them on: KeyDown, MenuSelect and MenuInit.
    case WM_KEYDOWN:
        if (form) TRFormAttrSet(instance, form, 23, LPARAM(wParam));
        break;
    case WM_COMMAND:
        if (form && wParam < 0x10000) TRFormAttrSet(instance, form, 31, LPARAM(wParam));
        break;
    case WM_INITMENUPOPUP:
        if (form) TRFormAttrSet(instance, form, 30, LPARAM(wParam));
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"
