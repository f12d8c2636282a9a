/*
 * Finds or makes automation objects and hands each back as an IDispatch pointer that the caller
 * must release. CreateOleObject and GetOleObject first pass through Usable, which checks the
 * instance, asks the host and only then starts OLE. They then take one of the routes: a new
 * instance, the running object, a moniker bound to a file, or a new instance that loads the file.
 * Most steps hand on a single reference, which QueryReleasing trades for the wanted interface.
 */
#include "OleObjects.h"
#include "BuiltinSupport.h"
#include "Context.h"
#include "Instance.h"
#include "DataTypes.h"
#include "OleErrors.h"
#include "OleLibrary.h"
#include "OleRetry.h"
#include "OleText.h"
#include "kvvb.h"

namespace ole {

namespace {

// The class of a ProgID; false (429 with "bad object class" stored) when it has none.
bool ClassOfProgId(zelContext* context, const std::string& progId, CLSID* clsid) {
    std::wstring wide;
    // A name that WideName refuses and a ProgID that is not registered end in the same error; the
    // lookup's own HRESULT is dropped and S_OK passed instead.
    if (!WideName(progId, kNameCharacters, &wide) || FAILED(CLSIDFromProgID(wide.c_str(), clsid))) {
        RaiseOleError(context, kErrCreationFailed, kTextBadClass, S_OK);
        return false;
    }
    return true;
}

// The object's interface `iid`, releasing the object; null with 429 stored on failure.
template <class Interface>
Interface* QueryReleasing(zelContext* context, IUnknown* object, REFIID iid, uint32_t failureText) {
    Interface* out = nullptr;
    HRESULT hr = RetryWhileRejected([&] { return object->QueryInterface(iid, reinterpret_cast<void**>(&out)); });
    // The incoming reference ends here on success and failure alike, so callers must not touch
    // `object` afterwards. On success the new interface keeps the object alive.
    object->Release();
    if (FAILED(hr)) {
        RaiseOleError(context, kErrCreationFailed, failureText, hr);
        return nullptr;
    }
    return out;
}

IUnknown* CreateInstance(zelContext* context, const CLSID& clsid) {
    IUnknown* object = nullptr;
    HRESULT hr = RetryWhileRejected([&] {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&object));
    });
    if (FAILED(hr)) {
        RaiseOleError(context, kErrCreationFailed, 0, hr);
        return nullptr;
    }
    return object;
}

bool Allowed(zelContext* context, int32_t code) { return ZelDoSecurityCallBack(context, code) != 0; }

IDispatch* CreateFromProgId(zelContext* context, const std::string& progId) {
    CLSID clsid;
    if (!ClassOfProgId(context, progId, &clsid)) return nullptr;
    IUnknown* object = CreateInstance(context, clsid);
    return object ? QueryReleasing<IDispatch>(context, object, IID_IDispatch, kTextNoAutomation) : nullptr;
}

// OLE must be on for the instance, and the host must allow automation.
bool Usable(zelContext* context) {
    auto* instance = context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
    // A status of 0 also proves that `instance` is not null, which the StartOle call relies on.
    // The order matters: when the host refuses automation, OLE is not started.
    if (int16_t status = RequireOle(instance)) {
        StoreErrorText(context, status, nullptr);
        return false;
    }
    if (!Allowed(context, kSecurityAutomation)) return false;
    StartOle(instance->ole);
    return true;
}

IDispatch* RunningObject(zelContext* context, const std::string& progId) {
    CLSID clsid;
    if (!ClassOfProgId(context, progId, &clsid)) return nullptr;
    auto* instance = context ? context->GetInstance() : nullptr;
    // With this flag set a new object is made even if one is running. The ProgID is resolved
    // before the test, so a bad one gives the same error either way.
    if (instance && (ZelGetInstanceFlags(reinterpret_cast<ZEL_INSTANCE>(instance)) & kFlagCreateForGetObject))
        return CreateFromProgId(context, progId);
    IUnknown* running = nullptr;
    HRESULT hr = GetActiveObject(clsid, nullptr, &running);
    if (FAILED(hr)) {
        RaiseOleError(context, kErrCreationFailed, 0, hr);
        return nullptr;
    }
    return QueryReleasing<IDispatch>(context, running, IID_IDispatch, kTextNoAutomation);
}

// `hr` carries the first failure past the later steps: when the path cannot be parsed, binding is
// skipped and the bind context is still released. IDispatch is requested in the bind itself, so an
// object without it fails with the bind's HRESULT and not with kTextNoAutomation.
IDispatch* BindFile(zelContext* context, const std::wstring& path) {
    IBindCtx* bindContext = nullptr;
    HRESULT hr = CreateBindCtx(0, &bindContext);
    IMoniker* moniker = nullptr;
    ULONG eaten = 0;
    if (SUCCEEDED(hr)) hr = MkParseDisplayName(bindContext, path.c_str(), &eaten, &moniker);
    IDispatch* object = nullptr;
    if (SUCCEEDED(hr))
        hr = RetryWhileRejected([&] { return BindMoniker(moniker, 0, IID_IDispatch, reinterpret_cast<void**>(&object)); });
    if (moniker) moniker->Release();
    if (bindContext) bindContext->Release();
    if (FAILED(hr)) {
        RaiseOleError(context, kErrCreationFailed, 0, hr);
        return nullptr;
    }
    return object;
}

// One reference passes through the steps: IUnknown from creation, IPersistFile for loading, then
// IDispatch for the caller. A class that cannot load files fails at the second step, before the
// path is used.
IDispatch* LoadFileInto(zelContext* context, const std::wstring& path, const std::string& progId) {
    CLSID clsid;
    if (!ClassOfProgId(context, progId, &clsid)) return nullptr;
    IUnknown* object = CreateInstance(context, clsid);
    auto* file = object ? QueryReleasing<IPersistFile>(context, object, IID_IPersistFile, 0) : nullptr;
    if (!file) return nullptr;
    HRESULT hr = file->Load(path.c_str(), 0);
    if (FAILED(hr)) {
        // The final QueryReleasing is not reached on this way, so the reference must be given back
        // here.
        file->Release();
        RaiseOleError(context, kErrCreationFailed, 0, hr);
        return nullptr;
    }
    return QueryReleasing<IDispatch>(context, file, IID_IDispatch, kTextNoAutomation);
}

}  // namespace

IDispatch* CreateOleObject(zelContext* context, const std::string& progId) {
    return Usable(context) ? CreateFromProgId(context, progId) : nullptr;
}

// The two texts choose the route. A class alone gives the running object, a path alone the object
// its moniker names, both together a new object of the class that loads the file, and neither an
// error.
IDispatch* GetOleObject(zelContext* context, const std::string& path, const std::string& progId) {
    if (!Usable(context)) return nullptr;
    std::wstring widePath;
    // The path is converted before the host is asked about reading files, so an unusable name is
    // reported without that second callback.
    if (!path.empty() && !WideName(path, kNameCharacters, &widePath)) {
        RaiseOleError(context, kErrCreationFailed, kTextBadFileName, S_OK);
        return nullptr;
    }
    if (path.empty()) {
        if (progId.empty()) {
            RaiseOleError(context, kErrCreationFailed, kTextBadClass, S_OK);
            return nullptr;
        }
        return RunningObject(context, progId);
    }
    // Binding a file starts its server and reads the file.
    if (!Allowed(context, kSecurityReadFiles)) return nullptr;
    return progId.empty() ? BindFile(context, widePath) : LoadFileInto(context, widePath, progId);
}

}  // namespace ole
