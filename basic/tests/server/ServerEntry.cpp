// The entry points of elvane_test_server.dll, an in-process automation server: the class
// object of "Elvane.Recorder" for COM's activation, its registration (class, ProgID and
// the type library embedded as resource TYPELIB 1), the records the tests read, and two
// plain procedures that the type library's module declares.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <atomic>
#include <string>
#include "Recorder.h"

namespace recorder {

namespace {

HMODULE g_module = nullptr;
std::atomic<long> g_objects{0};   // objects alive, for DllCanUnloadNow (not cleared by RecorderReset)
std::atomic<long> g_locks{0};
Records g_records;

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The one class object lives as long as the DLL.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new Recorder;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};

Factory g_factory;

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Sets the value `name` (the default value for nullptr) of HKCR\key to `text`.
HRESULT SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    LSTATUS status = RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, text.c_str(),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(status);
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

Records& Recorded() { return g_records; }
void ObjectMade() { ++g_objects; }
void ObjectGone() { --g_objects; }

}  // namespace recorder

using namespace recorder;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

// Registers the class as an in-process server of either threading model (the engine may
// run in any apartment), its ProgID, the file extension whose files it loads, and the
// type library inside this DLL.
HRESULT WINAPI DllRegisterServer() {
    std::wstring path = ModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    const std::wstring clsid = GuidText(kClsid), classKey = L"CLSID\\" + clsid;
    const std::wstring progId = kProgId;
    HRESULT hr = S_OK;
    for (HRESULT step : {SetText(classKey, nullptr, L"Elvane Recorder"),
                         SetText(classKey + L"\\InprocServer32", nullptr, path),
                         SetText(classKey + L"\\InprocServer32", L"ThreadingModel", L"Both"),
                         SetText(classKey + L"\\ProgID", nullptr, progId),
                         SetText(progId, nullptr, L"Elvane Recorder"),
                         SetText(progId + L"\\CLSID", nullptr, clsid),
                         SetText(kFileExtension, nullptr, progId)})
        if (FAILED(step) && SUCCEEDED(hr)) hr = SELFREG_E_CLASS;
    ITypeLib* library = nullptr;
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library))) return SUCCEEDED(hr) ? SELFREG_E_TYPELIB : hr;
    library->Release();
    return hr;
}

HRESULT WINAPI DllUnregisterServer() {
    bool removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(kClsid)).c_str()) == ERROR_SUCCESS;
    removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId) == ERROR_SUCCESS && removed;
    removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, kFileExtension) == ERROR_SUCCESS && removed;
    HRESULT hr = UnRegisterTypeLib(kLibId, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
    return removed ? (SUCCEEDED(hr) ? S_OK : SELFREG_E_TYPELIB) : SELFREG_E_CLASS;
}

Records* RecorderRecords() { return &g_records; }

void RecorderReset() { g_records = Records(); }

// The module procedures of the type library.
LONG WINAPI RecorderTriple(LONG n) { return n * 3; }

// value * times, and times counts the call.
double WINAPI RecorderScaled(double value, LONG* times) {
    double scaled = value * *times;
    ++*times;
    return scaled;
}

}  // extern "C"
