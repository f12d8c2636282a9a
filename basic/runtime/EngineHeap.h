// In-memory layout of the engine heaps. Every field that links records is a 32-bit
// engine address: heaps live in the engine's address range below 4 GB.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include "EngineAddress.h"
#include "kvvb.h"

constexpr uint32_t kBlockGuard = 0xFECEFACE;
// The leading guard of free blocks (the trailing guard stays kBlockGuard).
constexpr uint32_t kFreeBlockGuard = 0xFEEEFEEE;
constexpr uint16_t kHeapSmallBlockCache = 0x8000;
// A heap of the engine's own records (symbols, procedure records, dictionaries), which
// hold native pointers: the address check never accepts its memory and no array or text
// check takes one of its blocks for a live block (a text, array or object address the code
// made that names one is refused). Only the engine makes such heaps
// (engine::CreateRecordHeap); hosts cannot ask for the flag.
constexpr uint16_t kHeapEngineRecords = 0x4000;
constexpr uint32_t kCacheEntries = 100;
constexpr uint32_t kCachedBlockSize = 128;
constexpr uint32_t kCachedRequest = 100;
constexpr uint32_t kDefaultChunkData = 32768;

struct HeapChunk {
    uint32_t dataSize;
    ZelAddr next;
    ZelAddr freeHead;
};
static_assert(sizeof(HeapChunk) == 12);

struct HeapBlock {
    uint32_t guard;
    ZelAddr link;     // next free block; 0 while in use
    uint32_t size;    // whole block, header and trailing guard included
};
static_assert(sizeof(HeapBlock) == 12);

struct ZelHeapHeader {
    ZelAddr next;
    ZelAddr firstChunk;
    uint16_t flags;
    uint16_t cacheCount;
    uint32_t bytesInUse;
    ZelAddr name;
    ZelAddr cache[kCacheEntries];
};
static_assert(sizeof(ZelHeapHeader) == 420);

constexpr uint32_t kBlockHeaderSize = sizeof(HeapBlock);
constexpr uint32_t kBlockOverhead = 16;

namespace engine {
// A heap for the engine's own records (kHeapEngineRecords). ZelFreeMem and ZelReallocMem
// refuse its blocks (a text or array address running code made may name one); the
// engine's own record code frees and resizes them, and blocks of any other heap its
// records lie in (a compile's temporary ones), through FreeRecord and ResizeRecord.
ZEL_HEAP CreateRecordHeap(const char* name);
void FreeRecord(void* p);
void* ResizeRecord(void* p, uint32_t size);
// ZelAllocMem for a caller that writes the first `written` bytes at once: only the rest
// of the block is zero-filled.
void* AllocToWrite(ZEL_HEAP heap, uint32_t size, uint32_t written);
// True, without any report, when p is the start of an allocated block of an engine heap
// (never of a heap of the engine's own records).
bool IsLiveBlock(const void* p, uint32_t* usable);
// True when p is the start of an allocated block of a heap of the engine's own records.
bool IsLiveRecord(const void* p, uint32_t* usable);
// True when [p, p + size) lies inside the data area of one chunk of an engine heap (never
// of a heap of the engine's own records: module code may not address those).
bool LiesInHeapChunk(const void* p, size_t size);

// The data area of the chunk a checked address lay in, and the number of chunk releases
// at the time: the range stays good while no chunk of any heap has been released since,
// so a thread that keeps one can check addresses against it without the heap lock.
struct HeapChunkRange {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uint64_t releases = 0;
    // The block holding the heap's own header when it lies in this chunk (else empty):
    // its bytes link every chunk and cached block of the heap.
    uintptr_t shieldStart = 0;
    uintptr_t shieldEnd = 0;
};
// Like LiesInHeapChunk, and *range becomes the chunk's data area when it does.
bool FindHeapChunk(const void* p, size_t size, HeapChunkRange* range);
// How many chunks have been released so far (any heap, any OS thread); read inline, as
// every checked heap address of the machine asks for it.
extern std::atomic<uint64_t> g_chunkReleases;
inline uint64_t HeapChunkReleases() { return g_chunkReleases.load(std::memory_order_acquire); }
// How many times any heap's blocks were laid out anew (a block allocated, split or freed,
// a chunk released); a range found clear of the heap's own records stays clear, and in
// memory of a chunk still held, while this stays the same.
extern std::atomic<uint64_t> g_heapLayoutChanges;
inline uint64_t HeapLayoutChanges() { return g_heapLayoutChanges.load(std::memory_order_acquire); }
inline bool InHeapChunkRange(const HeapChunkRange& range, uintptr_t p, size_t size) {
    return p >= range.start && p <= range.end && size <= range.end - p && range.releases == HeapChunkReleases();
}
// The usable size of the block in use at p, read without the heap lock, when its header
// and trailing guard are sound and lie in the chunk `range` describes (no chunk released
// since); 0 otherwise (ZelMemSize answers then). Only for a block the caller owns: no
// other thread's heap operation writes the header of a block in use.
uint32_t OwnBlockSizeIn(const HeapChunkRange& range, const void* p);

// True when [p, p + size), which lies in the chunk `range` describes, touches none of the
// heap's own records: no block header, no trailing guard and not the heap's header. Code
// that addresses memory by values a module image chose asks this before it reads or
// writes there, so no image can break a guard or a free list.
// Inline, as every element and value the machine addresses asks it: only a word that
// holds a block guard where a block could start is walked to out of line.
bool BlockStartsAt(const HeapChunkRange& range, uintptr_t b);
inline bool ClearOfHeapRecords(const HeapChunkRange& range, uintptr_t p, size_t size) {
    if (size == 0) return true;
    if (p < range.shieldEnd && p + size > range.shieldStart) return false;
    // The block starting at b owns [b - 4, b + 12): the trailing guard of the block before
    // it and its own header. Those that can meet [p, p + size) start after p - 12 and
    // before p + size + 4, on a 16-byte step from the chunk's data.
    uintptr_t b = range.start;
    if (p > range.start + 11) b += (p - range.start - 11 + 15) / 16 * 16;
    for (; b < p + size + 4 && b <= range.end; b += 16) {
        if (b == range.start || b == range.end) return false;   // the first header, the last guard
        uint32_t guard;
        memcpy(&guard, reinterpret_cast<const void*>(b), sizeof guard);
        if ((guard == kBlockGuard || guard == kFreeBlockGuard) && BlockStartsAt(range, b)) return false;
    }
    return true;
}

// While one lives on an OS thread, a block the heap refuses to free or measure (not a
// block, damaged, or already free) is counted here, and the owner's `onFault` is told,
// instead of the assertion box: the Basic machine runs module code this way, where such
// a pointer came from a descriptor the code forged and the run fails with an error.
class HeapFaultWatch {
public:
    using FaultHandler = void (*)(void* owner);
    HeapFaultWatch(FaultHandler onFault, void* owner);
    ~HeapFaultWatch();
    HeapFaultWatch(const HeapFaultWatch&) = delete;
    HeapFaultWatch& operator=(const HeapFaultWatch&) = delete;
    uint32_t Faults() const { return faults_; }
    // Called by the heap: true when a watch took the fault (no box is to be shown).
    static bool Report();

private:
    FaultHandler onFault_;
    void* owner_;
    uint32_t faults_ = 0;
    HeapFaultWatch* outer_;
};
}
