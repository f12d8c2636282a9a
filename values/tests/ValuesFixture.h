// Loads the component libraries a value test needs (KVCORE for descriptions, strings,
// arrays and collections, KVRES for message texts, and this area's libraries) and
// serves their factories through one stand-in environment, as the project cache would.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/Stream.h"

// Loads the libraries, registers one factory per class name in the cache, and tears all of it down
// in reverse. Objects made through it must be released before it is destroyed.
class ValueLibraries {
public:
    ValueLibraries() {
        cache.AddRef();
        // The order counts, because the constructor picks modules by index: 0 is KVCORE, 1 is
        // KVRES, and 4 is the table library.
        for (const char* name : {"KVCORE.dll", "KVRES.dll", "kvolevar.dll", "kvcolumn.dll", "kvtable.dll"})
            modules_.push_back(LoadLibraryA(name));
        for (const char* name : {"Resource", "String", "Error", "Stream", "Attribute", "Method", "Parameter", "Event",
                                 "CompDesc", "Collection", "Array", "Variant"})
            Use(modules_[name == std::string("Resource") ? 1 : 0], name);
        Use(modules_[2], "OleVariant");
        Use(modules_[2], "OleString");
        Use(modules_[2], "OleArray");
        Use(modules_[3], "Column");
        Use(modules_[4], "Table");
        // Possible only after the "Error" factory is registered. Sharing this list through the
        // cache is what lets TakeLastError see the errors that the components record.
        errors = Create<ErrorList>("Error");
        if (errors) cache.shared[ServiceErrorInfo] = errors;
    }
    ~ValueLibraries() {
        if (errors) errors->Release();
        // Factories are terminated while their libraries are still loaded, since their code lives
        // there.
        for (auto it = initialised_.rbegin(); it != initialised_.rend(); ++it) (*it)->Terminate();
        for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
            if (*it) FreeLibrary(*it);
    }

    // Covers the libraries only. A missing factory is skipped silently by Use and shows up later
    // as a null from Create.
    bool Loaded() const {
        for (HMODULE module : modules_)
            if (!module) return false;
        return true;
    }

    // The caller owns the returned reference. Null means the cache could not make the object, and
    // T is not checked against the class name.
    template <class T> T* Create(const char* className) {
        KvObject* object = nullptr;
        if (cache.CreateComponent(className, &object) != KvOk) return nullptr;
        return static_cast<T*>(object);
    }

    KvFactory* Factory(const char* className) {
        std::string key = Key(className);
        // Tests for the key first, since indexing alone would add a null entry.
        return cache.factories.count(key) ? cache.factories[key] : nullptr;
    }

    // The code of the calling thread's last recorded error, 0 when none; the list is
    // emptied.
    int32_t TakeLastError() {
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        if (!errors || errors->GetLastError(&code, &message, &source) != KvOk) return 0;
        lastMessage.clear();
        char* text = nullptr;
        // The text is copied before its string object is released.
        if (message && message->GetText(&text) == KvOk && text) lastMessage = text;
        if (message) message->Release();
        if (source) source->Release();
        errors->Clear();
        return code;
    }

    FakeCache cache;
    ErrorList* errors = nullptr;
    std::string lastMessage;

private:
    static std::string Key(const char* name) {
        std::string key(name);
        // Names are matched in upper case, so "Table" and "TABLE" find the same factory.
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return key;
    }
    void Use(HMODULE module, const char* className) {
        using Entry = KvFactory* (*)(const char*);
        auto entry = module ? reinterpret_cast<Entry>(GetProcAddress(module, "GetDllFactory")) : nullptr;
        KvFactory* factory = entry ? entry(className) : nullptr;
        if (!factory) return;
        // Set before Initialize, so the factory already has the cache when it starts.
        factory->SetService(ServiceCache, &cache);
        cache.factories[Key(className)] = factory;
        factory->Initialize();
        initialised_.push_back(factory);
    }

    std::vector<HMODULE> modules_;
    std::vector<KvFactory*> initialised_;
};

// A fixture with the libraries loaded once per test.
struct ValuesTest : ::testing::Test {
    ValueLibraries libs;
    void SetUp() override { ASSERT_TRUE(libs.Loaded()); }
};
