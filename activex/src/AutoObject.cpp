/*
 * Answers IDispatch for objects that carry a hosted component, from two sources: the registered
 * type library describes the object's own interface, and DISPIDs from FirstMemberDispid on go to
 * the dynamic half, which uses the description made by BindComponent. SetComponent must have bound
 * a component before there is such a description or an error object. A failure is first moved into
 * exception_, by FillExceptionInfo or RecordFailureText, and then delivered by ReportFailure. The
 * loaded type info belongs to the row in the object table and is shared by its objects through a
 * user count.
 */
#include "AutoObject.h"
#include <mutex>
#include <map>
#include "Identifiers.h"
#include "ObjectTable.h"
#include "RecordedError.h"
#include "Registration.h"
#include "TextConversion.h"
#include "ThreadErrorInfo.h"
#include "kv/ErrorList.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
// The interfaces of the live automation objects, so an interface handed back by a client
// is known to be ours before it is used as one.
std::mutex liveLock;
// Keyed by the address of the object's own interface. The map is built on first use, and callers
// hold liveLock for as long as they use it.
std::map<void*, AutoObject*>& LiveInterfaces() {
    static std::map<void*, AutoObject*> interfaces;
    return interfaces;
}

// Whether the instance's link description carries an attribute named "DII": such a
// component resolves member names itself and takes every argument as a variant.
bool LinkAsksForOwnNames(Instance* instance) {
    // Only the presence of the attribute counts; its value is not read. Both the link and the
    // attribute come with a reference that is released here.
    CompDesc* link = nullptr;
    if (instance->GetLink(&link, nullptr) != KvOk || !link) return false;
    KvComponent* marker = nullptr;
    bool found = link->GetAttributeByName("DII", &marker, 0) == KvOk && marker;
    if (marker) marker->Release();
    link->Release();
    return found;
}

// The text of a component error string, or "".
std::string TextOf(KvStringBase* text) {
    char* value = nullptr;
    return text && text->GetText(&value) == KvOk && value ? std::string(value) : std::string();
}
}

AutoObject::AutoObject(IUnknown* outer, void* objectInterface, int32_t objectIndex)
    : ComObjectBase(outer, objectInterface), objectIndex_(objectIndex) {
    std::lock_guard<std::mutex> hold(liveLock);
    // Only the address is recorded; the interface object may be a member of a derived class that
    // is not constructed yet, so it must not be called here.
    LiveInterfaces()[objectInterface] = this;
}

AutoObject::~AutoObject() {
    {
        // The entry goes first, so FromUnknown cannot find an object that is being torn down. The
        // lock ends with this block and is not held during the releases below.
        std::lock_guard<std::mutex> hold(liveLock);
        LiveInterfaces().erase(ObjectInterface());
    }
    AutomationInfo* info = AutomationOf(objectIndex_);
    // The count is lowered only by an object that raised it, as typeInfoLoaded_ is tested first.
    // With two such objects it goes from 2 to 1 and then to 0, where the shared type info is
    // released and cleared for a later load.
    if (typeInfoLoaded_ && info && --info->typeInfoUsers == 0 && info->typeInfo) {
        info->typeInfo->Release();
        info->typeInfo = nullptr;
    }
    typeInfo_.reset();
    ClearException();
    if (errorObject_) errorObject_->Release();
}

// Any object may answer the query for IID_IKvOle, so the pointer is used only as a key and the map
// decides whether it is one of ours. The reference is given back at once: the result is borrowed
// and lives only as long as the caller's own reference keeps it alive.
AutoObject* AutoObject::FromUnknown(IUnknown* unknown) {
    void* own = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IKvOle, &own)) || !own) return nullptr;
    static_cast<IUnknown*>(own)->Release();
    std::lock_guard<std::mutex> hold(liveLock);
    auto found = LiveInterfaces().find(own);
    return found == LiveInterfaces().end() ? nullptr : found->second;
}

HRESULT AutoObject::InternalQueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IDispatch)) {
        *out = ObjectInterface();
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    return ComObjectBase::InternalQueryInterface(riid, out);
}

HRESULT AutoObject::GetTypeInfoCount(UINT* out) {
    if (!out) return E_INVALIDARG;
    *out = 1;
    return S_OK;
}

HMODULE AutoObject::GetResourceModule() { return ModuleHandle(); }

