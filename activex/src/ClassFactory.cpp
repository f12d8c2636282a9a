// The class factory of a row of the object table, and creating a row's object.
#include <new>
#include "ClassFactoryBase.h"
#include "ComObjectBase.h"
#include "EngineStart.h"
#include "ObjectTable.h"

namespace kvole {
namespace {
class TableClassFactory final : public ClassFactoryBase {
public:
    explicit TableClassFactory(int32_t row) : ClassFactoryBase(CountLiveObject), row_(row) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_INVALIDARG;
        return CreateObjectByIndex(outer, row_, out, riid);
    }

private:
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
