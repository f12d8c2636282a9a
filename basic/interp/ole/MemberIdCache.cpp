/*
 * Keeps two fixed tables, objects and member names, tied together by the object's address. Both
 * draw their use stamps from one counter, and a full table gives up the entry with the smallest
 * stamp. Names count only while their object has an entry, so whatever removes an object entry
 * goes through Forget. The public methods take the lock; FindObject and Forget rely on their
 * caller holding it.
 */
#include "MemberIdCache.h"
#include <atomic>

namespace ole {

namespace {

std::atomic<uint32_t> g_useCounter{0};
uint32_t NextStamp() { return ++g_useCounter; }

// The free entry, else the least recently used one (the first of equals).
template <class Entries>
auto* ReusableEntry(Entries& entries) {
    auto* chosen = &entries[0];
    for (auto& e : entries) {
        if (!e.object) return &e;
        if (e.stamp < chosen->stamp) chosen = &e;
    }
    return chosen;
}

}  // namespace

MemberIdCache& MemberIds() {
    static MemberIdCache cache;
    return cache;
}

void MemberIdCache::Forget(ObjectEntry* entry) {
    // The names go first, because the loop still needs the address in the object entry.
    for (NameEntry& n : names_)
        if (n.object == entry->object) n = NameEntry{};
    *entry = ObjectEntry{};
}

MemberIdCache::ObjectEntry* MemberIdCache::FindObject(void* object, bool create) {
    ObjectEntry* found = nullptr;
    for (ObjectEntry& e : objects_)
        if (e.object == object) found = &e;
    if (!found && create) {
        found = ReusableEntry(objects_);
        if (found->object) Forget(found);
        found->object = object;
        found->count = 0;
    }
    if (found) found->stamp = NextStamp();
    return found;
}

void MemberIdCache::AddReference(void* object) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ++FindObject(object, true)->count;
}

void MemberIdCache::DropReference(void* object) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ObjectEntry* entry = FindObject(object, false);
    if (!entry) return;
    if (entry->count > 0) --entry->count;
    // An entry that Add made starts at zero references, so a single drop forgets it too.
    if (entry->count == 0) Forget(entry);
}

bool MemberIdCache::Lookup(void* object, const char* name, DISPID* id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!FindObject(object, false)) return false;
    for (NameEntry& n : names_)
        if (n.object == object && lstrcmpiA(n.name.c_str(), name) == 0) {
            n.stamp = NextStamp();
            *id = n.id;
            return true;
        }
    return false;
}

void MemberIdCache::Add(void* object, const char* name, DISPID id) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // This comes before a name slot is picked: evicting another object here also frees its name
    // slots.
    FindObject(object, true);
    NameEntry* entry = ReusableEntry(names_);
    entry->object = object;
    entry->name = name;
    entry->id = id;
    entry->stamp = NextStamp();
}

bool MemberIdCache::Knows(void* object) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // FindObject would renew the stamp and so change the eviction order being observed.
    for (const ObjectEntry& e : objects_)
        if (e.object == object) return true;
    return false;
}

}  // namespace ole
