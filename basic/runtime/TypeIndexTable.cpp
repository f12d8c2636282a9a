/*
 * Hands out 16-bit indexes for type records and maps them back to the records. A table is created
 * on the first AddType and grows in blocks; an index comes from the free list if there is one,
 * otherwise from the end. One link field serves two chains, the free list and the list of
 * temporary indexes, and an entry is on at most one of them. ReleaseTemporaryTypes moves the whole
 * temporary chain over to the free list.
 */
#include "TypeIndexTable.h"
#include <cstring>
#include "EngineHeap.h"

namespace {

constexpr uint16_t kGrowth = 128;

TypeIndexTable* TableOf(zelInstanceCore* instance) {
    if (!instance->typeIndexTable) {
        auto* table = static_cast<TypeIndexTable*>(ZelAllocMem(instance->RecordHeap(), sizeof(TypeIndexTable)));
        if (!table) return nullptr;
        // Only the list heads are set, while Grow goes on to read entries, capacity and count, so
        // the block has to arrive zeroed.
        table->freeHead = table->tempHead = kNoTypeLink;
        instance->typeIndexTable = table;
    }
    return instance->typeIndexTable;
}

bool Grow(zelInstanceCore* instance, TypeIndexTable* table) {
    uint32_t capacity = uint32_t(table->capacity) + kGrowth;
    // Computed in 32 bits so that the sum cannot wrap. Growth stops at 65408 entries, since 65536
    // would exceed the limit.
    if (capacity > kNoTypeLink) return false;   // 0xFFFF marks the end of a chain
    auto* grown = static_cast<TypeIndexEntry*>(ZelAllocMem(instance->RecordHeap(), capacity * sizeof(TypeIndexEntry)));
    // The old array is still in place here, so a failed growth leaves the table usable.
    if (!grown) return false;
    if (table->entries) memcpy(grown, table->entries, table->capacity * sizeof(TypeIndexEntry));
    engine::FreeRecord(table->entries);
    // Keeping 0 unused lets AddType return it as its failure value.
    if (table->capacity == 0) table->count = 1;   // index 0 is never handed out
    table->entries = grown;
    table->capacity = static_cast<uint16_t>(capacity);
    return true;
}

}  // namespace

uint16_t AddType(zelInstanceCore* instance, void* record, int permanent) {
    TypeIndexTable* table = TableOf(instance);
    if (!table) return 0;
    uint16_t index;
    if (table->freeHead == kNoTypeLink) {
        if (table->count == table->capacity && !Grow(instance, table)) return 0;
        index = table->count++;
    } else {
        index = table->freeHead;
        // The link has to be read before it is overwritten below, or the rest of the free list
        // would be lost.
        table->freeHead = table->entries[index].link;
    }
    table->entries[index].record = record;
    table->entries[index].link = kNoTypeLink;
    if (!permanent) {
        table->entries[index].link = table->tempHead;
        table->tempHead = index;
    }
    return index;
}

void* LookupTypeByIndex(zelInstanceCore* instance, uint16_t index) {
    TypeIndexTable* table = instance->typeIndexTable;
    if (!table || index >= table->count) return nullptr;
    return table->entries[index].record;
}

void ForgetType(zelInstanceCore* instance, uint16_t index) {
    TypeIndexTable* table = instance->typeIndexTable;
    // The entry is not put on the free list, so a permanent index is not reused; a temporary one
    // stays in its chain until that is released.
    if (table && index < table->count) table->entries[index].record = nullptr;
}

void ReleaseTemporaryTypes(TypeIndexTable* table) {
    if (!table || table->tempHead == kNoTypeLink) return;
    for (uint16_t i = table->tempHead; i != kNoTypeLink; i = table->entries[i].link)
        table->entries[i].record = nullptr;   // a released index names no type
    if (table->freeHead == kNoTypeLink) {
        table->freeHead = table->tempHead;
    } else {
        uint16_t tail = table->freeHead;
        while (table->entries[tail].link != kNoTypeLink) tail = table->entries[tail].link;
        // Free list 5 and temporary chain 9, 8 become 5, 9, 8. The last temporary entry already
        // ends in kNoTypeLink.
        table->entries[tail].link = table->tempHead;
    }
    // Without this reset the same entries would be on both lists, and the next release would link
    // the chain into a loop.
    table->tempHead = kNoTypeLink;
}

void FreeTypeIndexTable(zelInstanceCore* instance) {
    if (!instance->typeIndexTable) return;
    engine::FreeRecord(instance->typeIndexTable->entries);
    engine::FreeRecord(instance->typeIndexTable);
    instance->typeIndexTable = nullptr;
}
