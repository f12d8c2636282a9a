// The one-of-each form rendered into a 32-bit bitmap that is read back pixel by pixel,
// and where a control lies on its form.
#pragma once
#include "OneOfEach.h"

struct Image {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Image(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~Image() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    int Count(RECT area, COLORREF colour) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += At(x, y) == colour;
        return count;
    }
    bool Same(RECT a, RECT b) const {
        for (int y = 0; y < a.bottom - a.top; ++y)
            for (int x = 0; x < a.right - a.left; ++x)
                if (At(a.left + x, a.top + y) != At(b.left + x, b.top + y)) return false;
        return true;
    }
};

inline COLORREF System(int index) { return GetSysColor(index) & 0xFFFFFF; }

// A control's rectangle on the form.
inline RECT On(HCTL control) {
    RECT r;
    IOBJMapObjectToForm(control, &r);
    return r;
}


class Rendered : public OneOfEach {
protected:
    void Render() {
        RECT target = {0, 0, 400, 300};
        ASSERT_EQ(TRFormRender(instance, form, image.dc, 0, &target), 0);
    }
    Image image{400, 300};
};
