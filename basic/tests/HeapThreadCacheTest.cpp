// Small blocks freed into the freeing thread's own cache: freed in every way the heap's
// callers can see, handed back when the thread ends or the heap goes, and safe across threads.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>
#include "AssertionBoxWatcher.h"
#include "EngineHeap.h"
#include "HeapFigures.h"
#include "kvvb.h"

namespace {

uint32_t Frees() { return ReadStats().frees; }

struct Usage {
    uint32_t chunkBytes = 0, inUse = 0;
};
Usage UsageOf(ZEL_HEAP heap) {
    HeapInfo info;
    Describe(heap, &info);
    return {info.chunkBytes, info.inUse};
}

// A heap whose first chunk holds its header (448 bytes), its name (up to 16 bytes) and
// `blocks` blocks of 48 bytes, and nothing more: once they are allocated, a block can only
// be had without a new chunk when one of them is back on the free list.
struct FullHeap {
    ZEL_HEAP heap = nullptr;
    std::vector<void*> blocks;
    explicit FullHeap(uint32_t count) : heap(ZelCreateHeapEx(0, 448 + 32 + count * 48 - 16, "full")) {
        for (uint32_t i = 0; i < count; ++i) blocks.push_back(ZelAllocMem(heap, 20));
    }
    ~FullHeap() { ZelDestroyHeap(heap); }
    uint32_t ChunkBytes() const { return UsageOf(heap).chunkBytes; }
    // Takes as many blocks again; true when the chunk served them all.
    bool ServesAllAgain() {
        uint32_t chunkBytes = ChunkBytes();
        for (void*& p : blocks) p = ZelAllocMem(heap, 20);
        return ChunkBytes() == chunkBytes;
    }
};

// Makes the calling thread's cache serve `heap`: a thread's cache moves to the heap whose
// blocks it keeps freeing.
void CacheServes(ZEL_HEAP heap, uint32_t request = 8) {
    for (int i = 0; i < 100; ++i) ZelFreeMem(ZelAllocMem(heap, request));
}

// Runs `work` on a thread of its own and waits for the thread to end.
template <typename Work>
void OnOtherThread(Work work) {
    std::thread thread(work);
    thread.join();
}

}  // namespace

// A small block freed and taken again, over and over (as texts made and dropped are):
// each free counts, leaves the heap's bytes in use and fills the block; each block taken
// reads zero; the same block serves again.
TEST(HeapThreadCache, FreedSmallBlocksAreFreedInEveryVisibleWayAndServeAgain) {
    ZEL_HEAP heap = ZelCreateHeapEx(0, 0, "thread cache");
    ASSERT_NE(heap, nullptr);
    Usage before = UsageOf(heap);
    CacheServes(heap);
    void* keep = ZelAllocMem(heap, 8);
    for (uint32_t request : {1u, 20u, 100u, 240u}) {
        auto* p = static_cast<unsigned char*>(ZelAllocMem(heap, request));
        uint32_t usable = ZelMemSize(p);
        memset(p, 0x5A, usable);
        uint32_t frees = Frees();
        uint32_t inUse = UsageOf(heap).inUse;
        ZelFreeMem(p);
        EXPECT_EQ(Frees(), frees + 1) << request;
        EXPECT_EQ(UsageOf(heap).inUse, inUse - (usable + 16)) << request;
        EXPECT_TRUE(AllBytes(p, usable, 0xFF)) << request;
        for (int round = 0; round < 3; ++round) {
            auto* again = static_cast<unsigned char*>(engine::AllocToWrite(heap, request, 1));
            ASSERT_EQ(again, p) << request;
            EXPECT_TRUE(AllBytes(again + 1, usable - 1, 0)) << request;
            EXPECT_EQ(UsageOf(heap).inUse, inUse) << request;
            again[0] = 7;
            ZelFreeMem(again);
        }
    }
    ZelFreeMem(keep);
    EXPECT_EQ(UsageOf(heap).inUse, before.inUse);
    ZelDestroyHeap(heap);
}

// A block in a thread's cache is free: freeing it again, on its own thread or another, is
// reported and changes nothing; a thread that frees what another freed changes nothing.
TEST(HeapThreadCache, ASecondFreeIsReportedOnAnyThread) {
    AssertionBoxWatcher watcher;
    ZEL_HEAP heap = ZelCreateHeapEx(0, 0, "double free");
    void* keep = ZelAllocMem(heap, 30);
    void* p = ZelAllocMem(heap, 30);
    ZelFreeMem(p);
    uint32_t frees = Frees();
    Usage freed = UsageOf(heap);
    ZelFreeMem(p);
    OnOtherThread([p] { ZelFreeMem(p); });
    EXPECT_EQ(watcher.Texts().size(), 2u);
    EXPECT_TRUE(watcher.Showed("Attempt to free same block twice!!"));
    EXPECT_EQ(Frees(), frees);
    EXPECT_EQ(UsageOf(heap).inUse, freed.inUse);
    void* a = ZelAllocMem(heap, 30);
    void* b = ZelAllocMem(heap, 30);
    EXPECT_NE(a, b) << "the block was handed out once";
    ZelFreeMem(a);
    ZelFreeMem(b);
    ZelFreeMem(keep);
    ZelDestroyHeap(heap);
}

