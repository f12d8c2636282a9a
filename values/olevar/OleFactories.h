// kvolevar's class table: each class module registers its static factory under its
// class name, and GetDllFactory answers by name without regard to case.
#pragma once
#include "kv/CompDescBuilder.h"
#include "kv/KvFactory.h"

namespace olevar {
struct FactoryRegistration {
    explicit FactoryRegistration(KvFactory* factory);
};
KvFactory* FindFactory(const char* className);
}
