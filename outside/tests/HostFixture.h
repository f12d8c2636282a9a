// A small host for tests: loads component libraries with LoadLibrary, looks up their
// GetDllFactory, and serves their classes by name through a stand-in environment
// (factories get the environment and are initialised before their first creation).
// "String" and the thread's "Error" object are stand-ins of the test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "FakeTextAndErrors.h"

class TestHost {
public:
    using Entry = KvFactory* (*)(const char*);

    TestHost() {
        cache.AddRef();
        cache.shared[ServiceErrorInfo] = &errors;
        cache.factories["STRING"] = &stringFactory;
    }
    ~TestHost() {
        for (KvFactory* factory : initialised) factory->Terminate();
        for (HMODULE module : modules) FreeLibrary(module);
    }

    Entry Load(const char* file) {
        HMODULE module = LoadLibraryA(file);
        if (!module) return nullptr;
        modules.push_back(module);
        return reinterpret_cast<Entry>(GetProcAddress(module, "GetDllFactory"));
    }

    // Serves a class of a loaded library by name, as the environment would.
    KvFactory* Serve(Entry entry, const char* className) {
        KvFactory* factory = entry ? entry(className) : nullptr;
        if (!factory) return nullptr;
        factory->SetService(ServiceCache, &cache);
        std::string key(className);
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        cache.factories[key] = factory;
        return factory;
    }

    KvStatus Initialize(KvFactory* factory) {
        KvStatus status = factory->Initialize();
        initialised.push_back(factory);
        return status;
    }

    FakeCache cache;
    FakeErrorList errors;
    KvSimpleFactory<FakeString> stringFactory{"String"};
    std::vector<HMODULE> modules;
    std::vector<KvFactory*> initialised;
};

// KVCORE's description classes, KVRES and the test library KvLamp, as a host sees them.
struct LibrariesTest : ::testing::Test {
    TestHost host;
    TestHost::Entry core = nullptr;
    TestHost::Entry resources = nullptr;
    TestHost::Entry lamp = nullptr;

    void SetUp() override {
        core = host.Load("KVCORE.dll");
        resources = host.Load("KVRES.dll");
        lamp = host.Load("KvLamp.dll");
        ASSERT_NE(core, nullptr);
        ASSERT_NE(resources, nullptr);
        ASSERT_NE(lamp, nullptr);
        for (const char* name : {"CompDesc", "Attribute", "Method", "Event", "Parameter", "Collection", "Stream"})
            ASSERT_NE(host.Serve(core, name), nullptr) << name;
        ASSERT_NE(host.Serve(resources, "Resource"), nullptr);
        ASSERT_NE(host.Serve(resources, "PictureHandle"), nullptr);
    }

    template <class T> T* Create(const char* className) {
        KvObject* object = nullptr;
        if (host.cache.CreateComponent(className, &object) != 0) return nullptr;
        return static_cast<T*>(object);
    }
};
