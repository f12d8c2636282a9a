/*
 * Keeps a list of classes, each owning a list of records, and searches both from the front.
 * Removing a record frees the record alone, and an emptied class stays until the registry goes, so
 * its id counter runs on and ids are not handed out again.
 */
#include "InstanceRegistry.h"
#include <new>
#include "kv/KvLock.h"

namespace {
// The int16_t loop indexes rely on this too: they can reach 32767 and stop, but could not count
// past it.
constexpr int16_t MaxListCount = 32767;   // a pointer list counts in 16 bits
}

InstanceClassEntry::InstanceClassEntry(const char* name) : lock(KvLock::Create()), className(name) {}

InstanceClassEntry::~InstanceClassEntry() {
    {
        // The inner block ends the guard before Destroy gets the lock.
        KvLockGuard guard(lock);
        // Going from the end, no removal shifts a record still to be visited; an empty list starts
        // at -1 and is skipped.
        for (int16_t i = Count() - 1; i >= 0; --i) {
            delete At(i);
            entries.RemoveAt(i);
        }
    }
    KvLock::Destroy(lock);
}

InstanceRegistry::~InstanceRegistry() {
    for (int16_t i = ClassCount() - 1; i >= 0; --i) {
        delete Class(i);
        classes_.RemoveAt(i);
    }
}

// A null name and an empty one mean the same class.
InstanceClassEntry* InstanceRegistry::FindClass(const char* className) const {
    for (int16_t i = 0; i < ClassCount(); ++i)
        if (Class(i)->className == (className ? className : "")) return Class(i);
    return nullptr;
}

// Null when the class list is full or memory runs out; a class already listed is still found in a
// full list.
InstanceClassEntry* InstanceRegistry::FindOrAddClass(const char* className) {
    if (InstanceClassEntry* found = FindClass(className)) return found;
    if (ClassCount() >= MaxListCount) return nullptr;
    auto* added = new (std::nothrow) InstanceClassEntry(className);
    if (added) classes_.Add(added);
    return added;
}

// Duplicates are not checked: an instance entered twice has two records and needs two removals.
// With idCounter 2 and serial_ 7 the record gets id 3 and serial 8.
const InstanceEntry* InstanceRegistry::Enter(const char* className, void* instance, int32_t requester) {
    InstanceClassEntry* entry = FindOrAddClass(className);
    if (!entry || entry->Count() >= MaxListCount) return nullptr;
    auto* record = new (std::nothrow) InstanceEntry{instance, entry->idCounter + 1, serial_ + 1, requester};
    if (!record) return nullptr;
    // Counted only after the allocation succeeded, so a failed call uses up no number.
    ++entry->idCounter;
    ++serial_;
    entry->entries.Add(record);
    return record;
}

bool InstanceRegistry::Holds(const void* instance) const {
    for (int16_t c = 0; c < ClassCount(); ++c)
        for (int16_t i = 0; i < Class(c)->Count(); ++i)
            if (Class(c)->At(i)->instance == instance) return true;
    return false;
}

// A null className searches all classes, while an empty one matches only the class with the empty
// name.
template <class Match>
bool InstanceRegistry::RemoveFirstWhere(const char* className, Match match) {
    for (int16_t c = 0; c < ClassCount(); ++c) {
        InstanceClassEntry* entry = Class(c);
        if (className && entry->className != className) continue;
        for (int16_t i = 0; i < entry->Count(); ++i) {
            if (!match(*entry->At(i))) continue;
            delete entry->At(i);
            entry->entries.RemoveAt(i);
            return true;
        }
    }
    return false;
}

bool InstanceRegistry::RemoveFirst(const char* className, const void* instance) {
    return RemoveFirstWhere(className, [instance](const InstanceEntry& e) { return e.instance == instance; });
}

// If an instance has records for requesters 5 and 9, a call with 9 removes the second, and a call
// with 7 falls back to the first.
bool InstanceRegistry::RemoveFor(const void* instance, int32_t requester) {
    if (RemoveFirstWhere(nullptr, [&](const InstanceEntry& e) { return e.instance == instance && e.requester == requester; }))
        return true;
    return RemoveFirst(nullptr, instance);
}

// Removing singly lets UnregisterRequester pair each record with one ReleaseRequester: three
// records give true three times, then false ends its loop.
bool InstanceRegistry::RemoveOneOfRequester(int32_t requester) {
    return RemoveFirstWhere(nullptr, [requester](const InstanceEntry& e) { return e.requester == requester; });
}
