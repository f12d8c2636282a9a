#include "CoreLibrary.h"
#include "kv/KvClassTable.h"

namespace core {
namespace {
// Made on first use, so class modules can register during static initialisation in any
// order.
KvClassTable& Classes() {
    static KvClassTable table{
        "Array", "Attribute", "CompDesc", "Collection", "ConnectInfo", "Error", "Event", "Instance",
        "InstanceManager", "InvokeCmp", "Method", "Parameter", "Project", "ProjectCache", "String",
        "Stream", "Variant",
    };
    return table;
}
}

FactoryRegistration::FactoryRegistration(KvFactory* factory) { Classes().Register(factory); }

KvFactory* FindFactory(const char* className) { return Classes().Find(className); }
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return core::FindFactory(className); }
