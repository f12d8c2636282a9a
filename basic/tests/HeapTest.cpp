#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "AssertionBoxWatcher.h"
#include "EngineHeap.h"
#include "HeapFigures.h"
#include "kvvb.h"

namespace {

struct HeapTest : ::testing::Test {
    ZEL_HEAP heap = nullptr;
    void SetUp() override { heap = ZelCreateHeapEx(0, 0, "heap test"); ASSERT_NE(heap, nullptr); }
    void TearDown() override { ZelDestroyHeap(heap); }
};

}  // namespace

TEST_F(HeapTest, UsableSizesFollowTheBlockRounding) {
    struct { uint32_t request, usable; } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {100, 112}, {4000, 4000}, {4001, 4016}};
    for (auto c : cases) {
        void* p = ZelAllocMem(heap, c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(ZelMemSize(p), c.usable) << c.request;
        ZelFreeMem(p);
    }
}

TEST_F(HeapTest, SmallBlockCacheRaisesRequestsAndRecyclesBlocks) {
    ZEL_HEAP cached = ZelCreateHeapEx(0x8000, 0, "cached");
    void* p = ZelAllocMem(cached, 1);
    EXPECT_EQ(ZelMemSize(p), 112u);
    Stats before = ReadStats();
    ZelFreeMem(p);
    EXPECT_TRUE(AllBytes(p, 112, 0xFF)) << "cached blocks are filled like freed ones";
    HeapInfo info;
    ASSERT_TRUE(Describe(cached, &info));
    EXPECT_EQ(info.cached, 128u);
    void* again = ZelAllocMem(cached, 50);
    EXPECT_EQ(again, p) << "the next small request takes the cached block";
    EXPECT_TRUE(AllBytes(again, 112, 0));
    Stats after = ReadStats();
    EXPECT_EQ(after.cachePuts - before.cachePuts, 1u);
    EXPECT_EQ(after.cacheHits - before.cacheHits, 1u);
    EXPECT_EQ(after.allocations - before.allocations, 1u);
    EXPECT_EQ(after.frees - before.frees, 1u);
    ZelDestroyHeap(cached);
}

TEST_F(HeapTest, MemoryIsZeroFilledAndFreedMemoryReadsFF) {
    auto* p = static_cast<unsigned char*>(ZelAllocMem(heap, 64));
    EXPECT_TRUE(AllBytes(p, 64, 0));
    memset(p, 0x5A, 64);
    auto* keep = static_cast<unsigned char*>(ZelAllocMem(heap, 64));   // keeps the chunk alive
    ZelFreeMem(p);
    EXPECT_TRUE(AllBytes(p, 64, 0xFF));
    auto* q = static_cast<unsigned char*>(ZelAllocMem(heap, 64));
    EXPECT_TRUE(AllBytes(q, 64, 0));
    ZelFreeMem(q);
    ZelFreeMem(keep);
}

// Texts are copied into blocks that skip zero-filling the copied part; the rest of the
// block must still read zero, also where a freed block (0xFF) is handed out again.
TEST_F(HeapTest, BlockWrittenAtOnceReadsZeroBeyondTheWrittenPart) {
    auto* used = static_cast<unsigned char*>(ZelAllocMem(heap, 100));
    memset(used, 0xAB, 100);
    ZelFreeMem(used);
    auto* again = static_cast<unsigned char*>(engine::AllocToWrite(heap, 100, 10));
    ASSERT_EQ(again, used) << "first fit hands the freed block out again";
    EXPECT_TRUE(AllBytes(again + 10, ZelMemSize(again) - 10, 0));
    ZelFreeMem(again);
    auto* whole = static_cast<unsigned char*>(engine::AllocToWrite(heap, 100, 500));
    ASSERT_EQ(whole, used);
    EXPECT_EQ(ZelMemSize(whole), 112u) << "a written part beyond the request is cut to it";
    EXPECT_TRUE(AllBytes(whole + 100, 12, 0));
    ZelFreeMem(whole);
}

