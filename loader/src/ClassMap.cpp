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

// The longest library name a row gives: what the old per-key buffer held.
constexpr size_t LibraryNameSize = 99;
}

// The section is read whole, once (IniSections.h): a read per row cost every host's start
// about half a millisecond a class under Wine, for some fifty classes. A class's first row
// counts, as a read of its key finds that one.
KvStatus LoaderImpl::ReadBuiltins() {
    bool complete = true;
    int keyed = 0;
    bool read = iniSections_.WithRows(iniPath_, "builtins", [&](const std::vector<ini::Row>& rows) {
        for (const ini::Row& row : rows) {
            if (!row.hasValue || row.name.empty()) continue;   // names no class, as the key list leaves it out
            ++keyed;
            std::string library = ini::Unquoted(row.value).substr(0, LibraryNameSize);
            if (library.empty()) { complete = false; return; }   // a row without a library
            std::string className = loader::Upper(row.name.c_str());
            if (classes_.count(className)) continue;
            auto entry = std::make_unique<LoaderClassEntry>();
            entry->className = className;
            entry->library = loader::Upper(library.c_str());
            classes_[entry->className] = std::move(entry);
        }
    });
    return read && complete && keyed > 0 ? KvOk : KvFail;
}

LoaderClassEntry* LoaderImpl::Find(const char* className) {
    auto it = classes_.find(loader::Upper(className));
    return it == classes_.end() ? nullptr : it->second.get();
}

// Loads a library from the loader's own folder, with that folder current while it
// loads. The full path keeps a same-named file elsewhere on the search path from being
// picked up instead. Making a folder current costs more than a millisecond under Wine (the
// folder is opened): a library already loaded only gains a reference, and a folder that is
// current already (a host started from its own folder) is not made current again.
HMODULE LoaderImpl::LoadLibraryFile(const std::string& library) {
    std::string path = folder_ + "\\" + library + ".dll";
    HMODULE module = nullptr;
    if (GetModuleHandleExA(0, path.c_str(), &module)) return module;
    char previous[MAX_PATH * 4] = {0};
    DWORD saved = GetCurrentDirectoryA(sizeof previous, previous);
    bool restorable = saved > 0 && saved < sizeof previous;
    std::string current = restorable ? previous : "";
    if (!current.empty() && current.back() == '\\') current.pop_back();   // a drive's root
    bool elsewhere = !ini::EqualNoCase(current, folder_);
    if (elsewhere) SetCurrentDirectoryA(folder_.c_str());
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (elsewhere && restorable) SetCurrentDirectoryA(previous);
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
