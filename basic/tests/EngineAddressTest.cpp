#include <gtest/gtest.h>
#include <windows.h>
#include <set>
#include "EngineAddress.h"
#include "kvvb.h"

namespace {
constexpr uintptr_t k4G = 0x100000000ull;

// A live pointer above 4 GB: committed memory placed there on purpose.
void* HighPointer() {
    static void* p = [] {
        for (uintptr_t at = 0x200000000ull; at < 0x800000000ull; at += 0x10000000ull)
            if (void* q = VirtualAlloc(reinterpret_cast<void*>(at), 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) return q;
        return static_cast<void*>(nullptr);
    }();
    return p;
}
}

TEST(EngineAddress, RangeIsReservedBelow4G) {
    ASSERT_TRUE(engine::StartAddressSpace());
    EXPECT_NE(engine::RangeBase(), 0u);
    EXPECT_LE(engine::RangeBase() + engine::RangeSize(), k4G);
    EXPECT_GE(engine::RangeSize(), 64u << 20);
}

TEST(EngineAddress, EveryEngineBlockLiesBelow4G) {
    ZEL_HEAP heap = ZelCreateHeapEx(0, 0, "addresses");
    ASSERT_NE(heap, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(heap), k4G);
    for (uint32_t size : {0u, 1u, 100u, 40000u, 1u << 20}) {
        void* p = ZelAllocMem(heap, size);
        ASSERT_NE(p, nullptr) << size;
        EXPECT_LT(reinterpret_cast<uintptr_t>(p) + size, k4G) << size;
        EXPECT_EQ(engine::PointerAt(engine::AddressOf(p)), p);
    }
    ZEL_BSTR s = ZelAllocString("below");
    EXPECT_LT(reinterpret_cast<uintptr_t>(s), k4G);
    ZelFreeString(s);
    ZelDestroyHeap(heap);
}

TEST(EngineAddress, PointerAbove4GRoundTripsThroughOneHandle) {
    void* high = HighPointer();
    ASSERT_NE(high, nullptr);
    ASSERT_GE(reinterpret_cast<uintptr_t>(high), k4G);
    ZEL_ADDR first = ZelPointerToEngineAddress(high);
    ZEL_ADDR second = ZelPointerToEngineAddress(high);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second) << "the same live pointer maps to the same handle";
    EXPECT_TRUE(engine::IsHandle(first));
    EXPECT_EQ(ZelEngineAddressToPointer(first), high);
    char other = 0;
    ZEL_ADDR otherHandle = ZelPointerToEngineAddress(&other);
    EXPECT_NE(otherHandle, first);
    EXPECT_EQ(ZelEngineAddressToPointer(otherHandle), &other);
    // One release per acquisition: the handle stays until the last one.
    ZelReleaseEngineHandle(second);
    EXPECT_EQ(ZelEngineAddressToPointer(first), high);
    ZelReleaseEngineHandle(first);
    EXPECT_EQ(ZelEngineAddressToPointer(first), nullptr);
    ZelReleaseEngineHandle(otherHandle);
}

TEST(EngineAddress, NullAndEngineAddressesNeedNoHandle) {
    EXPECT_EQ(ZelPointerToEngineAddress(nullptr), 0u);
    EXPECT_EQ(ZelEngineAddressToPointer(0), nullptr);
    void* block = ZelAllocMem(ZelCreateHeap(0), 8);
    ZEL_ADDR a = ZelPointerToEngineAddress(block);
    EXPECT_EQ(a, static_cast<ZEL_ADDR>(reinterpret_cast<uintptr_t>(block)));
    EXPECT_FALSE(engine::IsHandle(a));
}

TEST(EngineAddress, FreedRegionsAreDecommitted) {
    auto* a = static_cast<unsigned char*>(engine::AllocRegion(10000));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[9999], 0) << "fresh regions are zero-filled";
    a[0] = 0xAB;
    engine::FreeRegion(a);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(a, &info, sizeof info), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_RESERVE));
    EXPECT_EQ(engine::AllocRegion(0), nullptr);
}

TEST(EngineAddress, AReleasedHandleNeverNamesALaterPointer) {
    char first = 0, later = 0;
    ZEL_ADDR released = ZelPointerToEngineAddress(&first);
    ASSERT_TRUE(engine::IsHandle(released));
    ZelReleaseEngineHandle(released);
    ZEL_ADDR current = ZelPointerToEngineAddress(&later);
    EXPECT_NE(current, released) << "the freed slot comes back under a new generation";
    EXPECT_EQ(ZelEngineAddressToPointer(released), nullptr);
    ZelReleaseEngineHandle(released);
    EXPECT_EQ(ZelEngineAddressToPointer(current), &later) << "a stale release takes nothing from the live handle";
    // The lock-free liveness check agrees with the table.
    EXPECT_TRUE(engine::IsLiveHandle(current));
    EXPECT_FALSE(engine::IsLiveHandle(released));
    EXPECT_FALSE(engine::IsLiveHandle(current + 1)) << "not a handle's step";
    EXPECT_FALSE(engine::IsLiveHandle(static_cast<ZEL_ADDR>(engine::RangeBase()))) << "an engine address";
    ZelReleaseEngineHandle(current);
    EXPECT_FALSE(engine::IsLiveHandle(current));
    // However often slots are reused, no value is ever handed out twice.
    std::set<ZEL_ADDR> seen{released, current};
    for (int i = 0; i < 300; ++i) {
        ZEL_ADDR h = ZelPointerToEngineAddress(i % 2 ? &first : &later);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " came back at round " << i;
        ZelReleaseEngineHandle(h);
    }
    for (ZEL_ADDR h : seen) {
        EXPECT_EQ(ZelEngineAddressToPointer(h), nullptr);
        EXPECT_FALSE(engine::IsLiveHandle(h));
    }
}

