// Type index table of an instance: a 16-bit index per type symbol. Indexes of types made
// during a compile are temporary and come back for reuse when the compile ends.
#pragma once
#include <cstdint>
#include "EngineObjects.h"

constexpr uint16_t kNoTypeLink = 0xFFFF;

struct TypeIndexEntry {
    void* record;
    uint16_t link;    // next entry of the free list or of the temporary list
};

struct TypeIndexTable {
    TypeIndexEntry* entries;
    uint16_t capacity;
    uint16_t count;       // the next fresh index
    uint16_t freeHead;
    uint16_t tempHead;
};

uint16_t AddType(zelInstanceCore* instance, void* record, int permanent);
void* LookupTypeByIndex(zelInstanceCore* instance, uint16_t index);
// The index names no type any more (its record is about to be destroyed).
void ForgetType(zelInstanceCore* instance, uint16_t index);
void ReleaseTemporaryTypes(TypeIndexTable* table);
void FreeTypeIndexTable(zelInstanceCore* instance);
