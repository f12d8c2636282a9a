// Small freed blocks kept per OS thread: a thread that frees a String block and soon asks
// for one of the same size takes it back without the process-wide heap lock. The blocks
// are freed in every observable way (0xFF-filled, counted as frees, out of the heap's
// bytes in use, reported when freed again); only their place on a free list waits.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include "EngineAddress.h"

namespace engine {

// Block sizes 32 to 256 bytes (requests of 1 to 240), one class per 16-byte step.
constexpr uint32_t kThreadCacheSmallest = 32;
constexpr uint32_t kThreadCacheLargest = 256;
constexpr uint32_t kThreadCacheClasses = (kThreadCacheLargest - kThreadCacheSmallest) / 16 + 1;
constexpr uint32_t kThreadCacheDepth = 16;
constexpr uint32_t kThreadCacheChunks = 4;
// The link word of a block in a thread cache: never a block address (blocks lie 16 apart
// from a chunk's data, which is at least 4-byte aligned), so a second free is known.
constexpr ZelAddr kThreadCachedLink = 1;

inline uint32_t ThreadCacheClass(uint32_t blockSize) { return (blockSize - kThreadCacheSmallest) / 16; }

// Counts only the owning thread writes, others read (the heap's figures sum them): a plain
// load and store, as a locked add costs about what the heap lock saves.
template <typename T>
void OwnAdd(std::atomic<T>& counter, T n) {
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// The blocks a thread keeps of one heap.
struct HeapLane {
    // The heap (0: none). Written by the owner and, under the heap lock, by the thread
    // that destroys that heap.
    std::atomic<ZelAddr> heap{0};
    uint32_t held = 0;                // blocks in the lane
    uint32_t lastUse = 0;             // the cache's use count when a block last came or went
    // Bytes of blocks taken from the lane less those freed into it: the heap's bytes in use
    // are its own count and this, until the lane's blocks go back.
    std::atomic<int32_t> inUseChange{0};
    // Chunks of `heap` whose blocks were freed here: the data area and the chunk releases
    // counted when it was seen (a release since makes the record stale).
    struct Chunk {
        uintptr_t start = 0;
        uintptr_t end = 0;
        uint64_t releases = 0;
    } chunks[kThreadCacheChunks];
    uint32_t nextChunk = 0;
    uint8_t count[kThreadCacheClasses] = {};
    ZelAddr blocks[kThreadCacheClasses][kThreadCacheDepth] = {};

    // Forgets every block and chunk (their memory is not touched).
    void Drop() {
        heap.store(0, std::memory_order_relaxed);
        held = 0;
        lastUse = 0;
        inUseChange.store(0, std::memory_order_relaxed);
        for (Chunk& chunk : chunks) chunk = Chunk{};
        for (uint8_t& n : count) n = 0;
    }
};

// A thread's cache: a lane for each of the few heaps it uses most (a Basic thread's
// Strings live on its instance heap, its Variants' texts on the counted-string heap, and
// the heap of what it compiled or loaded last keeps a lane until another needs it).
constexpr uint32_t kThreadCacheLanes = 3;
struct ThreadBlockCache {
    uint32_t owner = 0;               // the OS thread's id; 0 while nobody holds this record
    uint32_t otherHeapFrees = 0;      // frees of blocks of heaps with no lane since a lane last moved
    uint32_t uses = 0;                // blocks put into or taken from any lane
    // Allocations and frees served by the cache, until the thread ends and they are added
    // to the heap's own counts.
    std::atomic<uint32_t> allocations{0};
    std::atomic<uint32_t> frees{0};
    HeapLane lanes[kThreadCacheLanes];

    HeapLane* LaneOf(ZelAddr heap) {
        for (HeapLane& lane : lanes)
            if (lane.heap.load(std::memory_order_relaxed) == heap) return &lane;
        return nullptr;
    }
    void Drop() {
        otherHeapFrees = 0;
        uses = 0;
        allocations.store(0, std::memory_order_relaxed);
        frees.store(0, std::memory_order_relaxed);
        for (HeapLane& lane : lanes) lane.Drop();
    }
};

// The TLS slot that holds each thread's cache record; TLS_OUT_OF_INDEXES before the first
// record is claimed and after the library ends.
extern DWORD g_blockCacheSlot;

// The calling thread's cache, read from the thread's own record without a call (no call
// also leaves the thread's last error alone); null when it has none.
inline ThreadBlockCache* OwnBlockCache() {
#if defined(__x86_64__)
    DWORD slot = g_blockCacheSlot;
    if (slot >= 64) return nullptr;   // the expansion slots are not read inline
    return reinterpret_cast<ThreadBlockCache*>(__readgsqword(0x1480 + slot * 8));
#else
    return nullptr;
#endif
}

// A cache record for the calling thread, claimed with the heap lock held; null when every
// record is taken or no slot can be had. Its blocks go back when the thread ends.
ThreadBlockCache* ClaimBlockCache();

// Gives every block of the lane back to its heap and empties it (heap lock held); defined
// with the heap.
void ReturnCachedBlocks(HeapLane* lane);
// Gives the blocks of every lane back and adds the cache's counts to the heap's (heap lock
// held, by the owning thread as it ends).
void ReturnThreadCache(ThreadBlockCache* cache);

constexpr uint32_t kBlockCacheRecords = 64;
extern ThreadBlockCache g_blockCaches[kBlockCacheRecords];

// Each record a thread holds (heap lock held): a heap being destroyed drops its blocks.
template <typename Visit>
void ForEachBlockCache(Visit visit) {
    for (ThreadBlockCache& cache : g_blockCaches)
        if (cache.owner) visit(cache);
}

}  // namespace engine
