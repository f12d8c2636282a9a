// The automation server in the test process as a client's COM run time loads it, beside
// an environment that the test started first as a host would: the server joins it. The
// sample project is made once per process by the examples' generator into a folder of
// the process's own.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "DispatchCall.h"
#include "HostStart.h"
#include "Identifiers.h"
#include "ProgramFolder.h"
#include "kv/ProjectCache.h"

namespace kvapplictest {

class Host {
public:
    static Host& Get() {
        static Host host;
        return host;
    }
    ProjectCache* Environment() const { return environment_; }

    template <class Function>
    Function* Entry(const char* name) {
        return server_ ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(server_, name))) : nullptr;
    }
    HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** out) {
        auto* entry = Entry<HRESULT WINAPI(REFCLSID, REFIID, void**)>("DllGetClassObject");
        return entry ? entry(clsid, riid, out) : E_NOINTERFACE;
    }
    HRESULT CanUnloadNow() {
        auto* entry = Entry<HRESULT WINAPI()>("DllCanUnloadNow");
        return entry ? entry() : E_NOINTERFACE;
    }
    // A new reference on the Application object, through a new class factory.
    IDispatch* NewApplication() {
        IClassFactory* factory = nullptr;
        if (FAILED(ClassObject(kvapplic::CLSID_KV, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
        IDispatch* application = nullptr;
        factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&application));
        factory->Release();
        return application;
    }
    // The folder the sample project was made in ("" when the generator failed).
    const std::string& SampleFolder() {
        if (sampleFolder_.empty()) {
            std::string failure;
            sampleFolder_ = MakeSampleProject(ProgramFolder(), "elvane-kvapplic", &failure);
            EXPECT_FALSE(sampleFolder_.empty()) << failure;
        }
        return sampleFolder_;
    }

private:
    Host() {
        environment_ = StartHostEnvironment(ProgramFolder());
        server_ = LoadLibraryA((ProgramFolder() + "\\KVAPPLIC.dll").c_str());
    }
    // The environment lives as long as the process: the objects the server hands out
    // keep references into it.
    ProjectCache* environment_ = nullptr;
    HMODULE server_ = nullptr;
    std::string sampleFolder_;
};

// A member of the Application object called by name; the result and exception are kept.
inline HRESULT CallMember(Call& call, IDispatch* object, const wchar_t* name, WORD flags = DISPATCH_METHOD) {
    return call.Run(object, IdOf(object, name), flags);
}

inline std::string SourceOf(const Call& call) {
    char buffer[256] = "";
    if (call.exception.bstrSource)
        WideCharToMultiByte(CP_ACP, 0, call.exception.bstrSource, -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

}
