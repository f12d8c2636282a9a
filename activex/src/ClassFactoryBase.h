// The common part of this library's class factories and those of the servers that share
// its COM object base: identity, a reference count that deletes the factory, and server
// locks counted by the module's own counter. A factory says only how it creates.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace kvole {

class ClassFactoryBase : public IClassFactory {
public:
    // `countLock` counts a server lock as a live object of the module that serves it.
    explicit ClassFactoryBase(void (*countLock)(LONG)) : countLock_(countLock) {}
    virtual ~ClassFactoryBase() = default;
    ClassFactoryBase(const ClassFactoryBase&) = delete;
    ClassFactoryBase& operator=(const ClassFactoryBase&) = delete;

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
    // A lock keeps the module loaded as a live object would.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        countLock_(lock ? 1 : -1);
        return S_OK;
    }

private:
    LONG count_ = 1;
    void (*countLock_)(LONG);
};

}
