/*
 * Starts or joins the process's environment, publishes an automation object in it and carries
 * late-bound calls from COM clients to that object's members. Obtain hands out the running object
 * or builds one through Start, which loads the type descriptions before it touches the
 * environment. Calls enter through Dispatch and run through DispInvoke; a member that fails leaves
 * its error in exception_ and sets errorPending_, which Invoke turns into DISP_E_EXCEPTION. The
 * destructor has to cope with a start that stopped at any step.
 */
#include "Application.h"
#include <new>
#include "ServerModule.h"
#include "ServerStrings.h"
#include "kv/ErrorList.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"
#include "kv/OleConversion.h"
#include "kv/ProjectCache.h"

namespace kvapplic {
namespace {
// The Application object serving the process's environment; one environment, one object.
Application* liveApplication = nullptr;

// A null string object, a failed read and a null text all give the empty string, which
// TakeEnvironmentError treats as no error.
std::string TextOf(KvStringBase* text) {
    char* chars = nullptr;
    return text && text->GetText(&chars) == KvOk && chars ? chars : "";
}

void ReleaseBoth(KvStringBase* message, KvStringBase* source) {
    if (message) message->Release();
    if (source) source->Release();
}

// SysFreeString accepts null, so a record never filled can be cleared too. Zeroing it afterwards
// keeps a second clear from freeing the same strings again.
void ClearException(EXCEPINFO* record) {
    SysFreeString(record->bstrSource);
    SysFreeString(record->bstrDescription);
    SysFreeString(record->bstrHelpFile);
    *record = EXCEPINFO{};
}
}

// The component has no count of its own: a reference the environment takes on it keeps the whole
// Application alive.
int32_t ApplicationComponent::AddRef() { return int32_t(owner_->ControllingUnknown()->AddRef()); }
int32_t ApplicationComponent::Release() { return int32_t(owner_->ControllingUnknown()->Release()); }

Application::Application() : kvole::ComObjectBase(nullptr, &dispatch_) {}

// An object whose start failed was never made liveApplication and may not have been registered.
// Both tests keep its end from wiping out the entry of another object that is still serving.
Application::~Application() {
    if (liveApplication == this) liveApplication = nullptr;
    if (registered_) Environment()->SetSharedObject(ServiceApplication, nullptr);
    SysFreeString(sourceName_);
    ClearException(&exception_);
    if (typeInfo_) typeInfo_->Release();
    if (vtableInfo_) vtableInfo_->Release();
    if (errors_) errors_->Release();
}

ProjectCache* Application::Environment() const { return static_cast<ProjectCache*>(environment); }

HRESULT Application::Obtain(Application** out) {
    *out = nullptr;
    KvFactory* factory = LoaderFactory();
    if (!factory) return E_FAIL;
    // The remembered pointer alone is not enough: the object is reused only if the environment's
    // cache still lists its component as the application service. Otherwise a new object is made,
    // which then takes over liveApplication.
    if (liveApplication) {
        KvObject* running = nullptr;
        KvObject* registered = nullptr;
        if (factory->GetService(ServiceCache, &running) == KvOk && running) {
            static_cast<ProjectCache*>(running)->GetSharedObject(ServiceApplication, &registered);
            running->Release();
        }
        // Comparing addresses is enough, since the component is a member of the Application and
        // shares its lifetime.
        bool ours = registered == &liveApplication->component_;
        if (ours) {
            *out = liveApplication;   // the lookup's reference is the caller's
            return S_OK;
        }
        // Something else holds the service; the reference the lookup gave is returned.
        if (registered) registered->Release();
    }
    auto* made = new (std::nothrow) Application();
    if (!made) return E_OUTOFMEMORY;
    HRESULT started = made->Start();
    if (FAILED(started)) {
        made->InnerUnknown()->Release();
        return started;
    }
    // Set only after a complete start, so a half-started object is never found by a later Obtain.
    liveApplication = made;
    *out = made;
    return S_OK;
}

// The source name comes first because every recorded exception copies it. The type information
// follows, so that a failure there leaves the environment alone. An early return needs no cleanup
// here, as the destructor tests what was reached.
HRESULT Application::Start() {
    sourceName_ = BstrFromAnsi(ServerText(TextSourceName).c_str());
    if (!sourceName_) return E_OUTOFMEMORY;
    HRESULT described = LoadTypeInformation();
    if (FAILED(described)) return described;
    KvFactory* factory = LoaderFactory();
    if (!factory) return E_FAIL;
    // A cache that is already there means a running environment, which is joined. Only without one
    // is a Loader created and initialised.
    if (factory->GetService(ServiceCache, &environment) == KvOk && environment) {
        Environment()->GetSharedObject(ServiceLoader, &loader);   // a joined environment may give none
    } else {
        environment = nullptr;
        if (factory->CreateInstance(nullptr, &loader) != KvOk || !loader) {
            loader = nullptr;
            ShowStartFailure(TextLoaderNotCreated);
            return E_FAIL;
        }
        KvComponent* cache = nullptr;
        // The order of the tests is the order of the calls: the cache is asked for only once Init
        // has succeeded.
        if (static_cast<Loader*>(loader)->Init(0, 1) != KvOk ||
            static_cast<Loader*>(loader)->GetProjectCache(&cache) != KvOk || !cache) {
            ShowStartFailure(TextLoaderInitError);
            return E_FAIL;
        }
        // The reference from GetProjectCache is kept in this member, so it is not released here.
        environment = cache;
    }
    if (Environment()->SetSharedObject(ServiceApplication, &component_) != KvOk) return E_FAIL;
    // Set only after the registration succeeded, as it tells the destructor to take the entry out
    // again.
    registered_ = true;
    if (Environment()->GetSharedObject(ServiceErrorInfo, &errors_) != KvOk || !errors_) return E_FAIL;
    return S_OK;
}

// DispInvoke calls through the interface part of the dual interface; clients asking for
// the type information get the dispatch description the library gives for `KV`.
HRESULT Application::LoadTypeInformation() {
    wchar_t path[MAX_PATH * 4] = L"";
    DWORD length = GetModuleFileNameW(ServerModule(), path, MAX_PATH * 4);
    // A returned length equal to the buffer size means a truncated path, which must not reach
    // LoadTypeLib.
    if (length == 0 || length >= MAX_PATH * 4) return E_FAIL;
    ITypeLib* library = nullptr;
    HRESULT answer = LoadTypeLib(path, &library);
    if (FAILED(answer)) return answer;
    answer = library->GetTypeInfoOfGuid(IID_KV, &typeInfo_);
    library->Release();
    if (FAILED(answer)) return answer;
    TYPEATTR* attributes = nullptr;
    answer = typeInfo_->GetTypeAttr(&attributes);
    if (FAILED(answer)) return answer;
    // The kind is copied out because the attributes may not be read after ReleaseTypeAttr.
    TYPEKIND kind = attributes->typekind;
    typeInfo_->ReleaseTypeAttr(attributes);
    if (kind != TKIND_DISPATCH) {
        // A plain interface description serves both roles. The extra reference is needed because
        // the destructor releases the two pointers separately.
        vtableInfo_ = typeInfo_;
        vtableInfo_->AddRef();
        return S_OK;
    }
    HREFTYPE interfacePart = 0;
    // For a dual interface, index -1 asks for the interface side of the dispatch description, the
    // form whose vtable DispInvoke can call.
    answer = typeInfo_->GetRefTypeOfImplType(-1, &interfacePart);
    return SUCCEEDED(answer) ? typeInfo_->GetRefTypeInfo(interfacePart, &vtableInfo_) : answer;
}

HRESULT Application::InternalQueryInterface(REFIID riid, void** out) {
    // IDispatch and KV share one pointer, as KV is the dual interface. Each answer given here adds
    // its own reference; other interfaces are left to the base class.
    if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_KV)) {
        *out = static_cast<KV*>(&dispatch_);
        AddRefThis();
        return S_OK;
    }
    if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
        *out = &errorSupport_;
        AddRefThis();
        return S_OK;
    }
    return ComObjectBase::InternalQueryInterface(riid, out);
}

