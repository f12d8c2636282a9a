/*
 * Checks a counted lock that its owner can take again, and the lists that take several such locks
 * together. The lists keep their entries in ascending address order, so expected results can be
 * written by index into one array of locks. The tests first drive a list of their own through
 * adding, acquiring, taking an extra pair, pushing and popping, reading the lock counts after the
 * steps. The later ones use the list that Basic threads on one OS thread share, reached through a
 * thread-local slot and freed with the last of them.
 */
#include <gtest/gtest.h>
#include <thread>
#include "AssertionBoxWatcher.h"
#include "EngineAddress.h"
#include "EngineFixture.h"
#include "EngineLibrary.h"
#include "LockList.h"

namespace {

uint32_t Me() { return GetCurrentThreadId(); }

struct LockListTest : EngineFixture {
    Sema4 locks[5];   // ascending addresses
    // Separate from thread->lockList, so these tests can fill and release it without touching the
    // list the engine thread uses.
    LockList list;
    void SetUp() override {
        EngineFixture::SetUp();
        for (Sema4& s : locks) Sema4Init(&s);
        LockListInit(&list);
    }
    void TearDown() override {
        // The entries point at the locks, so the list goes before the locks are deleted.
        LockListFree(&list);
        for (Sema4& s : locks) Sema4Delete(&s);
        EngineFixture::TearDown();
    }
    std::vector<Sema4*> Entries() { return std::vector<Sema4*>(list.entries, list.entries + list.count); }
    // Element i is the count of locks[i], whether or not that lock is in the list.
    std::vector<uint16_t> Counts() {
        std::vector<uint16_t> counts;
        for (Sema4& s : locks) counts.push_back(s.lockCount);
        return counts;
    }
    // A critical section lets its owner enter again, so a try on the test's own thread would
    // succeed even while the lock is held. The try runs on another thread, and the join makes its
    // result ready to read.
    bool HeldElsewhere(Sema4* s) {
        bool taken = false;
        std::thread other([&] {
            taken = TryEnterCriticalSection(&s->section);
            if (taken) LeaveCriticalSection(&s->section);
        });
        other.join();
        return !taken;
    }
};

}  // namespace

TEST(Sema4Test, ReentrantForItsOwnerAndChecked) {
    Sema4 s;
    Sema4Init(&s);
    EXPECT_EQ(s.signature, 0x1234u);
    SemaphoreLock(&s, Me());
    SemaphoreLock(&s, Me());
    EXPECT_EQ(s.lockCount, 2);
    EXPECT_EQ(s.lockingTid, Me());
    SemaphoreUnlock(&s);
    SemaphoreUnlock(&s);
    EXPECT_EQ(s.lockCount, 0);
    EXPECT_EQ(s.lockingTid, 0u);
    {
        AssertionBoxWatcher watcher;
        SemaphoreUnlock(&s);
        EXPECT_TRUE(watcher.Showed("sema4")) ;
        EXPECT_TRUE(watcher.Showed("!( lockCount != 0 )"));
        // Zero is what lockingTid holds while the lock is free, so it cannot name an owner.
        SemaphoreLock(&s, 0);
        EXPECT_TRUE(watcher.Showed("!( ostid != 0 )"));
    }
    EXPECT_EQ(s.lockCount, 0) << "a refused lock takes nothing";
    Sema4Delete(&s);
}

TEST_F(LockListTest, EntriesStayInAscendingOrderAndDuplicatesCount) {
    EXPECT_EQ(LockListAdd(&list, &locks[3]), 0);
    EXPECT_EQ(LockListAdd(&list, &locks[1]), 0);
    EXPECT_EQ(LockListAdd(&list, &locks[2]), 0);
    EXPECT_EQ(LockListAdd(&list, &locks[2]), 0);
    EXPECT_EQ(Entries(), (std::vector<Sema4*>{&locks[1], &locks[2], &locks[2], &locks[3]}));
    LockListAcquire(&list, Me());
    EXPECT_EQ(list.held, 4);
    // The four entries include locks[2] twice, so acquiring takes that lock twice: one count per
    // entry, not per distinct lock.
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{0, 1, 2, 1, 0}));
    LockListAcquire(&list, Me());
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{0, 1, 2, 1, 0})) << "a fully held list takes nothing more";
    EXPECT_TRUE(HeldElsewhere(&locks[2]));
    LockListRelease(&list);
    // The second release finds nothing held and must not lower the counts again.
    LockListRelease(&list);
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(HeldElsewhere(&locks[2]));
    for (int i = 0; i < 12; ++i) LockListAdd(&list, &locks[4]);
    // The 4 entries from above plus 12 duplicates make 16, which needs a second step of 10.
    EXPECT_EQ(list.count, 16);
    EXPECT_EQ(list.capacity, 20) << "grows by 10 entries";
}

