// Loads KVCORE (streams, descriptions, the plain Variant and Array) and kvzelvar, serves
// their factories through one stand-in environment, and gives each test a Basic engine
// instance whose context the engine value components work through.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "FakeEnvironment.h"
#include "kv/CompDesc.h"
#include "kv/Stream.h"
#include "kv/ZelArray.h"
#include "kv/ZelVariant.h"
#include "kvvb.h"

// Owns the two DLLs and the factories taken from them. The constructor loads and registers, Create
// makes objects through the cache, and the destructor shuts everything down, so objects made here
// must be released before this one is destroyed.
class ZelLibraries {
public:
    ZelLibraries() {
        cache.AddRef();
        core_ = LoadLibraryA("KVCORE.dll");
        zelvar_ = LoadLibraryA("kvzelvar.dll");
        for (const char* name : {"String", "Stream", "Attribute", "Method", "Parameter", "Event", "CompDesc",
                                 "Collection", "Array", "Variant"})
            Use(core_, name);
        Use(zelvar_, "ZelVariant");
        Use(zelvar_, "ZelArray");
    }
    ~ZelLibraries() {
        // Factories are terminated last-in first-out and before FreeLibrary, because their code
        // lives in the DLLs and could no longer be called once those are unloaded.
        for (auto it = initialised_.rbegin(); it != initialised_.rend(); ++it) (*it)->Terminate();
        if (zelvar_) FreeLibrary(zelvar_);
        if (core_) FreeLibrary(core_);
    }
    // Twelve is the ten classes used from KVCORE plus the two from kvzelvar. Use skips a missing
    // class silently, so this count is where the gap shows.
    bool Loaded() const { return core_ && zelvar_ && initialised_.size() == 12; }

    // The cast is unchecked: T must be the class that className names. The caller owns the
    // returned reference and must release it.
    template <class T> T* Create(const char* className) {
        KvObject* object = nullptr;
        if (cache.CreateComponent(className, &object) != KvOk) return nullptr;
        return static_cast<T*>(object);
    }
    KvFactory* (*GetDllFactory() const)(const char*) {
        return reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(zelvar_, "GetDllFactory"));
    }

    FakeCache cache;

private:
    void Use(HMODULE module, const char* className) {
        using Entry = KvFactory* (*)(const char*);
        auto entry = module ? reinterpret_cast<Entry>(GetProcAddress(module, "GetDllFactory")) : nullptr;
        KvFactory* factory = entry ? entry(className) : nullptr;
        if (!factory) return;
        std::string key(className);
        // Keys are upper case, so "ZelVariant" is stored as "ZELVARIANT". The unsigned char cast
        // matters because toupper is undefined for negative values.
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // The factory receives the cache and is listed in it before Initialize runs, so a lookup
        // made during initialisation can already find both.
        factory->SetService(ServiceCache, &cache);
        cache.factories[key] = factory;
        factory->Initialize();
        initialised_.push_back(factory);
    }

    HMODULE core_ = nullptr;
    HMODULE zelvar_ = nullptr;
    std::vector<KvFactory*> initialised_;
};

// Blocks the engine's heaps hold right now (allocations less frees): a value component
// that frees every engine string and array it made leaves this where it found it.
inline int64_t EngineBlocksInUse() {
    uint32_t allocations = 0, hits = 0, frees = 0, puts = 0;
    MMMalStat(&allocations, &hits, &frees, &puts);
    // Widening before subtracting keeps the result signed: 10 allocations and 12 frees give -2,
    // not a huge unsigned number.
    return int64_t(allocations) - int64_t(frees);
}

struct ZelTest : ::testing::Test {
    ZelLibraries libs;
    ZEL_INSTANCE instance = nullptr;
    ZEL_CONTEXT context = nullptr;
    // Objects from Make, each released once in TearDown. A test that must release an object itself
    // uses libs.Create instead.
    std::vector<KvObject*> owned;

    void SetUp() override {
        ASSERT_TRUE(libs.Loaded());
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        context = ZelGetInstanceContext(instance);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        // Objects go before the engine instance they work through, and the libraries go last, when
        // the libs member is destroyed. Make stores no nulls, so none are checked for here.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        if (instance) ZelTerminate(instance);
    }
    template <class T> T* Make(const char* className) {
        T* object = libs.Create<T>(className);
        if (object) owned.push_back(object);
        return object;
    }
    Stream* NewStream() { return Make<Stream>("Stream"); }
    std::vector<uint8_t> Bytes(Stream* stream) {
        uint32_t length = 0;
        stream->GetLength(&length);
        return std::vector<uint8_t>(stream->Data(), stream->Data() + length);
    }
    Stream* StreamOf(const std::vector<uint8_t>& bytes) {
        Stream* stream = NewStream();
        // An empty vector may have a null data pointer, so nothing is written and the stream stays
        // empty.
        if (stream && !bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
        return stream;
    }
};
