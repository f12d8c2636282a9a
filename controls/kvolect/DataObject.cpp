// The tenant's data object: the object's own data first, then the storage, the object
// descriptor and a picture of the control.
#include "DataObject.h"
#include <new>

namespace {

// Offers an embedded object's data to the clipboard and other receivers. Tenant::CreateDataObject
// saves the object and joins its own data interface, its storage, a picture and its class in a
// TenantDataObject. Requests for data go to the object first; when it refuses, the clipboard
// format decides whether the storage, the descriptor or the picture answers instead. OwnFormat is
// the table of these three, which FormatEnumerator walks. What a receiver gets is a new block or a
// counted reference, so that it can release it freely.
const CLIPFORMAT kEmbeddedObject = CLIPFORMAT(RegisterClipboardFormatA("Embedded Object"));
const CLIPFORMAT kObjectDescriptor = CLIPFORMAT(RegisterClipboardFormatA("Object Descriptor"));

enum class Own { None, Embedded, Descriptor, Picture };

// Looks at the clipboard format alone; aspect and medium play no part. A null format counts as
// none.
Own OwnKind(const FORMATETC* format) {
    if (!format) return Own::None;
    if (format->cfFormat == kEmbeddedObject) return Own::Embedded;
    if (format->cfFormat == kObjectDescriptor) return Own::Descriptor;
    if (format->cfFormat == CF_METAFILEPICT) return Own::Picture;
    return Own::None;
}

// A picture the receiver owns: a new block with its own copy of the metafile.
HGLOBAL CopyPicture(HGLOBAL picture) {
    auto* source = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
    if (!source) return nullptr;
    METAFILEPICT copy = *source;
    // The structure copy still names the source's metafile, so that is duplicated; otherwise two
    // owners would delete the same handle.
    copy.hMF = CopyMetaFileA(source->hMF, nullptr);
    GlobalUnlock(picture);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof copy);
    auto* target = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (!target) {
        // Until the block holds it, the duplicated metafile has no other owner and must be deleted
        // here.
        if (copy.hMF) DeleteMetaFile(copy.hMF);
        if (block) GlobalFree(block);
        return nullptr;
    }
    *target = copy;
    GlobalUnlock(block);
    return block;
}

// A cursor over the table of OwnFormat. It holds a reference to the data object it came from, and
// clones do the same, so that object outlives its enumerators.
class FormatEnumerator final : public IEnumFORMATETC {
public:
    FormatEnumerator(IDataObject* owner, UINT position) : owner_(owner), position_(position) { owner_->AddRef(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IEnumFORMATETC) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++count_); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG count = --count_;
        if (count == 0) delete this;
        return ULONG(count);
    }
    STDMETHODIMP Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
        // The number delivered may go unreported only when at most one format is asked for.
        if (!fetched && count > 1) return E_UNEXPECTED;
        if (fetched) *fetched = 0;
        ULONG written = 0;
        while (written < count && position_ < kOwnFormatCount) {
            formats[written++] = OwnFormat(position_++);
            if (fetched) ++*fetched;
        }
        // S_OK means the full number was delivered. From position 1 of the three formats, a
        // request for 5 writes 2 and returns S_FALSE.
        return written == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        position_ += count;
        // Going exactly to the end is still S_OK; going past it stops at the end with S_FALSE, as
        // in skipping 2 from position 2.
        if (position_ > kOwnFormatCount) {
            position_ = kOwnFormatCount;
            return S_FALSE;
        }
        return S_OK;
    }
    STDMETHODIMP Reset() override { return (position_ = 0), S_OK; }
    STDMETHODIMP Clone(IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) FormatEnumerator(owner_, position_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Private, so that an enumerator can only be ended through Release.
    ~FormatEnumerator() { owner_->Release(); }
    // Starts at 1: the creator owns the first reference without calling AddRef.
    LONG count_ = 1;
    IDataObject* owner_;
    UINT position_;
};

}  // namespace

// The position must be below kOwnFormatCount, which Next checks before calling. The two arrays run
// in parallel, so a format and its medium must keep the same place in both.
FORMATETC OwnFormat(UINT position) {
    static const DWORD kMedia[kOwnFormatCount] = {TYMED_ISTORAGE, TYMED_HGLOBAL, TYMED_MFPICT};
    // Not static like the media, though it could be; the registered numbers are known only at run
    // time.
    const CLIPFORMAT formats[kOwnFormatCount] = {kEmbeddedObject, kObjectDescriptor, CF_METAFILEPICT};
    return {formats[position], nullptr, DVASPECT_CONTENT, -1, kMedia[position]};
}

