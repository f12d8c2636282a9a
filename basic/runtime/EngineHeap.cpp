// Named engine heaps: chunks from the engine's address range, guarded blocks, per-chunk
// address-ordered free lists, an optional cache of 128-byte blocks, and one process-wide
// list of heaps so any block can be freed or measured without naming its heap. Small
// blocks a thread frees wait in its own cache (HeapThreadCache.h) for its next requests.
#include "EngineHeap.h"
#include <cstdio>
#include <atomic>
#include <cstring>
#include "Assertion.h"
#include "HeapBlockSize.h"
#include "HeapThreadCache.h"
#include "OwnThreadId.h"
#include "Sema4.h"

namespace {

// The heap lock for one scope, asking for the thread's id without a call.
class HeapScope {
public:
    HeapScope() : lock_(HeapLock()) { SemaphoreLock(lock_, OwnThreadId()); }
    ~HeapScope() { SemaphoreUnlock(lock_); }
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;
private:
    Sema4* lock_;
};

ZelAddr g_heapList = 0;
// Under the lock; allocations and frees a thread serves from its own cache are counted in
// the cache (engine::ThreadBlockCache) until the thread ends.
uint32_t g_allocations = 0, g_cacheHits = 0, g_frees = 0, g_cachePuts = 0;

// Block sizes stay far below 4 GB so every size computation fits 32 bits.
constexpr uint64_t kLargestBlock = 0x40000000;

uint8_t* Bytes(ZelAddr a) { return engine::At<uint8_t>(a); }
HeapChunk* ChunkAt(ZelAddr a) { return engine::At<HeapChunk>(a); }
HeapBlock* BlockAt(ZelAddr a) { return engine::At<HeapBlock>(a); }
ZelHeapHeader* HeapAt(ZelAddr a) { return engine::At<ZelHeapHeader>(a); }
ZelAddr Addr(const void* p) { return engine::AddressOf(p); }

ZelAddr ChunkData(ZelAddr chunk) { return chunk + sizeof(HeapChunk); }
uint32_t* TrailingGuard(ZelAddr block) { return reinterpret_cast<uint32_t*>(Bytes(block + BlockAt(block)->size - 4)); }

// Both counters change only under the heap lock, so a plain increment published with
// release order serves: readers without the lock load them with acquire order, and no
// locked instruction is spent on them in every allocation and free.
void Advance(std::atomic<uint64_t>& counter) {
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// A block's size word can be believed when it covers at least the block's own records,
// keeps the 16-byte step and ends within its chunk's data (which ends at end).
bool SizeFitsChunk(uint32_t size, uint64_t block, uint64_t end) {
    return size >= kBlockOverhead && size % 16 == 0 && block + size <= end;
}

void WriteGuards(ZelAddr block) {
    BlockAt(block)->guard = kBlockGuard;
    *TrailingGuard(block) = kBlockGuard;
}

// Fills a freed block with 0xFF, keeping its link and size words, and marks it free.
void FillFreed(ZelAddr block) {
    HeapBlock* b = BlockAt(block);
    memset(Bytes(block + kBlockHeaderSize), 0xFF, b->size - kBlockHeaderSize);
    WriteGuards(block);
    b->guard = kFreeBlockGuard;
}

// Past its data area each chunk keeps one bit for every 16-byte step of its data, set
// where a member of its free list starts. A free finds the member just below it in the
// address order from the nearest set bit instead of walking the list (a chunk of many
// small free blocks, as texts freed in no order leave, would be walked at every free), so
// the list, and what first fit and merging make of it, is the same as the walk's.
constexpr uint32_t kStep = 16;
uint32_t FreeStartWords(uint32_t dataSize) { return (dataSize / kStep + 63) / 64; }
// The chunk's region: its record, its data, the bits on an 8-byte boundary after it.
uint32_t ChunkRegionBytes(uint32_t dataSize) {
    return static_cast<uint32_t>(sizeof(HeapChunk)) + dataSize + 8 + FreeStartWords(dataSize) * 8;
}
uint64_t* FreeStarts(ZelAddr chunk) {
    return reinterpret_cast<uint64_t*>(Bytes((ChunkData(chunk) + ChunkAt(chunk)->dataSize + 7) & ~ZelAddr(7)));
}
void MarkFreeStart(ZelAddr chunk, ZelAddr block) {
    uint32_t step = (block - ChunkData(chunk)) / kStep;
    FreeStarts(chunk)[step / 64] |= uint64_t(1) << (step % 64);
}
void ClearFreeStart(ZelAddr chunk, ZelAddr block) {
    uint32_t step = (block - ChunkData(chunk)) / kStep;
    FreeStarts(chunk)[step / 64] &= ~(uint64_t(1) << (step % 64));
}

// The free-list member nearest below block (0 when none), read from the bits and checked
// against the list's own order; a chunk whose bits disagree with its list (its memory
// overwritten) is walked from its head as before.
ZelAddr FreeMemberBelow(ZelAddr chunk, ZelAddr block) {
    ZelAddr data = ChunkData(chunk);
    const uint64_t* bits = FreeStarts(chunk);
    uint32_t step = (block - data) / kStep;
    uint32_t word = step / 64;
    uint64_t below = bits[word] & ((uint64_t(1) << (step % 64)) - 1);
    while (!below && word > 0) below = bits[--word];
    ZelAddr found = below ? data + (word * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(below))) * kStep : 0;
    ZelAddr next = found ? BlockAt(found)->link : ChunkAt(chunk)->freeHead;
    bool sound = (!found || BlockAt(found)->guard == kFreeBlockGuard) && (!next || next > block);
    if (sound) return found;
    ZelAddr prev = 0;
    for (ZelAddr cur = ChunkAt(chunk)->freeHead; cur && cur < block; cur = BlockAt(cur)->link) prev = cur;
    return prev;
}

// The data size of a chunk made for requests up to the default size.
constexpr uint32_t kStandardChunkData = static_cast<uint32_t>((kDefaultChunkData + 31) & ~uint32_t(15));

// One emptied standard chunk kept back from the address space: a heap whose use swings
// around a chunk's worth (a large temporary made and freed again and again) takes it back
// without the pages being decommitted and committed each time. Its bytes are those of
// a wholly free chunk: every header in it marked free, the rest 0xFF or zero.
ZelAddr g_spareChunk = 0;
// And the last emptied chunk of another size up to kLargestSpareChunkData, for a request of
// that size again: a block larger than a standard chunk gets a chunk of its own, so a
// procedure's fixed-size array of records (made and freed at every call) would otherwise
// commit fresh pages, each a page fault, at every call.
constexpr uint32_t kLargestSpareChunkData = 1u << 20;
ZelAddr g_spareSizedChunk = 0;

// The spare kept for chunks of `dataSize`, or null where none is kept.
ZelAddr* SpareFor(uint32_t dataSize) {
    if (dataSize == kStandardChunkData) return &g_spareChunk;
    return dataSize <= kLargestSpareChunkData ? &g_spareSizedChunk : nullptr;
}

ZelAddr NewChunk(uint32_t dataSize) {
    void* region = nullptr;
    ZelAddr* spare = SpareFor(dataSize);
    if (spare && *spare && ChunkAt(*spare)->dataSize == dataSize) {
        region = ChunkAt(*spare);
        *spare = 0;
    } else {
        region = engine::AllocRegion(ChunkRegionBytes(dataSize));
    }
    if (!region) return 0;
    ZelAddr chunk = Addr(region);
    ChunkAt(chunk)->dataSize = dataSize;
    ChunkAt(chunk)->next = 0;
    ZelAddr block = ChunkData(chunk);
    BlockAt(block)->size = dataSize;
    BlockAt(block)->link = 0;
    WriteGuards(block);
    BlockAt(block)->guard = kFreeBlockGuard;
    ChunkAt(chunk)->freeHead = block;
    memset(FreeStarts(chunk), 0, FreeStartWords(dataSize) * 8);
    MarkFreeStart(chunk, block);
    return chunk;
}

// A block handed out reads zero, but for its first `unfilled` data bytes, which the
// caller writes at once (a copy made into it).
void InitUsedBlock(ZelAddr block, uint32_t size, uint32_t unfilled) {
    memset(Bytes(block), 0, kBlockHeaderSize);
    memset(Bytes(block + kBlockHeaderSize + unfilled), 0, size - kBlockHeaderSize - unfilled);
    BlockAt(block)->size = size;
    WriteGuards(block);
}

// A free block split off smaller than this holds no byte any request but an empty one
// takes: it would stay on its chunk's free list, walked past by every later search.
constexpr uint32_t kSmallestSplit = 32;

// First fit; a larger free block gives up its tail, unless what would be left is smaller
// than kSmallestSplit: then the whole block is handed out, a step larger than asked.
ZelAddr CarveFromChunk(ZelAddr chunk, uint32_t size, uint32_t unfilled) {
    HeapChunk* c = ChunkAt(chunk);
    if (c->dataSize < size) return 0;
    ZelAddr prev = 0;
    for (ZelAddr cur = c->freeHead; cur; prev = cur, cur = BlockAt(cur)->link) {
        HeapBlock* b = BlockAt(cur);
        if (b->size < size) continue;
        if (b->size - size < kSmallestSplit) {
            if (prev) BlockAt(prev)->link = b->link; else c->freeHead = b->link;
            ClearFreeStart(chunk, cur);
            InitUsedBlock(cur, b->size, unfilled);
            return cur;
        }
        b->size -= size;
        *TrailingGuard(cur) = kBlockGuard;
        ZelAddr tail = cur + b->size;
        InitUsedBlock(tail, size, unfilled);
        return tail;
    }
    return 0;
}

ZelAddr TakeCachedBlock(ZelHeapHeader* h, uint32_t unfilled) {
    ZelAddr block = h->cache[--h->cacheCount];
    h->cache[h->cacheCount] = 0;
    InitUsedBlock(block, kCachedBlockSize, unfilled);
    ++g_cacheHits;
    return block;
}

// A block of the calling thread's cache for a request of n bytes in `heap`, made a block in
// use as the heap makes one (zeroed past `unfilled`, guards written, counted); null when the
// cache holds none. Needs no lock: the cache and its blocks are the thread's own, and a
// heap destroyed meanwhile has emptied it.
void* TakeFromOwnCache(ZelAddr heap, uint32_t n, uint32_t unfilled) {
    engine::ThreadBlockCache* cache = engine::OwnBlockCache();
    engine::HeapLane* lane = cache && heap ? cache->LaneOf(heap) : nullptr;
    uint64_t size = BlockSizeFor(n);
    if (!lane || size < engine::kThreadCacheSmallest || size > engine::kThreadCacheLargest) return nullptr;
    uint32_t cls = engine::ThreadCacheClass(static_cast<uint32_t>(size));
    if (lane->count[cls] == 0) return nullptr;
    ZelAddr block = lane->blocks[cls][--lane->count[cls]];
    --lane->held;
    lane->lastUse = ++cache->uses;
    engine::OwnAdd(cache->allocations, 1u);
    engine::OwnAdd(lane->inUseChange, static_cast<int32_t>(size));
    InitUsedBlock(block, static_cast<uint32_t>(size), unfilled > n ? n : unfilled);
    return Bytes(block + kBlockHeaderSize);
}

bool HeapIsListed(ZelAddr heap) {
    for (ZelAddr h = g_heapList; h; h = HeapAt(h)->next)
        if (h == heap) return true;
    return false;
}

// `unfilled` (at most n): the leading bytes the caller writes at once, left as they are.
void* Allocate(ZelAddr heap, uint32_t n, uint32_t unfilled = 0) {
    ZelHeapHeader* h = HeapAt(heap);
    if (unfilled > n) unfilled = n;
    if (void* cached = TakeFromOwnCache(heap, n, unfilled)) return cached;
    ++g_allocations;
    Advance(engine::g_heapLayoutChanges);
    if ((h->flags & kHeapSmallBlockCache) && n < kCachedRequest) n = kCachedRequest;
    uint64_t wanted = BlockSizeFor(n);
    if (wanted > kLargestBlock) return nullptr;
    uint32_t size = static_cast<uint32_t>(wanted);
    ZelAddr block = 0;
    if ((h->flags & kHeapSmallBlockCache) && n == kCachedRequest && h->cacheCount > 0) {
        block = TakeCachedBlock(h, unfilled);
    } else {
        for (ZelAddr c = h->firstChunk; c && !block; c = ChunkAt(c)->next) block = CarveFromChunk(c, size, unfilled);
        if (!block) {
            ZelAddr chunk = NewChunk(static_cast<uint32_t>(BlockSizeFor(n > kDefaultChunkData ? n : kDefaultChunkData)));
            if (!chunk) return nullptr;
            ChunkAt(chunk)->next = h->firstChunk;
            h->firstChunk = chunk;
            block = CarveFromChunk(chunk, size, unfilled);
        }
    }
    h->bytesInUse += BlockAt(block)->size;
    return Bytes(block + kBlockHeaderSize);
}

struct BlockOwner {
    ZelAddr heap = 0;
    ZelAddr chunk = 0;
};

// The chunks the last searches found: frees and size queries mostly touch blocks of a
// few chunks in turn (small texts in one, long ones in another). They stay good while no
// chunk is released (a new chunk never takes an address range a listed chunk holds).
struct OwnerSeen {
    BlockOwner owner;
    uintptr_t start = 0;
    uintptr_t end = 0;
    uint64_t releases = 0;
};
constexpr uint32_t kOwnersSeen = 4;
OwnerSeen g_ownersSeen[kOwnersSeen];
uint32_t g_nextOwnerSeen = 0;

// The heap and chunk whose data area holds a whole block header at `block`.
BlockOwner FindOwner(uintptr_t block) {
    uint64_t releases = engine::g_chunkReleases.load(std::memory_order_acquire);
    // Compared without adding to `block`: an address just below 2^64 (a text address
    // under 4 less its length word) would wrap around and seem to lie in a chunk.
    for (const OwnerSeen& seen : g_ownersSeen)
        if (seen.releases == releases && block >= seen.start && block < seen.end && seen.end - block >= kBlockOverhead)
            return seen.owner;
    for (ZelAddr h = g_heapList; h; h = HeapAt(h)->next) {
        for (ZelAddr c = HeapAt(h)->firstChunk; c; c = ChunkAt(c)->next) {
            uintptr_t start = ChunkData(c), end = start + ChunkAt(c)->dataSize;
            if (block >= start && block < end && end - block >= kBlockOverhead) {
                g_ownersSeen[g_nextOwnerSeen++ % kOwnersSeen] = OwnerSeen{{h, c}, start, end, releases};
                return {h, c};
            }
        }
    }
    return {};
}

bool BlockIsSound(const BlockOwner& owner, ZelAddr block) {
    HeapBlock* b = BlockAt(block);
    ZelAddr data = ChunkData(owner.chunk);
    uint64_t end = uint64_t(data) + ChunkAt(owner.chunk)->dataSize;
    bool leading = b->guard == kBlockGuard;
    bool shape = (block - data) % 16 == 0 && SizeFitsChunk(b->size, block, end);
    bool trailing = shape && *TrailingGuard(block) == kBlockGuard;
    if (leading && trailing) return true;
    if (engine::HeapFaultWatch::Report()) return false;
    fprintf(stderr, "Bad block: %08lx\n", static_cast<unsigned long>(block));
    if (!leading) AssertionFailed("M->m_MBguard == GUARD", "mmmal", 167);
    if (!trailing) AssertionFailed("GuardEnd(M) == GUARD", "mmmal", 168);
    return false;
}

// Only blocks in use carry kBlockGuard as their leading guard: a freed block, and every
// header a free block absorbed, carries kFreeBlockGuard. So a block whose leading guard
// is kBlockGuard is known to be in use without walking the free list and the cache.
bool KnownInUse(const BlockOwner& owner, ZelAddr block) {
    return (block - ChunkData(owner.chunk)) % 16 == 0 && BlockAt(block)->guard == kBlockGuard;
}

bool AlreadyFree(const BlockOwner& owner, ZelAddr block) {
    if (KnownInUse(owner, block)) return false;
    if ((block - ChunkData(owner.chunk)) % 16 == 0 && BlockAt(block)->guard == kFreeBlockGuard &&
        BlockAt(block)->link == engine::kThreadCachedLink)
        return true;   // in a thread's cache
    ZelHeapHeader* h = HeapAt(owner.heap);
    for (uint16_t i = 0; i < h->cacheCount; ++i)
        if (h->cache[i] == block) return true;
    for (ZelAddr f = ChunkAt(owner.chunk)->freeHead; f; f = BlockAt(f)->link)
        if (block >= f && block < f + BlockAt(f)->size) return true;
    return false;
}

// A header a free block absorbs keeps its free guard; its link then names the block that
// absorbed it, below it, so FreeMemberBelow never takes it for a list member.
void MergeWithNext(ZelAddr chunk, ZelAddr block, ZelAddr next) {
    ClearFreeStart(chunk, next);
    BlockAt(block)->size += BlockAt(next)->size;
    BlockAt(block)->link = BlockAt(next)->link;
    BlockAt(next)->link = block;
    *TrailingGuard(block) = kBlockGuard;
}

// Address-ordered insertion with merging of adjacent free blocks.
void InsertFree(ZelAddr chunk, ZelAddr block) {
    HeapChunk* c = ChunkAt(chunk);
    HeapBlock* b = BlockAt(block);
    ZelAddr prev = FreeMemberBelow(chunk, block);
    ZelAddr cur = prev ? BlockAt(prev)->link : c->freeHead;
    if (prev && prev + BlockAt(prev)->size == block) {
        BlockAt(prev)->size += b->size;
        b->link = prev;
        *TrailingGuard(prev) = kBlockGuard;
        return;
    }
    if (prev) BlockAt(prev)->link = block; else c->freeHead = block;
    b->link = cur;
    MarkFreeStart(chunk, block);
    if (cur && block + b->size == cur) MergeWithNext(chunk, block, cur);
}

void ReleaseEmptyChunk(const BlockOwner& owner) {
    HeapChunk* c = ChunkAt(owner.chunk);
    if (!c->freeHead || BlockAt(c->freeHead)->size != c->dataSize) return;
    ZelHeapHeader* h = HeapAt(owner.heap);
    ZelAddr prev = 0;
    for (ZelAddr cur = h->firstChunk; cur && cur != owner.chunk; cur = ChunkAt(cur)->next) prev = cur;
    if (prev) ChunkAt(prev)->next = c->next; else h->firstChunk = c->next;
    Advance(engine::g_chunkReleases);
    Advance(engine::g_heapLayoutChanges);
    // A chunk of another size takes the place of an older spare: the size freed last is
    // the one most likely asked for again.
    ZelAddr* spare = SpareFor(c->dataSize);
    if (spare && *spare && spare == &g_spareSizedChunk) {
        engine::FreeRegion(ChunkAt(*spare));
        *spare = 0;
    }
    if (spare && !*spare) *spare = owner.chunk;
    else engine::FreeRegion(c);
}

// Puts a sound block in use, of a size the cache keeps, into the calling thread's cache as
// a freed block: counted, out of its heap's bytes in use, filled and marked free. The
// block's place in its chunk does not change, so the heap's layout counter stays.
void PutInLane(engine::ThreadBlockCache* cache, engine::HeapLane* lane, ZelAddr block, uint32_t size) {
    engine::OwnAdd(cache->frees, 1u);
    engine::OwnAdd(lane->inUseChange, -static_cast<int32_t>(size));
    FillFreed(block);
    BlockAt(block)->link = engine::kThreadCachedLink;
    uint32_t cls = engine::ThreadCacheClass(size);
    lane->blocks[cls][lane->count[cls]++] = block;
    ++lane->held;
    lane->lastUse = ++cache->uses;
}

bool LaneKeepsSize(const engine::HeapLane* lane, uint32_t size) {
    return size >= engine::kThreadCacheSmallest && size <= engine::kThreadCacheLargest &&
           lane->count[engine::ThreadCacheClass(size)] < engine::kThreadCacheDepth;
}

// The lane of the calling thread's cache for `heap` (heap lock held): its own, an empty
// one, or, once the thread has freed many blocks of heaps it has no lane for, the lane
// used least lately, its blocks given back to their heap.
engine::HeapLane* LaneFor(engine::ThreadBlockCache* cache, ZelAddr heap) {
    if (engine::HeapLane* own = cache->LaneOf(heap)) return own;
    engine::HeapLane* free = cache->LaneOf(0);
    if (!free) {
        constexpr uint32_t kFreesBeforeMoving = 64;
        if (++cache->otherHeapFrees < kFreesBeforeMoving) return nullptr;
        free = &cache->lanes[0];
        for (engine::HeapLane& lane : cache->lanes)
            if (cache->uses - lane.lastUse > cache->uses - free->lastUse) free = &lane;
        ReturnCachedBlocks(free);
        cache->otherHeapFrees = 0;
    }
    free->heap.store(heap, std::memory_order_relaxed);
    return free;
}

// With the heap lock held: the block (sound, in use, of owner's heap) goes to the calling
// thread's cache when it has or can make a lane for the heap.
bool KeepInOwnCache(const BlockOwner& owner, ZelAddr block, uint32_t size) {
    ZelHeapHeader* h = HeapAt(owner.heap);
    // A heap with its own cache keeps its blocks there; a record heap's blocks never wait
    // in a thread's cache, so the cache's free without the lock never takes one for a
    // block of a chunk it has seen.
    if (h->flags & (kHeapSmallBlockCache | kHeapEngineRecords)) return false;
    if (size < engine::kThreadCacheSmallest || size > engine::kThreadCacheLargest) return false;
    engine::ThreadBlockCache* cache = engine::ClaimBlockCache();
    engine::HeapLane* lane = cache ? LaneFor(cache, owner.heap) : nullptr;
    if (!lane || !LaneKeepsSize(lane, size)) return false;
    uint64_t releases = engine::g_chunkReleases.load(std::memory_order_acquire);
    uintptr_t start = ChunkData(owner.chunk), end = start + ChunkAt(owner.chunk)->dataSize;
    bool known = false;
    for (const engine::HeapLane::Chunk& seen : lane->chunks) known |= seen.start == start && seen.releases == releases;
    if (!known) lane->chunks[lane->nextChunk++ % engine::kThreadCacheChunks] = {start, end, releases};
    PutInLane(cache, lane, block, size);
    return true;
}

// Without the lock: the block at p goes to the calling thread's cache when it lies in a
// chunk a lane has seen of its heap (no chunk released since), is sound and in use, and
// its size class has room. False leaves everything to FreeBlock, which also reports what
// is wrong with the block.
bool FreeIntoOwnCache(void* p) {
    engine::ThreadBlockCache* cache = engine::OwnBlockCache();
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (!cache || raw < kBlockHeaderSize) return false;
    uintptr_t block = raw - kBlockHeaderSize;
    uint64_t releases = engine::g_chunkReleases.load(std::memory_order_acquire);
    for (engine::HeapLane& lane : cache->lanes) {
        for (const engine::HeapLane::Chunk& seen : lane.chunks) {
            // A lane another thread drops (its heap destroyed) reads start 0 or an empty range.
            if (seen.releases != releases || !seen.start || block < seen.start || block + kBlockOverhead > seen.end)
                continue;
            const auto* b = reinterpret_cast<const HeapBlock*>(block);
            if ((block - seen.start) % 16 || b->guard != kBlockGuard || b->link != 0) return false;
            uint32_t size = b->size;
            if (!SizeFitsChunk(size, block, seen.end) || !LaneKeepsSize(&lane, size)) return false;
            if (*TrailingGuard(static_cast<ZelAddr>(block)) != kBlockGuard) return false;
            PutInLane(cache, &lane, static_cast<ZelAddr>(block), size);
            return true;
        }
    }
    return false;
}

// Whether a free or resize may take blocks of the engine's record heaps.
enum class RecordBlocks { kRefused, kTaken };

// A block of a record heap that only the engine's own record code may free or resize: a
// text or array address running code made that names one is refused and reported to the
// fault watch, the heap left as it was.
bool RefusedRecord(const BlockOwner& owner, RecordBlocks records) {
    if (records == RecordBlocks::kTaken || !(HeapAt(owner.heap)->flags & kHeapEngineRecords)) return false;
    engine::HeapFaultWatch::Report();
    return true;
}

void FreeBlock(void* p, RecordBlocks records) {
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (!p || raw < kBlockHeaderSize) return;
    BlockOwner owner = FindOwner(raw - kBlockHeaderSize);
    if (!owner.heap) return;   // not engine heap memory: nothing to do
    if (RefusedRecord(owner, records)) return;
    ZelAddr block = static_cast<ZelAddr>(raw - kBlockHeaderSize);
    if (AlreadyFree(owner, block)) {
        if (!engine::HeapFaultWatch::Report()) ShowAssertionBox("Attempt to free same block twice!!");
        return;
    }
    if (!BlockIsSound(owner, block)) return;   // a damaged block is never spread into a free list
    ZelHeapHeader* h = HeapAt(owner.heap);
    uint32_t size = BlockAt(block)->size;
    if (KeepInOwnCache(owner, block, size)) return;
    ++g_frees;
    Advance(engine::g_heapLayoutChanges);
    h->bytesInUse -= size;
    FillFreed(block);
    if ((h->flags & kHeapSmallBlockCache) && size == kCachedBlockSize && h->cacheCount < kCacheEntries) {
        ++g_cachePuts;
        h->cache[h->cacheCount++] = block;
        return;
    }
    InsertFree(owner.chunk, block);
    ReleaseEmptyChunk(owner);
}

// Usable size of a sound block of an engine heap; 0 otherwise.
uint32_t UsableSize(void* p, BlockOwner* ownerOut) {
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (!p || raw < kBlockHeaderSize) return 0;
    BlockOwner owner = FindOwner(raw - kBlockHeaderSize);
    if (!owner.heap) return 0;
    ZelAddr block = static_cast<ZelAddr>(raw - kBlockHeaderSize);
    if (!BlockIsSound(owner, block)) return 0;
    if (ownerOut) *ownerOut = owner;
    return BlockAt(block)->size - kBlockOverhead;
}

void* ResizeBlock(void* block, uint32_t size, RecordBlocks records) {
    HeapScope lock;
    BlockOwner owner;
    uint32_t usable = UsableSize(block, &owner);
    if (!owner.heap || RefusedRecord(owner, records)) return nullptr;
    uint32_t kept = size < usable ? size : usable;
    // A new size that takes the same block size keeps the block: a String variable given
    // a text of about its old length (a record copied over another) is rewritten in place.
    // What lies past the new size reads zero, as in a block newly handed out.
    if (SizeKeepsBlock(usable, size)) {
        memset(static_cast<uint8_t*>(block) + kept, 0, usable - kept);
        return block;
    }
    void* fresh = Allocate(owner.heap, size, kept);
    if (!fresh) return nullptr;
    memcpy(fresh, block, kept);
    engine::ForgetObjectBlock(block);
    FreeBlock(block, records);
    return fresh;
}

// The heap's own count and what threads' caches took and freed of it since.
uint32_t BytesInUse(ZelAddr heap) {
    uint32_t inUse = HeapAt(heap)->bytesInUse;
    engine::ForEachBlockCache([&](engine::ThreadBlockCache& cache) {
        if (engine::HeapLane* lane = cache.LaneOf(heap))
            inUse += static_cast<uint32_t>(lane->inUseChange.load(std::memory_order_relaxed));
    });
    return inUse;
}

ZelAddr CreateHeap(uint16_t flags, uint32_t size, const char* name) {
    uint32_t want = size ? size : kDefaultChunkData;
    if (want < sizeof(ZelHeapHeader)) want = sizeof(ZelHeapHeader);
    if (want > kLargestBlock) return 0;
    ZelAddr chunk = NewChunk(static_cast<uint32_t>(BlockSizeFor(want)));
    if (!chunk) return 0;
    ZelAddr block = CarveFromChunk(chunk, static_cast<uint32_t>(BlockSizeFor(sizeof(ZelHeapHeader))), 0);
    ZelAddr heap = block + kBlockHeaderSize;
    ZelHeapHeader* h = HeapAt(heap);
    h->firstChunk = chunk;
    h->flags = flags;
    h->bytesInUse = 0;
    h->next = g_heapList;
    g_heapList = heap;
    const char* text = name ? name : "";
    size_t length = strlen(text);
    if (void* copy = Allocate(heap, static_cast<uint32_t>(length + 1))) {
        memcpy(copy, text, length + 1);
        HeapAt(heap)->name = Addr(copy);
    }
    return heap;
}

void DestroyHeap(ZelAddr heap) {
    ZelAddr prev = 0, h = g_heapList;
    while (h && h != heap) { prev = h; h = HeapAt(h)->next; }
    if (!h) {
        AssertionFailed("H1", "mmmal", 552);
        return;
    }
    // Blocks of the heap in threads' caches go with its chunks.
    engine::ForEachBlockCache([heap](engine::ThreadBlockCache& cache) {
        if (engine::HeapLane* lane = cache.LaneOf(heap)) lane->Drop();
    });
    if (prev) HeapAt(prev)->next = HeapAt(h)->next; else g_heapList = HeapAt(h)->next;
    ZelAddr chunk = HeapAt(h)->firstChunk;
    Advance(engine::g_chunkReleases);
    Advance(engine::g_heapLayoutChanges);
    while (chunk) {
        ZelAddr next = ChunkAt(chunk)->next;
        if (engine::g_objectBlocks.load(std::memory_order_relaxed))
            engine::ForgetObjectBlocks(ChunkData(chunk), uintptr_t(ChunkData(chunk)) + ChunkAt(chunk)->dataSize);
        engine::FreeRegion(ChunkAt(chunk));
        chunk = next;
    }
}

}  // namespace

