// The class-library map: [builtins] rows, libraries loaded on first use and unloaded
// when the last factory reference handed out comes back.
#include <cstdio>
#include <vector>
#include "../res/resource.h"
#include "LoaderImpl.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);

// Profile key lists are NUL-separated names ended by an empty name. The buffer is large
// enough for any section a profile can hold, so a long [builtins] is never cut.
constexpr DWORD KeyListSize = 32767;
constexpr DWORD ValueSize = 100;

std::vector<std::string> SplitKeys(const char* list, DWORD length) {
    std::vector<std::string> keys;
    for (DWORD i = 0; i < length && list[i];) {
        std::string key(list + i);
        i += static_cast<DWORD>(key.size()) + 1;
        keys.push_back(key);
    }
    return keys;
}
}

KvStatus LoaderImpl::ReadBuiltins() {
    std::vector<char> list(KeyListSize);
    DWORD length = GetPrivateProfileStringA("builtins", nullptr, "not found", list.data(), KeyListSize, iniPath_.c_str());
    if (length == 0 || length >= KeyListSize - 2) return KvFail;
    for (const std::string& key : SplitKeys(list.data(), length)) {
        char value[ValueSize];
        DWORD n = GetPrivateProfileStringA("builtins", key.c_str(), "not found", value, ValueSize, iniPath_.c_str());
        if (n == 0) return KvFail;   // a row without a library
        auto entry = std::make_unique<LoaderClassEntry>();
        entry->className = loader::Upper(key.c_str());
        entry->library = loader::Upper(value);
        classes_[entry->className] = std::move(entry);   // a later row replaces an earlier one
    }
    return KvOk;
}

LoaderClassEntry* LoaderImpl::Find(const char* className) {
    auto it = classes_.find(loader::Upper(className));
    return it == classes_.end() ? nullptr : it->second.get();
}

// Loads a library from the loader's own folder, with that folder current while it
// loads. The full path keeps a same-named file elsewhere on the search path from being
// picked up instead.
HMODULE LoaderImpl::LoadLibraryFile(const std::string& library) {
    char previous[MAX_PATH * 4] = {0};
    DWORD saved = GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder_.c_str());
    std::string path = folder_ + "\\" + library + ".dll";
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (saved > 0 && saved < sizeof previous) SetCurrentDirectoryA(previous);
    return module;
}

// Records "library for class could not be loaded" in the calling thread's error list,
// when an environment already exists to hold it.
void LoaderImpl::ReportLoadFailure(const char* className, const std::string& library) {
    char text[512];
    std::snprintf(text, sizeof text, loader::LoadText(IDS_LIBRARY_NOT_LOADED).c_str(), library.c_str(), className);
    OutputDebugStringA(text);
    KvFactory& factory = loader::Factory();
    KvObject* errors = nullptr;
    if (factory.GetService(ServiceErrorInfo, &errors) != KvOk || !errors) return;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    if (factory.Create("String", &message) == KvOk && factory.Create("String", &source) == KvOk) {
        message->SetText(text);
        source->SetText("Loader");
        static_cast<ErrorList*>(errors)->AddError(-1, message, source);
    }
    if (message) message->Release();
    if (source) source->Release();
    errors->Release();
}

KvStatus LoaderImpl::GetClassFactory(const char* className, KvFactory** out) {
    *out = nullptr;
    LoaderClassEntry* entry = Find(className);
    if (!entry) return KvFail;
    if (!entry->factory) {
        if (!entry->module) {
            entry->module = LoadLibraryFile(entry->library);
            if (!entry->module) { ReportLoadFailure(className, entry->library); return KvFail; }
        }
        auto getFactory = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(entry->module, "GetDllFactory"));
        if (!getFactory) { ReportLoadFailure(className, entry->library); return KvFail; }
        entry->factory = getFactory(className);
        if (!entry->factory) return KvFail;
    }
    entry->factory->AddRef();
    ++entry->references;
    *out = entry->factory;
    return KvOk;
}

KvStatus LoaderImpl::ReleaseClassFactory(const char* className) {
    LoaderClassEntry* entry = Find(className);
    if (!entry) return KvFail;
    if (!entry->factory) return KvOk;
    entry->factory->Release();
    if (entry->references > 0) --entry->references;
    if (entry->references == 0) {
        entry->factory = nullptr;
        FreeLibrary(entry->module);
        entry->module = nullptr;
    }
    return KvOk;
}

KvStatus LoaderImpl::LoadClassLibrary(const char* className, HMODULE* out) {
    *out = nullptr;
    LoaderClassEntry* entry = Find(className);
    if (!entry) return KvFail;
    *out = LoadLibraryFile(entry->library);
    return *out ? KvOk : KvFail;
}
