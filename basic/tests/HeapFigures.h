// What the heap's callers can see of it, for the heap's tests: the process-wide counters,
// one heap's figures from the enumeration, and the bytes of a block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "kvvb.h"

struct Stats {
    uint32_t allocations, cacheHits, frees, cachePuts;
};
inline Stats ReadStats() {
    Stats s{};
    MMMalStat(&s.allocations, &s.cacheHits, &s.frees, &s.cachePuts);
    return s;
}

struct HeapInfo {
    uint32_t cached = 0, chunkBytes = 0, inUse = 0;
    std::string name;
};
// Walks the process heap list to the given heap.
inline bool Describe(ZEL_HEAP heap, HeapInfo* info) {
    ZEL_HEAP cursor = nullptr;
    char name[128];
    do {
        MMMalHeap(&cursor, &info->cached, &info->chunkBytes, &info->inUse, name);
        if (cursor == heap) {
            info->name = name;
            return true;
        }
    } while (cursor);
    return false;
}

inline bool AllBytes(const void* p, size_t n, unsigned char value) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != value) return false;
    return true;
}

