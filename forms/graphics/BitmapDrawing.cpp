// Drawing bitmaps and DIBs: stretched, exact, tiled over a rectangle, or with one colour
// transparent.
#include "Pictures.h"

namespace {

void UsePalette(HDC dc, HPALETTE palette, BOOL background, HPALETTE* old) {
    *old = nullptr;
    if (!palette) return;
    *old = SelectPalette(dc, palette, background);
    RealizePalette(dc);
}

void RestorePalette(HDC dc, HPALETTE palette, HPALETTE old) {
    if (palette) SelectPalette(dc, old, TRUE);
}

// The positions a picture of w x h takes when repeated over `tile` from its top-left.
template <typename Draw>
void Repeat(const RECT& tile, int stepX, int stepY, Draw draw) {
    if (stepX <= 0 || stepY <= 0) return;
    for (int y = tile.top; y < tile.bottom; y += stepY)
        for (int x = tile.left; x < tile.right; x += stepX) draw(x, y);
}

}  // namespace

extern "C" {

// `rect` gives the drawn size (the bitmap's own when its right and bottom are 0); `tile`,
// when given, is covered by copies stepping by that size, side by side as DIBs are.
int IOBJDrawBitmap(HDC dc, HBITMAP bitmap, const RECT* rect, DWORD rop, HPALETTE palette, int sourceX, BOOL exact,
                   const RECT* tile) {
    BITMAP info;
    if (!dc || !bitmap || !rect || !GetObjectA(bitmap, sizeof info, &info)) return 0;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return 0;
    HPALETTE oldTarget, oldMemory = nullptr;
    UsePalette(dc, palette, TRUE, &oldTarget);
    if (palette) oldMemory = SelectPalette(memory, palette, TRUE);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool ownSize = rect->right == 0 && rect->bottom == 0;
    int width = ownSize ? info.bmWidth : rect->right - rect->left;
    int height = ownSize ? info.bmHeight : rect->bottom - rect->top;
    BOOL ok = TRUE;
    if (tile) {
        Repeat(*tile, width, height, [&](int x, int y) {
            ok &= StretchBlt(dc, x, y, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, rop);
        });
    } else if (exact) {
        ok = BitBlt(dc, rect->left, rect->top, width, height, memory, sourceX, 0, rop);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        ok = StretchBlt(dc, rect->left, rect->top, width, height, memory, sourceX, 0, info.bmWidth - sourceX,
                        info.bmHeight, rop);
    }
    SelectObject(memory, old);
    if (palette) SelectPalette(memory, oldMemory, TRUE);
    RestorePalette(dc, palette, oldTarget);
    DeleteDC(memory);
    return ok ? 1 : 0;
}

// As IOBJDrawBitmap for a packed DIB; tiles step by the DIB's own size, without overlap.
int IOBJDrawDIB(HDC dc, HGLOBAL dib, const RECT* rect, HPALETTE palette, int sourceX, BOOL exact, const RECT* tile) {
    if (!dc || !dib || !rect) return 0;
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!h) return 0;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(h);
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(h) + h->biSize + IOBJDIBNumColors(h) * 4;
    int dibWidth = h->biWidth, dibHeight = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    bool ownSize = rect->right == 0 && rect->bottom == 0;
    int width = ownSize ? dibWidth : rect->right - rect->left;
    int height = ownSize ? dibHeight : rect->bottom - rect->top;
    SetStretchBltMode(dc, COLORONCOLOR);
    HPALETTE old;
    UsePalette(dc, palette, FALSE, &old);
    int ok = 1;
    if (tile) {
        Repeat(*tile, dibWidth, dibHeight, [&](int x, int y) {
            ok &= StretchDIBits(dc, x, y, dibWidth, dibHeight, 0, 0, dibWidth, dibHeight, bits, info, DIB_RGB_COLORS,
                                SRCCOPY) != 0;
        });
    } else if (exact) {
        ok = SetDIBitsToDevice(dc, rect->left, rect->top, UINT(dibWidth - sourceX), UINT(dibHeight), sourceX, 0, 0,
                               UINT(dibHeight), bits, info, DIB_RGB_COLORS) != 0;
    } else {
        ok = StretchDIBits(dc, rect->left, rect->top, width, height, sourceX, 0, dibWidth - sourceX, dibHeight, bits, info,
                           DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    RestorePalette(dc, palette, old);
    GlobalUnlock(dib);
    return ok;
}

// Draws `bitmap` at (x, y) leaving the pixels of `colour` as the target shows them: a
// monochrome mask of those pixels keeps the background, the bitmap fills the rest.
int IOBJDrawTransparent(HDC dc, HBITMAP bitmap, COLORREF colour, int x, int y) {
    BITMAP info;
    if (!dc || !bitmap || !GetObjectA(bitmap, sizeof info, &info)) return 0;
    int w = info.bmWidth, h = info.bmHeight;
    HDC source = CreateCompatibleDC(dc), maskDc = CreateCompatibleDC(dc), inverseDc = CreateCompatibleDC(dc),
        work = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr), inverse = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, w, h);
    bool ok = source && maskDc && inverseDc && work && mask && inverse && canvas;
    if (ok) {
        HGDIOBJ oldSource = SelectObject(source, bitmap), oldMask = SelectObject(maskDc, mask),
                oldInverse = SelectObject(inverseDc, inverse), oldWork = SelectObject(work, canvas);
        // Pixels of the transparent colour become 1 in the mask.
        COLORREF oldBack = SetBkColor(source, colour);
        BitBlt(maskDc, 0, 0, w, h, source, 0, 0, SRCCOPY);
        SetBkColor(source, oldBack);
        BitBlt(inverseDc, 0, 0, w, h, maskDc, 0, 0, NOTSRCCOPY);
        // Monochrome to colour: 1 bits take the background colour, 0 bits the text colour.
        COLORREF oldText = SetTextColor(work, RGB(0, 0, 0));
        oldBack = SetBkColor(work, RGB(255, 255, 255));
        BitBlt(work, 0, 0, w, h, dc, x, y, SRCCOPY);
        BitBlt(work, 0, 0, w, h, maskDc, 0, 0, SRCAND);
        HDC piece = CreateCompatibleDC(dc);
        HBITMAP pieceBitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ oldPiece = SelectObject(piece, pieceBitmap);
        SetTextColor(piece, RGB(0, 0, 0));
        SetBkColor(piece, RGB(255, 255, 255));
        BitBlt(piece, 0, 0, w, h, source, 0, 0, SRCCOPY);
        BitBlt(piece, 0, 0, w, h, inverseDc, 0, 0, SRCAND);
        BitBlt(work, 0, 0, w, h, piece, 0, 0, SRCPAINT);
        BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY);
        SelectObject(piece, oldPiece);
        DeleteObject(pieceBitmap);
        DeleteDC(piece);
        SetTextColor(work, oldText);
        SetBkColor(work, oldBack);
        SelectObject(source, oldSource);
        SelectObject(maskDc, oldMask);
        SelectObject(inverseDc, oldInverse);
        SelectObject(work, oldWork);
    }
    for (HBITMAP b : {mask, inverse, canvas})
        if (b) DeleteObject(b);
    for (HDC d : {source, maskDc, inverseDc, work})
        if (d) DeleteDC(d);
    return ok ? 1 : 0;
}

}  // extern "C"
