// KVDEPSTG's one entry point. The DepStorage component class is not part of this build
// yet, so no class name is answered with a factory.
#include "kv/KvFactory.h"

KV_EXPORT KvFactory* GetDllFactory(const char* /*className*/) { return nullptr; }