// Fills the row's shared type info on first need and counts this object as one user. The
// registered library is tried first and the module's own file second, so an unregistered library
// can still be described.
HRESULT AutoObject::LoadTypeInfo() {
    AutomationInfo* info = AutomationOf(objectIndex_);
    if (!info) return E_FAIL;
    if (!info->typeInfo) {
        ITypeLib* library = nullptr;
        HRESULT result = LoadRegTypeLib(LibId, static_cast<WORD>(info->version), 0, LibraryLocale, &library);
        if (FAILED(result)) {
            char path[MAX_PATH * 4];
            DWORD length = GetModuleFileNameA(GetResourceModule(), path, sizeof path);
            // A length equal to the buffer size means that the path was cut, and a cut path could
            // name another file.
            if (length == 0 || length >= sizeof path) return E_FAIL;
            result = LoadTypeLib(WideText(path).get(), &library);
            if (FAILED(result)) return result;
        }
        ITypeInfo* dual = nullptr;
        ITypeInfo* dispatch = nullptr;
        HREFTYPE reference = 0;
        result = library->GetTypeInfoOfGuid(*info->dispatchIID, &dual);
        // For a dual interface, index -1 leads from one of its two descriptions, dispatch or
        // vtable, to the other; it is that partner which is stored in the row.
        if (SUCCEEDED(result)) result = dual->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference);
        if (SUCCEEDED(result)) result = dual->GetRefTypeInfo(reference, &dispatch);
        if (dual) dual->Release();
        library->Release();
        if (FAILED(result)) return result;
        info->typeInfo = dispatch;
    }
    // An object counts itself once however often this runs, to match the single decrement in the
    // destructor.
    if (!typeInfoLoaded_) {
        ++info->typeInfoUsers;
        typeInfoLoaded_ = true;
    }
    return S_OK;
}

HRESULT AutoObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    if (index != 0) return DISP_E_BADINDEX;
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT result = LoadTypeInfo();
    if (FAILED(result)) return result;
    *out = AutomationOf(objectIndex_)->typeInfo;
    (*out)->AddRef();
    return S_OK;
}

HRESULT AutoObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* out) {
    if (!IsEqualIID(riid, IID_NULL)) return E_INVALIDARG;
    ITypeInfo* own = nullptr;
    // The object's own members win over the component's: the dynamic lookup is asked only when the
    // type library does not know the names or cannot be loaded.
    if (SUCCEEDED(GetTypeInfo(0, lcid, &own))) {
        HRESULT result = own->GetIDsOfNames(names, count, out);
        own->Release();
        if (SUCCEEDED(result)) return result;
    }
    return DynamicGetIDsOfNames(riid, names, count, lcid, out);
}

HRESULT AutoObject::Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) {
    if (!IsEqualIID(riid, IID_NULL)) return E_INVALIDARG;
    // Errors left by an earlier call are dropped from the thread and from the component's list, so
    // that a failure reported after this call is its own.
    SetErrorInfo(0, nullptr);
    if (errorObject_) errorObject_->Clear();
    if (dispid >= FirstMemberDispid) return DynamicInvoke(dispid, riid, lcid, flags, params, result, exception, argError);
    ITypeInfo* own = nullptr;
    HRESULT answer = GetTypeInfo(0, lcid, &own);
    if (FAILED(answer)) return answer;
    // The type info unpacks the arguments and calls the matching method on the object's interface,
    // so a late-bound call runs the same code as a direct one.
    answer = own->Invoke(ObjectInterface(), dispid, flags, params, result, exception, argError);
    own->Release();
    return answer;
}

HRESULT AutoObject::InterfaceSupportsErrorInfo(REFIID riid) {
    AutomationInfo* info = AutomationOf(objectIndex_);
    return info && IsEqualIID(riid, *info->dispatchIID) ? S_OK : S_FALSE;
}

KvStatus AutoObject::SetComponent(KvObject* component) {
    if (!component) return KvFail;
    // The new reference is taken before the old one is dropped: when the same component is set
    // again, releasing first could destroy it.
    component->AddRef();
    if (instance) instance->Release();
    instance = component;
    return BindComponent();
}

