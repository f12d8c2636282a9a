// The Application object: the one object of the server's class. It registers an
// application component as the environment's service 7, answers the dual interface
// `KV` through the type library's description, and raises every member failure as the
// exception of Invoke.
#pragma once
#include <string>
#include <vector>
#include "ComObjectBase.h"
#include "Identifiers.h"
#include "kv/KvComponent.h"

class CompDesc;
class KvFactory;
class ProjectCache;

namespace kvapplic {
class Application;

// The component the environment knows the Application object by (service 7). Its
// references are the Application object's.
class ApplicationComponent : public KvComponent {
public:
    explicit ApplicationComponent(Application* owner) : owner_(owner) {}
    int32_t AddRef() override;
    int32_t Release() override;
    virtual KvStatus Reserved27() { return KvOk; }                 // 27
    virtual Application* GetApplication() { return owner_; }      // 28

private:
    Application* owner_;
};

class Application final : public kvole::ComObjectBase {
public:
    // The process's Application object with one reference: the one registered in the
    // environment when there is one, else a new one that starts or joins the environment.
    static HRESULT Obtain(Application** out);
    ~Application() override;

    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    ProjectCache* Environment() const;

    // The members of `KV`.
    IDispatch* Components();
    IDispatch* LoadProject(BSTR projectName);
    IDispatch* LoadComponent(BSTR componentName);
    IDispatch* CreateConnectObject(BSTR componentName);
    IDispatch* CreateRefConnectObject(BSTR componentName);
    IDispatch* CreateParameterObject(BSTR componentName, BSTR methodName, BSTR parameterName);

    // Records a member failure: the environment's first error when asked for and there is
    // one, else the server's own text `id`. Always answers null, the member's result.
    IDispatch* RecordError(bool takeEnvironmentError, unsigned id);
    // An environment component wrapped as an automation object, or null with the
    // failure recorded.
    IDispatch* WrapComponent(KvComponent* component);

private:
    Application();
    void AddRefThis() { ControllingUnknown()->AddRef(); }
    HRESULT Start();
    HRESULT LoadTypeInformation();
    bool TakeEnvironmentError();
    void SetException(int32_t code, const std::string& description);
    // The members that name a component first empty the environment's error list and take
    // their argument as ANSI text; a refused argument is recorded with `id`.
    bool BeginMember(BSTR argument, std::string* text, unsigned id);
    bool ClassWithoutDescription(const std::string& name);
    // The connect and parameter objects (RemoteObjects.cpp).
    IDispatch* ConnectObject(BSTR componentName, bool askServer);
    CompDesc* ConnectionOf(CompDesc* described, bool askServer);
    CompDesc* AskServer(CompDesc* reference, int16_t kind, const std::vector<std::string>& texts);
    CompDesc* ParameterDescriptionOf(CompDesc* described, const std::string& method, const std::string& parameter);

    HRESULT GetTypeInfo(UINT index, ITypeInfo** out);
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* out);
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);

    struct Dispatch final : public KV {
        explicit Dispatch(Application* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* out) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* out) override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                         EXCEPINFO* exception, UINT* argError) override;
        IDispatch* STDMETHODCALLTYPE get_Components() override { return owner->Components(); }
        IDispatch* STDMETHODCALLTYPE LoadProject(BSTR name) override { return owner->LoadProject(name); }
        IDispatch* STDMETHODCALLTYPE LoadComponent(BSTR name) override { return owner->LoadComponent(name); }
        IDispatch* STDMETHODCALLTYPE CreateConnectObject(BSTR name) override { return owner->CreateConnectObject(name); }
        IDispatch* STDMETHODCALLTYPE CreateRefConnectObject(BSTR name) override {
            return owner->CreateRefConnectObject(name);
        }
        IDispatch* STDMETHODCALLTYPE CreateParameterObject(BSTR name, BSTR method, BSTR parameter) override {
            return owner->CreateParameterObject(name, method, parameter);
        }
        Application* owner;
    };

    struct ErrorSupport final : public ISupportErrorInfo {
        explicit ErrorSupport(Application* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
            return IsEqualIID(riid, IID__IKV) ? S_OK : S_FALSE;
        }
        Application* owner;
    };

    Dispatch dispatch_{this};
    ApplicationComponent component_{this};
    ErrorSupport errorSupport_{this};
    EXCEPINFO exception_{};
    bool errorPending_ = false;
    BSTR sourceName_ = nullptr;
    KvObject* errors_ = nullptr;
    ITypeInfo* typeInfo_ = nullptr;     // what GetTypeInfo hands out
    ITypeInfo* vtableInfo_ = nullptr;   // the interface part of `KV`, which DispInvoke calls through
    bool registered_ = false;
};
}
