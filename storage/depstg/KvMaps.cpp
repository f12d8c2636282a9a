// The four exported maps: key traits, and the member functions that hand each call to
// the shared implementation.
#include <cctype>
#include <new>
#include "MapCore.h"

// Defines the member functions of four hash map classes keyed by pointer, short or text. Finding,
// adding and removing go to KvMapCore, instantiated with the map class and a traits struct that
// says how a key is hashed, compared, created, copied and freed. Hash and Equal of one traits
// struct must agree: keys that compare equal must hash alike, or a stored entry would not be found
// again. An empty map gives a null start position, so a walk over it ends before its first step.
const KvString kvEmptyString;

namespace {

// Pointer and short keys: compared exactly; hashed by their low 16 bits shifted right by 4.
template <class Key>
struct ExactKey {
    using KeyArg = Key;
    // The cut to 16 bits comes before the shift, so the result is at most 0xFFF: 0x12345678 gives
    // 0x5678, then 0x567. Keys that differ only in the lowest four bits share a hash and are told
    // apart by Equal.
    static unsigned short Hash(Key key) { return static_cast<unsigned short>(static_cast<uint16_t>((uintptr_t)key) >> 4); }
    static unsigned short HashStored(Key key) { return Hash(key); }
    static bool Equal(Key stored, Key key) { return stored == key; }
    static Key NewKey() { return Key{}; }
    // The key is held by value and nothing is allocated for it, so making one cannot fail.
    static bool KeyMade(Key) { return true; }
    static void FreeKey(Key& key) { key = Key{}; }
    static void SetKey(Key& stored, Key key) { stored = key; }
    static void GetKey(Key stored, Key& out) { out = stored; }
};

// Text keys: compared without regard to case (KvString equality), so they are hashed on
// their upper-cased bytes, or texts that are equal could land in different buckets.
struct TextKey {
    using KeyArg = const char*;
    static unsigned short Hash(const char* key) {
        uint16_t h = 0;
        // A null key runs no rounds and hashes to 0 like an empty text, in step with Equal and
        // SetKey, which also take null as empty.
        for (const char* c = key; c && *c; ++c) {
            // toupper accepts only EOF and unsigned char values, so the byte is made unsigned
            // first. The result then counts as signed: 0xE4 adds -28.
            auto folded = static_cast<signed char>(std::toupper(static_cast<unsigned char>(*c)));
            // Both "ab" and "AB" give 65 * 33 + 66 = 2211; longer texts wrap at 16 bits.
            h = static_cast<uint16_t>(h * 33 + folded);
        }
        return h;
    }
    static unsigned short HashStored(const KvString* key) { return Hash(*key); }
    static bool Equal(const KvString* stored, const char* key) { return *stored == (key ? key : ""); }
    // Gives null when the allocation fails, which KeyMade then reports.
    static KvString* NewKey() { return new (std::nothrow) KvString(); }
    static bool KeyMade(const KvString* key) { return key != nullptr; }
    static void FreeKey(KvString*& key) { delete key; key = nullptr; }
    static void SetKey(KvString* stored, const char* key) { *stored = key ? key : ""; }
    static void GetKey(const KvString* stored, KvString& out) { out = *stored; }
};

}  // namespace

// KeyArg is what a caller passes, KeyOut what GetNextAssoc fills in. SetAt goes through
// operator[], so it too aborts when no slot can be had, while FindOrAdd hands the null back.
// Lookup answers 0 for a missing key and leaves value untouched.
#define KV_DEFINE_MAP(MapName, Traits, KeyArg, KeyOut, Value)                                         \
    using MapName##Core = KvMapCore<MapName, Traits>;                                                 \
    MapName::MapName() { MapName##Core::Construct(*this, depstg::DefaultBlockSize); }                 \
    MapName::MapName(short blockSize) { MapName##Core::Construct(*this, blockSize); }                 \
    MapName::~MapName() { RemoveAll(); }                                                              \
    Value* MapName::FindOrAdd(KeyArg key) { return MapName##Core::Slot(*this, key); }                 \
    /* A reference cannot tell of a failed allocation: code that must survive one asks FindOrAdd. */  \
    Value& MapName::operator[](KeyArg key) {                                                          \
        Value* slot = FindOrAdd(key);                                                                 \
        if (!slot) std::abort();                                                                      \
        return *slot;                                                                                 \
    }                                                                                                 \
    void MapName::SetAt(KeyArg key, Value value) { (*this)[key] = value; }                            \
    short MapName::Lookup(KeyArg key, Value& value) const {                                           \
        unsigned short bucket = 0;                                                                    \
        KvAssoc* a = MapName##Core::Find(*this, key, bucket);                                         \
        if (!a) return 0;                                                                             \
        value = a->value;                                                                             \
        return 1;                                                                                     \
    }                                                                                                 \
    short MapName::RemoveKey(KeyArg key) { return MapName##Core::Remove(*this, key); }                \
    void MapName::RemoveAll() { MapName##Core::RemoveAll(*this); }                                    \
    short MapName::GetCount() const { return count_; }                                                \
    short MapName::IsEmpty() const { return count_ == 0 ? 1 : 0; }                                   \
    unsigned short MapName::GetHashTableSize() const { return tableSize_; }                           \
    __KVPOSITION* MapName::GetStartPosition() const { return count_ ? depstg::StartPosition : nullptr; } \
    void MapName::GetNextAssoc(__KVPOSITION*& position, KeyOut& key, Value& value) const {            \
        MapName##Core::Next(*this, position, key, value);                                             \
    }                                                                                                 \
    unsigned short MapName::HashKey(KeyArg key) const { return Traits::Hash(key); }                   \
    void MapName::InitHashTable(unsigned short size) { MapName##Core::InitHashTable(*this, size); }   \
    MapName::KvAssoc* MapName::NewAssoc() { return MapName##Core::NewAssoc(*this); }                  \
    void MapName::FreeAssoc(KvAssoc* assoc) { MapName##Core::FreeAssoc(*this, assoc); }               \
    MapName::KvAssoc* MapName::GetAssocAt(KeyArg key, unsigned short& bucket) const {                 \
        return MapName##Core::Find(*this, key, bucket);                                               \
    }

KV_DEFINE_MAP(KvMapKvpvoidToKvpvoid, ExactKey<void*>, void*, void*, void*)
KV_DEFINE_MAP(KvMapKvpvoidToKvshort, ExactKey<void*>, void*, void*, short)
KV_DEFINE_MAP(KvMapKvshortToKvpvoid, ExactKey<short>, short, short, void*)
KV_DEFINE_MAP(KvMapKvstringToKvpvoid, TextKey, const char*, KvString, void*)
