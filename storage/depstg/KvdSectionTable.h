// The directory of a .kvd file in memory: section name (without regard to case) to its
// entry. The table holds one reference to each entry.
#pragma once
#include "KvdDirectoryEntry.h"
#include "kv/KvMaps.h"

class KvdSectionTable {
public:
    KvdSectionTable() : map_(10) {}
    ~KvdSectionTable() { Clear(); }
    KvdSectionTable(const KvdSectionTable&) = delete;
    KvdSectionTable& operator=(const KvdSectionTable&) = delete;

    // Sizes the table for about `count` entries; only while it is empty.
    void Prepare(uint32_t count);
    // Takes the caller's reference; an entry named alike is released and replaced. False
    // (the entry released) when no memory is left for it.
    bool Put(KvdDirectoryEntry* entry);
    KvdDirectoryEntry* Find(const char* name) const;
    uint32_t Count() const;
    void Clear();

    // Visits the entries in the table's iteration order (the order the directory is
    // written in).
    template <class Visit> void ForEach(Visit visit) const {
        __KVPOSITION* position = map_.GetStartPosition();
        while (position) {
            KvString name;
            void* entry = nullptr;
            map_.GetNextAssoc(position, name, entry);
            visit(static_cast<KvdDirectoryEntry*>(entry));
        }
    }

private:
    KvMapKvstringToKvpvoid map_;
};
