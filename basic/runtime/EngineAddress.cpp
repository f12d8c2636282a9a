#include "EngineAddress.h"
#include "EngineHeap.h"
#include <windows.h>
#include <atomic>
#include <map>
#include <unordered_map>
#include <vector>
#include "Sema4.h"

namespace engine {

RangeBounds g_bounds;

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kPreferredSize = 512u << 20;
constexpr uintptr_t kPreferredBase = 0x10000000;
// The top of the range is never committed: its addresses serve as handles.
constexpr uint32_t kHandleWindow = 16u << 20;
constexpr uint32_t kHandleStep = 4;
// A handle is (generation << kSlotBits | slot) steps into the window. A slot's generation
// moves on whenever its handle is released, so a released handle never names the slot's
// next pointer; a slot whose generations are used up is never handed out again.
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kSlots = 1u << kSlotBits;
constexpr uint32_t kGenerations = kHandleWindow / kHandleStep / kSlots;

struct AddressSpace {
    uintptr_t base = 0;
    uint32_t size = 0;
    std::map<uint32_t, uint32_t> freePages;   // first page -> page count
    std::map<uint32_t, uint32_t> usedPages;
    std::vector<void*> handlePointers;        // slot -> pointer (null: free)
    std::vector<uint32_t> handleCounts;
    std::vector<uint32_t> handleGenerations;
    std::vector<uint32_t> freeHandles;
    std::unordered_map<void*, uint32_t> handleOf;   // pointer -> slot
    std::unordered_map<uint32_t, std::vector<uint16_t>> extraClasses;   // slot -> classes past four
    Sema4 lock;
    AddressSpace() { Sema4Init(&lock); }
    ~AddressSpace() { Sema4Delete(&lock); }
};

// Per slot, the tag (generation << kSlotBits | slot) + 1 of its live handle, 0 while it is
// free: written under the lock, read without it, so that an object reference is checked
// without taking the lock (an object is counted on every Set).
std::atomic<uint32_t> g_liveTags[kSlots];

// Per slot, the classes its live handle's object was recorded under: four lanes of 16
// bits, each a class index + 1 (0: empty), written under the lock and read without it. A
// handle recorded under more classes keeps the rest in the space's extraClasses, and its
// last lane reads kMoreClasses.
std::atomic<uint64_t> g_handleClasses[kSlots];
constexpr uint16_t kMoreClasses = 0xFFFF;

// Per slot, 1 while its live handle names an object the code may pass on but never read
// or write as memory (a Basic thread: its table of routines and native pointers).
std::atomic<uint8_t> g_opaqueHandles[kSlots];

bool LanesHold(uint64_t lanes, uint16_t classIndex, bool* more) {
    *more = false;
    if (classIndex == 0) return lanes != 0;
    for (int lane = 0; lane < 4; ++lane, lanes >>= 16) {
        uint16_t value = static_cast<uint16_t>(lanes);
        if (value == uint16_t(classIndex + 1)) return true;
        if (lane == 3 && value == kMoreClasses) *more = true;
    }
    return false;
}

// The engine-heap blocks recorded as objects: block data address -> class indexes.
struct ObjectBlockTable {
    std::map<uint32_t, std::vector<uint16_t>> classes;
    Sema4 lock;
    ObjectBlockTable() { Sema4Init(&lock); }
    ~ObjectBlockTable() { Sema4Delete(&lock); }
};

ObjectBlockTable& ObjectBlocks() {
    static ObjectBlockTable table;
    return table;
}

AddressSpace& Space() {
    static AddressSpace space;
    return space;
}

struct Guard {
    Sema4* s;
    explicit Guard(Sema4* lock) : s(lock) { SemaphoreLock(s, GetCurrentThreadId()); }
    ~Guard() { SemaphoreUnlock(s); }
};

void* TryReserve(uintptr_t at, uint32_t size) {
    void* p = VirtualAlloc(reinterpret_cast<void*>(at), size, MEM_RESERVE, PAGE_NOACCESS);
    if (p && reinterpret_cast<uintptr_t>(p) + size > 0x100000000ull) {
        VirtualFree(p, 0, MEM_RELEASE);
        return nullptr;
    }
    return p;
}

// The preferred address first, then every 64 MB step below 4 GB, with smaller sizes last.
void* ReserveBelow4G(uint32_t* size) {
    for (uint32_t want = kPreferredSize; want >= (64u << 20); want /= 2) {
        if (void* p = TryReserve(kPreferredBase, want)) { *size = want; return p; }
        for (uintptr_t at = 0x01000000; at + want <= 0xFFFF0000ull; at += (64u << 20))
            if (void* p = TryReserve(at, want)) { *size = want; return p; }
    }
    return nullptr;
}

uint32_t HandleBase() { return static_cast<uint32_t>(g_bounds.handles); }

ZelAddr HandleOf(const AddressSpace& s, uint32_t slot) {
    return HandleBase() + (s.handleGenerations[slot] << kSlotBits | slot) * kHandleStep;
}

// The slot a handle names while that very handle is live; false for any other value.
bool LiveSlot(const AddressSpace& s, ZelAddr a, uint32_t* slot) {
    uint32_t offset = a - HandleBase();
    if (offset % kHandleStep) return false;
    uint32_t tag = offset / kHandleStep;
    *slot = tag % kSlots;
    return *slot < s.handlePointers.size() && s.handlePointers[*slot] && s.handleGenerations[*slot] == tag / kSlots;
}

}  // namespace

