// The automation base of every object of this library that carries a hosted component:
// IDispatch for the object's own interface from the registered type library, and for
// DISPIDs from 1000 on, calls of the hosted component's generic Invoke built from its
// run-time dispatch description.
#pragma once
#include <memory>
#include "ComObjectBase.h"
#include "ComponentTypeInfo.h"

class ErrorList;

namespace kvole {

class AutoObject : public ComObjectBase {
public:
    AutoObject(IUnknown* outer, void* objectInterface, int32_t objectIndex);
    ~AutoObject() override;

    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    virtual HRESULT GetTypeInfoCount(UINT* out);
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out);
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* out);
    virtual HRESULT Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError);
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid);
    virtual HMODULE GetResourceModule();
    virtual HRESULT DynamicGetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* out);
    virtual HRESULT DynamicInvoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argError);
    // Moves the thread's first component error into the exception record; 1 when one was there.
    virtual int FillExceptionInfo(int flag);

    // Hosts `component` (one reference taken) and builds its dispatch description.
    KvStatus SetComponent(KvObject* component);
    // Builds the dispatch description of the hosted instance.
    KvStatus BindComponent();
    int32_t ObjectIndex() const { return objectIndex_; }
    const ComponentTypeInfo* DispatchInfo() const { return typeInfo_.get(); }

    // The object of this library behind an interface pointer, or null for a foreign one.
    static AutoObject* FromUnknown(IUnknown* unknown);

protected:
    // Hands the recorded failure to the caller's EXCEPINFO and to the thread's COM error
    // information, and answers DISP_E_EXCEPTION; `code` when nothing was recorded.
    HRESULT ReportFailure(HRESULT code, EXCEPINFO* exception);
    // Records the library's string `textId` (formatted with `argument`) as the failure.
    void RecordOwnFailure(UINT textId, const char* argument);
    // Records the text as the failure.
    void RecordFailureText(const std::string& text);
    static constexpr UINT NotFoundText = 100;

private:
    HRESULT LoadTypeInfo();
    // The component resolves the names (invoke kind 8) in its own way.
    HRESULT ResolveNamesByComponent(LPOLESTR* names, UINT count, LCID lcid, DISPID* out);
    void ClearException();

    int32_t objectIndex_;
    bool typeInfoLoaded_ = false;
    std::unique_ptr<ComponentTypeInfo> typeInfo_;
    bool dii_ = false;   // the hosted component resolves names itself (its link carries "DII")
    bool exceptionPending_ = false;
    EXCEPINFO exception_{};
    ErrorList* errorObject_ = nullptr;
};

}
