// Engine instances: creation and termination, settings, host callbacks and contexts.
#include <gtest/gtest.h>
#include <cstring>
#include "EngineAddress.h"
#include "Instance.h"

namespace {

// Exercises the engine's host calls over an instance's life: which instance is current, which heap
// an object belongs to, and how callbacks, contexts, the convention map and settings keep their
// values. Tests on this fixture share one pattern: SetUp creates an instance with flags 3, the
// body changes it, and TearDown requires that it still ends with status 0. The plain tests create
// and end instances themselves, because they compare two of them or look at the state left after
// termination. Results are checked through the host calls and, for state read directly, through
// InstanceOf, CoreOf and the engine namespace.
struct HostInstance : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    void SetUp() override { ASSERT_EQ(ZelInitiateEx(&instance, nullptr, 3), 0); }
    void TearDown() override {
        // GoogleTest runs TearDown even when the ASSERT in SetUp failed, so the pointer can still
        // be null here.
        if (instance) EXPECT_EQ(ZelTerminate(instance), 0);
    }
};

// Only the address of this callback matters: no Basic code runs in these tests, so it just has to
// be recognisable when read back.
int16_t Statement(int16_t, ZEL_CONTEXT) { return 0; }
// Zero from a security callback refuses the operation and nonzero permits it;
// ZelDoSecurityCallBack reports these as 0 and -1.
int16_t Refuse(ZEL_CONTEXT, int32_t) { return 0; }
int16_t Allow(ZEL_CONTEXT, int32_t) { return 1; }

}  // namespace

TEST(Instances, VersionAndCurrentInstance) {
    EXPECT_EQ(ZelVersion(), 832);
    ZEL_INSTANCE a = nullptr, b = nullptr, current = nullptr;
    ASSERT_EQ(ZelInitiateEx(&a, reinterpret_cast<HWND>(0x1234), 0), 0);
    // Initiated second, so b takes over as the current instance from a.
    ASSERT_EQ(ZelInitiate(&b, nullptr), 0);
    EXPECT_EQ(ZelGetCurrentInstance(&current), 0);
    EXPECT_EQ(current, b);
    EXPECT_EQ(ZelGetOwnerWnd(a), reinterpret_cast<HWND>(0x1234));
    // An address below 4 GB fits the 32-bit value in which ZelContext request 0 hands out the
    // instance.
    EXPECT_LT(reinterpret_cast<uintptr_t>(a), 0x100000000ull) << "the instance lives in engine memory";
    EXPECT_EQ(ZelTerminate(a), 0);
    EXPECT_EQ(ZelGetCurrentInstance(&current), 0);
    EXPECT_EQ(current, b) << "ending another instance leaves the current one";
    EXPECT_EQ(ZelTerminate(b), 0);
    EXPECT_EQ(ZelGetCurrentInstance(&current), 0);
    EXPECT_EQ(current, nullptr) << "the terminated instance is no longer current";
}