// Takes over the picture, which the destructor frees, but adds references of its own to the source
// and the storage. The descriptor is filled once here and copied out on each request; its size
// comes from the picture's extents, if there is a picture.
TenantDataObject::TenantDataObject(IDataObject* source, IStorage* storage, HGLOBAL picture, REFCLSID clsid)
    : source_(source), picture_(picture), storage_(storage) {
    descriptor_.cbSize = sizeof descriptor_;
    descriptor_.clsid = clsid;
    descriptor_.dwDrawAspect = DVASPECT_CONTENT;
    OleRegGetMiscStatus(clsid, DVASPECT_CONTENT, &descriptor_.dwStatus);
    if (auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr) {
        descriptor_.sizel = {record->xExt, record->yExt};
        GlobalUnlock(picture);
    }
    if (source_) source_->AddRef();
    if (storage_) storage_->AddRef();
}

TenantDataObject::~TenantDataObject() {
    if (source_) source_->Release();
    if (storage_) storage_->Release();
    if (auto* record = picture_ ? static_cast<METAFILEPICT*>(GlobalLock(picture_)) : nullptr) {
        // Freeing the block does not delete the metafile named in it, so that has to go first,
        // while the block can still be read.
        if (record->hMF) DeleteMetaFile(record->hMF);
        GlobalUnlock(picture_);
    }
    if (picture_) GlobalFree(picture_);
}

STDMETHODIMP TenantDataObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Asking for IStorage gives out the storage itself, and the reference added below is then the
    // storage's, not this object's. Without a storage the interface is refused.
    if (iid == IID_IStorage) *out = storage_;
    else if (iid == IID_IDataObject || iid == IID_IUnknown) *out = static_cast<IDataObject*>(this);
    if (!*out) return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TenantDataObject::Release() {
    LONG count = --count_;
    if (count == 0) delete this;
    return ULONG(count);
}

STDMETHODIMP TenantDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!source_) return E_FAIL;
    if (!format || !medium) return E_INVALIDARG;
    // The object's own failure code is kept, to be returned when none of the formats here can step
    // in.
    HRESULT result = source_->GetData(format, medium);
    if (SUCCEEDED(result)) return S_OK;
    *medium = {};
    switch (OwnKind(format)) {
    case Own::Embedded:
        if (!storage_) return result;
        medium->tymed = TYMED_ISTORAGE;
        medium->pstg = storage_;
        // This reference is the receiver's, who gives it back when releasing the medium.
        storage_->AddRef();
        return S_OK;
    case Own::Descriptor: {
        // Each request gets a fresh block, which the receiver frees.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof descriptor_);
        auto* bytes = block ? static_cast<OBJECTDESCRIPTOR*>(GlobalLock(block)) : nullptr;
        if (!bytes) {
            if (block) GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        *bytes = descriptor_;
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    case Own::Picture:
        // The receiver frees what it gets: a copy, never the data object's own picture.
        medium->tymed = TYMED_MFPICT;
        medium->hMetaFilePict = CopyPicture(picture_);
        return S_OK;
    default: return result;
    }
}

// Like GetData, but into a medium the caller has supplied: its storage is copied into, its memory
// block is filled. If the medium is missing or too small, the object's own failure code is
// returned.
STDMETHODIMP TenantDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    if (!source_) return E_FAIL;
    if (!format || !medium) return E_INVALIDARG;
    HRESULT result = source_->GetDataHere(format, medium);
    if (SUCCEEDED(result)) return S_OK;
    switch (OwnKind(format)) {
    case Own::Embedded: return storage_ && medium->pstg ? storage_->CopyTo(0, nullptr, nullptr, medium->pstg) : result;
    case Own::Descriptor: {
        // The size is tested before writing, as the block is the caller's.
        auto* bytes = medium->hGlobal && GlobalSize(medium->hGlobal) >= sizeof descriptor_
                          ? static_cast<OBJECTDESCRIPTOR*>(GlobalLock(medium->hGlobal))
                          : nullptr;
        if (!bytes) return result;
        *bytes = descriptor_;
        GlobalUnlock(medium->hGlobal);
        return S_OK;
    }
    case Own::Picture: {
        auto* own = picture_ ? static_cast<METAFILEPICT*>(GlobalLock(picture_)) : nullptr;
        if (!own) return result;
        auto* target = medium->hMetaFilePict && GlobalSize(medium->hMetaFilePict) >= sizeof(METAFILEPICT)
                           ? static_cast<METAFILEPICT*>(GlobalLock(medium->hMetaFilePict))
                           : nullptr;
        if (target) {
            *target = *own;
            // The caller's block gets a metafile of its own, so this object can still delete the
            // original.
            target->hMF = CopyMetaFileA(own->hMF, nullptr);
            GlobalUnlock(medium->hMetaFilePict);
        }
        // Reached whether or not the target could be locked, so that the picture's lock is always
        // undone.
        GlobalUnlock(picture_);
        return target ? S_OK : result;
    }
    default: return result;
    }
}

