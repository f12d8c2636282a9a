// The in-place frame's two windows: made on the object's first request, laid out on every
// size change, shown only while an object active in place may show them.
#include "InPlaceFrameWindow.h"
#include "FormContainerObject.h"
#include "FormLibrary.h"
#include "FormStrings.h"

namespace formcomp {
namespace {

constexpr const char* kFrameClass = "KvInPlaceFrame";
constexpr const char* kStatusClass = "KvInPlaceStatus";
constexpr int kStatusHeight = 24;
constexpr int kFrameHeight = 100;
constexpr int kStatusTextIndent = 6;

// One status font for the process, replaced by each new frame object.
HFONT g_statusFont = nullptr;

// The new font is made before the old one is deleted, so a failure leaves the previous font in
// use. The negative height asks for a character height of 16 units, not a cell height.
void MakeStatusFont() {
    LOGFONTA font = {};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    HFONT made = CreateFontIndirectA(&font);
    if (!made) return;
    if (g_statusFont) DeleteObject(g_statusFont);
    g_statusFont = made;
}

void PaintStatus(HWND window, const char* text) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    ::GetClientRect(window, &client);
    // The status class has no background brush, so the whole client area is filled here before the
    // two edge lines and the text go on top.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT line = {client.left, 0, client.right, 1};
    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    line = {client.left, 1, client.right, 2};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldFont = g_statusFont ? SelectObject(dc, g_statusFont) : nullptr;
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    RECT textArea = client;
    textArea.left += kStatusTextIndent;
    if (text) DrawTextA(dc, text, lstrlenA(text), &textArea, DT_SINGLELINE | DT_VCENTER);
    // The font must leave the DC before painting ends: MakeStatusFont may delete it later, and a
    // font still selected into a DC must not be deleted.
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

}  // namespace

InPlaceFrameWindow::InPlaceFrameWindow(FormContainerObject* containerObject) : containerObject_(containerObject) {
    WNDCLASSA frame = {};
    frame.lpfnWndProc = FrameProc;
    // Room for one pointer in each window. The frame window keeps its InPlaceFrameWindow there and
    // the status window the address of the status text; the status class gets the same room by
    // copying this structure.
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hInstance = LibraryModule();
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClass;
    WNDCLASSA status = frame;
    status.lpfnWndProc = StatusProc;
    status.hbrBackground = nullptr;
    status.hIcon = LoadIconA(LibraryModule(), MAKEINTRESOURCEA(IdiInPlaceStatusIcon));
    status.lpszClassName = kStatusClass;
    // A second registration fails and is of no matter: the classes are there.
    RegisterClassA(&frame);
    RegisterClassA(&status);
    MakeStatusFont();
}

InPlaceFrameWindow::~InPlaceFrameWindow() { Destroy(); }

// Takes the left, top and width of the form's frame but a fixed height of 100. With no form frame,
// or when its rectangle can't be read, the window goes to 100, 100 with a width of 400.
int InPlaceFrameWindow::Create() {
    int x = 100, y = 100, width = 400;
    HWND owner = containerObject_->FormFrame();
    RECT place;
    if (owner && GetWindowRect(owner, &place)) {
        x = place.left;
        y = place.top;
        width = place.right - place.left;
    }
    window_ = CreateWindowExA(0, kFrameClass, "In-Place Frame", WS_OVERLAPPEDWINDOW, x, y, width, kFrameHeight, owner,
                              nullptr, LibraryModule(), nullptr);
    if (!window_) return 0;
    // Messages sent during CreateWindowExA find a null pointer in FrameProc and get default
    // handling only. That is why Create calls Layout itself at the end: the status window starts
    // at zero size and needs it.
    SetWindowLongPtrA(window_, 0, reinterpret_cast<LONG_PTR>(this));
    statusWindow_ = CreateWindowExA(0, kStatusClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, window_,
                                    nullptr, LibraryModule(), nullptr);
    if (statusWindow_) {
        // The window gets the address of the KvString member, not its characters, so StatusProc
        // paints whatever SetStatusText stored last. The object must therefore outlive the window,
        // which the destructor ensures by calling Destroy.
        SetWindowLongPtrA(statusWindow_, 0, reinterpret_cast<LONG_PTR>(&statusText_));
        SetWindowTextA(statusWindow_, statusText_);
    }
    Layout();
    return 1;
}

HWND InPlaceFrameWindow::GetWindow() {
    // A failed Create leaves window_ null, so the next call tries again.
    if (!window_) Create();
    return window_;
}

void InPlaceFrameWindow::Destroy() {
    if (!window_) return;
    // The menu on the frame is the object's shared menu: it goes with the object, not
    // with this window.
    SetMenu(window_, nullptr);
    // The status window, being a child, goes down with the frame.
    DestroyWindow(window_);
    window_ = nullptr;
    statusWindow_ = nullptr;
}

// A title set before the window exists is not kept: Create starts with its own title.
int InPlaceFrameWindow::SetTitle(const char* text) {
    if (window_) SetWindowTextA(window_, text ? text : "");
    return 1;
}

// Without a window the rectangle is left untouched and the answer is still 1, so a caller should
// fill it beforehand.
int InPlaceFrameWindow::GetClientRect(RECT* out) {
    if (window_ && out) ::GetClientRect(window_, out);
    return 1;
}

// A nonzero flag grants no permission by itself: unless SetShowAllowed(1) came first, Show(1)
// hides the window. After Show(0), permission must be given again.
int InPlaceFrameWindow::Show(int16_t flag) {
    if (!flag) showAllowed_ = 0;
    if (window_) ShowWindow(window_, showAllowed_ == 1 ? SW_SHOWNORMAL : SW_HIDE);
    return 1;
}

// The text is kept for painting and also given to the status window as its window text,
// so readers of the window (screen readers among them) find it.
int InPlaceFrameWindow::SetStatusText(const char* text) {
    statusText_ = text ? text : "";
    if (statusWindow_) {
        SetWindowTextA(statusWindow_, statusText_);
        InvalidateRect(statusWindow_, nullptr, FALSE);
    }
    return 1;
}

void InPlaceFrameWindow::Layout() {
    if (!window_) return;
    RECT client;
    ::GetClientRect(window_, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. In a client
    // area 70 high the bar sits at 46 and ends at 70.
    if (statusWindow_)
        MoveWindow(statusWindow_, 0, client.bottom - kStatusHeight, client.right, kStatusHeight, TRUE);
    IOleInPlaceActiveObject* active = containerObject_->GetActiveObject();
    if (!active) return;
    IOleInPlaceFrame* frame = nullptr;
    if (FAILED(containerObject_->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&frame))) || !frame)
        return;
    // The active object is told of the new size so that it can negotiate its border space again
    // with the frame interface. That reference is needed only for the call and is released right
    // after it.
    active->ResizeBorder(&client, frame, TRUE);
    frame->Release();
}

LRESULT CALLBACK InPlaceFrameWindow::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<InPlaceFrameWindow*>(GetWindowLongPtrA(window, 0));
    switch (message) {
    case WM_DESTROY:
        // This also runs when the window goes without Destroy, as when the owning form frame is
        // destroyed, since Windows destroys owned windows with their owner. Clearing both handles
        // lets GetWindow make a fresh pair and keeps Destroy from using a dead handle.
        if (self) {
            self->window_ = nullptr;
            self->statusWindow_ = nullptr;
        }
        break;
    case WM_SIZE:
        if (self) self->Layout();
        break;
    case WM_CLOSE: return 0;   // the user cannot close the in-place frame
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK InPlaceFrameWindow::StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    const auto* text = reinterpret_cast<const KvString*>(GetWindowLongPtrA(window, 0));
    PaintStatus(window, text ? static_cast<const char*>(*text) : nullptr);
    return 0;
}

}  // namespace formcomp