// Every engine object of a live instance names that instance's heap, also when another
// instance has been made current since; a pointer that is none gets no heap.
TEST(Instances, EveryEngineObjectOfALiveInstanceNamesItsHeap) {
    ZEL_INSTANCE first = nullptr, second = nullptr;
    ASSERT_EQ(ZelInitiate(&first, nullptr), 0);
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(first, &thread), 0);
    ZEL_CONTEXT threadContext = nullptr;
    ASSERT_EQ(ZelGetThreadContext(thread, &threadContext), 0);
    ASSERT_EQ(ZelInitiate(&second, nullptr), 0);   // now the current instance
    ZEL_HEAP heap = ZelGetInstanceHeap(first);
    ASSERT_NE(heap, nullptr);
    // The two heaps must differ, or the comparisons below would also pass for a lookup that simply
    // used the current instance.
    EXPECT_NE(heap, ZelGetInstanceHeap(second));
    for (void* object : {static_cast<void*>(thread), static_cast<void*>(threadContext),
                         static_cast<void*>(ZelGetInstanceContext(first))}) {
        EXPECT_EQ(ZelGetInstanceHeap(object), heap);
        // Allocating shows that the heap found through each object is usable, not merely an equal
        // pointer.
        void* block = ZelAllocMem(ZelGetInstanceHeap(object), 16);
        EXPECT_NE(block, nullptr);
        ZelFreeMem(block);
    }
    EXPECT_EQ(ZelGetInstanceHeap(ZelGetInstanceContext(second)), ZelGetInstanceHeap(second));
    int local = 0;
    EXPECT_EQ(ZelGetInstanceHeap(&local), nullptr);
    // Both refused calls pass live objects of the first instance, and the later
    // ZelTerminate(first) returning 0 shows that neither call ended it.
    EXPECT_EQ(ZelTerminate(static_cast<ZEL_INSTANCE>(thread)), 5) << "a thread is not an instance";
    EXPECT_EQ(ZelTerminate(reinterpret_cast<ZEL_INSTANCE>(ZelGetInstanceContext(first))), 5) << "nor is a context";
    EXPECT_EQ(ZelKillThread(thread), 0);
    EXPECT_EQ(ZelTerminate(second), 0);
    EXPECT_EQ(ZelTerminate(first), 0);
    EXPECT_EQ(ZelTerminate(first), 5) << "an instance ended already";
}

TEST(Instances, TerminateForgetsTheCurrentThreadOfTheInstance) {
    ZEL_INSTANCE a = nullptr;
    ASSERT_EQ(ZelInitiateEx(&a, nullptr, 0), 0);
    zelThreadCore* thread = zelThreadCore::Create(CoreOf(a), 0);
    ASSERT_NE(thread, nullptr);
    // No Basic code runs here to make the thread current, so the test does it by hand; after
    // termination neither the thread nor its instance may remain as current.
    engine::SetCurrent(CoreOf(a), thread);
    EXPECT_EQ(ZelTerminate(a), 0);
    EXPECT_EQ(engine::CurrentThread(), nullptr);
    EXPECT_EQ(engine::CurrentInstance(), nullptr);
}

// A Basic thread holds native pointers (its context's table, its lock list, the built-ins'
// state), so it lies outside the engine's range, where no address the code makes reaches
// it; 32-bit slots know it by one handle, which dies with it.
TEST_F(HostInstance, BasicThreadsLieOutsideTheEngineRangeAndAreKnownByAHandle) {
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    ZEL_CONTEXT context = nullptr;
    ASSERT_EQ(ZelGetThreadContext(thread, &context), 0);
    EXPECT_FALSE(engine::InEngineRange(thread));
    EXPECT_FALSE(engine::InEngineRange(context));
    uint32_t address = 0, again = 0;
    ASSERT_EQ(ZelContext(context, 1, &address), 0);
    // Asking twice shows that the thread keeps one handle instead of receiving a new one for each
    // request.
    ASSERT_EQ(ZelContext(context, 1, &again), 0);
    EXPECT_TRUE(engine::IsHandle(address));
    EXPECT_EQ(again, address);
    EXPECT_EQ(ZelEngineAddressToPointer(address), thread);
    EXPECT_EQ(ZelKillThread(thread), 0);
    EXPECT_EQ(ZelEngineAddressToPointer(address), nullptr) << "the handle outlived the thread";
    EXPECT_EQ(ZelThreadHalt(thread), -1020) << "a thread that is gone is no thread";
}

