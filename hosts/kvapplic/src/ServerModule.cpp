/*
 * Holds the handles and the lock count the whole server shares, and turns string table ids into
 * text. DllMain has to store the module handle first, since both the texts and the loader's folder
 * are found through it. LoaderFactory keeps the loaded library for later calls but asks its entry
 * point for the factory each time.
 */
#include "ServerModule.h"
#include "ComObjectBase.h"
#include "ProgramFolder.h"
#include "ServerStrings.h"
#include "kv/KvFactory.h"

namespace kvapplic {
namespace {
HMODULE serverModule = nullptr;
LONG locks = 0;
HMODULE loaderLibrary = nullptr;
HMODULE proxyLibrary = nullptr;
}

HMODULE ServerModule() { return serverModule; }
void SetServerModule(HMODULE module) { serverModule = module; }

void CountLock(LONG delta) { InterlockedExchangeAdd(&locks, delta); }
// Exchanging 0 for 0 changes nothing; it serves as an atomic read of the count.
bool CanUnload() { return kvole::LiveObjectCount() == 0 && InterlockedCompareExchange(&locks, 0, 0) == 0; }

std::string ServerText(unsigned id) {
    char text[512] = "";
    LoadStringA(serverModule, id, text, sizeof text);
    return text;
}

std::string ServerTextWith(unsigned id, const std::string& insert) {
    std::string text = ServerText(id);
    size_t at = text.find("%s");
    // A text without "%s" comes back as it is, and the insert is dropped.
    return at == std::string::npos ? text : text.replace(at, 2, insert);
}

void ShowStartFailure(unsigned id) {
    MessageBoxA(nullptr, ServerText(id).c_str(), ServerText(TextCaption).c_str(), MB_OK | MB_TASKMODAL);
}

// The loader library is named after the server's own file, so a renamed server or a
// folder of any depth finds the loader beside it; no search path is involved.
KvFactory* LoaderFactory() {
    if (!loaderLibrary) {
        std::string path = ModuleFolder(serverModule) + "\\kvloader.dll";
        loaderLibrary = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!loaderLibrary) {
            ShowStartFailure(TextLoaderMissing);
            return nullptr;
        }
    }
    using Entry = KvFactory* (*)(const char*);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(loaderLibrary, "GetDllFactory")));
    if (!entry) {
        // Unloading and clearing the handle makes the next call start again from the load.
        FreeLibrary(loaderLibrary);
        loaderLibrary = nullptr;
        ShowStartFailure(TextLoaderCorrupted);
        return nullptr;
    }
    KvFactory* factory = entry("");
    // The library stays loaded here, so a later call goes straight to the entry point.
    if (!factory) ShowStartFailure(TextLoaderCorrupted);
    return factory;
}

void KeepProxyLibrary(HMODULE library) { proxyLibrary = library; }
bool ProxyLibraryKept() { return proxyLibrary != nullptr; }

void FreeServerLibraries() {
    if (proxyLibrary) FreeLibrary(proxyLibrary);
    if (loaderLibrary) FreeLibrary(loaderLibrary);
    proxyLibrary = loaderLibrary = nullptr;
}
}