STDMETHODIMP TenantDataObject::QueryGetData(FORMATETC* format) {
    if (!source_) return E_FAIL;
    HRESULT result = source_->QueryGetData(format);
    if (SUCCEEDED(result)) return S_OK;
    // Accepts the formats of this class by clipboard format alone, in line with OwnKind.
    return OwnKind(format) != Own::None ? S_OK : result;
}

STDMETHODIMP TenantDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
    if (!source_) return E_FAIL;
    // Any success becomes S_OK and any failure E_FAIL, as in the advise methods below; GetData and
    // SetData keep the object's failure code.
    return SUCCEEDED(source_->GetCanonicalFormatEtc(in, out)) ? S_OK : E_FAIL;
}

STDMETHODIMP TenantDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!source_) return E_FAIL;
    HRESULT result = source_->SetData(format, medium, release);
    return SUCCEEDED(result) ? S_OK : result;
}

// Lists only the formats added here, whatever the direction asked for. Those the object itself
// provides can still be had through GetData but are not enumerated.
STDMETHODIMP TenantDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
    if (!source_) return E_FAIL;
    if (!out) return E_POINTER;
    *out = new (std::nothrow) FormatEnumerator(this, 0);
    return *out ? S_OK : E_FAIL;
}

// Notifications are left entirely to the object, so the connection number is the object's and must
// come back through DUnadvise.
STDMETHODIMP TenantDataObject::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) {
    if (!source_) return E_FAIL;
    return SUCCEEDED(source_->DAdvise(format, flags, sink, connection)) ? S_OK : E_FAIL;
}

STDMETHODIMP TenantDataObject::DUnadvise(DWORD connection) {
    if (!source_) return E_FAIL;
    return SUCCEEDED(source_->DUnadvise(connection)) ? S_OK : E_FAIL;
}

STDMETHODIMP TenantDataObject::EnumDAdvise(IEnumSTATDATA** out) {
    if (!source_) return E_FAIL;
    return SUCCEEDED(source_->EnumDAdvise(out)) ? S_OK : E_FAIL;
}

IDataObject* Tenant::CreateDataObject() {
    IDataObject* source = nullptr;
    // Without an object, or with one that offers no data interface, there is nothing to build on.
    if (!object_ || FAILED(object_->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&source)))) return nullptr;
    CLSID clsid = CLSID_NULL;
    GetUserClassId(&clsid);
    // Brings the storage up to date before it is handed to the data object.
    SaveObject();
    HGLOBAL picture = nullptr;
    HDC metafileDc = CreateMetaFileA(nullptr);
    HMETAFILE metafile = metafileDc ? CloseMetaFile(metafileDc) : nullptr;
    if (metafile) {
        HDC dc = GetDC(window_);
        PlayMetaFile(dc, metafile);
        RECT bounds = {};
        GetWindowRect(window_, &bounds);
        picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
        if (auto* record = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr) {
            record->mm = GetMapMode(dc);
            // Pixels become HIMETRIC units, 2540 to the inch: 192 pixels at 96 per inch give 5080.
            record->xExt = MulDiv(2540, bounds.right - bounds.left, pixelsPerInchX_);
            record->yExt = MulDiv(2540, bounds.bottom - bounds.top, pixelsPerInchY_);
            // From here the picture owns the metafile; if the block could not be had, the metafile
            // is deleted instead.
            record->hMF = metafile;
            GlobalUnlock(picture);
        } else {
            DeleteMetaFile(metafile);
        }
        ReleaseDC(window_, dc);
    }
    auto* data = new (std::nothrow) TenantDataObject(source, data_->objectStorage, picture, clsid);
    // The data object has added its own reference to the source, so the one from QueryInterface is
    // dropped.
    source->Release();
    lastDataObject_ = data;
    return data;
}
