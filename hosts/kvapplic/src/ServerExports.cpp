// The server's exports, its entry point and its class factory.
#include <new>
#include "Application.h"
#include "ClassFactoryBase.h"
#include "ServerModule.h"

using namespace kvapplic;

namespace {
// One new factory per DllGetClassObject call; each creation obtains the process's
// Application object.
class ApplicationFactory final : public kvole::ClassFactoryBase {
public:
    ApplicationFactory() : ClassFactoryBase(CountLock) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Application* application = nullptr;
        HRESULT answer = Application::Obtain(&application);
        if (FAILED(answer)) return answer;
        answer = application->ControllingUnknown()->QueryInterface(riid, out);
        application->ControllingUnknown()->Release();
        return answer;
    }
};
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) SetServerModule(module);
    // At process end the libraries go with the process; freeing them then would run
    // their detach code in an order nobody chose.
    if (reason == DLL_PROCESS_DETACH && !reserved) FreeServerLibraries();
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_KV)) return E_FAIL;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    auto* factory = new (std::nothrow) ApplicationFactory();
    if (!factory) return E_OUTOFMEMORY;
    *out = static_cast<IClassFactory*>(factory);
    return S_OK;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return CanUnload() ? S_OK : S_FALSE; }
