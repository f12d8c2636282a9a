// The classes of the native build: KVCORE's description classes, the project storage
// and the Marshaller, linked into the target. Each library's entry is renamed when it is
// built here (they share one name in their own libraries).
#include "FuzzClasses.h"

extern "C" KvFactory* CoreDllFactory(const char* className);
extern "C" KvFactory* DepStgDllFactory(const char* className);
extern "C" KvFactory* MarshalDllFactory(const char* className);

namespace fuzz {
namespace {
void Serve(FakeCache& cache, KvFactory* (*entry)(const char*), std::initializer_list<const char*> names) {
    for (const char* name : names) {
        KvFactory* factory = entry(name);
        if (!factory) std::fprintf(stderr, "no factory for %s\n", name);
        FuzzCheck(factory);
        factory->SetService(ServiceCache, &cache);
        factory->Initialize();
        std::string key(name);
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        cache.factories[key] = factory;
    }
}
}  // namespace

FakeCache& Classes() {
    static FakeCache* cache = [] {
        auto* made = new FakeCache();
        made->AddRef();
        Serve(*made, CoreDllFactory,
              {"Array", "Attribute", "CompDesc", "Collection", "Event", "InvokeCmp", "Method", "Parameter", "String",
               "Stream", "Variant"});
        Serve(*made, DepStgDllFactory, {"DepStorage"});
        Serve(*made, MarshalDllFactory, {"Marshaller"});
        return made;
    }();
    return *cache;
}
}  // namespace fuzz
