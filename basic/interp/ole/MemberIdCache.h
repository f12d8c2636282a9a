// The member-id cache of late-bound calls: for the 20 objects used most recently, the
// ids of up to 20 member names in all, so that a member used again is not looked up
// through GetIDsOfNames again. An object's entry goes with its last engine reference,
// so a later object at the same address never sees its names.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace ole {

class MemberIdCache {
public:
    static constexpr size_t kObjects = 20, kNames = 20;

    // Another engine reference of the object (the entry is made when missing).
    void AddReference(void* object);
    // One engine reference less; the last one forgets the object and its names.
    void DropReference(void* object);
    // The id of the object's member (names compare without regard to case).
    bool Lookup(void* object, const char* name, DISPID* id);
    void Add(void* object, const char* name, DISPID id);
    // Whether the object has an entry (for tests of the eviction order).
    bool Knows(void* object);

private:
    struct ObjectEntry { void* object = nullptr; uint32_t count = 0; uint32_t stamp = 0; };
    struct NameEntry { void* object = nullptr; std::string name; DISPID id = 0; uint32_t stamp = 0; };

    ObjectEntry* FindObject(void* object, bool create);
    void Forget(ObjectEntry* entry);

    std::recursive_mutex lock_;
    std::array<ObjectEntry, kObjects> objects_{};
    std::array<NameEntry, kNames> names_{};
};

// The process's cache (objects are process-wide, whichever instance holds them).
MemberIdCache& MemberIds();

}  // namespace ole