namespace engine {
void ReturnCachedBlocks(HeapLane* lane) {
    if (ZelAddr heap = lane->heap.load(std::memory_order_relaxed))
        HeapAt(heap)->bytesInUse += static_cast<uint32_t>(lane->inUseChange.load(std::memory_order_relaxed));
    for (uint32_t cls = 0; cls < kThreadCacheClasses; ++cls) {
        while (lane->count[cls]) {
            ZelAddr block = lane->blocks[cls][--lane->count[cls]];
            BlockOwner owner = FindOwner(block);
            if (!owner.heap) continue;   // cannot be: the heap's destruction empties the cache
            InsertFree(owner.chunk, block);
            ReleaseEmptyChunk(owner);
        }
    }
    lane->Drop();
}

void ReturnThreadCache(ThreadBlockCache* cache) {
    for (HeapLane& lane : cache->lanes) ReturnCachedBlocks(&lane);
    g_allocations += cache->allocations.load(std::memory_order_relaxed);
    g_frees += cache->frees.load(std::memory_order_relaxed);
    cache->Drop();
}

void* AllocToWrite(ZEL_HEAP heap, uint32_t size, uint32_t written) {
    if (heap && InEngineRange(heap))
        if (void* cached = TakeFromOwnCache(Addr(heap), size, written)) return cached;
    HeapScope lock;
    if (!heap || !InEngineRange(heap) || !HeapIsListed(Addr(heap))) return nullptr;
    return Allocate(Addr(heap), size, written);
}

bool LiesInHeapChunk(const void* p, size_t size) {
    HeapChunkRange range;
    return FindHeapChunk(p, size, &range);
}

// Counts chunk releases, so ranges threads keep of chunks they checked go stale with them.
std::atomic<uint64_t> g_chunkReleases{1};
std::atomic<uint64_t> g_heapLayoutChanges{1};

bool FindHeapChunk(const void* p, size_t size, HeapChunkRange* range) {
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (!p || !InEngineRange(p)) return false;
    HeapScope lock;
    uint64_t releases = HeapChunkReleases();
    for (ZelAddr h = g_heapList; h; h = HeapAt(h)->next)
        for (ZelAddr c = HeapAt(h)->firstChunk; c; c = ChunkAt(c)->next) {
            uintptr_t start = ChunkData(c), end = start + ChunkAt(c)->dataSize;
            if (raw >= start && raw <= end && size <= end - raw) {
                if (HeapAt(h)->flags & kHeapEngineRecords) return false;
                *range = HeapChunkRange{start, end, releases};
                if (h > start && h < end) {   // the heap's header is a block of this chunk
                    range->shieldStart = h - kBlockHeaderSize;
                    range->shieldEnd = range->shieldStart + BlockAt(static_cast<ZelAddr>(range->shieldStart))->size;
                }
                return true;
            }
        }
    return false;
}

uint32_t OwnBlockSizeIn(const HeapChunkRange& range, const void* p) {
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (raw < kBlockHeaderSize) return 0;
    uintptr_t block = raw - kBlockHeaderSize;
    if (!InHeapChunkRange(range, block, kBlockOverhead) || (block - range.start) % 16) return 0;
    const auto* b = reinterpret_cast<const HeapBlock*>(block);
    if (b->guard != kBlockGuard || b->link != 0 || !SizeFitsChunk(b->size, block, range.end)) return 0;
    uint32_t trailing;
    memcpy(&trailing, reinterpret_cast<const uint8_t*>(block) + b->size - 4, sizeof trailing);
    return trailing == kBlockGuard ? b->size - kBlockOverhead : 0;
}

namespace {
uint32_t WordAt(uintptr_t a) {
    uint32_t w;
    memcpy(&w, reinterpret_cast<const void*>(a), sizeof w);
    return w;
}

// Whether a block could start at b, strictly inside the chunk on a 16-byte step from its
// data: guards and a size that fits. Data may look like this by chance; IsBlockStart decides.
bool LooksLikeBlockStart(const HeapChunkRange& range, uintptr_t b) {
    uint32_t guard = WordAt(b), size = WordAt(b + 8);
    return (guard == kBlockGuard || guard == kFreeBlockGuard) && WordAt(b - 4) == kBlockGuard &&
           SizeFitsChunk(size, b, range.end);
}

// Blocks tile their chunk, in use or free: walking their sizes from the chunk's data finds
// every block start. A chain that does not add up, or a chunk released meanwhile, counts
// as a start, so the caller refuses the access.
bool IsBlockStart(const HeapChunkRange& range, uintptr_t b) {
    HeapScope lock;
    if (range.releases != HeapChunkReleases()) return true;
    uintptr_t at = range.start;
    while (at < b) {
        uint32_t size = WordAt(at + 8);
        if (!SizeFitsChunk(size, at, range.end)) return true;
        at += size;
    }
    return at == b;
}

thread_local HeapFaultWatch* t_faultWatch = nullptr;
}  // namespace

bool BlockStartsAt(const HeapChunkRange& range, uintptr_t b) {
    return LooksLikeBlockStart(range, b) && IsBlockStart(range, b);
}

HeapFaultWatch::HeapFaultWatch(FaultHandler onFault, void* owner)
    : onFault_(onFault), owner_(owner), outer_(t_faultWatch) {
    t_faultWatch = this;
}

HeapFaultWatch::~HeapFaultWatch() { t_faultWatch = outer_; }

ZEL_HEAP CreateRecordHeap(const char* name) {
    HeapScope lock;
    return reinterpret_cast<ZEL_HEAP>(PointerAt(CreateHeap(kHeapEngineRecords, 0, name)));
}

void FreeRecord(void* p) {
    if (!p || FreeIntoOwnCache(p)) return;
    HeapScope lock;
    FreeBlock(p, RecordBlocks::kTaken);
}

void* ResizeRecord(void* p, uint32_t size) { return ResizeBlock(p, size, RecordBlocks::kTaken); }

bool HeapFaultWatch::Report() {
    HeapFaultWatch* watch = t_faultWatch;
    if (!watch) return false;
    ++watch->faults_;
    if (watch->onFault_) watch->onFault_(watch->owner_);
    return true;
}

namespace {
// A block in use starts at p, in a record heap when `record`, else in any other heap.
bool IsLiveBlockOf(const void* p, uint32_t* usable, bool record) {
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    if (!p || raw < kBlockHeaderSize || !InEngineRange(p)) return false;
    HeapScope lock;
    BlockOwner owner = FindOwner(raw - kBlockHeaderSize);
    if (!owner.heap || ((HeapAt(owner.heap)->flags & kHeapEngineRecords) != 0) != record) return false;
    ZelAddr block = static_cast<ZelAddr>(raw - kBlockHeaderSize);
    HeapBlock* b = BlockAt(block);
    uint64_t end = uint64_t(ChunkData(owner.chunk)) + ChunkAt(owner.chunk)->dataSize;
    if ((block - ChunkData(owner.chunk)) % 16 || b->guard != kBlockGuard || b->link != 0) return false;
    if (!SizeFitsChunk(b->size, block, end)) return false;
    if (*TrailingGuard(block) != kBlockGuard || AlreadyFree(owner, block)) return false;
    if (usable) *usable = b->size - kBlockOverhead;
    return true;
}
}  // namespace

bool IsLiveBlock(const void* p, uint32_t* usable) { return IsLiveBlockOf(p, usable, false); }

bool IsLiveRecord(const void* p, uint32_t* usable) { return IsLiveBlockOf(p, usable, true); }
}

