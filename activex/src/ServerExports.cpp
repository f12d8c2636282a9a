// The library's COM exports and its entry point.
#include "ComObjectBase.h"
#include "ControlBase.h"
#include "ObjectTable.h"
#include "Registration.h"

using namespace kvole;

// The handle is stored on attach because ModulePath, the registration and the string table lookup
// all depend on it. A non-null reserved on detach means that the process is ending.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!GetProcessHeap()) return FALSE;
        SetModuleHandle(module);
    }
    // Only on FreeLibrary: at process end the windows and classes go with the process.
    if (reason == DLL_PROCESS_DETACH && !reserved) ControlBase::ReleaseWindowClasses();
    return TRUE;
}

// QueryInterface takes the caller's reference, and Release then drops the one from creation. If
// riid is not supported, that Release leaves no reference behind and the caller gets the error
// with a null pointer.
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    int32_t row = FindRow(clsid);
    if (row < 0) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = NewTableClassFactory(row);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT answer = factory->QueryInterface(riid, out);
    factory->Release();
    return answer;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return LiveObjectCount() != 0 ? S_FALSE : S_OK; }

// The order matters: the Insertable marks go into keys that RegisterAllObjects rewrites.
extern "C" HRESULT WINAPI DllRegisterServer() {
    HRESULT result = RegisterAllObjects();
    if (FAILED(result)) return result;
    return RegisterInsertable() ? S_OK : E_FAIL;
}

// The removal reports no result, so keys that were already gone do not turn into an error here.
extern "C" HRESULT WINAPI DllUnregisterServer() {
    UnregisterAllObjects();
    return S_OK;
}