HRESULT Application::GetTypeInfo(UINT index, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Index 0 is the only valid one, matching the count of 1 that GetTypeInfoCount reports.
    if (index != 0) return DISP_E_BADINDEX;
    typeInfo_->AddRef();
    *out = typeInfo_;
    return S_OK;
}

HRESULT Application::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* out) {
    // Names are resolved against the same description that Invoke passes to DispInvoke, so the ids
    // agree.
    return DispGetIDsOfNames(vtableInfo_, names, count, out);
}

HRESULT Application::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                            UINT* argError) {
    // Cleared before the call, so that an error left by an earlier member is not reported for this
    // one.
    errorPending_ = false;
    HRESULT answer = DispInvoke(static_cast<KV*>(&dispatch_), vtableInfo_, id, flags, params, result, exception,
                                argError);
    // A failing member just returns null, which DispInvoke sees as success; the flag is what tells
    // failure from an empty result. Errors of DispInvoke itself, such as a wrong argument count,
    // pass through unchanged.
    if (!errorPending_) return answer;
    if (exception) {
        *exception = EXCEPINFO{};
        exception->wCode = exception_.wCode;
        exception->scode = exception_.scode;
        // The caller frees the strings of its record, so it gets copies and exception_ keeps its
        // own.
        exception->bstrSource = SysAllocString(exception_.bstrSource);
        exception->bstrDescription = SysAllocString(exception_.bstrDescription);
    }
    return DISP_E_EXCEPTION;
}

