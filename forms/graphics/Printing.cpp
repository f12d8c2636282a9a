// Printing a form: every object paints itself into one bitmap the size of the form,
// which is stretched onto one page so the form keeps its physical size. A small
// modeless box lets the user cancel while the page goes to the spooler.
#include <cstring>
#include "Pictures.h"

namespace {

HWND g_abortDialog;
bool g_cancelled;

BOOL CALLBACK AbortProc(HDC, int) {
    MSG message;
    while (!g_cancelled && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (!g_abortDialog || !IsDialogMessageA(g_abortDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    return !g_cancelled;
}

INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return FALSE;
    }
    if (message == WM_COMMAND) {
        g_cancelled = true;
        return TRUE;
    }
    return FALSE;
}

// The printer's pixels per millimetre over the screen's, across and down.
void PageScale(HDC printer, double* x, double* y) {
    HDC screen = GetDC(nullptr);
    *x = (double(GetDeviceCaps(printer, HORZRES)) / GetDeviceCaps(printer, HORZSIZE)) /
         (double(GetDeviceCaps(screen, HORZRES)) / GetDeviceCaps(screen, HORZSIZE));
    *y = (double(GetDeviceCaps(printer, VERTRES)) / GetDeviceCaps(printer, VERTSIZE)) /
         (double(GetDeviceCaps(screen, VERTRES)) / GetDeviceCaps(screen, VERTSIZE));
    ReleaseDC(nullptr, screen);
}

// One object painted through its window procedure into a bitmap of its own size, then
// copied into the form's bitmap at its place.
void PaintObject(HDC formDc, IObject* object, bool isForm) {
    HWND window = object->window;
    if (!window) return;
    RECT place;
    if (isForm) GetClientRect(window, &place);
    else IOBJMapObjectToForm(object, &place);
    int width = place.right - place.left, height = place.bottom - place.top;
    if (width <= 0 || height <= 0) return;
    HDC dc = CreateCompatibleDC(formDc);
    HBITMAP bitmap = CreateCompatibleBitmap(formDc, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    COLORREF back = object->backColor & 0x80000000 ? GetSysColor(int(object->backColor & 0xFF)) : object->backColor;
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SendMessageA(window, WM_NCPAINT, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    BitBlt(formDc, place.left, place.top, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

extern "C" {

// The default printer from the profile's "windows" section, "device,driver,port".
KV_API HDC IOBJGetPrinterDC(void) {
    char text[80];
    GetProfileStringA("windows", "Device", "", text, sizeof text);
    if (!text[0]) strcpy(text, "HP DeskJet 500,HPDSKJET,LPT1:");
    char* parts[3] = {text, nullptr, nullptr};
    for (int i = 1; i < 3; ++i) {
        char* comma = parts[i - 1] ? strchr(parts[i - 1], ',') : nullptr;
        if (!comma) break;
        *comma++ = 0;
        while (*comma == ' ') ++comma;
        parts[i] = comma;
    }
    return CreateDCA(parts[1], parts[0], parts[2], nullptr);
}

KV_API HGLOBAL IOBJRenderForm(HCTL formObject) {
    if (!formObject || !formObject->window) return nullptr;
    TRForm* form = formObject->form;
    RECT client;
    GetClientRect(formObject->window, &client);
    int width = abs(client.right - client.left), height = abs(client.bottom - client.top);
    if (width <= 0 || height <= 0) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < form->objectCount; ++i) PaintObject(dc, form->objects[i], i == 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    HGLOBAL dib = IOBJBitmapToDIB(bitmap, 24, nullptr);
    DeleteObject(bitmap);
    return dib;
}

KV_API void IOBJPrintForm(HCTL formObject, HDC given) {
    if (!formObject) return;
    HDC dc = given ? given : IOBJGetPrinterDC();
    if (!dc) {
        MessageBoxA(nullptr, "No Printer DC", nullptr, MB_TASKMODAL);
        return;
    }
    SetAbortProc(dc, AbortProc);
    DOCINFOA document = {sizeof document, "PrintForm", nullptr, nullptr, 0};
    if (StartDocA(dc, &document) <= 0) {
        MessageBoxA(nullptr, "Unable to start print job", nullptr, MB_TASKMODAL);
        if (!given) DeleteDC(dc);  // a host's device context stays the host's
        return;
    }
    StartPage(dc);
    g_cancelled = false;
    g_abortDialog = CreateDialogA(GUIGetInstance(), "AbortDlg", nullptr, AbortDialogProc);
    if (!g_abortDialog) {
        MessageBoxA(formObject->window, "NULL Abort window handle", nullptr, MB_ICONSTOP);
        AbortDoc(dc);  // no job is left behind in the spooler
        if (!given) DeleteDC(dc);
        return;
    }
    ShowWindow(g_abortDialog, SW_SHOWNA);
    double x, y;
    PageScale(dc, &x, &y);
    int pageWidth = int(formObject->width * x), pageHeight = int(formObject->height * y);
    if (HGLOBAL dib = IOBJRenderForm(formObject)) {
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + h->biSize;
        // The source is the form object's size, within what was rendered.
        int sourceWidth = formObject->width < h->biWidth ? formObject->width : h->biWidth;
        int sourceHeight = formObject->height < h->biHeight ? formObject->height : h->biHeight;
        StretchDIBits(dc, 0, 0, pageWidth, pageHeight, 0, h->biHeight - sourceHeight, sourceWidth, sourceHeight, bits,
                      reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    if (AbortProc(dc, 0) && !g_cancelled) {
        EndPage(dc);
        EndDoc(dc);
    } else {
        AbortDoc(dc);
    }
    DestroyWindow(g_abortDialog);
    g_abortDialog = nullptr;
    if (!given) DeleteDC(dc);
}

}  // extern "C"
