// The hash maps exported by KVDEPSTG: pointer to pointer, pointer to short, short to
// pointer and text to pointer, with the constant empty string kvEmptyString. All four
// share one design: a bucket array (17 buckets until InitHashTable says otherwise),
// associations allocated in blocks and recycled through a free list, iteration bucket by
// bucket. Text keys are compared and hashed without regard to case.
#pragma once
#include "kv/KvString.h"

#if defined(KVDEPSTG_BUILD)
#define KVDEPSTG_API __declspec(dllexport)
#else
#define KVDEPSTG_API __declspec(dllimport)
#endif

// An iteration position: the next association to hand out; the value -1 stands for the
// first association of the first non-empty bucket.
struct __KVPOSITION;
// A block of associations: {next block; association count; 0} and the associations.
struct KvMapBlock;

extern KVDEPSTG_API const KvString kvEmptyString;

template <class Map, class Traits> struct KvMapCore;

#define KV_DECLARE_MAP(MapName, KeyArg, KeyStored, KeyOut, Value)                       \
    class KVDEPSTG_API MapName {                                                        \
    public:                                                                             \
        struct KvAssoc {                                                                \
            KvAssoc* next;                                                              \
            unsigned short bucket;                                                      \
            KeyStored key;                                                              \
            Value value;                                                                \
        };                                                                              \
        MapName();                                                                      \
        explicit MapName(short blockSize);                                              \
        ~MapName();                                                                     \
        MapName(const MapName&) = delete;                                               \
        MapName& operator=(const MapName&) = delete;                                    \
        Value& operator[](KeyArg key);                                                  \
        /* The value of key, made (0) when missing; null when no memory is left. */     \
        Value* FindOrAdd(KeyArg key);                                                   \
        void SetAt(KeyArg key, Value value);                                            \
        short Lookup(KeyArg key, Value& value) const;                                   \
        short RemoveKey(KeyArg key);                                                    \
        void RemoveAll();                                                               \
        short GetCount() const;                                                         \
        short IsEmpty() const;                                                          \
        unsigned short GetHashTableSize() const;                                        \
        __KVPOSITION* GetStartPosition() const;                                         \
        void GetNextAssoc(__KVPOSITION*& position, KeyOut& key, Value& value) const;    \
        unsigned short HashKey(KeyArg key) const;                                       \
        void InitHashTable(unsigned short size);                                        \
    protected:                                                                          \
        KvAssoc* NewAssoc();                                                            \
        void FreeAssoc(KvAssoc* assoc);                                                 \
        KvAssoc* GetAssocAt(KeyArg key, unsigned short& bucket) const;                  \
        KvAssoc** buckets_;                                                             \
        unsigned short tableSize_;                                                      \
        short count_;                                                                   \
        KvAssoc* freeList_;                                                             \
        KvMapBlock* blocks_;                                                            \
        short blockSize_;                                                               \
    private:                                                                            \
        template <class M, class T> friend struct KvMapCore;                            \
    };

KV_DECLARE_MAP(KvMapKvpvoidToKvpvoid, void*, void*, void*, void*)
KV_DECLARE_MAP(KvMapKvpvoidToKvshort, void*, void*, void*, short)
KV_DECLARE_MAP(KvMapKvshortToKvpvoid, short, short, short, void*)
KV_DECLARE_MAP(KvMapKvstringToKvpvoid, const char*, KvString*, KvString, void*)

#undef KV_DECLARE_MAP
