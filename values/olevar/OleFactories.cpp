#include "OleFactories.h"
#include "kv/KvClassTable.h"

namespace olevar {
namespace {
// Made on first use, so class modules can register during static initialisation in any
// order.
KvClassTable& Classes() {
    static KvClassTable table{"OleVariant", "OleString", "OleArray"};
    return table;
}
}

FactoryRegistration::FactoryRegistration(KvFactory* factory) { Classes().Register(factory); }

KvFactory* FindFactory(const char* className) { return Classes().Find(className); }
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return olevar::FindFactory(className); }
