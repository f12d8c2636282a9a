// Creating a new object of a class and loading one from the tenant's storage: document
// objects through OLE's own helpers, OLE controls directly and through IPersistStorage.
#include <cstdio>
#include "Sites.h"

namespace {

// Runs the steps that differ between creating and loading a control: client site before
// or after the storage step, as the control asks, and a simple-frame site when it wants one.
HRESULT InitialiseControlObject(IUnknown* unknown, IOleClientSite* site, DWORD aspect, IStorage* storage, bool create,
                                IOleObject** out, bool* simpleFrame) {
    *out = nullptr;
    IOleObject* object = nullptr;
    HRESULT result = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    if (FAILED(result)) return result;
    // Zero stands if GetMiscStatus fails without writing: the site is then set after the storage
    // step and no simple frame is reported.
    DWORD misc = 0;
    result = object->GetMiscStatus(aspect, &misc);
    // Controls with this flag need the site, and the ambient properties behind it, already during
    // InitNew or Load.
    bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
    if (siteFirst) result = object->SetClientSite(site);
    IPersistStorage* persist = nullptr;
    result = unknown->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    if (SUCCEEDED(result)) {
        result = create ? persist->InitNew(storage) : persist->Load(storage);
        persist->Release();
    }
    // A failed load leaves a control that was not given its site first without one; a new control
    // gets it whatever the storage step returned.
    if (create || SUCCEEDED(result)) {
        *simpleFrame = (misc & OLEMISC_SIMPLEFRAME) != 0;
        if (!siteFirst) {
            HRESULT set = object->SetClientSite(site);
            if (create) result = set;
        }
    }
    *out = object;
    // The object is handed over even with a failure code. Only a failed query for IOleObject
    // leaves the out pointer null, and StartControl relies on that difference.
    return result;
}

}  // namespace

void Tenant::CheckIsControl(REFCLSID clsid) {
    LPOLESTR text = nullptr;
    // The prefix takes 6 characters, so the class text starts at key + 6. In braces it has 38
    // characters and a null, 45 bytes in all, which fits the 80.
    char key[80] = "CLSID\\";
    if (SUCCEEDED(StringFromCLSID(clsid, &text))) {
        WideCharToMultiByte(CP_ACP, 0, text, -1, key + 6, 64, nullptr, nullptr);
        CoTaskMemFree(text);
    }
    HKEY classKey = nullptr;
    // A class whose key can't be opened counts as a control, which makes the callers skip
    // OleCreate or OleLoad and go straight to StartControl.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key, &classKey) != ERROR_SUCCESS) {
        isControl_ = 1;
        return;
    }
    HKEY controlKey = nullptr;
    // The "Control" subkey marks a class as a control. Without it isControl_ keeps its earlier
    // value, as nothing here resets it.
    if (RegOpenKeyA(classKey, "Control", &controlKey) == ERROR_SUCCESS) {
        RegCloseKey(controlKey);
        isControl_ = 1;
    }
    RegCloseKey(classKey);
}

// An OLE control made from its class and initialised, new (its class written into its
// storage first) or from the storage it saved.
HRESULT Tenant::StartControl(REFCLSID clsid, DWORD aspect, bool isNew, IUnknown** out) {
    IStorage* storage = data_->objectStorage;
    IUnknown* unknown = nullptr;
    HRESULT result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&unknown));
    if (FAILED(result)) return result;
    // LoadObjectByClass later reads this class back to know what to create.
    if (isNew) WriteClassStg(storage, clsid);
    bool simpleFrame = false;
    IOleObject* object = nullptr;
    result = InitialiseControlObject(unknown, static_cast<IOleClientSite*>(clientSite_), aspect, storage, isNew, &object,
                                     &simpleFrame);
    // No IOleObject was obtained, so the only reference held is the one from CoCreateInstance.
    if (!object) {
        unknown->Release();
        return result;
    }
    if (simpleFrame && !simpleFrameSite_) simpleFrameSite_ = new TenantSimpleFrameSite(this);
    // Two references pass on here, one to oleObject_ and one to the caller, even if the result is
    // a failure.
    oleObject_ = object;
    *out = unknown;
    return result;
}

// The format must not be null: its aspect is read when the work passes to StartControl.
HRESULT Tenant::CreateObjectByClass(REFCLSID clsid, const FORMATETC* format, IUnknown** out) {
    *out = nullptr;
    CheckIsControl(clsid);
    IStorage* storage = data_->objectStorage;
    auto* site = static_cast<IOleClientSite*>(clientSite_);
    if (!isControl_) {
        IOleObject* object = nullptr;
        HRESULT result = OleCreate(clsid, IID_IOleObject, OLERENDER_DRAW, const_cast<FORMATETC*>(format), site, storage,
                                   reinterpret_cast<void**>(&object));
        if (result == S_OK && object) {
            oleObject_ = object;
            return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
        }
        // Any result other than S_OK, even another success code, drops the object and tries
        // StartControl on the same storage.
        if (object) object->Release();
    }
    return StartControl(clsid, format->dwAspect, true, out);
}

HRESULT Tenant::LoadObjectByClass(IUnknown** out) {
    *out = nullptr;
    IStorage* storage = data_->objectStorage;
    // Checked first, since reading the class needs a storage.
    if (!storage) return STG_E_FILENOTFOUND;
    CLSID clsid = CLSID_NULL;
    ReadClassStg(storage, &clsid);
    CheckIsControl(clsid);
    auto* site = static_cast<IOleClientSite*>(clientSite_);
    if (!isControl_) {
        IOleObject* object = nullptr;
        // OleLoad finds the class in the storage itself; clsid serves the choice above and the
        // fallback below.
        HRESULT result = OleLoad(storage, IID_IOleObject, site, reinterpret_cast<void**>(&object));
        if (result == S_OK && object) {
            oleObject_ = object;
            return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
        }
        if (object) object->Release();
    }
    // With no format to take an aspect from, content is used; false selects Load over InitNew and
    // leaves the stored class unwritten.
    return StartControl(clsid, DVASPECT_CONTENT, false, out);
}
