// KVDEPSTG's one component class, DepStorage, and the library's entry point.
#include "DepStorage.h"
#include "kv/KvFactory.h"

namespace {
// The codec keeps no state to set up or shut down, and the class has no resources of
// its own, so Initialize and Terminate have nothing to do.
class DepStorageFactory : public KvSimpleFactory<DepStorage> {
public:
    DepStorageFactory() : KvSimpleFactory<DepStorage>("DepStorage") {}
    KvStatus Initialize() override { return KvOk; }
    KvStatus Terminate() override { return KvOk; }
};

DepStorageFactory depStorageFactory;
}

// The library holds one class: its factory answers whatever the name asked for.
KV_EXPORT KvFactory* GetDllFactory(const char* /*className*/) { return &depStorageFactory; }
