// The bookkeeping behind "InstanceManager": live instances filed under their class
// name (compared without regard to case), each with an id within its class, a serial
// over all registrations and the key of the requester it was made for. The caller
// serialises access; the registry holds no references to the instances.
#pragma once
#include "kv/KvPtrList.h"
#include "kv/KvString.h"
#include <windows.h>

struct InstanceEntry {
    void* instance;
    int32_t idInClass;
    int32_t serial;
    int32_t requester;   // 0 for plain registrations
};

struct InstanceClassEntry {
    explicit InstanceClassEntry(const char* name);
    ~InstanceClassEntry();
    int16_t Count() const { return entries.GetCount(); }
    InstanceEntry* At(int16_t i) const { return static_cast<InstanceEntry*>(entries.GetAt(i)); }

    CRITICAL_SECTION* lock;   // held while the entry list is freed
    KvString className;
    KvPtrList entries;
    int32_t idCounter = 0;
};

class InstanceRegistry {
public:
    InstanceRegistry() = default;
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;
    ~InstanceRegistry();

    // Files the instance under the class name; null when the class cannot take more.
    const InstanceEntry* Enter(const char* className, void* instance, int32_t requester);
    bool Holds(const void* instance) const;
    // Removes the first entry of the instance, classes and entries in order; a non-null
    // class name limits the search to that class. False when there was none.
    bool RemoveFirst(const char* className, const void* instance);
    // Removes the first entry of the instance made for that requester, else the first
    // entry of the instance.
    bool RemoveFor(const void* instance, int32_t requester);
    // Removes one entry of the requester; false when none is left.
    bool RemoveOneOfRequester(int32_t requester);

    int16_t ClassCount() const { return classes_.GetCount(); }
    const InstanceClassEntry* ClassAt(int16_t i) const { return Class(i); }
    int32_t Serial() const { return serial_; }

private:
    InstanceClassEntry* Class(int16_t i) const { return static_cast<InstanceClassEntry*>(classes_.GetAt(i)); }
    InstanceClassEntry* FindClass(const char* className) const;
    InstanceClassEntry* FindOrAddClass(const char* className);
    template <class Match> bool RemoveFirstWhere(const char* className, Match match);

    KvPtrList classes_;
    int32_t serial_ = 0;
};
