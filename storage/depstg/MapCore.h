// The one implementation behind the four exported maps; a traits class gives each map
// its key handling (hash, equality, storage of the key).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "kv/KvMaps.h"

struct KvMapBlock {
    KvMapBlock* next;
    unsigned short count;
    short reserved;   // always 0
};

namespace depstg {

inline constexpr unsigned short DefaultTableSize = 17;
inline constexpr short DefaultBlockSize = 10;

// A failed allocation answers null: the map refuses what needed it and stays as it was,
// so a reader that was filling it can refuse its input instead of ending the process.
inline void* MapAllocate(size_t bytes) { return std::calloc(1, bytes); }

inline __KVPOSITION* const StartPosition = reinterpret_cast<__KVPOSITION*>(static_cast<intptr_t>(-1));

}  // namespace depstg

template <class Map, class Traits>
struct KvMapCore {
    using Assoc = typename Map::KvAssoc;
    using KeyArg = typename Traits::KeyArg;

    static void Construct(Map& m, short blockSize) {
        m.buckets_ = nullptr;
        m.tableSize_ = depstg::DefaultTableSize;
        m.count_ = 0;
        m.freeList_ = nullptr;
        m.blocks_ = nullptr;
        m.blockSize_ = blockSize > 0 ? blockSize : 1;
    }

    static Assoc* Find(const Map& m, KeyArg key, unsigned short& bucket) {
        bucket = static_cast<unsigned short>(Traits::Hash(key) % m.tableSize_);
        if (!m.buckets_) return nullptr;
        for (Assoc* a = m.buckets_[bucket]; a; a = a->next)
            if (Traits::Equal(a->key, key)) return a;
        return nullptr;
    }

    static bool AddBlock(Map& m) {
        size_t bytes = sizeof(KvMapBlock) + sizeof(Assoc) * static_cast<size_t>(m.blockSize_);
        auto* block = static_cast<KvMapBlock*>(depstg::MapAllocate(bytes));
        if (!block) return false;
        block->next = m.blocks_;
        block->count = static_cast<unsigned short>(m.blockSize_);
        m.blocks_ = block;
        auto* assocs = reinterpret_cast<Assoc*>(block + 1);
        for (short i = m.blockSize_ - 1; i >= 0; --i) {
            assocs[i].next = m.freeList_;
            m.freeList_ = &assocs[i];
        }
        return true;
    }

    // Null when no memory is left for the association or its key.
    static Assoc* NewAssoc(Map& m) {
        if (!m.freeList_ && !AddBlock(m)) return nullptr;
        Assoc* a = m.freeList_;
        a->key = Traits::NewKey();
        if (!Traits::KeyMade(a->key)) return nullptr;
        m.freeList_ = a->next;
        ++m.count_;
        a->next = nullptr;
        a->bucket = 0;
        a->value = 0;
        return a;
    }

    static void FreeAssoc(Map& m, Assoc* a) {
        Traits::FreeKey(a->key);   // associations on the free list hold no key
        a->next = m.freeList_;
        m.freeList_ = a;
        --m.count_;
    }

    // The value of key, made (0) when missing; null when the map cannot grow.
    static auto* Slot(Map& m, KeyArg key) {
        unsigned short bucket = 0;
        Assoc* a = Find(m, key, bucket);
        if (a) return &a->value;
        if (!m.buckets_) {
            m.buckets_ = static_cast<Assoc**>(depstg::MapAllocate(sizeof(Assoc*) * m.tableSize_));
            if (!m.buckets_) return static_cast<decltype(&a->value)>(nullptr);
        }
        a = NewAssoc(m);
        if (!a) return static_cast<decltype(&a->value)>(nullptr);
        a->bucket = bucket;
        Traits::SetKey(a->key, key);
        a->next = m.buckets_[bucket];
        m.buckets_[bucket] = a;
        return &a->value;
    }

    static short Remove(Map& m, KeyArg key) {
        if (!m.buckets_) return 0;
        Assoc** link = &m.buckets_[Traits::Hash(key) % m.tableSize_];
        for (Assoc* a = *link; a; link = &a->next, a = a->next) {
            if (!Traits::Equal(a->key, key)) continue;
            *link = a->next;
            FreeAssoc(m, a);
            return 1;
        }
        return 0;
    }

    static void RemoveAll(Map& m) {
        if (m.buckets_) {
            for (unsigned short b = 0; b < m.tableSize_; ++b)
                for (Assoc* a = m.buckets_[b]; a; a = a->next) Traits::FreeKey(a->key);
        }
        std::free(m.buckets_);
        m.buckets_ = nullptr;
        for (KvMapBlock* block = m.blocks_; block;) {
            KvMapBlock* next = block->next;
            std::free(block);
            block = next;
        }
        m.blocks_ = nullptr;
        m.freeList_ = nullptr;
        m.count_ = 0;
    }

    // Associations already in the map move into the new buckets, so none is lost; without
    // memory for the new buckets the map keeps its table (the size only makes finding quicker).
    static void InitHashTable(Map& m, unsigned short size) {
        if (size == 0) return;   // a table of no buckets cannot hold anything
        auto** grown = static_cast<Assoc**>(depstg::MapAllocate(sizeof(Assoc*) * size));
        if (!grown) return;
        Assoc** old = m.buckets_;
        unsigned short oldSize = m.tableSize_;
        m.buckets_ = grown;
        m.tableSize_ = size;
        for (unsigned short b = 0; old && b < oldSize; ++b) {
            for (Assoc* a = old[b]; a;) {
                Assoc* next = a->next;
                a->bucket = static_cast<unsigned short>(Traits::HashStored(a->key) % size);
                a->next = m.buckets_[a->bucket];
                m.buckets_[a->bucket] = a;
                a = next;
            }
        }
        std::free(old);
    }

    static Assoc* FirstFrom(const Map& m, unsigned int bucket) {
        for (; m.buckets_ && bucket < m.tableSize_; ++bucket)
            if (m.buckets_[bucket]) return m.buckets_[bucket];
        return nullptr;
    }

    template <class KeyOut, class Value>
    static void Next(const Map& m, __KVPOSITION*& position, KeyOut& key, Value& value) {
        if (!position) return;
        Assoc* a = position == depstg::StartPosition ? FirstFrom(m, 0) : reinterpret_cast<Assoc*>(position);
        if (!a) { position = nullptr; return; }
        Traits::GetKey(a->key, key);
        value = a->value;
        Assoc* next = a->next ? a->next : FirstFrom(m, a->bucket + 1u);
        position = reinterpret_cast<__KVPOSITION*>(next);
    }
};