bool StartAddressSpace() {
    AddressSpace& s = Space();
    Guard g(&s.lock);
    if (s.base) return true;
    uint32_t size = 0;
    void* p = ReserveBelow4G(&size);
    if (!p) return false;
    s.base = reinterpret_cast<uintptr_t>(p);
    s.size = size;
    g_bounds = RangeBounds{s.base, s.base + size - kHandleWindow, s.base + size};
    s.freePages[0] = (size - kHandleWindow) / kPage;
    return true;
}

void StopAddressSpace() {
    AddressSpace& s = Space();
    Guard g(&s.lock);
    if (!s.base) return;
    VirtualFree(reinterpret_cast<void*>(s.base), 0, MEM_RELEASE);
    g_bounds = RangeBounds{};
    s.base = 0;
    s.size = 0;
    s.freePages.clear();
    s.usedPages.clear();
}

uintptr_t RangeBase() { return Space().base; }
uint32_t RangeSize() { return Space().size; }

void* AllocRegion(uint32_t bytes) {
    AddressSpace& s = Space();
    if (!StartAddressSpace() || bytes == 0 || bytes > s.size) return nullptr;
    uint32_t pages = (bytes + kPage - 1) / kPage;
    Guard g(&s.lock);
    for (auto it = s.freePages.begin(); it != s.freePages.end(); ++it) {
        if (it->second < pages) continue;
        uint32_t first = it->first, left = it->second - pages;
        s.freePages.erase(it);
        if (left) s.freePages[first + pages] = left;
        void* p = reinterpret_cast<void*>(s.base + uintptr_t(first) * kPage);
        if (!VirtualAlloc(p, uintptr_t(pages) * kPage, MEM_COMMIT, PAGE_READWRITE)) {
            s.freePages[first] = pages;   // merged back lazily: adjacent entries stay usable
            return nullptr;
        }
        s.usedPages[first] = pages;
        return p;
    }
    return nullptr;
}

void FreeRegion(void* p) {
    AddressSpace& s = Space();
    if (!InEngineRange(p)) return;
    Guard g(&s.lock);
    uint32_t first = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(p) - s.base) / kPage);
    auto used = s.usedPages.find(first);
    if (used == s.usedPages.end()) return;
    uint32_t pages = used->second;
    s.usedPages.erase(used);
    // Decommitting returns the pages zeroed on their next commit.
    VirtualFree(p, uintptr_t(pages) * kPage, MEM_DECOMMIT);
    auto next = s.freePages.find(first + pages);
    if (next != s.freePages.end()) { pages += next->second; s.freePages.erase(next); }
    auto prev = s.freePages.lower_bound(first);
    if (prev != s.freePages.begin() && (--prev)->first + prev->second == first) prev->second += pages;
    else s.freePages[first] = pages;
}