extern "C" {

ZEL_HEAP ZelCreateHeapEx(uint16_t flags, uint32_t size, const char* name) {
    HeapScope lock;
    return reinterpret_cast<ZEL_HEAP>(engine::PointerAt(CreateHeap(flags & ~kHeapEngineRecords, size, name)));
}

ZEL_HEAP ZelCreateHeap(uint16_t flags) { return ZelCreateHeapEx(flags, kDefaultChunkData, "ZelCreateHeap"); }

void ZelDestroyHeap(ZEL_HEAP heap) {
    if (!heap) return;
    HeapScope lock;
    DestroyHeap(engine::InEngineRange(heap) ? Addr(heap) : 0);
}

void* ZelAllocMem(ZEL_HEAP heap, uint32_t size) { return engine::AllocToWrite(heap, size, 0); }

void ZelFreeMem(void* block) {
    engine::ForgetObjectBlock(block);
    if (!block || FreeIntoOwnCache(block)) return;
    HeapScope lock;
    FreeBlock(block, RecordBlocks::kRefused);
}

// 0 for a record heap's block too: a String store that would write a text into the room
// a block has asks this first.
uint32_t ZelMemSize(void* block) {
    HeapScope lock;
    BlockOwner owner;
    uint32_t usable = UsableSize(block, &owner);
    return owner.heap && (HeapAt(owner.heap)->flags & kHeapEngineRecords) ? 0 : usable;
}

void* ZelReallocMem(void* block, uint32_t size) { return ResizeBlock(block, size, RecordBlocks::kRefused); }

int16_t ZelQueryHeap(void* block, ZEL_HEAP* heap) {
    HeapScope lock;
    uintptr_t raw = reinterpret_cast<uintptr_t>(block);
    BlockOwner owner = raw >= kBlockHeaderSize ? FindOwner(raw - kBlockHeaderSize) : BlockOwner{};
    if (heap) *heap = reinterpret_cast<ZEL_HEAP>(engine::PointerAt(owner.heap));
    return 1;
}

uint32_t ZelHeapSize(void) { return 0; }

void MMMalStat(uint32_t* allocations, uint32_t* cacheHits, uint32_t* frees, uint32_t* cachePuts) {
    HeapScope lock;
    uint32_t allocated = g_allocations, freed = g_frees;
    engine::ForEachBlockCache([&](engine::ThreadBlockCache& cache) {
        allocated += cache.allocations.load(std::memory_order_relaxed);
        freed += cache.frees.load(std::memory_order_relaxed);
    });
    if (allocations) *allocations = allocated;
    if (cacheHits) *cacheHits = g_cacheHits;
    if (frees) *frees = freed;
    if (cachePuts) *cachePuts = g_cachePuts;
}

void MMMalHeap(ZEL_HEAP* cursor, uint32_t* cachedBytes, uint32_t* chunkBytes, uint32_t* bytesInUse, char* name) {
    if (!cursor) return;
    HeapScope lock;
    ZelAddr current = *cursor ? Addr(*cursor) : 0;
    if (current && !HeapIsListed(current)) {   // a stale cursor ends the walk
        *cursor = nullptr;
        return;
    }
    ZelAddr heap = current ? HeapAt(current)->next : g_heapList;
    *cursor = reinterpret_cast<ZEL_HEAP>(engine::PointerAt(heap));
    if (!heap) return;
    ZelHeapHeader* h = HeapAt(heap);
    if (cachedBytes) *cachedBytes = h->cacheCount * kCachedBlockSize;
    uint32_t total = 0;
    for (ZelAddr c = h->firstChunk; c; c = ChunkAt(c)->next) total += ChunkAt(c)->dataSize;
    if (chunkBytes) *chunkBytes = total;
    if (bytesInUse) *bytesInUse = BytesInUse(heap);
    if (name) strcpy(name, h->name ? reinterpret_cast<const char*>(Bytes(h->name)) : "");
}

}  // extern "C"
