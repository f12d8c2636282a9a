/*
 * Implements a window class that paints a bitmap from a file or the clipboard, or a placeholder
 * text when there is none. Creation decodes a PictureControlData address from the window title,
 * allocates a PictureState, and stores it in the window's extra bytes, where the later messages
 * find it. A load message builds a second state and swaps it in only if the new picture is
 * acceptable. The state is freed on WM_DESTROY, while the control data stays with its owner.
 */
#include "PictureControl.h"
#include <memory>
#include "BitmapFile.h"
#include "DialogTemplate.h"
#include "EngineLibrary.h"
#include "kvclipboard.h"

namespace {

// Any other value of the source bits makes Load treat the control's text as a file name.
constexpr uint32_t kSourceClipboard = 3;
constexpr char kMissingText[] = "(missing picture)";

// The picture the window shows now.
struct PictureState {
    // Borrowed, so Release leaves it alone.
    PictureControlData* data = nullptr;
    // A file picture is held here and a clipboard picture in `bitmap`; Load fills at most one of
    // them.
    std::unique_ptr<PackedBitmap> dib;
    HBITMAP bitmap = nullptr;
    bool missing = true;
};

// Null until OnCreate has stored the state, and again after WM_DESTROY, so callers must check it.
PictureState* StateOf(HWND window) { return reinterpret_cast<PictureState*>(GetWindowLongPtrA(window, 0)); }

// The handle from GetClipboardData belongs to the clipboard, so the pixels are copied into a
// bitmap the control owns. The caller must delete the result; null means there was no bitmap or no
// copy could be made.
HBITMAP CopyClipboardBitmap(HWND window) {
    if (!KvOpenClipboard(window)) return nullptr;
    HBITMAP copy = nullptr;
    if (auto source = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        BITMAP description{};
        if (GetObjectA(source, sizeof description, &description)) {
            // With no bits pointer CreateBitmapIndirect only allocates; BitBlt supplies the pixels
            // below.
            description.bmBits = nullptr;
            copy = CreateBitmapIndirect(&description);
            HDC windowDc = GetDC(window);
            HDC from = CreateCompatibleDC(windowDc), to = CreateCompatibleDC(windowDc);
            if (copy && from && to) {
                HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, copy);
                BitBlt(to, 0, 0, description.bmWidth, description.bmHeight, from, 0, 0, SRCCOPY);
                // The old objects go back first, so neither bitmap is still selected when its
                // context is deleted.
                SelectObject(from, oldFrom);
                SelectObject(to, oldTo);
            }
            if (from) DeleteDC(from);
            if (to) DeleteDC(to);
            ReleaseDC(window, windowDc);
        }
    }
    CloseClipboard();
    return copy;
}

// Loads the picture the control's style and text name into a fresh state.
void Load(HWND window, const DialogControl& control, PictureState* state) {
    state->missing = true;
    if ((control.style & kStylePictureSource) == kSourceClipboard) {
        state->bitmap = CopyClipboardBitmap(window);
        state->missing = state->bitmap == nullptr;
        return;
    }
    // The bitmap is handed to the state only after a complete read, so a failed read leaves the
    // state missing.
    auto dib = std::make_unique<PackedBitmap>();
    if (!control.text.empty() && ReadBitmapFile(control.text, dib.get()) == kBitmapRead) {
        state->dib = std::move(dib);
        state->missing = false;
    }
}

void Release(PictureState& state) {
    state.dib.reset();
    if (state.bitmap) DeleteObject(state.bitmap);
    // Nulling the handle keeps a second Release from deleting it again.
    state.bitmap = nullptr;
}

