// Loads KVCORE.dll as a host would and serves its factories through a stand-in
// environment, so tests drive the classes only through their interfaces.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include "FakeEnvironment.h"

class CoreLibrary {
public:
    CoreLibrary() : module_(LoadLibraryA("KVCORE.dll")) {
        entry_ = module_ ? reinterpret_cast<Entry>(GetProcAddress(module_, "GetDllFactory")) : nullptr;
        cache.AddRef();
    }
    ~CoreLibrary() { if (module_) FreeLibrary(module_); }
    bool Loaded() const { return entry_ != nullptr; }

    KvFactory* Factory(const char* className) { return entry_ ? entry_(className) : nullptr; }

    // Makes the factory serve this environment and initialises it (once per class).
    KvFactory* Use(const char* className) {
        KvFactory* factory = Factory(className);
        if (!factory) return nullptr;
        factory->SetService(ServiceCache, &cache);
        std::string key(className);
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        cache.factories[key] = factory;
        return factory;
    }

    template <class T> T* Create(const char* className) {
        KvFactory* factory = Use(className);
        KvObject* object = nullptr;
        if (!factory || factory->CreateInstance(nullptr, &object) != 0) return nullptr;
        return static_cast<T*>(object);
    }

    FakeCache cache;

private:
    using Entry = KvFactory* (*)(const char*);
    HMODULE module_;
    Entry entry_ = nullptr;
};
