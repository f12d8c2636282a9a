#include "ViewerView.h"
#include "ViewerDocument.h"
#include "ViewerResources.h"

namespace viewer {
namespace {
const char* const kViewClass = "KvViewerView";

ViewerDocument* DocumentOf(HWND window) {
    return reinterpret_cast<ViewerDocument*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Whether a child window (the shown component's) still covers part of the view. Its own
// visible flag counts, not its ancestors': a hidden viewer still holds a shown form.
bool HoldsVisibleChild(HWND view) {
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) return true;
    return false;
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        break;
    case WM_SIZE:
        if (ViewerDocument* document = DocumentOf(window)) document->ResizeShown(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS: PassFocusToShown(window); return 0;
    case WM_ERASEBKGND:
        // A shown component paints the whole view itself; once it has hidden itself or
        // left the view, the background is the view's again.
        if (HoldsVisibleChild(window)) return TRUE;
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterViewClass() {
    WNDCLASSA cls = {};
    if (GetClassInfoA(GetModuleHandleA(nullptr), kViewClass, &cls)) return;
    cls.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    cls.lpfnWndProc = ViewProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = kViewClass;
    RegisterClassA(&cls);
}
}  // namespace

// The shown component's window gives the focus on to the form's focus object (the
// first control in tab order that takes it, else the form's surface).
void PassFocusToShown(HWND view) {
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) {
            SetFocus(child);
            return;
        }
}

HWND CreateViewerView(HWND frame, ViewerDocument* document) {
    RegisterViewClass();
    return CreateWindowExA(WS_EX_CLIENTEDGE, kViewClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                           frame, reinterpret_cast<HMENU>(uintptr_t(0xE900)), GetModuleHandleA(nullptr), document);
}

}  // namespace viewer