// A String rewritten with a text of about its old length (records copied over each
// other) keeps its block instead of a new one being made and the old one freed.
TEST_F(HeapTest, ReallocWithinTheSameBlockSizeKeepsTheBlock) {
    auto* p = static_cast<char*>(ZelAllocMem(heap, 10));   // a 32-byte block, 16 usable
    memcpy(p, "0123456789", 10);
    auto* same = static_cast<char*>(ZelReallocMem(p, 6));
    EXPECT_EQ(same, p);
    EXPECT_EQ(std::string(same, 6), "012345");
    EXPECT_TRUE(AllBytes(same + 6, ZelMemSize(same) - 6, 0)) << "past the new size reads zero, as in a new block";
    auto* moved = static_cast<char*>(ZelReallocMem(same, 17));
    EXPECT_NE(moved, same) << "a size past the block takes a larger one";
    EXPECT_EQ(std::string(moved, 6), "012345");
    ZelFreeMem(moved);
}

TEST_F(HeapTest, ReallocKeepsTheHeapAndCopiesWhatFits) {
    auto* p = static_cast<char*>(ZelAllocMem(heap, 40));
    strcpy(p, "0123456789abcdefghijklmnopqrstuvwxyz");
    auto* bigger = static_cast<char*>(ZelReallocMem(p, 200));
    ASSERT_NE(bigger, nullptr);
    EXPECT_STREQ(bigger, "0123456789abcdefghijklmnopqrstuvwxyz");
    EXPECT_TRUE(AllBytes(bigger + 48, 200 - 48, 0)) << "the part beyond the copy is zero";
    auto* smaller = static_cast<char*>(ZelReallocMem(bigger, 4));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(std::string(smaller, 4), "0123");
    EXPECT_TRUE(AllBytes(smaller + 4, 12, 0)) << "only the new size is copied";
    ZEL_HEAP owner = nullptr;
    EXPECT_EQ(ZelQueryHeap(smaller, &owner), 1);
    EXPECT_EQ(owner, heap);
    ZelFreeMem(smaller);
    int local = 0;
    EXPECT_EQ(ZelReallocMem(&local, 10), nullptr) << "a pointer of no engine heap is refused";
}

TEST(HeapFreeList, BlocksFreedInAnyOrderAllServeAgain) {
    AssertionBoxWatcher watcher;
    // A first chunk of 10,080 bytes: the heap's header (448) and name (32) and 200 blocks of
    // 48, so blocks taken again can only come from freed ones.
    ZEL_HEAP heap = ZelCreateHeapEx(0, 10064, "merge test");
    ASSERT_NE(heap, nullptr);
    HeapInfo before;
    ASSERT_TRUE(Describe(heap, &before));
    ASSERT_EQ(before.chunkBytes, 10080u);
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) blocks.push_back(ZelAllocMem(heap, 20));
    for (int i = 0; i < 200; i += 2) ZelFreeMem(blocks[i]);   // holes, each a free block of its own
    for (int i = 0; i < 200; i += 8) {                         // holes taken again leave the free list
        blocks[i] = ZelAllocMem(heap, 20);
        ASSERT_NE(blocks[i], nullptr);
    }
    for (int i = 1; i < 200; i += 2) ZelFreeMem(blocks[i]);   // the others, from the top down, merging
    for (int i = 0; i < 200; i += 8) {
        EXPECT_EQ(ZelMemSize(blocks[i]), 32u) << "no free merged into a block in use: " << i;
        ZelFreeMem(blocks[i]);
    }
    ZelFreeMem(blocks[101]);
    EXPECT_TRUE(watcher.Showed("Attempt to free same block twice!!")) << "a block merged away is still known free";
    HeapInfo after;
    Describe(heap, &after);
    EXPECT_EQ(after.inUse, before.inUse);
    // Every freed byte is on the free list once: 200 blocks fit again, none overlapping.
    for (int i = 0; i < 200; ++i) {
        blocks[i] = ZelAllocMem(heap, 20);
        ASSERT_NE(blocks[i], nullptr);
        memset(blocks[i], i, 20);
    }
    HeapInfo full;
    Describe(heap, &full);
    EXPECT_EQ(full.chunkBytes, before.chunkBytes) << "the freed blocks served every request";
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(AllBytes(blocks[i], 20, static_cast<unsigned char>(i))) << i;
    ZelDestroyHeap(heap);
}

