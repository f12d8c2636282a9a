// KVCORE's class table: every class module registers its static factory here, and
// GetDllFactory answers in the library's fixed order of class names.
#pragma once
#include "kv/KvFactory.h"

namespace core {
// Registers a static factory at library load; keep one per class module.
struct FactoryRegistration {
    explicit FactoryRegistration(KvFactory* factory);
};
KvFactory* FindFactory(const char* className);
}
