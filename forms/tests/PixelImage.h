// A 32-bit bitmap selected into a memory device context, for drawing a form or a control
// into it and reading the result back pixel by pixel.
#pragma once
#include <windows.h>

struct PixelImage {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Starts black (all zero).
    PixelImage(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~PixelImage() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;
    void Fill(RECT area, HBRUSH brush) { FillRect(dc, &area, brush); }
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