// The free list as the heap keeps it, in 320-byte slots of one full chunk: address order,
// a free merged into the free block ending where it starts (but not also into the one after
// it), else into the one starting where it ends; first fit takes a larger block's tail.
struct SlotFreeList {
    struct Run { int first, slots; };
    std::vector<Run> runs;
    void Free(int slot) {
        size_t at = 0;
        while (at < runs.size() && runs[at].first < slot) ++at;
        if (at > 0 && runs[at - 1].first + runs[at - 1].slots == slot) { ++runs[at - 1].slots; return; }
        if (at < runs.size() && runs[at].first == slot + 1) { --runs[at].first; ++runs[at].slots; return; }
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at), Run{slot, 1});
    }
    int Take(int slots) {   // the first slot of the block taken; -1 when none fits
        for (size_t at = 0; at < runs.size(); ++at) {
            if (runs[at].slots < slots) continue;
            runs[at].slots -= slots;
            int first = runs[at].first + runs[at].slots;
            if (runs[at].slots == 0) runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(at));
            return first;
        }
        return -1;
    }
};

// A heap whose first chunk holds its header (448), its name (32) and 64 blocks of 320
// bytes, too large for a thread's cache, so every free goes to the chunk's free list;
// slots in address order, and the bits the chunk keeps past its data of where free blocks
// start (on the next 8-byte boundary, one a 16-byte step).
constexpr int kSlots = 64;
constexpr uint32_t kSlotChunkData = 480 + kSlots * 320;
struct SlotHeap {
    ZEL_HEAP heap = nullptr;
    std::vector<char*> slots = std::vector<char*>(kSlots);
    uint64_t* freeStarts = nullptr;
    uint32_t chunkBytes = 0;
    SlotHeap() {
        heap = ZelCreateHeapEx(0, kSlotChunkData - 16, "scrambled frees");
        HeapInfo info;
        if (!heap || !Describe(heap, &info)) return;
        chunkBytes = info.chunkBytes;
        for (int i = 0; i < kSlots; ++i) slots[kSlots - 1 - i] = static_cast<char*>(ZelAllocMem(heap, 300));   // tails first
        uintptr_t past = reinterpret_cast<uintptr_t>(slots[0]) - kBlockHeaderSize + kSlotChunkData;
        freeStarts = reinterpret_cast<uint64_t*>((past + 7) & ~uintptr_t(7));
    }
    ~SlotHeap() { ZelDestroyHeap(heap); }
    void MarkFreeStart(int slot) { freeStarts[slot * 20 / 64] |= uint64_t(1) << (slot * 20 % 64); }
};