ZelAddr AddressOfForeign(const void* p) {
    AddressSpace& s = Space();
    if (!StartAddressSpace()) return 0;
    Guard g(&s.lock);
    void* key = const_cast<void*>(p);
    auto found = s.handleOf.find(key);
    uint32_t slot;
    if (found != s.handleOf.end()) {
        slot = found->second;
        ++s.handleCounts[slot];
    } else {
        if (!s.freeHandles.empty()) {
            slot = s.freeHandles.back();
            s.freeHandles.pop_back();
        } else {
            if (s.handlePointers.size() >= kSlots) return 0;
            slot = static_cast<uint32_t>(s.handlePointers.size());
            s.handlePointers.push_back(nullptr);
            s.handleCounts.push_back(0);
            s.handleGenerations.push_back(0);
        }
        s.handlePointers[slot] = key;
        s.handleCounts[slot] = 1;
        s.handleOf[key] = slot;
        g_handleClasses[slot].store(0, std::memory_order_relaxed);
        g_opaqueHandles[slot].store(0, std::memory_order_relaxed);
        s.extraClasses.erase(slot);
        g_liveTags[slot].store((s.handleGenerations[slot] << kSlotBits | slot) + 1, std::memory_order_release);
    }
    return HandleOf(s, slot);
}

std::atomic<uint32_t> g_objectBlocks{0};

void RecordObjectClass(ZelAddr object, uint16_t classIndex) {
    uint16_t value = static_cast<uint16_t>(classIndex + 1);
    if (IsHandle(object)) {
        AddressSpace& s = Space();
        Guard g(&s.lock);
        uint32_t slot = 0;
        if (!LiveSlot(s, object, &slot)) return;
        uint64_t lanes = g_handleClasses[slot].load(std::memory_order_relaxed);
        for (int lane = 0; lane < 4; ++lane) {
            uint16_t held = static_cast<uint16_t>(lanes >> (16 * lane));
            if (held == value) return;
            if (held == kMoreClasses && lane == 3) break;
            if (held != 0) continue;
            g_handleClasses[slot].store(lanes | uint64_t(value) << (16 * lane), std::memory_order_release);
            return;
        }
        std::vector<uint16_t>& extra = s.extraClasses[slot];
        if (uint16_t last = static_cast<uint16_t>(lanes >> 48); last != kMoreClasses) {
            extra.push_back(last);
            g_handleClasses[slot].store((lanes & 0xFFFFFFFFFFFFull) | uint64_t(kMoreClasses) << 48, std::memory_order_release);
        }
        for (uint16_t held : extra)
            if (held == value) return;
        extra.push_back(value);
        return;
    }
    void* p = reinterpret_cast<void*>(uintptr_t(object));
    if (!IsLiveBlock(p, nullptr)) return;
    ObjectBlockTable& table = ObjectBlocks();
    Guard g(&table.lock);
    std::vector<uint16_t>& classes = table.classes[object];
    for (uint16_t held : classes)
        if (held == value) return;
    classes.push_back(value);
    g_objectBlocks.store(static_cast<uint32_t>(table.classes.size()), std::memory_order_relaxed);
}

