#include "KvdSectionTable.h"

void KvdSectionTable::Put(KvdDirectoryEntry* entry) {
    void*& slot = map_[entry->Name()];
    if (slot) static_cast<KvdDirectoryEntry*>(slot)->Release();
    slot = entry;
}

KvdDirectoryEntry* KvdSectionTable::Find(const char* name) const {
    void* entry = nullptr;
    return map_.Lookup(name, entry) ? static_cast<KvdDirectoryEntry*>(entry) : nullptr;
}

uint32_t KvdSectionTable::Count() const {
    return static_cast<uint16_t>(map_.GetCount());
}

void KvdSectionTable::Clear() {
    ForEach([](KvdDirectoryEntry* entry) { entry->Release(); });
    map_.RemoveAll();
}
