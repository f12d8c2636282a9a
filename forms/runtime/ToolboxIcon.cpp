// Controls invisible at run time show their class's tool-box bitmap at design time, so
// that the designer has something to select and move.
#include "Engine.h"

extern "C" {

// During a paint of such a control on a form in design mode: draws the bitmap (the
// class's MODEL bitmap id, from the class's own module) at 28 by 28 pixels at the
// window's origin and answers 1; otherwise 0 and nothing is drawn.
int VBXIconPaint(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!object || !window || message != WM_PAINT || !object->cls) return 0;
    if (!(object->cls->model.flags & MODEL_INVISIBLE) || !FormIsDesign(object->form)) return 0;
    PAINTSTRUCT ps;
    HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(window, &ps);
    HBITMAP bitmap = LoadBitmapA(object->cls->module, MAKEINTRESOURCEA(object->cls->model.bitmapId));
    if (bitmap) {
        BITMAP shape = {};
        GetObjectA(bitmap, sizeof shape, &shape);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, 28, 28, source, 0, 0, shape.bmWidth, shape.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(bitmap);
    } else {
        // A class without its bitmap still shows where it sits.
        RECT box = {0, 0, 28, 28};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (!wParam) EndPaint(window, &ps);
    return 1;
}

}  // extern "C"
