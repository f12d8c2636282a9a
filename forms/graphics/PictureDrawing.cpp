// Loading picture files, measuring, placing and drawing pictures.
#include <cstring>
#include "Pictures.h"
#include "Tally.h"

extern "C" {
KV_API void IOBJMetaExtent(const TRPicture* p, int* width, int* height);
KV_API void IOBJPlayMetaFile(HDC dc, const TRPicture* p, const RECT* rect);
KV_API int IOBJReadMetaFile(const char* path, TRPicture* out);
KV_API uint16_t IOBJLoadIconPicture(const char* path);
}

namespace {

const char* Extension(const char* path) {
    const char* dot = strrchr(path, '.');
    const char* slash = strrchr(path, '\\');
    return dot && (!slash || dot > slash) ? dot : "";
}

uint16_t LoadBitmapPicture(const char* path) {
    HGLOBAL dib = IOBJReadDIBFile(path);
    TRPicture p = {};
    bool ok = PictureFromDIB(dib, &p);
    if (dib) GlobalFree(dib);
    uint16_t handle = ok ? TRPictureAlloc(&p) : 0;
    if (!handle) IOBJDeletePicture(&p);
    return handle;
}

void DrawBitmap(HDC dc, const TRPicture* p, const RECT& r) {
    BITMAP info;
    if (!GetObjectA(p->bitmap, sizeof info, &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, p->bitmap);
    HPALETTE oldPalette = p->palette ? SelectPalette(dc, p->palette, TRUE) : nullptr;
    if (p->palette) RealizePalette(dc);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    if (p->palette) SelectPalette(dc, oldPalette, TRUE);
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace

extern "C" {

uint16_t IOBJPICTURELoadPicture(const char* path) {
    if (!path || !path[0] || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    const char* extension = Extension(path);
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

int IOBJRenderPicture(HCTL, uint16_t handle, HDC dc, const RECT* frame, const RECT*, BOOL stretch, int alignment) {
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
    OffsetRect(&r, frame->left, frame->top);
    switch (p->kind) {
    case 1: DrawBitmap(dc, p, r); break;
    case 3: IOBJPlayMetaFile(dc, p, &r); break;
    case 4: if (p->icon) DrawIcon(dc, r.left, r.top, p->icon); break;
    case 2:
        if (p->dib) {
            auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(p->dib));
            const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + h->biSize + IOBJDIBNumColors(h) * 4;
            StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, h->biWidth, abs(h->biHeight), bits,
                          reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS, SRCCOPY);
            GlobalUnlock(p->dib);
        }
        break;
    default: break;
    }
    return 1;
}

}  // extern "C"
