#include "KvdSectionTable.h"

bool KvdSectionTable::Put(KvdDirectoryEntry* entry) {
    void** slot = map_.FindOrAdd(entry->Name());
    if (!slot) {
        entry->Release();
        return false;
    }
    if (*slot) static_cast<KvdDirectoryEntry*>(*slot)->Release();
    *slot = entry;
    return true;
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

// About two entries a bucket at most, in a prime number of buckets, so finding a name
// stays cheap however many sections a project has.
void KvdSectionTable::Prepare(uint32_t count) {
    if (map_.GetCount() != 0) return;
    uint32_t buckets = count / 2 + 17;
    if (buckets > 65521) buckets = 65521;
    auto isPrime = [](uint32_t n) {
        for (uint32_t d = 2; d * d <= n; ++d)
            if (n % d == 0) return false;
        return true;
    };
    while (!isPrime(buckets)) ++buckets;
    if (buckets != map_.GetHashTableSize()) map_.InitHashTable(static_cast<unsigned short>(buckets));
}
