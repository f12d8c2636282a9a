// The loader library is taken from this library's folder by its full path, never through
// the search path, so a same-named library elsewhere cannot stand in for it. The current
// directory is left as the container had it.
#include "EngineStart.h"
#include <string>
#include "Registration.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
// Set once and kept for the life of the process: the environment may outlive every
// object of this library, so nothing here unloads the loader library.
HMODULE loaderModule = nullptr;
KvFactory* loaderFactory = nullptr;

std::string OwnFolder() {
    std::string path = ModulePath();
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Loads the loader library from `folder` with that folder current while it loads, so the
// libraries it loads in turn come from there too; the drive and directory are restored.
HMODULE LoadLoaderFrom(const std::string& folder) {
    char saved[MAX_PATH * 4] = {0};
    DWORD savedLength = GetCurrentDirectoryA(sizeof saved, saved);
    SetCurrentDirectoryA(folder.c_str());
    std::string path = folder + "\\KvLoader.dll";
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (savedLength > 0 && savedLength < sizeof saved) SetCurrentDirectoryA(saved);
    return module;
}
}


HRESULT StartEngine() {
    if (loaderFactory) return S_OK;
    std::string folder = OwnFolder();
    if (folder.empty()) return E_OUTOFMEMORY;
    if (!loaderModule) loaderModule = LoadLoaderFrom(folder);
    if (!loaderModule) return E_OUTOFMEMORY;
    using Entry = KvFactory* (*)(const char*);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(loaderModule, "GetDllFactory")));
    loaderFactory = entry ? entry(nullptr) : nullptr;
    return loaderFactory ? S_OK : E_OUTOFMEMORY;
}

KvStatus AttachEngine(EngineContext& context) {
    if (!loaderFactory) return KvFail;
    KvStatus status = loaderFactory->GetService(ServiceCache, &context.environment);
    if (status != KvOk || !context.environment) {
        // No environment in the process yet: this object's own Loader starts it.
        context.environment = nullptr;
        status = loaderFactory->CreateInstance(nullptr, &context.loader);
        if (status == KvOk) status = static_cast<Loader*>(context.loader)->Init(0, 0);
        KvComponent* cache = nullptr;
        if (status == KvOk) status = static_cast<Loader*>(context.loader)->GetProjectCache(&cache);
        context.environment = cache;
    } else {
        status = static_cast<ProjectCache*>(context.environment)->GetSharedObject(ServiceLoader, &context.loader);
    }
    if (status != KvOk) return status;
    return static_cast<ProjectCache*>(context.environment)->GetSharedObject(ServiceCommonUI, &context.commonUI);
}

}
