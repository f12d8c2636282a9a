// The event sink connected to an OLE control's default source interface, and the
// type-information routines that find that interface.
#pragma once
#include "Tenant.h"

class EventSink : public IDispatch {
public:
    explicit EventSink(Tenant* tenant) : tenant_(tenant) {}
    virtual ~EventSink() = default;
    void setTenant(Tenant* tenant) { tenant_ = tenant; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return tenant_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return tenant_->Release(); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO*, UINT*) override;

private:
    Tenant* tenant_;
};

// Each answers 1 on success, 0 on failure, and releases what it took on the way.
int AdviseConnection(IUnknown* object, REFIID iid, IUnknown* sink, DWORD* cookie);
int UnadviseConnection(IUnknown* object, REFIID iid, DWORD cookie);
int GetClassTypeInfo(IUnknown* object, ITypeInfo** out);
int GetDefaultSourceTypeInfo(IUnknown* object, ITypeInfo** out);
int GetEventInterfaceId(IUnknown* object, IID* out);
// The number of parameters of the event `member` of the control's source interface, or -1.
int EventParameterCount(IUnknown* object, DISPID member);
