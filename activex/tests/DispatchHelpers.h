// Calls through IDispatch as an automation client makes them: arguments in the caller's
// order (stored last first, as DISPPARAMS wants), named ones after the positional ones.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>
#include "Identifiers.h"
#include "ServerFolder.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace kvoletest {

struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    explicit Variant(int32_t n) { VariantInit(&v); V_VT(&v) = VT_I4; V_I4(&v) = n; }
    explicit Variant(double d) { VariantInit(&v); V_VT(&v) = VT_R8; V_R8(&v) = d; }
    explicit Variant(const wchar_t* text) { VariantInit(&v); V_VT(&v) = VT_BSTR; V_BSTR(&v) = SysAllocString(text); }
    Variant(const Variant& other) { VariantInit(&v); VariantCopy(&v, const_cast<VARIANT*>(&other.v)); }
    Variant& operator=(const Variant& other) {
        if (this != &other) VariantCopy(&v, const_cast<VARIANT*>(&other.v));
        return *this;
    }
    ~Variant() { VariantClear(&v); }
    // "type:value" with the value as text (VT_BSTR of the value), for comparisons.
    std::string Text() const {
        VARIANT text;
        VariantInit(&text);
        std::string shown = std::to_string(V_VT(&v)) + ":";
        if (V_VT(&v) != VT_EMPTY && SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR))) {
            char buffer[256] = "";
            WideCharToMultiByte(CP_ACP, 0, V_BSTR(&text), -1, buffer, sizeof buffer, nullptr, nullptr);
            shown += buffer;
        }
        VariantClear(&text);
        return shown;
    }
};

struct Call {
    std::vector<Variant> positional;
    std::vector<std::pair<DISPID, Variant>> named;
    Variant result;
    EXCEPINFO exception{};
    UINT argError = ~0u;

    ~Call() {
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
    }
    HRESULT Run(IDispatch* object, DISPID dispid, WORD flags) {
        std::vector<VARIANT> args;
        std::vector<DISPID> ids;
        for (auto it = named.rbegin(); it != named.rend(); ++it) {
            args.push_back(it->second.v);
            ids.push_back(it->first);
        }
        for (auto it = positional.rbegin(); it != positional.rend(); ++it) args.push_back(it->v);
        DISPPARAMS params = {args.data(), ids.data(), static_cast<UINT>(args.size()), static_cast<UINT>(ids.size())};
        return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result.v, &exception, &argError);
    }
    std::string Description() const {
        char buffer[256] = "";
        if (exception.bstrDescription)
            WideCharToMultiByte(CP_ACP, 0, exception.bstrDescription, -1, buffer, sizeof buffer, nullptr, nullptr);
        return buffer;
    }
};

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

inline DISPID IdOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

}
