// The base of every COM object of this library: aggregation (a private inner unknown
// and a controlling unknown), the library's live-object count, and the shared block of
// links to the component environment.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "kv/KvObject.h"

namespace kvole {

// Releases the interface a field holds and clears the field.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

// The links of one object to the component environment. Every class of an object's chain
// derives from it virtually, so it exists once however deep the derivation.
struct EngineContext {
    EngineContext() = default;
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;
    // Released in this order once every other destructor of the object has run; the
    // application object's references follow the object's and are not owned here.
    virtual ~EngineContext();

    KvObject* loader = nullptr;        // the environment's Loader, or the one this object made
    KvObject* environment = nullptr;   // the project cache (service 0)
    KvObject* commonUI = nullptr;      // service 10
    KvObject* application = nullptr;   // the automation application object (service 7)
    KvObject* instance = nullptr;      // the hosted component
};

// The library-wide count of live objects and server locks that DllCanUnloadNow reads.
LONG LiveObjectCount();
void CountLiveObject(LONG delta);

class ComObjectBase : public virtual EngineContext {
public:
    ComObjectBase(IUnknown* outer, void* objectInterface);
    virtual ~ComObjectBase();
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    // The interfaces this object answers besides IUnknown; the base answers none.
    virtual HRESULT InternalQueryInterface(REFIID riid, void** out);

    IUnknown* ControllingUnknown() const { return controlling_; }
    IUnknown* InnerUnknown() { return &inner_; }
    void* ObjectInterface() const { return objectInterface_; }
    // The hosted instance with one reference added, or null.
    KvObject* GetHostedInstance();

protected:
    void SetObjectInterface(void* objectInterface) { objectInterface_ = objectInterface; }

private:
    // The object's own IUnknown: the only one that counts the object itself.
    class Inner final : public IUnknown {
    public:
        explicit Inner(ComObjectBase* owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        LONG count = 1;

    private:
        ComObjectBase* owner_;
    };

    IUnknown* controlling_;
    void* objectInterface_;
    Inner inner_{this};
};

// Every interface part of an object delegates its IUnknown to the controlling unknown.
#define KVOLE_DELEGATE_IUNKNOWN(owner)                                                          \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {                \
        return (owner)->ControllingUnknown()->QueryInterface(riid, out);                        \
    }                                                                                           \
    ULONG STDMETHODCALLTYPE AddRef() override { return (owner)->ControllingUnknown()->AddRef(); } \
    ULONG STDMETHODCALLTYPE Release() override { return (owner)->ControllingUnknown()->Release(); }

}