// `overwrite` (0 or 0xFF; -1 for none) is written over the chunk's bits first, as a stray
// write would: frees must still take their places in the list.
static void CheckScrambledFreesAgainstModel(int overwrite) {
    SlotHeap h;
    ASSERT_EQ(h.chunkBytes, kSlotChunkData);
    std::vector<char*>& slots = h.slots;
    for (int i = 1; i < kSlots; ++i) ASSERT_EQ(slots[i] - slots[i - 1], 320) << i;
    char* const base = slots[0];
    if (overwrite >= 0) memset(h.freeStarts, overwrite, (kSlotChunkData / 16 + 63) / 64 * 8);
    SlotFreeList model;
    uint32_t seed = 7;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kSlots; ++i) {   // about half the slots in use, freed in a scrambled order
            seed = seed * 1103515245u + 12345u;
            int slot = static_cast<int>((seed >> 16) % kSlots);
            if (!slots[slot]) continue;
            ZelFreeMem(slots[slot]);
            slots[slot] = nullptr;
            model.Free(slot);
        }
        for (int size : {1, 3, 1, 2, 1, 1, 4, 1}) {   // in slots; a block of n slots asks 320n - 16 bytes
            int first = model.Take(size);
            if (first < 0) break;
            auto* p = static_cast<char*>(ZelAllocMem(h.heap, static_cast<uint32_t>(320 * size - 16)));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p, base + 320 * first) << "round " << round << ", " << size << " slots";
            if (size == 1) slots[first] = p;   // freed again in a later round
        }
    }
    HeapInfo after;
    Describe(h.heap, &after);
    EXPECT_EQ(after.chunkBytes, kSlotChunkData) << "every request was served from the freed slots";
}

TEST(HeapFreeList, FreesInScrambledOrderPlaceLikeTheAddressOrderedWalk) {
    for (int overwrite : {-1, 0x00, 0xFF}) {
        SCOPED_TRACE(overwrite < 0 ? "as kept" : overwrite ? "bookkeeping overwritten with 0xFF" : "bookkeeping zeroed");
        CheckScrambledFreesAgainstModel(overwrite);
    }
}

TEST(HeapFreeList, AStrayBitOnAMergedBlocksHeaderDoesNotLoseAFree) {
    SlotHeap h;
    ASSERT_EQ(h.chunkBytes, kSlotChunkData);
    ZelFreeMem(h.slots[0]);
    ZelFreeMem(h.slots[1]);   // merged into slot 0's free block; its header stays, marked free
    h.MarkFreeStart(1);
    ZelFreeMem(h.slots[3]);   // the member below it is slot 0's block, whatever the bits say
    for (int slot : {1, 0, 3})
        EXPECT_EQ(ZelAllocMem(h.heap, 300), h.slots[slot]) << "slot " << slot << " served again";
}

// A free block whose split would leave 16 bytes (room for no request's bytes) is handed out
// whole: such a remnant would stay on the free list for good, walked past by every search.
TEST(HeapFreeList, ASplitThatWouldLeaveNoUsableBlockHandsOutTheWholeBlock) {
    SlotHeap h;
    ASSERT_EQ(h.chunkBytes, kSlotChunkData);
    HeapInfo before;
    ASSERT_TRUE(Describe(h.heap, &before));
    ZelFreeMem(h.slots[5]);
    void* p = ZelAllocMem(h.heap, 280);   // a block of 304 bytes from the free one of 320
    EXPECT_EQ(p, h.slots[5]) << "no remnant left at the free block's start";
    EXPECT_EQ(ZelMemSize(p), 304u) << "the whole block's bytes are the caller's";
    HeapInfo after;
    Describe(h.heap, &after);
    EXPECT_EQ(after.inUse, before.inUse) << "the whole block is counted in use";
    ZelFreeMem(p);
    EXPECT_EQ(ZelAllocMem(h.heap, 300), h.slots[5]) << "freed whole again";
}

TEST_F(HeapTest, LargeRequestsGetTheirOwnChunkWhichIsReturnedWhenEmpty) {
    HeapInfo before;
    ASSERT_TRUE(Describe(heap, &before));
    EXPECT_EQ(before.name, "heap test");
    EXPECT_EQ(before.chunkBytes, 32784u) << "(32768 + 31) rounded down to 16";
    void* big = ZelAllocMem(heap, 100000);
    ASSERT_NE(big, nullptr);
    HeapInfo during;
    Describe(heap, &during);
    EXPECT_EQ(during.chunkBytes, before.chunkBytes + 100016u);
    EXPECT_EQ(during.inUse, before.inUse + 100016u);
    ZelFreeMem(big);
    HeapInfo after;
    Describe(heap, &after);
    EXPECT_EQ(after.chunkBytes, before.chunkBytes) << "the emptied chunk went back, the first stays";
    EXPECT_EQ(after.inUse, before.inUse);
}

