// The OLE dialog library services: shading, object frames, display aspect switching and
// icon pictures. The dialogs themselves are in InsertObjectDialog.cpp.
#include "OleDialogs.h"

namespace {
UINT g_browseMessage = 0, g_changeIconMessage = 0, g_endDialogMessage = 0;
}

void OleUIInitialize(HINSTANCE, HINSTANCE) {
    g_browseMessage = RegisterWindowMessageA("OLEUI_MSG_BROWSE");
    g_changeIconMessage = RegisterWindowMessageA("OLEUI_MSG_CHANGEICON");
    g_endDialogMessage = RegisterWindowMessageA("OLEUI_MSG_ENDDIALOG");
}

void OleUIUninitialize() {}

void OleUIDrawShading(const RECT* rectangle, HDC dc, UINT flags, UINT width) {
    static const WORD kHatch[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kHatch);
    HBRUSH brush = CreatePatternBrush(pattern);
    HGDIOBJ previous = SelectObject(dc, brush);
    RECT r = *rectangle;
    const DWORD kDarken = 0x00A000C9;  // pattern AND destination
    if (flags & OLEUI_SHADE_FULLRECT) {
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, kDarken);
    } else {
        int w = int(width);
        PatBlt(dc, r.left, r.top, r.right - r.left, w, kDarken);
        PatBlt(dc, r.left, r.bottom - w, r.right - r.left, w, kDarken);
        PatBlt(dc, r.left, r.top + w, w, r.bottom - r.top - 2 * w, kDarken);
        PatBlt(dc, r.right - w, r.top + w, w, r.bottom - r.top - 2 * w, kDarken);
    }
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(pattern);
}

void OleUIShowObject(const RECT* rectangle, HDC dc, BOOL isLink) {
    HPEN pen = CreatePen(isLink ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rectangle->left, rectangle->top, rectangle->right, rectangle->bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

HRESULT OleStdSwitchDisplayAspect(IOleObject* object, DWORD* aspect, DWORD newAspect, HGLOBAL iconPicture,
                                  BOOL deleteOld, BOOL, IAdviseSink*, BOOL* mustUpdate) {
    if (mustUpdate) *mustUpdate = FALSE;
    IOleCache* cache = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IOleCache, reinterpret_cast<void**>(&cache)))) return E_INVALIDARG;
    FORMATETC format = {0, nullptr, newAspect, -1, TYMED_NULL};
    DWORD connection = 0;
    HRESULT result = cache->Cache(&format, ADVF_PRIMEFIRST, &connection);
    if (FAILED(result)) {
        cache->Release();
        return result;
    }
    if (newAspect == DVASPECT_ICON && iconPicture) {
        FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
        STGMEDIUM medium = {TYMED_MFPICT, {nullptr}, nullptr};
        medium.hMetaFilePict = iconPicture;
        cache->SetData(&picture, &medium, FALSE);
    } else if (mustUpdate) {
        *mustUpdate = TRUE;
    }
    if (deleteOld) {
        IEnumSTATDATA* entries = nullptr;
        if (SUCCEEDED(cache->EnumCache(&entries)) && entries) {
            STATDATA entry = {};
            while (entries->Next(1, &entry, nullptr) == S_OK) {
                if (entry.formatetc.dwAspect == *aspect) cache->Uncache(entry.dwConnection);
                if (entry.pAdvSink) entry.pAdvSink->Release();
            }
            entries->Release();
        }
    }
    cache->Release();
    *aspect = newAspect;
    return S_OK;
}

void OleUIMetafilePictIconFree(HGLOBAL picture) {
    if (!picture) return;
    if (auto* record = static_cast<METAFILEPICT*>(GlobalLock(picture))) {
        if (record->hMF) DeleteMetaFile(record->hMF);
        GlobalUnlock(picture);
    }
    GlobalFree(picture);
}
