// The class factory of a row of the object table, and creating a row's object.
#include <new>
#include "ComObjectBase.h"
#include "EngineStart.h"
#include "ObjectTable.h"

namespace kvole {
namespace {
class TableClassFactory final : public IClassFactory {
public:
    explicit TableClassFactory(int32_t row) : row_(row) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&count_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_INVALIDARG;
        return CreateObjectByIndex(outer, row_, out, riid);
    }
    // A lock keeps the library loaded as a live object would.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        CountLiveObject(lock ? 1 : -1);
        return S_OK;
    }

private:
    LONG count_ = 1;
    int32_t row_;
};
}

HRESULT CreateObjectByIndex(IUnknown* outer, int32_t row, void** out, REFIID riid) {
    *out = nullptr;
    HRESULT started = StartEngine();
    if (FAILED(started)) return started;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return E_INVALIDARG;
    CreateFunction create = HeadOf(ObjectTable[row]).create;
    if (!create) return E_NOTIMPL;   // a class of the table this build does not make yet
    IUnknown* inner = create(outer);
    if (!inner) return E_OUTOFMEMORY;
    if (outer) {
        *out = inner;
        return S_OK;
    }
    HRESULT answer = inner->QueryInterface(riid, out);
    inner->Release();
    return answer;
}

IClassFactory* NewTableClassFactory(int32_t row) { return new (std::nothrow) TableClassFactory(row); }

}