// An emptied chunk of its own keeps its pages for a request of its size again (a procedure's
// large local array at each call), until a chunk of another size is emptied after it.
TEST_F(HeapTest, AnEmptiedLargeChunkIsKeptCommittedForTheSameSizeAgain) {
    auto committed = [](void* p) {
        MEMORY_BASIC_INFORMATION info{};
        return VirtualQuery(p, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
    };
    void* big = ZelAllocMem(heap, 60000);
    ASSERT_NE(big, nullptr);
    ZelFreeMem(big);
    EXPECT_TRUE(committed(big)) << "kept back";
    void* again = ZelAllocMem(heap, 60000);
    EXPECT_EQ(again, big) << "the kept chunk serves the same size";
    ZelFreeMem(again);
    void* other = ZelAllocMem(heap, 70000);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, big);
    ZelFreeMem(other);
    EXPECT_FALSE(committed(big)) << "the older kept chunk went back to the address space";
    EXPECT_TRUE(committed(other));
}

TEST_F(HeapTest, EnumerationVisitsTheNewestHeapFirst) {
    ZEL_HEAP newest = ZelCreateHeapEx(7, 4096, "newest");
    ZEL_HEAP cursor = nullptr;
    uint32_t cached, chunks, used;
    char name[64];
    MMMalHeap(&cursor, &cached, &chunks, &used, name);
    EXPECT_EQ(cursor, newest);
    EXPECT_STREQ(name, "newest");
    EXPECT_EQ(chunks, 4112u);
    MMMalHeap(&cursor, &cached, &chunks, &used, nullptr);
    EXPECT_EQ(cursor, heap);
    ZelDestroyHeap(newest);
    EXPECT_EQ(ZelHeapSize(), 0u);
}

