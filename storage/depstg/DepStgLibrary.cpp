// KVDEPSTG's one component class, DepStorage, and the library's entry point.
#include "DepStorage.h"
#include "kv/KvFactory.h"

namespace {
// The codec keeps no state to set up or shut down; the framework's Initialize gives the
// factory the library's own messages.
class DepStorageFactory : public KvSimpleFactory<DepStorage> {
public:
    DepStorageFactory() : KvSimpleFactory<DepStorage>("DepStorage") {}
};

DepStorageFactory depStorageFactory;
}

// The library holds one class: its factory answers whatever the name asked for.
KV_EXPORT KvFactory* GetDllFactory(const char* /*className*/) { return &depStorageFactory; }
