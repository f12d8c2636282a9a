// TRHandleProc: the eight design-time selection handles around the anchor object.
#include "Engine.h"

namespace {

// Two hops lead to the form: offset 0 of the handle's window data holds the surface window, and
// offset 0 of the surface's data holds the form. The result is null while either link is unset, so
// callers test it before use.
TRForm* FormOfHandle(HWND window) {
    auto surface = reinterpret_cast<HWND>(GetWindowLongPtrA(window, 0));
    return surface ? reinterpret_cast<TRForm*>(GetWindowLongPtrA(surface, 0)) : nullptr;
}

LPCSTR CursorOfPosition(int position) {
    switch (position) {
    case 1: case 3: return IDC_SIZENWSE;
    case 2: case 4: return IDC_SIZENESW;
    case 5: case 6: return IDC_SIZEWE;
    case 7: case 8: return IDC_SIZENS;
    default: return IDC_ARROW;
    }
}

}  // namespace

extern "C" LRESULT CALLBACK TRHandleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    TRForm* form = FormOfHandle(window);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(form ? form->instanceRecord->handleColour : RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, brush);
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
        // A brush that is still selected into a device context can't be deleted, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        if (form) TRSetActiveSystem(form->instance, 1, 0);
        break;
    case WM_SETCURSOR:
        // The form's own cursor wins. Otherwise the control id serves as the handle's position, so
        // id 7 gives IDC_SIZENS.
        SetCursor(form && form->designerCursor ? form->designerCursor
                                                : LoadCursorA(nullptr, CursorOfPosition(GetDlgCtrlID(window))));
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
        auto surface = reinterpret_cast<HWND>(GetWindowLongPtrA(window, 0));
        if (!surface) break;
        POINT corner = {0, 0};
        MapWindowPoints(window, surface, &corner, 1);
        // The surface expects its own client coordinates. With the handle's corner at (100, 40), a
        // click at (3, 2) arrives as (103, 42). The short casts keep the sign, since a captured
        // mouse can report negative positions.
        LPARAM point = MAKELPARAM(corner.x + short(LOWORD(lParam)), corner.y + short(HIWORD(lParam)));
        return GuiWindowProc(surface, message, wParam, point);
    }
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