TEST_F(HeapTest, FreeingAForeignPointerDoesNothing) {
    Stats before = ReadStats();
    int onStack = 7;
    void* fromCrt = malloc(64);
    ZelFreeMem(&onStack);
    ZelFreeMem(fromCrt);
    ZelFreeMem(nullptr);
    // A text address under 4 (a String Variant made of numbers) puts its length word
    // just below 2^64: no chunk holds it.
    ZelFreeString(reinterpret_cast<ZEL_BSTR>(uintptr_t(3)));
    EXPECT_EQ(ZelMemSize(reinterpret_cast<void*>(~uintptr_t(0))), 0u);
    free(fromCrt);
    EXPECT_EQ(ReadStats().frees, before.frees);
    EXPECT_EQ(ZelMemSize(&onStack), 0u);
    ZEL_HEAP owner = heap;
    EXPECT_EQ(ZelQueryHeap(&onStack, &owner), 1);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(HeapTest, DoubleFreeIsReportedAndChangesNothing) {
    AssertionBoxWatcher watcher;
    void* a = ZelAllocMem(heap, 32);
    void* b = ZelAllocMem(heap, 32);
    void* c = ZelAllocMem(heap, 32);
    ZelFreeMem(b);
    HeapInfo once;
    Describe(heap, &once);
    Stats before = ReadStats();
    ZelFreeMem(b);
    EXPECT_TRUE(watcher.Showed("Attempt to free same block twice!!"));
    EXPECT_EQ(ReadStats().frees, before.frees);
    HeapInfo twice;
    Describe(heap, &twice);
    EXPECT_EQ(twice.inUse, once.inUse);
    // Merged into its free neighbour, the block is still known as free.
    ZelFreeMem(a);
    ZelFreeMem(a);
    EXPECT_EQ(watcher.Texts().size(), 2u);
    void* d = ZelAllocMem(heap, 32);
    void* e = ZelAllocMem(heap, 32);
    EXPECT_NE(d, e) << "the free list was not corrupted";
    ZelFreeMem(c);
    ZelFreeMem(d);
    ZelFreeMem(e);
}

TEST_F(HeapTest, FreedBlocksStayKnownFreeWhateverTheirDataAndReusedBlocksAreLiveAgain) {
    AssertionBoxWatcher watcher;
    void* keep = ZelAllocMem(heap, 32);
    auto* b = static_cast<unsigned char*>(ZelAllocMem(heap, 32));
    void* after = ZelAllocMem(heap, 32);
    ZelFreeMem(b);
    memset(b, 'A', 32);   // written after it was freed: the free list must still know it
    Stats before = ReadStats();
    ZelFreeMem(b);
    EXPECT_TRUE(watcher.Showed("Attempt to free same block twice!!"));
    EXPECT_EQ(ReadStats().frees, before.frees);
    // A cached block handed out again is a block in use: one free is quiet, a second is not.
    ZEL_HEAP cached = ZelCreateHeapEx(0x8000, 0, "cache test");
    auto* small = static_cast<unsigned char*>(ZelAllocMem(cached, 8));
    ZelFreeMem(small);
    auto* again = static_cast<unsigned char*>(ZelAllocMem(cached, 8));
    ASSERT_EQ(again, small) << "the cache hands its block out first";
    EXPECT_TRUE(AllBytes(again, 112, 0));
    size_t reports = watcher.Texts().size();
    ZelFreeMem(again);
    EXPECT_EQ(watcher.Texts().size(), reports);
    ZelFreeMem(again);
    EXPECT_EQ(watcher.Texts().size(), reports + 1);
    ZelDestroyHeap(cached);
    ZelFreeMem(after);
    ZelFreeMem(keep);
}

TEST_F(HeapTest, DamagedGuardIsReportedAndTheBlockIsNotFreed) {
    struct Damage {
        const char* what;
        int offset;   // from the user pointer
        const char* expression;
    } cases[] = {
        {"leading guard", -12, "M->m_MBguard == GUARD"},
        {"trailing guard", 32, "GuardEnd(M) == GUARD"},
    };
    for (const Damage& damage : cases) {
        AssertionBoxWatcher watcher;
        auto* p = static_cast<unsigned char*>(ZelAllocMem(heap, 32));   // block of 48 bytes
        void* keep = ZelAllocMem(heap, 32);
        p[damage.offset] ^= 0x01;
        Stats before = ReadStats();
        ZelFreeMem(p);
        EXPECT_TRUE(watcher.Showed(damage.expression)) << damage.what;
        EXPECT_TRUE(watcher.Showed("mmmal")) << damage.what;
        EXPECT_EQ(ReadStats().frees, before.frees) << damage.what;
        // The damaged block was not spread into the free list: new blocks avoid it.
        for (int i = 0; i < 8; ++i) {
            auto* q = static_cast<unsigned char*>(ZelAllocMem(heap, 32));
            EXPECT_FALSE(q <= p + 36 && p - 12 < q + 36) << damage.what;
        }
        ZelFreeMem(keep);
    }
}

TEST(HeapLifecycle, DestroyingAnUnknownHeapIsAnAssertion) {
    AssertionBoxWatcher watcher;
    ZEL_HEAP heap = ZelCreateHeap(0);
    ZelDestroyHeap(heap);
    ZelDestroyHeap(heap);
    EXPECT_TRUE(watcher.Showed("mmmal   Line 552 -  !( H1 )"));
    ZelDestroyHeap(nullptr);
    EXPECT_EQ(watcher.Texts().size(), 1u);
    EXPECT_EQ(ZelAllocMem(heap, 4), nullptr) << "a destroyed heap hands out nothing";
}