KvStatus AutoObject::BindComponent() {
    // Everything derived from the previous component is dropped before the checks, so a failed
    // bind does not leave its description in use.
    typeInfo_.reset();
    dii_ = false;
    if (errorObject_) errorObject_->Release();
    errorObject_ = nullptr;
    if (!instance || !environment) return KvFail;
    KvComponent* description = nullptr;
    KvStatus status = static_cast<Instance*>(instance)->GetAttached(&description, AttachBuild);
    // A call that succeeds without delivering a description is turned into KvFail.
    if (status != KvOk || !description) return status != KvOk ? status : KvFail;
    KvObject* errors = nullptr;
    status = static_cast<ProjectCache*>(environment)->GetSharedObject(ServiceErrorInfo, &errors);
    errorObject_ = static_cast<ErrorList*>(errors);
    if (status == KvOk && errorObject_) dii_ = LinkAsksForOwnNames(static_cast<Instance*>(instance));
    if (status == KvOk && errorObject_) {
        auto built = std::make_unique<ComponentTypeInfo>(static_cast<ProjectCache*>(environment),
                                                         static_cast<CompDesc*>(description));
        status = built->Build();
        // The description is published only after Build has succeeded, so DispatchInfo answers
        // either a complete one or null.
        if (status == KvOk) typeInfo_ = std::move(built);
    } else if (status == KvOk) {
        status = KvFail;
    }
    description->Release();
    if (status != KvOk && errorObject_) {
        errorObject_->Release();
        errorObject_ = nullptr;
    }
    return status;
}

// SysFreeString accepts null, so a partly filled record can be cleared. Zeroing it afterwards
// keeps a second call from freeing the same strings again.
void AutoObject::ClearException() {
    SysFreeString(exception_.bstrSource);
    SysFreeString(exception_.bstrDescription);
    SysFreeString(exception_.bstrHelpFile);
    exception_ = {};
    exceptionPending_ = false;
}

// The old record is cleared first, so an answer of 0 also means that nothing is pending and the
// caller may record a text of its own.
int AutoObject::FillExceptionInfo(int flag) {
    ClearException();
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    if (!flag || !errorObject_ || errorObject_->GetFirstError(&code, &message, &source) != KvOk) return 0;
    // The environment's error number travels as a control-facility failure code, which
    // script clients show as the number itself (Err.Number); 440 stands for none given.
    const int32_t number = code ? code : 440;
    // Error 1234 becomes 0x800A04D2 and a missing code, taken as 440, becomes 0x800A01B8. Negative
    // numbers and those above 65535 do not fit the 16-bit code field and pass unchanged.
    exception_.scode = number > 0 && number <= 0xFFFF ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number) : number;
    exception_.bstrDescription = SysAllocString(WideText(TextOf(message).c_str()).get());
    exception_.bstrSource = SysAllocString(WideText(TextOf(source).c_str()).get());
    exceptionPending_ = true;
    if (message) message->Release();
    if (source) source->Release();
    // The list is emptied once its first error has been taken over, so the same error is not
    // reported a second time.
    errorObject_->Clear();
    return 1;
}

void AutoObject::RecordOwnFailure(UINT textId, const char* argument) { RecordFailureText(OwnText(textId, argument)); }

void AutoObject::RecordFailureText(const std::string& text) {
    ClearException();
    // An empty text leaves nothing pending, and ReportFailure then answers the plain code it was
    // given.
    if (text.empty()) return;
    exception_.scode = E_FAIL;
    exception_.bstrDescription = SysAllocString(WideText(text.c_str()).get());
    exception_.bstrSource = SysAllocString(L"Elvane");
    exceptionPending_ = true;
}

// The component's text reaches the client both ways a client may look for it: the
// EXCEPINFO of the call and the thread's error object.
HRESULT AutoObject::ReportFailure(HRESULT code, EXCEPINFO* exception) {
    if (!exceptionPending_) return code;
    AutomationInfo* info = AutomationOf(objectIndex_);
    SetThreadErrorInfo(exception_.bstrDescription, exception_.bstrSource, info ? info->dispatchIID : nullptr);
    // A caller without an EXCEPINFO still gets the text through the thread's error object set
    // above, together with its own code instead of DISP_E_EXCEPTION.
    if (!exception) return code;
    *exception = {};
    exception->scode = exception_.scode;
    // The caller frees the strings in its EXCEPINFO, so it gets copies; the record keeps its own
    // for ClearException to free.
    exception->bstrDescription = SysAllocString(exception_.bstrDescription);
    exception->bstrSource = SysAllocString(exception_.bstrSource);
    if (info && info->helpFile) exception->bstrHelpFile = SysAllocString(WideText(info->helpFile).get());
    return DISP_E_EXCEPTION;
}

}
