// The COM identity the library's OLE drop targets share: one reference count, and
// IDropTarget (with IUnknown) as the only interface. The last Release deletes the target.
#pragma once
#include <windows.h>
#include <ole2.h>

namespace formcomp {

class DropTargetBase : public IDropTarget {
public:
    DropTargetBase(const DropTargetBase&) = delete;
    DropTargetBase& operator=(const DropTargetBase&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IDropTarget) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refCount_)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG count = InterlockedDecrement(&refCount_);
        if (count == 0) delete this;
        return ULONG(count);
    }

protected:
    DropTargetBase() = default;
    virtual ~DropTargetBase() = default;

private:
    LONG refCount_ = 1;
};

}  // namespace formcomp
