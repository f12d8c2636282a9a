// The reference count of KvForm's small COM helpers (container object, item container,
// enumerator, in-place frame interface): AddRef, Release that deletes at 0, and the
// QueryInterface answer "this object, for any of these interfaces".
#pragma once
#include <windows.h>
#include <initializer_list>

namespace formcomp {

template <typename Interface>
class CountedObject : public Interface {
public:
    CountedObject() = default;
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refCount_)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG count = InterlockedDecrement(&refCount_);
        if (count == 0) delete this;
        return ULONG(count);
    }

protected:
    virtual ~CountedObject() = default;

    // The object itself with a reference for IUnknown and the interfaces named; else
    // E_NOINTERFACE with a null pointer.
    HRESULT AnswerFor(REFIID iid, void** out, std::initializer_list<const IID*> interfaces) {
        if (!out) return E_POINTER;
        *out = nullptr;
        bool known = iid == IID_IUnknown;
        for (const IID* candidate : interfaces) known = known || iid == *candidate;
        if (!known) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

private:
    LONG refCount_ = 1;
};

}  // namespace formcomp
