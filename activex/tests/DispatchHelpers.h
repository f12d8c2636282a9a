// KVOLE's exports and objects as the tests reach them.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>
#include "DispatchCall.h"
#include "Identifiers.h"
#include "ServerFolder.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace kvoletest {

inline HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    auto* entry = ServerFolder::Get().Entry<HRESULT WINAPI(REFCLSID, REFIID, void**)>("DllGetClassObject");
    return entry ? entry(clsid, riid, out) : E_NOINTERFACE;
}

inline HRESULT CanUnloadNow() {
    auto* entry = ServerFolder::Get().Entry<HRESULT WINAPI()>("DllCanUnloadNow");
    return entry ? entry() : E_NOINTERFACE;
}

// A new object of the class, asked for riid.
inline HRESULT NewObject(REFCLSID clsid, REFIID riid, void** out, IUnknown* outer = nullptr) {
    IClassFactory* factory = nullptr;
    HRESULT result = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result)) return result;
    result = factory->CreateInstance(outer, riid, out);
    factory->Release();
    return result;
}

// The factory of the loader beside KVOLE (the same module KVOLE loads), and the
// environment it names while one runs (null when none does).
inline KvFactory* LoaderFactory() {
    HMODULE loader = LoadLibraryA(ServerFolder::Get().Path("KVLOADER.dll").c_str());
    auto entry = loader ? reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(loader, "GetDllFactory")) : nullptr;
    return entry ? entry(nullptr) : nullptr;
}
inline ProjectCache* RunningEnvironment() {
    KvObject* cache = nullptr;
    KvFactory* factory = LoaderFactory();
    if (!factory || factory->GetService(ServiceCache, &cache) != 0) return nullptr;
    return static_cast<ProjectCache*>(cache);
}

inline HRESULT PutLink(IDispatch* object, const wchar_t* path) {
    Call call;
    call.named.push_back({DISPID_PROPERTYPUT, Variant(path)});
    return call.Run(object, 1, DISPATCH_PROPERTYPUT);
}

// A new "Autoobject" hosting an OleProbe.
inline IDispatch* NewProbeObject() {
    IDispatch* object = nullptr;
    if (FAILED(NewObject(kvole::CLSID_Autoobject, IID_IDispatch, reinterpret_cast<void**>(&object)))) return nullptr;
    if (FAILED(PutLink(object, L"OleProbe"))) {
        object->Release();
        return nullptr;
    }
    return object;
}

}