TEST(EngineAddress, AnObjectIsOneOnlyOfTheClassesItWasRecordedUnderWhileItsHandleOrBlockLives) {
    // A handle and an engine-heap block recorded as objects of class 7 (the block under
    // five classes, past the lanes a handle keeps inline too), beside a handle and a
    // block of the same kinds that no class ever gave.
    char hostObject = 0, hostText = 0;
    ZEL_ADDR handle = ZelPointerToEngineAddress(&hostObject);
    ZEL_ADDR text = ZelPointerToEngineAddress(&hostText);
    const uint32_t recordsBefore = engine::g_objectBlocks.load();
    ZEL_HEAP heap = ZelCreateHeapEx(0, 0, "objects");
    ASSERT_NE(heap, nullptr);
    void* block = ZelAllocMem(heap, 40);
    void* plain = ZelAllocMem(heap, 40);
    ZEL_ADDR blockAddress = ZelPointerToEngineAddress(block);
    for (uint16_t cls : {7, 9, 11, 13, 15}) {
        engine::RecordObjectClass(handle, cls);
        engine::RecordObjectClass(blockAddress, cls);
    }
    for (ZEL_ADDR object : {handle, blockAddress}) {
        for (uint16_t cls : {0, 7, 9, 11, 13, 15}) EXPECT_TRUE(engine::IsObjectOfClass(object, cls)) << object << " " << cls;
        EXPECT_FALSE(engine::IsObjectOfClass(object, 8)) << "another class";
    }
    EXPECT_EQ(engine::ObjectAt(handle, 15), &hostObject);
    EXPECT_EQ(engine::ObjectAt(blockAddress, 7), block);
    EXPECT_EQ(engine::ObjectAt(handle, 8), nullptr);
    EXPECT_EQ(engine::ObjectAt(text, 0), nullptr) << "a live handle of no object";
    EXPECT_EQ(engine::ObjectAt(ZelPointerToEngineAddress(plain), 0), nullptr) << "a live block of no object";
    EXPECT_EQ(engine::ObjectAt(blockAddress + 16, 7), nullptr) << "inside the object's block";

    // Released and freed, neither is an object any more, not even when the slot or the
    // block is handed out again.
    ZelReleaseEngineHandle(handle);
    ZelFreeMem(block);
    EXPECT_FALSE(engine::IsObjectOfClass(handle, 7));
    EXPECT_FALSE(engine::IsObjectOfClass(blockAddress, 7));
    ZEL_ADDR again = ZelPointerToEngineAddress(&hostObject);
    void* reused = ZelAllocMem(heap, 40);
    ASSERT_EQ(reused, block) << "the freed block is handed out again";
    EXPECT_FALSE(engine::IsObjectOfClass(again, 7));
    EXPECT_FALSE(engine::IsObjectOfClass(blockAddress, 7));

    // A moved block and a destroyed heap take their objects' records along.
    engine::RecordObjectClass(blockAddress, 7);
    void* moved = ZelReallocMem(reused, 4000);
    ASSERT_NE(moved, reused);
    EXPECT_FALSE(engine::IsObjectOfClass(blockAddress, 7));
    engine::RecordObjectClass(ZelPointerToEngineAddress(moved), 7);
    EXPECT_EQ(engine::g_objectBlocks.load(), recordsBefore + 1);
    ZelDestroyHeap(heap);
    EXPECT_EQ(engine::g_objectBlocks.load(), recordsBefore) << "no record outlives its heap";
    ZelReleaseEngineHandle(again);
    ZelReleaseEngineHandle(text);
}

// Code reads and writes through a handle it holds only where the handle names plain host
// memory (a host's text, a variable it passed by reference): an object's handle, opaque
// (a Basic thread) or recorded under a class, still names its object for the routines it
// is passed to, but no store of the code reaches the object's table of routines.
TEST(EngineAddress, OnlyAHandleOfPlainMemoryGivesTheCodeMemory) {
    char hostText[8] = "", thread[8] = "", hostObject[8] = "";
    ZEL_ADDR text = ZelPointerToEngineAddress(hostText);
    ZEL_ADDR opaque = engine::OpaqueAddressOf(thread);
    ZEL_ADDR object = ZelPointerToEngineAddress(hostObject);
    engine::RecordObjectClass(object, 3);
    EXPECT_EQ(engine::MemoryAtHandle(text), hostText);
    EXPECT_EQ(engine::MemoryAtHandle(opaque), nullptr);
    EXPECT_EQ(engine::PointerAt(opaque), thread) << "the thread is still named by its handle";
    EXPECT_EQ(ZelPointerToEngineAddress(thread), opaque) << "one handle for one pointer";
    EXPECT_EQ(engine::MemoryAtHandle(object), nullptr);
    EXPECT_EQ(engine::OpaqueAddressOf(nullptr), 0u);
    ZelReleaseEngineHandle(opaque);
    ZelReleaseEngineHandle(opaque);
    // The slot handed out again for plain memory is memory.
    char later[8] = "";
    ZEL_ADDR again = ZelPointerToEngineAddress(later);
    EXPECT_EQ(engine::MemoryAtHandle(again), later);
    for (ZEL_ADDR a : {text, object, again}) ZelReleaseEngineHandle(a);
}
