/*
 * Wraps a critical section with an owner id and a count, so that the owner can lock again without
 * entering the section twice. The section is entered at the first lock and left when the count
 * returns to 0. SemaphoreLock and SemaphoreUnlock check this state and report through
 * AssertionFailed; Sema4Take, Sema4TryTake and Sema4Give keep the same state unchecked. HeapLock
 * hands out one such lock for the process.
 */
#include "Sema4.h"
#include "Assertion.h"
#include "OwnThreadId.h"

void Sema4Init(Sema4* s) {
    s->lockCount = 0;
    s->lockingTid = 0;
    s->signature = kSema4Signature;
    InitializeCriticalSection(&s->section);
}

void Sema4Delete(Sema4* s) {
    DeleteCriticalSection(&s->section);
    s->signature = 0;
}

void SemaphoreLock(Sema4* s, uint32_t ostid) {
    if (s->signature != kSema4Signature) AssertionFailed("signature == 0x1234", "sema4", __LINE__);
    // A lockingTid of 0 means a free lock, so an ostid of 0 would pass the re-entry test below
    // without the section being entered.
    if (ostid == 0) {
        AssertionFailed("ostid != 0", "sema4", __LINE__);
        return;   // no owner to record: nothing is taken
    }
    // Read before entering the section: a thread stores its own id here only while it is the
    // owner, so a match means it already holds the lock.
    if (s->lockingTid == ostid) {
        ++s->lockCount;
        return;
    }
    EnterCriticalSection(&s->section);
    if (s->lockingTid != 0) AssertionFailed("lockingTid == 0", "sema4", __LINE__);
    if (s->lockCount != 0) AssertionFailed("lockCount == 0", "sema4", __LINE__);
    s->lockingTid = ostid;
    s->lockCount = 1;
}

void SemaphoreUnlock(Sema4* s) {
    uint32_t ostid = OwnThreadId();
    if (s->signature != kSema4Signature) AssertionFailed("signature == 0x1234", "sema4", __LINE__);
    if (s->lockCount == 0) AssertionFailed("lockCount != 0", "sema4", __LINE__);
    if (s->lockingTid != ostid) AssertionFailed("lockingTid == OSTID", "sema4", __LINE__);
    if (s->lockingTid == 0) AssertionFailed("lockingTid != 0", "sema4", __LINE__);
    // A failed check answered with "continue" must not unbalance the section.
    if (s->lockCount == 0 || s->lockingTid != ostid) return;
    if (--s->lockCount == 0) {
        // Cleared while still inside the section; after leaving, the next owner may already have
        // stored its id.
        s->lockingTid = 0;
        LeaveCriticalSection(&s->section);
    }
}

void Sema4Take(Sema4* s, uint32_t ostid) {
    if (s->lockingTid == ostid) {
        ++s->lockCount;
        return;
    }
    EnterCriticalSection(&s->section);
    s->lockingTid = ostid;
    s->lockCount = 1;
}

bool Sema4TryTake(Sema4* s, uint32_t ostid) {
    if (s->lockingTid == ostid) {
        ++s->lockCount;
        return true;
    }
    if (!TryEnterCriticalSection(&s->section)) return false;
    s->lockingTid = ostid;
    s->lockCount = 1;
    return true;
}

void Sema4Give(Sema4* s) {
    if (s->lockCount == 0) return;
    if (--s->lockCount == 0) {
        s->lockingTid = 0;
        LeaveCriticalSection(&s->section);
    }
}

namespace {
struct ProcessHeapLock {
    Sema4 lock;
    ProcessHeapLock() { Sema4Init(&lock); }
    ~ProcessHeapLock() { Sema4Delete(&lock); }
};
}

Sema4* HeapLock() {
    static ProcessHeapLock heapLock;
    return &heapLock.lock;
}
