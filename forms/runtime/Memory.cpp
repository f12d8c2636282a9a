// The MEM layer: every engine allocation goes through it. Before MEMInit blocks come from
// the C run time; afterwards from the Basic engine's heaps. Blocks are zero-filled and
// carry two spare bytes that callers may rely on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Engine.h"
#include "kvvb.h"

namespace {

bool g_onEngineHeaps = false;
ZEL_HEAP g_defaultHeap = nullptr;

struct Tally {
    long heapsAlive, heapsCreated, heapsDeleted;
    long blocksAlive, blocksAllocated, blocksFreed, reallocations;
} g_tally;

// Before MEMInit the block size is kept in front of the block, so a reallocation knows
// how much is new and must be zeroed.
struct CrtHeader {
    size_t size;
    size_t pad;
};

void FatalBox(const char* text) { MessageBoxA(nullptr, text, "Fatal Error", MB_SYSTEMMODAL | MB_OK); }

void* CrtAlloc(size_t size) {
    auto* header = static_cast<CrtHeader*>(calloc(1, sizeof(CrtHeader) + size));
    if (!header) return nullptr;
    header->size = size;
    return header + 1;
}

}  // namespace

extern "C" {

int MEMInit(void) {
    if (g_onEngineHeaps) return 0;
    g_defaultHeap = ZelCreateHeap(0);
    if (!g_defaultHeap) return -1;
    g_onEngineHeaps = true;
    ++g_tally.heapsAlive;
    ++g_tally.heapsCreated;
    return 0;
}

int MEMTerm(void) {
    if (!g_onEngineHeaps) return 0;
    ZelDestroyHeap(g_defaultHeap);
    g_defaultHeap = nullptr;
    g_onEngineHeaps = false;
    --g_tally.heapsAlive;
    ++g_tally.heapsDeleted;
    return 0;
}

int MEMCreateHeap(UINT_PTR* heap) {
    *heap = 0;
    if (!g_onEngineHeaps) return 0;
    ZEL_HEAP made = ZelCreateHeap(0);
    if (!made) return -1;
    *heap = reinterpret_cast<UINT_PTR>(made);
    ++g_tally.heapsAlive;
    ++g_tally.heapsCreated;
    return 0;
}

int MEMDeleteHeap(UINT_PTR heap) {
    if (!heap || !g_onEngineHeaps) return 0;
    ZelDestroyHeap(reinterpret_cast<ZEL_HEAP>(heap));
    --g_tally.heapsAlive;
    ++g_tally.heapsDeleted;
    return 0;
}

void* MEMAlloc(UINT_PTR heap, UINT size) {
    void* block = nullptr;
    if (g_onEngineHeaps) {
        if (size == 0) size = 1;
        ZEL_HEAP target = heap ? reinterpret_cast<ZEL_HEAP>(heap) : g_defaultHeap;
        if (size <= 0xFFFFFFFDu) block = ZelAllocMem(target, size + 2);
    } else {
        block = CrtAlloc(size_t(size) + 2);
    }
    if (!block) {
        FatalBox("Memory Allocation Error");
        return nullptr;
    }
    memset(block, 0, size);
    ++g_tally.blocksAlive;
    ++g_tally.blocksAllocated;
    return block;
}

int MEMFree(void* block) {
    if (!block) return 0;
    if (g_onEngineHeaps) ZelFreeMem(block);
    else free(static_cast<CrtHeader*>(block) - 1);
    --g_tally.blocksAlive;
    ++g_tally.blocksFreed;
    return 0;
}

void* MEMReAlloc(void* block, UINT size) {
    if (!block) return MEMAlloc(0, size);
    void* resized = nullptr;
    if (g_onEngineHeaps) {
        uint32_t old = ZelMemSize(block);
        if (size <= 0xFFFFFFFDu) resized = ZelReallocMem(block, size + 2);
        // Grown blocks keep the layer's promise of zeroed memory past the old contents.
        if (resized && size + 2 > old) memset(static_cast<char*>(resized) + old, 0, size + 2 - old);
    } else {
        CrtHeader* header = static_cast<CrtHeader*>(block) - 1;
        size_t old = header->size;
        auto* grown = static_cast<CrtHeader*>(realloc(header, sizeof(CrtHeader) + size + 2));
        if (!grown) {
            FatalBox("Memory Reallocation Error");
            return nullptr;
        }
        if (size + 2 > old) memset(reinterpret_cast<char*>(grown + 1) + old, 0, size + 2 - old);
        grown->size = size + 2;
        resized = grown + 1;
    }
    if (resized) ++g_tally.reallocations;
    return resized;
}

const char* MEMTally(void) {
    static char text[160];
    snprintf(text, sizeof text, "heaps (%ld) %ld:%ld, allocs (%ld) %ld:%ld reallocs %ld", g_tally.heapsAlive,
             g_tally.heapsCreated, g_tally.heapsDeleted, g_tally.blocksAlive, g_tally.blocksAllocated,
             g_tally.blocksFreed, g_tally.reallocations);
    return text;
}

}  // extern "C"
