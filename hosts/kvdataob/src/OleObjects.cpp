// The data object, drop source and format enumerator an OleDataObject hands out.
#include <new>
#include "OleDataObjectImpl.h"

namespace kvdataob {
namespace {

// Reference counting and the tie to the OleDataObject, shared by the three objects.
template <class Interface>
class OwnedObject : public Interface {
public:
    // The reference keeps the OleDataObject alive for as long as this object exists, so owner_ can
    // be used without a check.
    explicit OwnedObject(OleDataObjectImpl* owner) : owner_(owner) { owner_->AddRef(); }
    virtual ~OwnedObject() { owner_->Release(); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&count_);
        // The destructor is virtual, so deleting through this base also destroys the derived part,
        // and then releases the owner.
        if (left == 0) delete this;
        return ULONG(left);
    }

protected:
    // IUnknown and the object's own interface; the other of the data object and the drop
    // source is a new object of the same OleDataObject.
    template <class Other>
    HRESULT Answer(REFIID riid, void** out, Other* (*makeOther)(OleDataObjectImpl*), REFIID otherId) {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The pointer handed out is a further reference to this same object, so it is counted.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(Interface))) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        // The new object starts with a count of 1, which becomes the caller's reference; no AddRef
        // is needed. The enumerator passes a null makeOther and so answers only for its own
        // interface and IUnknown.
        if (makeOther && IsEqualIID(riid, otherId)) {
            *out = makeOther(owner_);
            return *out ? S_OK : E_OUTOFMEMORY;
        }
        return E_NOINTERFACE;
    }
    OleDataObjectImpl* owner_;

private:
    // Starts at 1 for the creator, who must release it once.
    LONG count_ = 1;
};

// Walks its own copy of the format list, so formats added to or removed from the OleDataObject
// later do not show up here. position_ never exceeds the list's size, which Skip relies on.
class FormatEnumerator final : public OwnedObject<IEnumFORMATETC> {
public:
    FormatEnumerator(OleDataObjectImpl* owner, std::vector<FORMATETC> formats, ULONG position)
        : OwnedObject(owner), formats_(std::move(formats)), position_(position) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return Answer<IUnknown>(riid, out, nullptr, IID_NULL);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
        // The caller may leave out the count only when asking for at most one entry, since the
        // result code then tells whether it came.
        if (!fetched && count > 1) return E_UNEXPECTED;
        if (!formats && count) return E_POINTER;
        ULONG copied = 0;
        // With 3 formats and position 2, Next(2) copies one entry, moves to position 3 and answers
        // S_FALSE.
        for (; copied < count && position_ < formats_.size(); ++copied) formats[copied] = formats_[position_++];
        if (fetched) *fetched = copied;
        return copied == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const ULONG size = ULONG(formats_.size());
        // Comparing with what is left avoids an overflow: at position 1, a count of 0xFFFFFFFF
        // added to the position would wrap to 0.
        bool past = count > size - position_;
        position_ = past ? size : position_ + count;
        return past ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
        // The clone starts at the current position and then moves independently.
        if (!out) return E_POINTER;
        *out = NewFormatEnumerator(owner_, formats_, position_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<FORMATETC> formats_;
    ULONG position_;
};

class DropSource final : public OwnedObject<IDropSource> {
public:
    using OwnedObject::OwnedObject;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return Answer<IDataObject>(riid, out, &NewDataObject, IID_IDataObject);
    }
    // Escape is tested first, so it cancels even while the button is down. Once the left button is
    // up, the key state is stored before the drop is announced, because the target fetches its
    // data after that and Render then looks for Ctrl.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        if (keyState & MK_LBUTTON) return S_OK;
        owner_->RememberKeyState(keyState);
        return DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Forwards requests to the OleDataObject and holds no data itself, so what it serves follows the
// offers at the time of each call.
class DataObject final : public OwnedObject<IDataObject> {
public:
    using OwnedObject::OwnedObject;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return Answer<IDropSource>(riid, out, &NewDropSource, IID_IDropSource);
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        *medium = STGMEDIUM{};
        // The medium is pure output here and is cleared first; GetDataHere must leave it alone, as
        // it carries the caller's storage or memory block.
        return owner_->Render(*format, medium, true);
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        return owner_->Render(*format, medium, false);
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // Tests only the clipboard format; an unsuitable medium type is refused later by Render
        // with DV_E_TYMED.
        return format && owner_->OfferOf(format->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
        if (!in || !out) return E_INVALIDARG;
        // A format that is not offered gets the same refusal as in QueryGetData; an offered one is
        // returned unchanged as its own canonical form.
        HRESULT offered = QueryGetData(in);
        if (offered != S_OK) return offered;
        *out = *in;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = NewFormatEnumerator(owner_, owner_->OfferedFormats(), 0);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};
}

// The makers return an object with a count of 1, or null when memory is short, which the callers
// check.
IDataObject* NewDataObject(OleDataObjectImpl* owner) { return new (std::nothrow) DataObject(owner); }
IDropSource* NewDropSource(OleDataObjectImpl* owner) { return new (std::nothrow) DropSource(owner); }
IEnumFORMATETC* NewFormatEnumerator(OleDataObjectImpl* owner, std::vector<FORMATETC> formats, ULONG position) {
    return new (std::nothrow) FormatEnumerator(owner, std::move(formats), position);
}

}
