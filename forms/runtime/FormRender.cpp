// TRFormRender: draws every object of a form into a device context, scaled from the
// surface's size to a target rectangle.
#include <cstdlib>
#include "Engine.h"

namespace {

// One object painted into a memory bitmap through its own window procedure.
void RenderObject(IObject* object, bool isFormObject, HDC target, const RECT* targetRect, double sx, double sy) {
    // The object is painted off screen at its full size and then copied to the target. Objects
    // without a window, or with an empty rectangle, leave no trace there.
    if (!object->window) return;
    RECT rect;
    IOBJMapObjectToForm(object, &rect);
    // A border style of 2 takes two pixels off each side, so a 100 by 50 control is rendered as 96
    // by 46. The form object keeps its full rectangle.
    if (!isFormObject && object->borderStyle == 2) InflateRect(&rect, -2, -2);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    HDC windowDc = GetDC(object->window);
    HDC memory = CreateCompatibleDC(windowDc);
    // The bitmap is made from the window's DC because a fresh memory DC holds only a monochrome
    // bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    ReleaseDC(object->window, windowDc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageA(object->window, WM_NCPAINT, WPARAM(memory), 0);
    SendMessageA(object->window, WM_ERASEBKGND, WPARAM(memory), 0);
    SendMessageA(object->window, WM_PAINT, WPARAM(memory), 0);
    IOBJPaintIndentedBorders(object, memory);
    // Positions and sizes are cut to whole pixels separately: at a scale of 0.5 a left of 31 lands
    // at 15 and a width of 21 becomes 10.
    if (sx != 1.0 || sy != 1.0) {
        StretchBlt(target, targetRect->left + int(rect.left * sx), targetRect->top + int(rect.top * sy),
                   int(width * sx), int(height * sy), memory, 0, 0, width, height, SRCCOPY);
    } else {
        BitBlt(target, targetRect->left + rect.left, targetRect->top + rect.top, width, height, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

}  // namespace

extern "C" int TRFormRender(UINT handle, UINT formHandle, HDC context, LPARAM, const RECT* target) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    if (!context || !target) return TRE_BADVALUE;
    RECT surface;
    GetWindowRect(form->surface, &surface);
    int formWidth = abs(surface.right - surface.left), formHeight = abs(surface.bottom - surface.top);
    // A surface without size has nothing to draw and no scale.
    if (formWidth == 0 || formHeight == 0) return TRE_OK;
    double sx = double(abs(target->right - target->left)) / formWidth;
    double sy = double(abs(target->bottom - target->top)) / formHeight;
    // The form object at index 0 goes first, so the controls are drawn over its background.
    for (int i = 0; i < form->objectCount; ++i) RenderObject(form->objects[i], i == 0, context, target, sx, sy);
    return TRE_OK;
}
