#include "CoreLibrary.h"
#include <vector>

namespace core {
namespace {
// The order in which GetDllFactory compares class names.
const char* const classOrder[] = {
    "Array", "Attribute", "CompDesc", "Collection", "ConnectInfo", "Error", "Event", "Instance",
    "InstanceManager", "InvokeCmp", "Method", "Parameter", "Project", "ProjectCache", "String",
    "Stream", "Variant",
};

std::vector<KvFactory*>& Registered() {
    static std::vector<KvFactory*> factories;   // filled during static initialisation
    return factories;
}

KvFactory* RegisteredNamed(const char* name) {
    for (KvFactory* factory : Registered()) {
        int16_t result = 1;
        factory->CompareName(name, &result, 0);
        if (result == 0) return factory;
    }
    return nullptr;
}
}

FactoryRegistration::FactoryRegistration(KvFactory* factory) { Registered().push_back(factory); }

KvFactory* FindFactory(const char* className) {
    if (!className) return nullptr;
    KvString name(className);
    for (const char* candidate : classOrder)
        if (name == candidate) return RegisteredNamed(candidate);
    return nullptr;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return core::FindFactory(className); }