// Blocks a thread freed are back on their chunk's free list once the thread ended.
TEST(HeapThreadCache, AnEndedThreadsBlocksGoBackToTheirHeap) {
    FullHeap full(40);
    uint32_t chunkBytes = full.ChunkBytes();
    ASSERT_EQ(chunkBytes, 448u + 32 + 40 * 48);
    OnOtherThread([&full] {
        for (void* p : full.blocks) ZelFreeMem(p);
    });
    EXPECT_TRUE(full.ServesAllAgain());
}

// Blocks cached of a heap that is then destroyed are forgotten: a heap made afterwards
// (mostly at the same address, from the same memory) hands out only blocks of its own,
// each once.
TEST(HeapThreadCache, ADestroyedHeapsCachedBlocksAreNeverHandedOut) {
    {
        FullHeap first(40);
        for (void* p : first.blocks) ZelFreeMem(p);
        CacheServes(first.heap, 20);
    }
    FullHeap second(40);
    std::set<void*> distinct(second.blocks.begin(), second.blocks.end());
    EXPECT_EQ(distinct.size(), 40u) << "no block was handed out twice";
    EXPECT_EQ(second.ChunkBytes(), 448u + 32 + 40 * 48);
    for (void* p : second.blocks) {
        ZEL_HEAP owner = nullptr;
        ZelQueryHeap(p, &owner);
        EXPECT_EQ(owner, second.heap);
        EXPECT_EQ(ZelMemSize(p), 32u);
    }
}

// A thread that frees blocks of more heaps than its cache has lanes for moves a lane over,
// giving the blocks it held back to their heap.
TEST(HeapThreadCache, TheCacheFollowsTheHeapsAThreadUses) {
    FullHeap full(80);
    for (void* p : full.blocks) ZelFreeMem(p);   // more frees than it takes to get a lane
    std::vector<ZEL_HEAP> others;
    for (const char* name : {"next", "after that", "last"}) {
        others.push_back(ZelCreateHeapEx(0, 0, name));
        for (int i = 0; i < 100; ++i) ZelFreeMem(ZelAllocMem(others.back(), 20));
    }
    EXPECT_TRUE(full.ServesAllAgain()) << "the first heap's blocks were given back";
    for (ZEL_HEAP other : others) ZelDestroyHeap(other);
}

// Threads making and dropping small blocks of one heap, each also freeing blocks another
// made: every block keeps its own bytes while in use, and the heap ends as it began.
TEST(HeapThreadCache, ThreadsSharingAHeapKeepEveryBlockTheirOwn) {
    ZEL_HEAP heap = ZelCreateHeapEx(0, 0, "shared by threads");
    Usage before = UsageOf(heap);
    constexpr int kThreads = 4, kRounds = 3000;
    std::vector<std::atomic<void*>> handOver(kThreads);
    std::atomic<int> damaged{0};
    auto work = [&](int id) {
        std::vector<unsigned char*> mine;
        for (int round = 0; round < kRounds; ++round) {
            uint32_t size = 1 + (round * 37 + id * 11) % 240;
            auto* p = static_cast<unsigned char*>(ZelAllocMem(heap, size));
            if (!p || !AllBytes(p, size, 0)) ++damaged;
            if (!p) continue;
            memset(p, id + 1, size);
            mine.push_back(p);
            if (mine.size() > 12) {
                unsigned char* old = mine.front();
                mine.erase(mine.begin());
                if (!AllBytes(old, 1, static_cast<unsigned char>(id + 1))) ++damaged;
                // Every third block is handed to the next thread to free.
                if (round % 3 == 0) old = static_cast<unsigned char*>(handOver[(id + 1) % kThreads].exchange(old));
                ZelFreeMem(old);
            }
        }
        for (unsigned char* p : mine) ZelFreeMem(p);
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
    for (std::thread& t : threads) t.join();
    for (auto& left : handOver) ZelFreeMem(left.load());
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(UsageOf(heap).inUse, before.inUse);
    ZelDestroyHeap(heap);
}
