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