bool IsObjectOfClass(ZelAddr object, uint16_t classIndex) {
    uint16_t value = static_cast<uint16_t>(classIndex + 1);
    if (IsHandle(object)) {
        if (!IsLiveHandle(object)) return false;
        uint32_t slot = (object - HandleBase()) / kHandleStep % kSlots;
        bool more = false;
        if (LanesHold(g_handleClasses[slot].load(std::memory_order_acquire), classIndex, &more)) return true;
        if (!more) return false;
        AddressSpace& s = Space();
        Guard g(&s.lock);
        auto found = s.extraClasses.find(slot);
        if (found == s.extraClasses.end() || !IsLiveHandle(object)) return false;
        for (uint16_t held : found->second)
            if (held == value) return true;
        return false;
    }
    if (!g_objectBlocks.load(std::memory_order_relaxed) || !IsLiveBlock(reinterpret_cast<void*>(uintptr_t(object)), nullptr))
        return false;
    ObjectBlockTable& table = ObjectBlocks();
    Guard g(&table.lock);
    auto found = table.classes.find(object);
    if (found == table.classes.end()) return false;
    if (classIndex == 0) return true;
    for (uint16_t held : found->second)
        if (held == value) return true;
    return false;
}

void ForgetObjectBlocks(uintptr_t start, uintptr_t end) {
    ObjectBlockTable& table = ObjectBlocks();
    Guard g(&table.lock);
    if (start > 0xFFFFFFFFull) return;
    auto first = table.classes.lower_bound(static_cast<uint32_t>(start));
    auto last = end > 0xFFFFFFFFull ? table.classes.end() : table.classes.lower_bound(static_cast<uint32_t>(end));
    table.classes.erase(first, last);
    g_objectBlocks.store(static_cast<uint32_t>(table.classes.size()), std::memory_order_relaxed);
}

void* ObjectAt(ZelAddr a, uint16_t classIndex) {
    if (!a || !IsObjectOfClass(a, classIndex)) return nullptr;
    return IsHandle(a) ? PointerOfHandle(a) : reinterpret_cast<void*>(uintptr_t(a));
}

bool IsLiveHandle(ZelAddr a) {
    if (!IsHandle(a)) return false;
    uint32_t offset = a - HandleBase();
    if (offset % kHandleStep) return false;
    uint32_t tag = offset / kHandleStep;
    return g_liveTags[tag % kSlots].load(std::memory_order_acquire) == tag + 1;
}

void* PointerOfHandle(ZelAddr a) {
    AddressSpace& s = Space();
    Guard g(&s.lock);
    uint32_t slot = 0;
    return LiveSlot(s, a, &slot) ? s.handlePointers[slot] : nullptr;
}

ZelAddr OpaqueAddressOf(const void* p) {
    ZelAddr a = AddressOf(p);
    if (!IsHandle(a)) return 0;   // engine memory is the code's to address: no object lies there
    AddressSpace& s = Space();
    Guard g(&s.lock);
    uint32_t slot = 0;
    if (!LiveSlot(s, a, &slot)) return 0;
    g_opaqueHandles[slot].store(1, std::memory_order_release);
    return a;
}

void* MemoryAtHandle(ZelAddr a) {
    AddressSpace& s = Space();
    Guard g(&s.lock);
    uint32_t slot = 0;
    if (!LiveSlot(s, a, &slot) || g_opaqueHandles[slot].load(std::memory_order_relaxed)) return nullptr;
    if (g_handleClasses[slot].load(std::memory_order_relaxed) != 0) return nullptr;   // an object of a class
    return s.handlePointers[slot];
}

void ReleaseHandle(ZelAddr a) {
    AddressSpace& s = Space();
    if (!IsHandle(a)) return;
    Guard g(&s.lock);
    uint32_t slot = 0;
    if (!LiveSlot(s, a, &slot)) return;
    if (--s.handleCounts[slot] > 0) return;
    s.handleOf.erase(s.handlePointers[slot]);
    s.handlePointers[slot] = nullptr;
    g_liveTags[slot].store(0, std::memory_order_release);
    g_handleClasses[slot].store(0, std::memory_order_release);
    g_opaqueHandles[slot].store(0, std::memory_order_release);
    s.extraClasses.erase(slot);
    if (++s.handleGenerations[slot] < kGenerations) s.freeHandles.push_back(slot);
}

}  // namespace engine
