// The project control as a data object: a metafile picture of the hosted component, the
// one format it offers.
#include <vector>
#include "ArrayEnumerator.h"
#include "ProjectControl.h"
#include "kv/Instance.h"

namespace kvole {
namespace {
// The index -1 stands for the whole content, not a single page of it.
const FORMATETC pictureFormat = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};

// Only the clipboard format is compared; aspect, index and medium are not looked at. A null format
// counts as no match.
bool IsPicture(const FORMATETC* format) { return format && format->cfFormat == CF_METAFILEPICT; }
}

// On success the caller owns the metafile in picture->hMF; on failure `picture` is left untouched.
HRESULT ProjectControl::MetafilePicture(METAFILEPICT* picture) {
    // Without a hosted component there is nothing to picture.
    if (!instance) return OLE_E_BLANK;
    RECT design = {};
    if (static_cast<Instance*>(instance)->GetDesignSize(&design) != KvOk) return E_FAIL;
    HDC metafile = CreateMetaFileA(nullptr);
    if (!metafile) return E_OUTOFMEMORY;
    SetWindowOrgEx(metafile, 0, 0, nullptr);
    // The window extent is the design size in pixels and no viewport is recorded, so whoever plays
    // the picture can scale it to any rectangle.
    SetWindowExtEx(metafile, design.right - design.left, design.bottom - design.top, nullptr);
    static_cast<Instance*>(instance)->Paint(metafile, &design);
    HMETAFILE made = CloseMetaFile(metafile);
    if (!made) return E_FAIL;
    HDC screen = GetDC(nullptr);
    picture->mm = MM_ANISOTROPIC;
    // The extents are in hundredths of a millimetre, 2540 to the inch: 192 pixels at 96 per inch
    // give 2540 * 192 / 96 = 5080, or 50.8 mm.
    picture->xExt = MulDiv(2540, design.right, GetDeviceCaps(screen, LOGPIXELSX));
    picture->yExt = MulDiv(2540, design.bottom, GetDeviceCaps(screen, LOGPIXELSY));
    picture->hMF = made;
    ReleaseDC(nullptr, screen);
    return S_OK;
}

HRESULT ProjectControl::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!IsPicture(format)) return DV_E_FORMATETC;
    if (!medium) return E_POINTER;
    // The medium carries a memory block that in turn holds the metafile's handle. Allocating the
    // block first means that a failure here leaves no metafile to delete.
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, sizeof(METAFILEPICT));
    if (!block) return E_OUTOFMEMORY;
    METAFILEPICT picture = {};
    HRESULT result = MetafilePicture(&picture);
    if (FAILED(result)) {
        GlobalFree(block);
        return result;
    }
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = picture;
    GlobalUnlock(block);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = block;
    // With no release object the receiver owns the medium, and ReleaseStgMedium frees both the
    // metafile and the block.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT ProjectControl::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    if (!IsPicture(format)) return DV_E_FORMATETC;
    // The block is the caller's and is only filled here, so it must already have room for a
    // METAFILEPICT; a larger one is accepted.
    if (!medium || !medium->hMetaFilePict || GlobalSize(medium->hMetaFilePict) < sizeof(METAFILEPICT)) return E_INVALIDARG;
    METAFILEPICT picture = {};
    HRESULT result = MetafilePicture(&picture);
    if (FAILED(result)) return result;
    *static_cast<METAFILEPICT*>(GlobalLock(medium->hMetaFilePict)) = picture;
    GlobalUnlock(medium->hMetaFilePict);
    medium->tymed = TYMED_MFPICT;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

// Applies the same test as GetData, but S_OK is no promise of a picture: GetData still gives
// OLE_E_BLANK while no component is hosted.
HRESULT ProjectControl::QueryGetData(FORMATETC* format) { return IsPicture(format) ? S_OK : DV_E_FORMATETC; }

HRESULT ProjectControl::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
    if (!in || !out) return E_INVALIDARG;
    HRESULT result = QueryGetData(in);
    if (FAILED(result)) return result;
    *out = *in;
    // Tells the caller that the copied format is equivalent to the one passed in.
    return DATA_S_SAMEFORMATETC;
}

HRESULT ProjectControl::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = ArrayEnumerator<IEnumFORMATETC, FORMATETC>::Make(IID_IEnumFORMATETC, {pictureFormat});
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The holder is made at the first connection and kept until the control is destroyed. The cookie
// is cleared first, so it is 0 if the holder cannot be made.
HRESULT ProjectControl::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!dataAdviseHolder_) {
        HRESULT made = CreateDataAdviseHolder(&dataAdviseHolder_);
        if (FAILED(made)) {
            // Null lets a later call try again and keeps the destructor from releasing an invalid
            // pointer.
            dataAdviseHolder_ = nullptr;
            return made;
        }
    }
    return dataAdviseHolder_->Advise(static_cast<IDataObject*>(this), format, flags, sink, cookie);
}

// Without a holder no connection was ever made, so no cookie can be valid.
HRESULT ProjectControl::DUnadvise(DWORD cookie) { return dataAdviseHolder_ ? dataAdviseHolder_->Unadvise(cookie) : E_FAIL; }

HRESULT ProjectControl::EnumDAdvise(IEnumSTATDATA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return dataAdviseHolder_ ? dataAdviseHolder_->EnumAdvise(out) : E_FAIL;
}

}
