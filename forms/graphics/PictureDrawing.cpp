// Loading picture files, measuring, placing and drawing pictures.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

extern "C" KV_API uint16_t IOBJLoadIconPicture(const char* path);

namespace {

uint16_t LoadBitmapPicture(const char* path) {
    HGLOBAL dib = IOBJReadDIBFile(path);
    TRPicture p = {};
    bool ok = PictureFromDIB(dib, &p);
    if (dib) GlobalFree(dib);
    uint16_t handle = ok ? TRPictureAlloc(&p) : 0;
    if (!handle) IOBJDeletePicture(&p);
    return handle;
}

}  // namespace

extern "C" {

// A dot before the last path separator belongs to a folder's name, not to the file's.
void IOBJGetFileExtension(const char* fileName, char extension[5]) {
    extension[0] = 0;
    const char* dot = fileName ? strrchr(fileName, '.') : nullptr;
    if (!dot || strpbrk(dot, "\\/")) return;
    MEMCopyStringN(extension, dot, 5);
}

uint16_t IOBJPICTURELoadPicture(const char* path) {
    if (!path || !path[0] || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    char extension[5];
    IOBJGetFileExtension(path, extension);
    if (lstrcmpiA(extension, ".ICO") == 0) return IOBJLoadIconPicture(path);
    if (lstrcmpiA(extension, ".BMP") == 0) return LoadBitmapPicture(path);
    if (lstrcmpiA(extension, ".WMF") != 0) return 0;
    TRPicture p = {};
    if (IOBJReadMetaFile(path, &p) != 0) return 0;
    uint16_t handle = TRPictureAlloc(&p);
    if (!handle) IOBJDeletePicture(&p);
    return handle;
}

void IOBJGetPictureExtent(const TRPicture* p, int* width, int* height) {
    *width = *height = 0;
    if (!p) return;
    if (p->kind == 4) {
        *width = *height = 32;
    } else if (p->kind == 1) {
        BITMAP info;
        if (GetObjectA(p->bitmap, sizeof info, &info)) *width = info.bmWidth, *height = info.bmHeight;
    } else if (p->kind == 2 && p->dib) {
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(p->dib));
        *width = h->biWidth, *height = abs(h->biHeight);
        GlobalUnlock(p->dib);
    } else if (p->kind == 3) {
        IOBJMetaExtent(p, width, height);
    }
}

void IOBJPlacePicture(RECT* out, const RECT* frame, const RECT* picture, int alignment) {
    int W = frame->right - frame->left, H = frame->bottom - frame->top;
    int x = picture->left, y = picture->top, w = picture->right - picture->left, h = picture->bottom - picture->top;
    int left = 0, top = 0;
    if (alignment >= 0 && alignment <= 8) {
        int column = alignment / 3, row = alignment % 3;
        left = column == 0 ? x : column == 1 ? (W - w) / 2 : W - w - x;
        top = row == 0 ? y : row == 1 ? (H - h) / 2 : H - h - y;
    }
    SetRect(out, left, top, left + w, top + h);
}

// Without stretching, a clip rectangle has bitmaps and DIBs tiled over it.
int IOBJRenderPicture(HCTL, uint16_t handle, HDC dc, const RECT* frame, const RECT* clip, BOOL stretch, int alignment) {
    TRPicture* p = TRPictureFromHandle(handle);
    if (!p || !p->kind) return 0;
    RECT r;
    if (stretch) {
        SetRect(&r, 0, 0, frame->right - frame->left, frame->bottom - frame->top);
    } else {
        int w, h;
        IOBJGetPictureExtent(p, &w, &h);
        RECT own = {0, 0, w, h};
        IOBJPlacePicture(&r, frame, &own, alignment);
    }
    // Rectangles here end past their last pixel, so the placed rectangle already takes in
    // the picture's right and bottom edges: a picture drawn at its own size is not grown.
    OffsetRect(&r, frame->left, frame->top);
    const RECT* tile = stretch ? nullptr : clip;
    switch (p->kind) {
    case 1: IOBJDrawBitmap(dc, p->bitmap, &r, SRCCOPY, p->palette, 0, FALSE, tile); break;
    case 2: IOBJDrawDIB(dc, p->dib, &r, p->palette, 0, FALSE, tile); break;
    case 3: IOBJPlayMetaFile(dc, p, &r); break;
    case 4: if (p->icon) DrawIcon(dc, r.left, r.top, p->icon); break;
    default: break;
    }
    return 1;
}

}  // extern "C"