TEST_F(HostInstance, StatementCallbackCountingModes) {
    // A count of 1 or -5 gives mode 0 with the magnitude as reload, while the stored count keeps
    // its sign: -5 reloads 5 and reads back as -5. A count of 0 or a null callback gives mode 1
    // with reload 32767, and the null callback's count 7 reads back as 0.
    struct Case { ZEL_STATEMENT_CALLBACK fn; int16_t count; uint16_t mode; int16_t reload; int16_t stored; } cases[] = {
        {Statement, 0, 1, 32767, 0}, {Statement, 1, 0, 1, 1}, {Statement, -5, 0, 5, -5}, {nullptr, 7, 1, 32767, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(ZelSetCallBack(instance, c.fn, c.count), 0);
        EXPECT_EQ(InstanceOf(instance)->countingMode, c.mode) << c.count;
        EXPECT_EQ(InstanceOf(instance)->counterReload, c.reload) << c.count;
        ZEL_STATEMENT_CALLBACK fn;
        int16_t count;
        EXPECT_EQ(ZelGetCallBack(instance, &fn, &count), 0);
        EXPECT_EQ(count, c.stored);
    }
    // A count of 250 selects mode 2, a deadline in milliseconds. Tick counts taken before and
    // after the call bracket it, since the clock may advance in between.
    DWORD now = GetTickCount();
    ZelSetCallBack(instance, Statement, 250);
    EXPECT_EQ(InstanceOf(instance)->countingMode, 2);
    EXPECT_GE(InstanceOf(instance)->deadline, now + 250);
    EXPECT_LE(InstanceOf(instance)->deadline, GetTickCount() + 250);
}

TEST_F(HostInstance, ExFormsRefusePlainReadsWhenFlagsAreSet) {
    ZelSetCallBackEx(instance, Statement, 1, 1);
    ZEL_STATEMENT_CALLBACK fn = nullptr;
    int16_t count;
    uint16_t flags;
    // The plain getter has no parameter for flags, so it fails rather than drop them; the Ex form
    // returns the same callback together with its flags.
    EXPECT_EQ(ZelGetCallBack(instance, &fn, &count), -2555);
    EXPECT_EQ(ZelGetCallBackEx(instance, &fn, &count, &flags), 0);
    EXPECT_EQ(fn, Statement);
    EXPECT_EQ(flags, 1);
    // The flag alone is enough to make the plain read fail, even with a null callback.
    ZelSetUserIOCallBackEx(instance, nullptr, 1);
    ZEL_USERIO_CALLBACK io;
    EXPECT_EQ(ZelGetUserIOCallBack(instance, &io), -2555);
}

TEST_F(HostInstance, SecurityCallbackStoresTheViolation) {
    ZEL_CONTEXT context = ZelGetInstanceContext(instance);
    EXPECT_EQ(ZelDoSecurityCallBack(context, 10), -1) << "no callback: allowed";
    ZelSetSecurityCallBack(instance, Allow);
    EXPECT_EQ(ZelDoSecurityCallBack(context, 10), -1);
    ZelSetSecurityCallBack(instance, Refuse);
    EXPECT_EQ(ZelDoSecurityCallBack(context, 10), 0);
    uint16_t code = 0;
    EXPECT_EQ(ZelContext(context, 8, &code), 0);
    EXPECT_EQ(code, 70);
    EXPECT_STREQ(context->text, "Security violation");
    context->ReadCode(true);
    // 5 differs from the 70 that a refusal stores, so the last check can tell which error survived
    // the second refusal.
    uint16_t five = 5;
    ZelContext(context, 2, &five);
    EXPECT_EQ(ZelDoSecurityCallBack(context, 10), 0);
    EXPECT_EQ(ZelContext(context, 8, &code), 0);
    EXPECT_EQ(code, 5) << "an error already stored is kept";
}

TEST_F(HostInstance, ContextRequests) {
    ZEL_CONTEXT context = ZelGetInstanceContext(instance);
    uint32_t out = 0;
    EXPECT_EQ(ZelContext(nullptr, 0, &out), -2463);
    EXPECT_EQ(ZelContext(context, 99, &out), -2452);
    EXPECT_EQ(ZelContext(context, 0, &out), 0);
    EXPECT_EQ(out, engine::AddressOf(CoreOf(instance)));
    EXPECT_EQ(ZelContext(context, 1, &out), -2451) << "an instance has no Basic thread";
    EXPECT_EQ(ZelContext(context, 5, &out), -2451) << "no module is being loaded";
    ZEL_CONTEXT_ERROR high{11, "high", 1, 0};
    EXPECT_EQ(ZelContext(context, 12, &high), 0);
    uint16_t code = 6;
    EXPECT_EQ(ZelContext(context, 2, &code), -2541) << "a higher-priority error stays";
    // Priority goes back to 0 so that the stored error can no longer cause -2541; the -2540 then
    // comes from the read-only mark.
    context->readOnly = 1;
    context->priority = 0;
    EXPECT_EQ(ZelContext(context, 2, &code), -2540);
}

TEST_F(HostInstance, CallingConventionMapChecksEveryPairFirst) {
    // 99 is no index of a pair passed here, so reading 0 afterwards proves that the call wrote the
    // failing pair's index.
    uint32_t bad = 99;
    ZEL_CONVENTION_PAIR internal[] = {{12, 13}};
    EXPECT_EQ(ZelCallingConventionMap(instance, 1, internal, &bad), -2519);
    EXPECT_EQ(bad, 0u);
    ZEL_CONVENTION_PAIR mixed[] = {{3, 19}, {9, 2}};
    uint32_t before = InstanceOf(instance)->conventionMap[3];
    // Pair 0 of the mixed list is valid and would store 19, which slot 3 already holds by default.
    // Clearing the slot first makes such a partial update visible: pair 1 fails, bad becomes 1 and
    // the slot must still be 0.
    InstanceOf(instance)->conventionMap[3] = 0;
    EXPECT_EQ(ZelCallingConventionMap(instance, 2, mixed, &bad), -2520);
    EXPECT_EQ(bad, 1u);
    EXPECT_EQ(InstanceOf(instance)->conventionMap[3], 0u) << "nothing changes";
    ZEL_CONVENTION_PAIR outside[] = {{30, 4}};
    EXPECT_EQ(ZelCallingConventionMap(instance, 1, outside, &bad), -2520);
    ZEL_CONVENTION_PAIR good[] = {{3, 19}, {9, 21}};
    EXPECT_EQ(ZelCallingConventionMap(instance, 2, good, &bad), 0);
    EXPECT_EQ(InstanceOf(instance)->conventionMap[3], 19u);
    EXPECT_EQ(before, 19u) << "the default map sends 3 to 19";
}

TEST_F(HostInstance, PathsAndInstanceSettings) {
    // Ten bytes hold nine characters and the terminator. The 9-character path below comes back
    // whole, while the 10-character one is cut to 8 characters, not 9.
    char buffer[10];
    EXPECT_EQ(ZelGetSourcePath(instance, buffer, 10), 0);
    EXPECT_STREQ(buffer, "");
    ZelSetSourcePath(instance, "C:\\abc\\def");   // 10 characters
    ZelGetSourcePath(instance, buffer, 10);
    EXPECT_STREQ(buffer, "C:\\abc\\d");
    ZelSetBinaryPath(instance, "C:\\abcdef");      // 9 characters
    ZelGetBinaryPath(instance, buffer, 10);
    EXPECT_STREQ(buffer, "C:\\abcdef");
    // A null path clears the setting, which then reads as an empty string, as on a new instance.
    ZelSetSourcePath(instance, nullptr);
    ZelGetSourcePath(instance, buffer, 10);
    EXPECT_STREQ(buffer, "");
    uint32_t data = 0;
    EXPECT_EQ(ZelSetClientInstanceData(instance, 0xC0FFEE), 0);
    EXPECT_EQ(ZelGetClientInstanceData(instance, &data), 0);
    EXPECT_EQ(data, 0xC0FFEEu);
    EXPECT_EQ(ZelSetInstanceFlags(instance, 0x40), 0);
    EXPECT_EQ(ZelGetInstanceFlags(instance), 0x40u);
    uint32_t hostLong = 0;
    EXPECT_EQ(ZelSetObjLong(CoreOf(instance), 2, 9), 0) << "flags 3 give three host longs";
    EXPECT_EQ(ZelGetObjLong(CoreOf(instance), 2, &hostLong), 0);
    // Indices start at 0, so 2 is the last of the three host longs and 3 is refused.
    EXPECT_NE(ZelSetObjLong(CoreOf(instance), 3, 9), 0);
}
