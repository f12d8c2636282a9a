// KVSTORE's one component class, Storage, and the library's entry point.
#include "Storage.h"
#include "kv/KvFactory.h"

namespace {
// Storage keeps no library-wide state: Initialize and Terminate have nothing to do
// beyond the framework's.
class StorageFactory : public KvSimpleFactory<Storage> {
public:
    StorageFactory() : KvSimpleFactory<Storage>("Storage") {}
};

StorageFactory storageFactory;
}

// The library holds one class: its factory answers whatever the name asked for.
KV_EXPORT KvFactory* GetDllFactory(const char* /*className*/) { return &storageFactory; }
