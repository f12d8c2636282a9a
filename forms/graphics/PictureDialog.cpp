// The open-file dialog for pictures, cursors and icons: the system's dialog on the
// engine's "FileOpenGraphic" template, with a preview of the selected file.
#include "Cursors.h"
#include "ToolWindows.h"
#include "PaintInfo.h"
#include "Pictures.h"
#include <commdlg.h>
#include <cstdio>
#include <cstring>

namespace {

enum { kPreview = 140, kDirectory = 1088, kFiles = 1120 };

bool g_cursorMode;
UINT g_instance;  // the engine instance of the one dialog open at a time

void PathOfSelection(HWND dialog, char* path, int size) {
    char directory[MAX_PATH] = "", name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, kDirectory, directory, sizeof directory);
    HWND files = GetDlgItem(dialog, kFiles);
    LRESULT selected = SendMessageA(files, LB_GETCURSEL, 0, 0);
    if (selected != LB_ERR && SendMessageA(files, LB_GETTEXTLEN, WPARAM(selected), 0) < LRESULT(sizeof name))
        SendMessageA(files, LB_GETTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(name));
    snprintf(path, size_t(size), "%s\\%s", directory, name);
}

void PaintPreview(HWND dialog) {
    HWND frame = GetDlgItem(dialog, kPreview);
    if (!frame) return;
    RECT r;
    GetWindowRect(frame, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    HDC dc = GetDC(dialog);
    // The instance's face brush and two nested sunken borders, each one pixel inside.
    TRPaintInfo* paint = TRInstancePaintInfo(g_instance);
    FillRect(dc, &r, paint ? paint->brushes[kBrushFace] : GetSysColorBrush(COLOR_BTNFACE));
    HDC kept = paint ? paint->dc : nullptr;
    for (int border = 0; border < 2; ++border) {
        if (paint) {
            paint->dc = dc;
            IWNDPAINTBorder(paint, &r, 3);
        }
        InflateRect(&r, -1, -1);
    }
    if (paint) paint->dc = kept;
    char path[2 * MAX_PATH + 2];
    PathOfSelection(dialog, path, sizeof path);
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        if (g_cursorMode) {
            if (auto* cursor = static_cast<TRCursor*>(IOBJLoadCursorFile(path))) {
                DrawIcon(dc, r.left, r.top, cursor->handle);
                IOBJDeleteCursor(cursor);
            }
        } else if (uint16_t handle = IOBJPICTURELoadPicture(path)) {
            TRPicture* picture = TRPictureFromHandle(handle);
            IOBJRenderPicture(nullptr, handle, dc, &r, nullptr, picture->kind == 1, 0);
            TRPictureRelease(handle);
        }
    }
    ReleaseDC(dialog, dc);
}

UINT_PTR CALLBACK PreviewHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_PAINT) {
        PostMessageA(dialog, WM_APP, 0, 0);  // paint the preview after the dialog itself
        return 0;
    }
    if (message == WM_APP) {
        PaintPreview(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kFiles && HIWORD(wParam) == LBN_SELCHANGE) {
        PaintPreview(dialog);
        return 0;
    }
    return 0;
}

}  // namespace

extern "C" {

// 0 a file was chosen (its path in `buffer`), 1 cancelled. Kind 0 pictures, 1 cursors,
// 2 icons.
KV_API int IOBJGetGraphicFileName(UINT instance, char* buffer, UINT size, int kind) {
    static const char* const kFilters[] = {
        "Pictures (*.BMP,*.WMF,*.ICO)|*.BMP;*.WMF;*.ICO|Bitmaps(*.BMP)|*.bmp|Metafiles(*.WMF)|*.wmf|Icons (*.ICO)|*.ico|",
        "Cursors (*.CUR,*.ICO)|*.cur;*.ico|", "Icons (*.ICO)|*.ico|"};
    if (kind < 0 || kind > 2 || !buffer || !size) return 1;
    char filter[160];
    strcpy(filter, kFilters[kind]);
    char separator = filter[strlen(filter) - 1];
    for (char* p = filter; *p; ++p)
        if (*p == separator) *p = 0;
    g_cursorMode = kind == 1;
    g_instance = instance;
    char file[256] = "", title[256] = "", directory[MAX_PATH];
    GetSystemDirectoryA(directory, sizeof directory);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    TRInstance* record = TRSystemFromHandle(instance);
    ofn.hwndOwner = record ? INFOFrame(static_cast<INFOWINDOW*>(record->propertyWindow)) : nullptr;
    ofn.hInstance = GUIGetInstance();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = directory;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_NOCHANGEDIR;
    ofn.lpfnHook = PreviewHook;
    ofn.lpTemplateName = "FileOpenGraphic";
    // The process keeps its current folder whatever the dialog does with it: the engine
    // and its host resolve relative names there.
    char current[MAX_PATH] = "";
    DWORD kept = GetCurrentDirectoryA(sizeof current, current);
    if (record) TREnableTaskWindows(instance, FALSE);
    BOOL chosen = GetOpenFileNameA(&ofn);
    if (record) TREnableTaskWindows(instance, TRUE);
    if (kept && kept < sizeof current) SetCurrentDirectoryA(current);
    if (!chosen) return 1;
    MEMCopyStringN(buffer, file, size);
    return 0;
}

}  // extern "C"
