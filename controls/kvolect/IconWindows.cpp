// The two picture windows of the OLE dialogs: the icon box ("ole2uiIBCls"), which shows
// an icon picture it never frees (its owner does), and the result image ("ole2uiRICls"),
// which shows what an insertion will make: an embedding, an embedding shown as an icon,
// a link or a link shown as an icon.
#include "OleDialogs.h"

namespace {

const char kIconBoxClass[] = "ole2uiIBCls";
const char kResultImageClass[] = "ole2uiRICls";

// Both windows keep their one value in their first window word.
LONG_PTR Value(HWND window) { return GetWindowLongPtrA(window, 0); }

LRESULT SetValue(HWND window, LONG_PTR value) {
    LONG_PTR previous = SetWindowLongPtrA(window, 0, value);
    InvalidateRect(window, nullptr, TRUE);
    return LRESULT(previous);
}

LRESULT CALLBACK IconBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case IBXM_IMAGESET: {
        auto previous = reinterpret_cast<HGLOBAL>(SetValue(window, LONG_PTR(wParam)));
        if (!lParam) return LRESULT(previous);
        OleUIMetafilePictIconFree(previous);
        return 0;
    }
    case IBXM_IMAGEGET: return LRESULT(Value(window));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        if (IsWindowEnabled(window)) OleUIDrawIconPicture(dc, client, reinterpret_cast<HGLOBAL>(Value(window)));
        EndPaint(window, &paint);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A page with the inserted object on it: a solid frame for an embedding, a dotted one
// for a link, and the application icon inside when the object is shown as an icon.
void DrawResult(HDC dc, const RECT& client, LONG_PTR image) {
    if (image < kResultEmbed || image > kResultLinkIcon) return;
    RECT page = client;
    InflateRect(&page, -2, -2);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, page.left, page.top, page.right, page.bottom);
    RECT object = page;
    InflateRect(&object, -(page.right - page.left) / 5, -(page.bottom - page.top) / 5);
    bool link = image == kResultLink || image == kResultLinkIcon;
    bool icon = image == kResultEmbedIcon || image == kResultLinkIcon;
    OleUIShowObject(&object, dc, link);
    if (icon) {
        int size = GetSystemMetrics(SM_CXSMICON);
        int x = (object.left + object.right - size) / 2, y = (object.top + object.bottom - size) / 2;
        DrawIconEx(dc, x, y, LoadIconA(nullptr, IDI_APPLICATION), size, size, 0, nullptr, DI_NORMAL);
    } else {
        for (int y = object.top + 4; y < object.bottom - 3; y += 4) {
            MoveToEx(dc, object.left + 4, y, nullptr);
            LineTo(dc, object.right - 4, y);
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

LRESULT CALLBACK ResultImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case RIM_IMAGESET: return SetValue(window, LONG_PTR(wParam));
    case RIM_IMAGEGET: return LRESULT(Value(window));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        DrawResult(dc, client, Value(window));
        EndPaint(window, &paint);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void Register(HINSTANCE module, const char* name, WNDPROC procedure) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

}  // namespace

void RegisterIconWindows(HINSTANCE module) {
    Register(module, kIconBoxClass, IconBoxProc);
    Register(module, kResultImageClass, ResultImageProc);
}

void UnregisterIconWindows(HINSTANCE module) {
    UnregisterClassA(kIconBoxClass, module);
    UnregisterClassA(kResultImageClass, module);
}
