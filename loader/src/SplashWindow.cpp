/*
 * Shows a centred picture with version and notice texts while the loader starts. The constructor
 * loads the bitmaps and takes the window's size from the main one, so Create can place the window.
 * Create hands the object's address to the window, WindowProc stores it and passes each WM_PAINT
 * on to Paint. The destructor closes the window and frees the bitmaps, so the object must outlive
 * its window.
 */
#include "SplashWindow.h"
#include <cstdlib>
#include "../res/resource.h"
#include "LoaderImpl.h"

namespace {
const char* const ClassName = "ElvaneSplash";

// A negative height asks for the character height without internal leading: 16 points at 96 dots
// an inch give -21, 8 points give -11. The caller deletes the font.
HFONT ArialOfPoints(HDC dc, int points, int weight) {
    int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, OEM_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
}
}

SplashWindow::SplashWindow(HMODULE resources, UINT bitmapId)
    : resources_(resources),
      main_(LoadBitmapA(resources, MAKEINTRESOURCEA(bitmapId))),
      corner_(LoadBitmapA(resources, MAKEINTRESOURCEA(IDB_SPLASH_CORNER))) {
    version_ = loader::LoadText(IDS_VERSION) + std::to_string(2) + "." + std::to_string(11);
    BITMAP info = {};
    // If the picture does not load, width and height stay 0.
    if (main_ && GetObjectA(main_, sizeof info, &info)) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    }
}

SplashWindow::~SplashWindow() {
    // The window goes before the bitmaps, as its painting draws from them.
    if (window_) DestroyWindow(window_);
    if (main_) DeleteObject(main_);
    if (corner_) DeleteObject(corner_);
}

bool SplashWindow::Create() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = resources_;
    windowClass.lpszClassName = ClassName;
    RegisterClassA(&windowClass);   // already registered on a second start: fine
    int x = (GetSystemMetrics(SM_CXSCREEN) - width_) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height_) / 2;
    window_ = CreateWindowExA(0, ClassName, "", WS_POPUP | WS_VISIBLE, x, y, width_, height_,
                              GetDesktopWindow(), nullptr, resources_, this);
    if (!window_) return false;
    // Paints at once by sending WM_PAINT directly: Init goes on to create the cache without
    // running a message loop, so a posted paint would wait.
    UpdateWindow(window_);
    return true;
}

LRESULT CALLBACK SplashWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for a message that arrives before WM_NCCREATE has stored the pointer; such messages get
    // the default handling.
    auto* self = reinterpret_cast<SplashWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        self->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SplashWindow::Paint(HDC dc) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previousBitmap = SelectObject(source, main_);
    BitBlt(dc, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
    SelectObject(source, corner_);
    // Lays the 100 by 42 corner picture over the bottom right: in a 400 by 300 window it starts at
    // (300, 258).
    BitBlt(dc, width_ - 100, height_ - 42, 100, 42, source, 0, 0, SRCCOPY);
    // Takes corner_ out of the DC, since a bitmap still selected into one cannot be deleted.
    SelectObject(source, previousBitmap);
    DeleteDC(source);

    SetBkMode(dc, TRANSPARENT);
    HFONT large = ArialOfPoints(dc, 16, 800);
    HGDIOBJ previousFont = SelectObject(dc, large);
    TextOutA(dc, 150, 80, version_.c_str(), static_cast<int>(version_.size()));
    HFONT small = ArialOfPoints(dc, 8, 400);
    SelectObject(dc, small);
    LOGFONTA smallInfo = {};
    GetObjectA(small, sizeof smallInfo, &smallInfo);
    // The notice lines are placed up from the bottom edge by the small font's height. With h = 11
    // the upper starts 44 pixels above the edge and the lower 30, the added 3 widening the gap
    // between them.
    int h = std::abs(smallInfo.lfHeight);
    int x = width_ / 3 + 20;
    std::string upper = loader::LoadText(IDS_NOTICE_UPPER);
    std::string lower = loader::LoadText(IDS_NOTICE_LOWER);
    TextOutA(dc, x, height_ - 4 * h, upper.c_str(), static_cast<int>(upper.size()));
    TextOutA(dc, x, height_ - 3 * h + 3, lower.c_str(), static_cast<int>(lower.size()));
    // Puts the old font back first, so that neither new font is in use when it is deleted.
    SelectObject(dc, previousFont);
    DeleteObject(large);
    DeleteObject(small);
}
