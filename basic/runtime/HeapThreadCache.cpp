// The records of the per-thread block caches: a fixed table in the library, one record a
// thread, found through a TLS slot; a fiber-local slot's callback gives the blocks back
// when the thread ends.
#include "HeapThreadCache.h"
#include "OwnThreadId.h"
#include "Sema4.h"

namespace engine {

DWORD g_blockCacheSlot = TLS_OUT_OF_INDEXES;
ThreadBlockCache g_blockCaches[kBlockCacheRecords];

namespace {

DWORD g_endSlot = FLS_OUT_OF_INDEXES;
// What an ended thread's slot holds: an empty record nobody owns, so code the thread still
// runs (other libraries' thread detach) goes through the heap lock and claims no record
// whose end callback would no longer run.
ThreadBlockCache g_threadEnded;
// Set when the library ends: the heaps go with it, so nothing is given back then.
std::atomic<bool> g_cachesEnded{false};

void WINAPI ThreadEnds(void* record) {
    auto* cache = static_cast<ThreadBlockCache*>(record);
    if (!cache || g_cachesEnded.load(std::memory_order_acquire)) return;
    Sema4Scope lock(HeapLock());
    ReturnThreadCache(cache);
    TlsSetValue(g_blockCacheSlot, &g_threadEnded);
    cache->owner = 0;
}

bool SlotsReady() {
    if (g_blockCacheSlot != TLS_OUT_OF_INDEXES) return true;
    if (g_cachesEnded.load(std::memory_order_acquire)) return false;
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return false;
    DWORD end = FlsAlloc(ThreadEnds);
    if (end == FLS_OUT_OF_INDEXES || slot >= 64) {   // no inline reads from the expansion slots
        TlsFree(slot);
        if (end != FLS_OUT_OF_INDEXES) FlsFree(end);
        g_cachesEnded.store(true, std::memory_order_release);   // not tried again
        return false;
    }
    g_endSlot = end;
    g_blockCacheSlot = slot;
    return true;
}

// Frees both slots when the library ends; the heaps and their blocks go with it.
struct SlotRelease {
    ~SlotRelease() {
        g_cachesEnded.store(true, std::memory_order_release);
        DWORD slot = g_blockCacheSlot;
        g_blockCacheSlot = TLS_OUT_OF_INDEXES;
        if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
        if (g_endSlot != FLS_OUT_OF_INDEXES) FlsFree(g_endSlot);
    }
} g_slotRelease;

}  // namespace

ThreadBlockCache* ClaimBlockCache() {
    if (ThreadBlockCache* own = OwnBlockCache()) return own == &g_threadEnded ? nullptr : own;
    if (!SlotsReady()) return nullptr;
    for (ThreadBlockCache& cache : g_blockCaches) {
        if (cache.owner) continue;
        cache.Drop();
        if (!FlsSetValue(g_endSlot, &cache) || !TlsSetValue(g_blockCacheSlot, &cache)) return nullptr;
        cache.owner = OwnThreadId();
        return &cache;
    }
    return nullptr;
}

}  // namespace engine
