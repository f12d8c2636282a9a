#include "Snapshot.h"
#include "PngWriter.h"

namespace viewer {
namespace {

// Each window prints its own frame and client area; its visible children follow,
// bottom of the z-order first, each at its place inside the parent's window rectangle
// (the children are walked here rather than left to the default WM_PRINT handling,
// which does not reach them everywhere).
void PrintTree(HWND window, HDC dc, POINT origin) {
    // What a window leaves behind in the context (clipping, origin, objects) must not
    // reach the next one.
    int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, saved);
    // Controls that leave WM_PRINTCLIENT to the default draw themselves into a given
    // device context on WM_PAINT, at their client area's place.
    RECT parent;
    GetWindowRect(window, &parent);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, origin.x + client.x - parent.left, origin.y + client.y - parent.top, nullptr);
    SendMessageA(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
    HWND child = GetWindow(window, GW_CHILD);
    if (!child) return;
    for (HWND last = GetWindow(child, GW_HWNDLAST); last; last = GetWindow(last, GW_HWNDPREV)) {
        if (!IsWindowVisible(last)) continue;
        RECT place;
        GetWindowRect(last, &place);
        PrintTree(last, dc, POINT{origin.x + place.left - parent.left, origin.y + place.top - parent.top});
    }
}
}  // namespace

bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb) {
    RECT bounds;
    if (!window || !GetWindowRect(window, &bounds)) return false;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    if (*width <= 0 || *height <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        return false;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    PrintTree(window, memory, POINT{0, 0});
    GdiFlush();
    const auto* pixels = static_cast<const uint8_t*>(bits);
    rgb->resize(size_t(*width) * size_t(*height) * 3);
    for (size_t i = 0, count = size_t(*width) * size_t(*height); i < count; ++i) {
        (*rgb)[i * 3] = pixels[i * 4 + 2];       // the DIB keeps blue, green, red
        (*rgb)[i * 3 + 1] = pixels[i * 4 + 1];
        (*rgb)[i * 3 + 2] = pixels[i * 4];
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return true;
}

bool RenderWindowToPng(HWND window, const std::string& path, std::string* error) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!CaptureWindow(window, &width, &height, &rgb)) {
        *error = "the window shows nothing";
        return false;
    }
    return WritePng(path, width, height, rgb, error);
}

}  // namespace viewer
