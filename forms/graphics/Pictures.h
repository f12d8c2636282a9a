// Picture records behind picture handles, and packed DIBs.
#pragma once
#include "Graphics.h"

// kind: 0 none, 1 bitmap with palette, 2 packed DIB, 3 metafile, 4 icon.
struct TRPicture {
    UINT kind;
    HBITMAP bitmap;
    HGLOBAL dib;
    HPALETTE palette;
    int mapMode, xExtent, yExtent;
    HMETAFILE metafile;
    HICON icon;
    uint8_t* iconImage;          // the icon's image as stored (header, colours, bits, mask)
    UINT iconImageSize;
    UINT references;
};

bool PictureFromDIB(HGLOBAL dib, TRPicture* p);
// An icon picture (kind 4) from a whole icon image: header, colours, colour bits, mask.
bool MakeIconPicture(TRPicture* p, const uint8_t* image, UINT size);

extern "C" {
// Enters a copy of the record in the picture table; the handle, or 0 when full.
KV_API uint16_t TRPictureAlloc(const TRPicture* record);
KV_API TRPicture* TRPictureFromHandle(uint16_t handle);
KV_API void TRPictureAddRef(uint16_t handle);
// Lowers the use count; the picture's resources go with the last use.
KV_API void TRPictureRelease(uint16_t handle);
KV_API void IOBJDeletePicture(TRPicture* record);
KV_API uint16_t IOBJPICTURELoadPicture(const char* path);
KV_API void IOBJGetPictureExtent(const TRPicture* record, int* width, int* height);
KV_API void IOBJPlacePicture(RECT* out, const RECT* frame, const RECT* picture, int alignment);
KV_API int IOBJRenderPicture(HCTL object, uint16_t handle, HDC dc, const RECT* frame, const RECT* clip, BOOL stretch,
                             int alignment);

// Packed DIBs: header, colour table and bits in one movable global block.
KV_API HGLOBAL TRReadDIB(TRFILEARG file);
KV_API int IOBJWriteDIB(TRFILEARG file, HGLOBAL dib);
KV_API HGLOBAL IOBJReadDIBFile(const char* path);
KV_API int IOBJWriteDIBFile(const char* path, HGLOBAL dib);
KV_API UINT IOBJDIBNumColors(const BITMAPINFOHEADER* header);
KV_API HPALETTE IOBJCreateDIBPalette(const BITMAPINFOHEADER* header);
KV_API HBITMAP IOBJDIBToBitmap(HGLOBAL dib);
KV_API HGLOBAL IOBJBitmapToDIB(HBITMAP bitmap, UINT bits, HPALETTE palette);
KV_API HGLOBAL IOBJPictureToDIB(const TRPicture* record);

// Colour lists: COLORREF values ended by 0xFFFFFFFF, freed with IOBJFreeColors.
KV_API COLORREF* IOBJGetDIBColors(HGLOBAL dib, UINT* count);
KV_API COLORREF* IOBJPaletteToColors(HPALETTE palette);
KV_API HPALETTE IOBJCreatePaletteFromColors(const COLORREF* list);
KV_API HPALETTE IOBJCopyPalette(HPALETTE palette);
KV_API COLORREF* IOBJCopyColorTable(const COLORREF* list);
KV_API void IOBJFreeColors(COLORREF* list);
KV_API void IOBJInitDIBHeader(BITMAPINFOHEADER* header, int width, int height, UINT bits);
KV_API int IOBJDIBInfo(HGLOBAL dib, BITMAPINFOHEADER* out);
KV_API HGLOBAL IOBJCopyCheckedDIB(HGLOBAL source);
KV_API BOOL IOBJFileExists(const char* path);

// Drawing: `rect` gives the drawn size (the picture's own when its right and bottom are
// 0); `tile`, when given, is covered with copies from its top-left.
KV_API int IOBJDrawBitmap(HDC dc, HBITMAP bitmap, const RECT* rect, DWORD rop, HPALETTE palette, int sourceX, BOOL exact,
                          const RECT* tile);
KV_API int IOBJDrawDIB(HDC dc, HGLOBAL dib, const RECT* rect, HPALETTE palette, int sourceX, BOOL exact, const RECT* tile);
KV_API int IOBJDrawTransparent(HDC dc, HBITMAP bitmap, COLORREF colour, int x, int y);

// Metafiles.
KV_API void IOBJMetaExtent(const TRPicture* p, int* width, int* height);
KV_API void IOBJPlayMetaFile(HDC dc, const TRPicture* p, const RECT* rect);
KV_API int IOBJReadMetaFile(const char* path, TRPicture* out);
KV_API void IOBJMetaToTwips(TRPicture* p);
KV_API int IOBJCopyMetaFile(TRPicture* out, const TRPicture* record);
KV_API int IOBJDeleteMetaFile(TRPicture* p);
// The metafile part of a stored picture value: TRWriteMeta 1 written, TRReadMeta 0 read.
KV_API int TRWriteMeta(TRFILEARG file, const TRPicture* block);
KV_API int TRReadMeta(TRFILEARG file, TRPicture* block);
// Snapshots of a metafile drawn on white: a bitmap picture (kind 1) or a DIB picture (kind 2).
KV_API int IOBJMetaToBitmap(const TRPicture* p, TRPicture* out);
KV_API int IOBJMetaToDIB(const TRPicture* p, TRPicture* out);

// Copies and conversions; a new picture handle or 0. Kind -1 keeps the picture's kind.
KV_API int IOBJCopyDDB(TRPicture* out, const TRPicture* record);
KV_API int IOBJCopyDIB(TRPicture* out, const TRPicture* record);
KV_API uint16_t IOBJConvertPicture(int kind, uint16_t handle);
}
