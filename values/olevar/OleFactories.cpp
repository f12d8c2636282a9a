#include "OleFactories.h"
#include <vector>

namespace olevar {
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

// Names compare in the library's fixed order: OleVariant, OleString, OleArray.
KvFactory* FindFactory(const char* className) {
    if (!className) return nullptr;
    KvString name(className);
    for (const char* candidate : {"OleVariant", "OleString", "OleArray"}) {
        if (name != candidate) continue;
        for (const Entry& entry : Registered())
            if (KvString(entry.className) == candidate) return entry.factory;
    }
    return nullptr;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) { return olevar::FindFactory(className); }