// The error number travels as a control-facility failure code, as the control's
// automation objects send theirs: script clients show it as the number itself
// (VBScript's Err.Number, JScript's 0x800A0000 + number), where a record's 16-bit code
// alone reads as 0 in some. A code outside 1 to 65535 becomes E_FAIL.
void Application::SetException(int32_t code, const std::string& description) {
    // Code 1000 (0x3E8), for example, becomes 0x800A03E8, while 0 or 70000 becomes E_FAIL. The old
    // record is freed first, and the new one is complete before the COM error object is tried, so
    // a failure there still leaves Invoke its exception.
    ClearException(&exception_);
    exception_.scode = code > 0 && code <= 0xFFFF ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, code) : E_FAIL;
    exception_.bstrSource = SysAllocString(sourceName_);
    exception_.bstrDescription = BstrFromAnsi(description.c_str());
    errorPending_ = true;
    ICreateErrorInfo* created = nullptr;
    if (FAILED(CreateErrorInfo(&created))) return;
    created->SetGUID(IID_KV);
    created->SetSource(exception_.bstrSource);
    created->SetDescription(exception_.bstrDescription);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // Sets the thread's error object, which serves clients that call through the vtable and so
        // never get an EXCEPINFO. COM holds its own reference, so the local one is released next.
        SetErrorInfo(0, info);
        info->Release();
    }
    created->Release();
}

bool Application::TakeEnvironmentError() {
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    if (!errors_ || static_cast<ErrorList*>(errors_)->GetFirstError(&code, &message, &source) != KvOk) return false;
    // The text is copied before the two string objects are released.
    std::string text = TextOf(message);
    ReleaseBoth(message, source);
    // An error without text counts as none, so RecordError falls back to the server's own message.
    if (text.empty()) return false;
    SetException(code, text);
    return true;
}

// An id of 0 adds no text of its own: if the environment has no error either, errorPending_ stays
// false. LoadComponent relies on this to supply a more exact message itself.
IDispatch* Application::RecordError(bool takeEnvironmentError, unsigned id) {
    ClearException(&exception_);
    errorPending_ = false;
    if (takeEnvironmentError && TakeEnvironmentError()) return nullptr;
    if (id) SetException(int32_t(id), ServerText(id));
    return nullptr;
}

HRESULT STDMETHODCALLTYPE Application::Dispatch::GetTypeInfoCount(UINT* out) {
    if (!out) return E_POINTER;
    *out = 1;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE Application::Dispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    return owner->GetTypeInfo(index, out);
}
HRESULT STDMETHODCALLTYPE Application::Dispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                               DISPID* out) {
    return owner->GetIDsOfNames(names, count, out);
}
HRESULT STDMETHODCALLTYPE Application::Dispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                        VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    return owner->Invoke(id, flags, params, result, exception, argError);
}
}
