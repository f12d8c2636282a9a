/*
 * Keeps an object's own reference count apart from the identity its callers see, and counts live
 * objects for the whole library. Without an outer unknown the inner one is also the controlling
 * one; with an outer, the inner still holds the object's own count. The last release of the inner
 * unknown deletes the owner; its destructor lowers the live count, and the virtual base then
 * releases the environment links.
 */
#include "ComObjectBase.h"

namespace kvole {
namespace {
LONG liveObjects = 0;

void ReleaseLink(KvObject*& link) {
    if (link) link->Release();
    link = nullptr;
}
}

// Swapping 0 for 0 changes nothing, so the call serves as an atomic read.
LONG LiveObjectCount() { return InterlockedCompareExchange(&liveObjects, 0, 0); }
void CountLiveObject(LONG delta) { InterlockedExchangeAdd(&liveObjects, delta); }

EngineContext::~EngineContext() {
    ReleaseLink(instance);
    ReleaseLink(commonUI);
    ReleaseLink(environment);
    ReleaseLink(loader);
}

ComObjectBase::ComObjectBase(IUnknown* outer, void* objectInterface)
    : controlling_(outer ? outer : &inner_), objectInterface_(objectInterface) {
    CountLiveObject(1);
}

ComObjectBase::~ComObjectBase() { CountLiveObject(-1); }

HRESULT ComObjectBase::InternalQueryInterface(REFIID, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

KvObject* ComObjectBase::GetHostedInstance() {
    if (instance) instance->AddRef();
    return instance;
}

HRESULT ComObjectBase::Inner::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown)) {
        *out = this;
        AddRef();
        return S_OK;
    }
    return owner_->InternalQueryInterface(riid, out);
}

// An object handed out by the automation server keeps the application object alive for
// as long as it lives itself, reference for reference.
ULONG ComObjectBase::Inner::AddRef() {
    if (owner_->application) owner_->application->AddRef();
    return static_cast<ULONG>(InterlockedIncrement(&count));
}

ULONG ComObjectBase::Inner::Release() {
    // Read before the decrement: once the count has dropped, a release on another thread may
    // delete the owner and this field with it.
    KvObject* application = owner_->application;
    LONG left = InterlockedDecrement(&count);
    if (application) application->Release();
    if (left == 0) delete owner_;
    return static_cast<ULONG>(left);
}

}
