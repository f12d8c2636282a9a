// A library's class table: each class module registers its static factory (named after
// its class) while the library loads, and GetDllFactory answers in the library's fixed
// order of class names, compared without regard to case.
#pragma once
#include <initializer_list>
#include <vector>
#include "kv/KvFactory.h"

class KvClassTable {
public:
    KvClassTable(std::initializer_list<const char*> order) : order_(order) {}

    void Register(KvFactory* factory) { registered_.push_back(factory); }

    // The factory of the first class in the table's order that the name matches; null for
    // a null name, an unknown class, or a class whose module registered nothing.
    KvFactory* Find(const char* className) const {
        if (!className) return nullptr;
        KvString name(className);
        for (const char* candidate : order_) {
            if (name != candidate) continue;
            for (KvFactory* factory : registered_) {
                int16_t result = 1;
                factory->CompareName(candidate, &result, 0);
                if (result == 0) return factory;
            }
            return nullptr;
        }
        return nullptr;
    }

private:
    std::vector<const char*> order_;
    std::vector<KvFactory*> registered_;
};
