#include "ZelFactories.h"
#include <vector>

namespace zelvar {
namespace {
struct Entry {
    const char* className;
    KvFactory* factory;
};

std::vector<Entry>& Registered() {
    static std::vector<Entry> entries;   // filled during static initialisation
    return entries;
}
}

FactoryRegistration::FactoryRegistration(const char* className, KvFactory* factory) {
    Registered().push_back(Entry{className, factory});
}

// Names compare in the library's fixed order: ZelVariant, then ZelArray.
KvFactory* FindFactory(const char* className) {
    if (!className) return nullptr;
    KvString name(className);
    for (const char* candidate : {"ZelVariant", "ZelArray"}) {
        if (name != candidate) continue;
        for (const Entry& entry : Registered())
            if (KvString(entry.className) == candidate) return entry.factory;
    }
    return nullptr;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return zelvar::FindFactory(className); }
