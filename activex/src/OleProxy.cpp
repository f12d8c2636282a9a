#include "OleProxy.h"
#include "AutoObject.h"
#include "Identifiers.h"
#include "ObjectTable.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
OleProxy proxy;
}

KvStatus OleProxy::CreateInstance(KvObject* component, KvObject** out) {
    return Wrap(component, reinterpret_cast<IDispatch**>(out));
}

KvStatus OleProxy::Wrap(KvObject* component, IDispatch** out) {
    if (!out) return KvFail;
    *out = nullptr;
    KvObject* environment = nullptr;
    KvStatus status = GetService(ServiceCache, &environment);
    if (status != KvOk || !environment) return status != KvOk ? status : KvFail;
    int32_t row = FindRow(CLSID_Autoobject);
    IUnknown* unknown = nullptr;
    if (row < 0 || FAILED(CreateObjectByIndex(nullptr, row, reinterpret_cast<void**>(&unknown), IID_IUnknown))) {
        environment->Release();
        return KvFail;
    }
    // Only objects of this library answer IDispatch on their inner unknown through AutoObject.
    IDispatch* dispatch = nullptr;
    AutoObject* object = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        object = AutoObject::FromUnknown(dispatch);
    status = object ? object->SetComponent(component) : KvFail;
    unknown->Release();
    if (status == KvOk) {
        // From here the application object's references follow the object's: the one the
        // lookup took stands for the single reference handed to the caller.
        KvObject* application = nullptr;
        static_cast<ProjectCache*>(environment)->GetSharedObject(ServiceApplication, &application);
        object->application = application;
        *out = dispatch;
    } else if (dispatch) {
        dispatch->Release();
    }
    environment->Release();
    return status;
}

}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &kvole::proxy; }
