#include "ZelFactories.h"
#include "kv/KvClassTable.h"

namespace zelvar {
namespace {
// Made on first use, so class modules can register during static initialisation in any
// order.
KvClassTable& Classes() {
    static KvClassTable table{"ZelVariant", "ZelArray"};
    return table;
}
}

FactoryRegistration::FactoryRegistration(KvFactory* factory) { Classes().Register(factory); }

KvFactory* FindFactory(const char* className) { return Classes().Find(className); }
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return zelvar::FindFactory(className); }