TEST_F(LockListTest, TakeTwoKeepsTheOrder) {
    // Entries 0, 2, 4 held; the pair 1 and 3 slots in between them.
    LockListAdd(&list, &locks[0]);
    LockListAdd(&list, &locks[2]);
    LockListAdd(&list, &locks[4]);
    LockListAcquire(&list, Me());
    // The pair is passed higher address first, yet low and high come out sorted. It is not counted
    // in held, which stays 3 though five locks are now taken.
    LockListTakeTwo(&list, &locks[3], &locks[1], Me());
    EXPECT_EQ(list.low, &locks[1]);
    EXPECT_EQ(list.high, &locks[3]);
    EXPECT_EQ(list.held, 3);
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{1, 1, 1, 1, 1}));
    LockListGiveTwo(&list);
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{1, 0, 1, 0, 1}));
    EXPECT_EQ(list.low, nullptr);
    // With one null, the single lock goes into low whichever argument is empty, and high stays
    // null.
    LockListTakeTwo(&list, nullptr, &locks[1], Me());
    EXPECT_EQ(list.low, &locks[1]);
    EXPECT_EQ(list.high, nullptr);
    LockListGiveTwo(&list);
    LockListTakeTwo(&list, nullptr, nullptr, Me());
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{1, 0, 1, 0, 1}));
    LockListRelease(&list);
    LockListTakeTwo(&list, &locks[4], &locks[0], Me());   // nothing held: just the pair
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{1, 0, 0, 0, 1}));
    LockListGiveTwo(&list);
}

TEST_F(LockListTest, PushAndPopRestoreTheList) {
    LockListAdd(&list, &locks[1]);
    LockListAdd(&list, &locks[3]);
    LockListAcquire(&list, Me());
    ASSERT_EQ(LockListPush(&list), 0);
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{0, 0, 0, 0, 0})) << "pushing gives the held locks back";
    LockListAdd(&list, &locks[0]);
    LockListAcquire(&list, Me());
    // Only locks[0] was added since the push, so the counts for 1 and 3 show that a push leaves
    // the current entries in the list.
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{1, 1, 0, 1, 0}));
    // Releasing first brings the counts to zero, so the ones seen after the pop come from the pop
    // taking the saved entries again.
    LockListRelease(&list);
    LockListPop(&list);
    EXPECT_EQ(Entries(), (std::vector<Sema4*>{&locks[1], &locks[3]}));
    EXPECT_EQ(list.held, 2) << "re-held because it was held at the push";
    EXPECT_EQ(Counts(), (std::vector<uint16_t>{0, 1, 0, 1, 0}));
    LockListRelease(&list);
}

TEST_F(LockListTest, LockParamCommands) {
    OsThreadLockList* shared = thread->lockList;
    ASSERT_NE(shared, nullptr);
    Sema4 variable;
    Sema4Init(&variable);
    LockListAdd(&shared->list, &variable);
    // Command 1 acquires the thread's shared list and command 2 releases it; other values return
    // -2552 and leave held locks as they are.
    EXPECT_EQ(ZelLockParam(thread, 1), 0);
    EXPECT_EQ(variable.lockCount, 1);
    for (int32_t bad : {0, 3, -1}) EXPECT_EQ(ZelLockParam(thread, bad), -2552);
    EXPECT_EQ(variable.lockCount, 1);
    EXPECT_EQ(ZelLockParam(thread, 2), 0);
    EXPECT_EQ(variable.lockCount, 0);
    EXPECT_EQ(ZelLockVariable(nullptr, nullptr, 99), 0);
    // The shared list outlives this local lock, so its entry must go before the lock does.
    LockListFree(&shared->list);
    Sema4Delete(&variable);
}

TEST_F(LockListTest, OsThreadListLivesWithItsBasicThreads) {
    DWORD slot = engine::Library().lockListSlot;
    OsThreadLockList* shared = thread->lockList;
    EXPECT_EQ(TlsGetValue(slot), shared);
    zelThreadCore* second = zelThreadCore::Create(instance, 0);
    EXPECT_EQ(second->lockList, shared);
    EXPECT_EQ(shared->refCount, 2u);
    zelThreadCore::Destroy(second);
    EXPECT_EQ(shared->refCount, 1u);
    zelThreadCore::Destroy(thread);
    thread = nullptr;
    EXPECT_EQ(TlsGetValue(slot), nullptr) << "the last Basic thread frees it";
    // The fixture gets a live thread again, and its list starts over with a count of 1.
    thread = zelThreadCore::Create(instance, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->lockList->refCount, 1u);
    // Another OS thread gets its own list.
    OsThreadLockList* other = nullptr;
    std::thread t([&] {
        // Created and destroyed on the same OS thread, because the list is found through that
        // thread's own slot.
        zelThreadCore* remote = zelThreadCore::Create(instance, 0);
        other = remote->lockList;
        zelThreadCore::Destroy(remote);
    });
    t.join();
    // The other list is already freed here, so only its address is compared.
    EXPECT_NE(other, thread->lockList);
}

// The list holds native pointers (its entries, its saves, the pair taken last): no address
// the Basic code makes may name it, else a store of the code's rewrites them (a store into
// a fixed-length String once filled the pair with spaces, which the error handling then
// gave back as a lock).
TEST_F(LockListTest, TheOsThreadListLiesWhereNoAddressOfTheCodeReaches) {
    OsThreadLockList* shared = thread->lockList;
    ASSERT_NE(shared, nullptr);
    Sema4 variable;
    Sema4Init(&variable);
    ASSERT_EQ(LockListAdd(&shared->list, &variable), 0);
    // The push creates a save, so the checks below have a saved block and its entries to look at.
    ASSERT_EQ(LockListPush(&shared->list), 0);
    ASSERT_NE(shared->list.saved, nullptr);
    EXPECT_FALSE(engine::InEngineRange(shared));
    EXPECT_FALSE(engine::InEngineRange(shared->list.entries));
    EXPECT_FALSE(engine::InEngineRange(shared->list.saved));
    EXPECT_FALSE(engine::InEngineRange(shared->list.saved->entries));
    LockListPop(&shared->list);
    EXPECT_EQ(shared->list.count, 1);
    LockListFree(&shared->list);
    Sema4Delete(&variable);
}
