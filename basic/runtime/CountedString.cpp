// Counted strings: text with its u32 length in front and a NUL behind, all on the one
// process-wide "BStr" heap.
#include <windows.h>
#include <atomic>
#include <cstring>
#include "BasicStrings.h"
#include "EngineHeap.h"
#include "Sema4.h"

namespace {

constexpr uint32_t kLengthPrefix = 4;
std::atomic<ZEL_HEAP> g_bstrHeap{nullptr};

// Made once, under the heap lock; read without it afterwards (every counted string asks).
ZEL_HEAP BstrHeap() {
    if (ZEL_HEAP heap = g_bstrHeap.load(std::memory_order_acquire)) return heap;
    Sema4Scope lock(HeapLock());
    if (!g_bstrHeap.load(std::memory_order_relaxed))
        g_bstrHeap.store(ZelCreateHeapEx(0, 4096, "BStr"), std::memory_order_release);
    return g_bstrHeap.load(std::memory_order_relaxed);
}

uint32_t LengthOf(ZEL_BSTR s) {
    uint32_t length = 0;
    if (s) memcpy(&length, s - kLengthPrefix, sizeof length);
    return length;
}

ZEL_BSTR AllocCounted(const char* text, uint32_t length) {
    if (length > kBstrMaxLength) return nullptr;
    ZEL_HEAP heap = BstrHeap();
    if (!heap) return nullptr;
    uint32_t written = kLengthPrefix + (text ? length + 1 : 0);
    char* block = static_cast<char*>(engine::AllocToWrite(heap, length + kLengthPrefix + 1, written));
    if (!block) return nullptr;
    memcpy(block, &length, sizeof length);
    if (text) memcpy(block + kLengthPrefix, text, length);
    block[kLengthPrefix + length] = 0;
    return block + kLengthPrefix;
}

}  // namespace

ZEL_BSTR DuplicateString(ZEL_BSTR s) { return s ? AllocCounted(s, LengthOf(s)) : nullptr; }

ZEL_BSTR ConcatStrings(ZEL_BSTR a, ZEL_BSTR b) {
    uint32_t lengthA = LengthOf(a), lengthB = LengthOf(b);
    if (lengthA + lengthB > kBstrMaxLength) return nullptr;
    ZEL_BSTR joined = AllocCounted(nullptr, lengthA + lengthB);
    if (!joined) return nullptr;
    if (lengthA) memcpy(joined, a, lengthA);
    if (lengthB) memcpy(joined + lengthA, b, lengthB);
    return joined;
}

int16_t CompareStringsText(ZEL_BSTR a, ZEL_BSTR b) { return CompareCountedText(a, LengthOf(a), b, LengthOf(b), lstrcmpiA); }

int16_t CompareStringsBinary(ZEL_BSTR a, ZEL_BSTR b) { return CompareCountedBytes(a, LengthOf(a), b, LengthOf(b)); }

extern "C" {

ZEL_BSTR ZelAllocStringLen(const char* text, uint16_t length) { return AllocCounted(text, length); }

ZEL_BSTR ZelAllocString(const char* text) {
    if (!text) return nullptr;
    size_t length = strlen(text);
    return length > kBstrMaxLength ? nullptr : AllocCounted(text, static_cast<uint32_t>(length));
}

void ZelFreeString(ZEL_BSTR s) {
    // A text address the code made below the length word's size is no text the heap gave
    // out: there is nothing to free (and no address before it to compute).
    if (reinterpret_cast<uintptr_t>(s) > kLengthPrefix) ZelFreeMem(s - kLengthPrefix);
}

uint32_t ZelStringLen(ZEL_BSTR s) { return LengthOf(s); }

ZEL_HEAP ZelGetBstrHeap(void) {
    return g_bstrHeap.load(std::memory_order_acquire);
}

}  // extern "C"