void ShowBorder(HWND window, bool border) {
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    LONG_PTR wanted = border ? (style | WS_BORDER) : (style & ~LONG_PTR(WS_BORDER));
    if (wanted == style) return;
    SetWindowLongPtrA(window, GWL_STYLE, wanted);
    // Windows caches the frame, so a changed border style takes effect only with SWP_FRAMECHANGED.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

constexpr UINT kRedrawFlags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME;

LRESULT OnCreate(HWND window, const CREATESTRUCTA* create) {
    auto* data = static_cast<PictureControlData*>(DecodeAddressTitle(create->lpszName));
    if (!data || !data->control) return -1;
    auto* state = new PictureState;
    state->data = data;
    // Stored before loading, so if creation is refused below, the WM_DESTROY that follows finds
    // the state and frees it.
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
    Load(window, *data->control, state);
    if (state->missing && (data->control->style & kStylePictureRequired)) {
        if (data->errorWord) *data->errorWord = kErrDlgMissingPicture;
        return -1;
    }
    ShowBorder(window, state->missing);
    return 0;
}

// Writes the new source into the control first because Load reads it from there, and restores the
// old style and text if the picture is refused. On success the old picture is released and the new
// one takes its place.
LRESULT OnLoadRequest(HWND window, WPARAM type, const char* name) {
    PictureState* state = StateOf(window);
    if (!state) return -1;
    DialogControl& control = *state->data->control;
    uint32_t oldStyle = control.style;
    std::string oldText = control.text;
    // Replaces the low 16 bits and keeps the high ones: style 0x00020001 with type 3 becomes
    // 0x00020003.
    control.style = (control.style & 0xFFFF0000u) | static_cast<uint32_t>(type & 0xFFFF);
    control.text = name ? name : "";
    PictureState fresh;
    fresh.data = state->data;
    Load(window, control, &fresh);
    if (fresh.missing && (control.style & kStylePictureRequired)) {
        // The old picture stays.
        control.style = oldStyle;
        control.text = oldText;
        RedrawWindow(window, nullptr, nullptr, kRedrawFlags);
        return -1;
    }
    RECT r;
    GetClientRect(window, &r);
    // The parent repaints its background under the control, so the rectangle has to be in the
    // parent's coordinates.
    MapWindowPoints(window, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(GetParent(window), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_FRAME);
    UpdateWindow(GetParent(window));
    // The old picture goes before the handles are overwritten. PictureState has no destructor that
    // deletes `bitmap`, so the handle in `fresh` simply passes to the window's state.
    Release(*state);
    state->dib = std::move(fresh.dib);
    state->bitmap = fresh.bitmap;
    state->missing = fresh.missing;
    ShowBorder(window, state->missing);
    RedrawWindow(window, nullptr, nullptr, kRedrawFlags);
    return 0;
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PictureState* state = StateOf(window);
    RECT client;
    GetClientRect(window, &client);
    if (!state || state->missing) {
        if (state && (state->data->control->style & kStylePictureSource) == kSourceClipboard)
            FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        SIZE extent{};
        GetTextExtentPoint32A(dc, kMissingText, sizeof kMissingText - 1, &extent);
        // Clamped to 0, so in a control smaller than the text its beginning stays visible.
        int x = std::max<int>(0, (client.right - extent.cx) / 2), y = std::max<int>(0, (client.bottom - extent.cy) / 2);
        TextOutA(dc, x, y, kMissingText, sizeof kMissingText - 1);
    } else if (state->dib) {
        const PackedBitmap& dib = *state->dib;
        RECT to = FitPicture(client.right, client.bottom, dib.width, dib.height);
        SetStretchBltMode(dc, COLORONCOLOR);
        // The packed bytes start with the header, and bitsOffset leads past it to the pixels.
        StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, dib.width, dib.height,
                      dib.bytes.data() + dib.bitsOffset, reinterpret_cast<const BITMAPINFO*>(dib.bytes.data()),
                      DIB_RGB_COLORS, SRCCOPY);
    } else if (state->bitmap) {
        BITMAP description{};
        GetObjectA(state->bitmap, sizeof description, &description);
        RECT to = FitPicture(client.right, client.bottom, description.bmWidth, description.bmHeight);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, state->bitmap);
        StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, description.bmWidth,
                   description.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK PictureControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case kPictureLoadMessage: return OnLoadRequest(window, wParam, reinterpret_cast<const char*>(lParam));
    case WM_PAINT: OnPaint(window); return 0;
    case WM_DESTROY:
        if (PictureState* state = StateOf(window)) {
            Release(*state);
            delete state;
            // Cleared so that a later message finds no state instead of a deleted one.
            SetWindowLongPtrA(window, 0, 0);
        }
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool RegisterPictureClass() {
    // The initializer runs once, and its result is kept, so a failed registration is not tried
    // again.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.style = CS_GLOBALCLASS;
        windowClass.lpfnWndProc = PictureControlProc;
        // Room for the one pointer that StateOf reads at offset 0.
        windowClass.cbWndExtra = sizeof(LONG_PTR);
        windowClass.hInstance = reinterpret_cast<HINSTANCE>(engine::Library().module);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kPictureClassName;
        return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

RECT FitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
    RECT r{0, 0, clientWidth, clientHeight};
    // A picture without a positive size gets the whole client area, which also avoids dividing by
    // zero.
    if (pictureWidth <= 0 || pictureHeight <= 0) return r;
    int64_t w = pictureWidth, h = pictureHeight, W = clientWidth, H = clientHeight;
    // Compares the aspect ratios by cross-multiplying, in 64 bits so the products cannot overflow.
    // A 200 by 100 picture in a 100 by 100 area fills the width with height 50, from top 25 to
    // bottom 75; a 100 by 200 one fills the height with width 50.
    if (h * W <= w * H) {
        int height = static_cast<int>(h * W / w);
        r.top = (clientHeight - height) / 2;
        r.bottom = r.top + height;
    } else {
        int width = static_cast<int>(w * H / h);
        r.left = (clientWidth - width) / 2;
        r.right = r.left + width;
    }
    return r;
}
