// Sema4: the engine's one kind of lock, a re-entrant critical section that records its
// owning OS thread and recursion count.
#pragma once
#include <windows.h>
#include <cstdint>

struct Sema4 {
    CRITICAL_SECTION section;
    uint32_t lockingTid;
    uint32_t signature;
    uint16_t lockCount;
};

constexpr uint32_t kSema4Signature = 0x1234;

void Sema4Init(Sema4* s);
void Sema4Delete(Sema4* s);
void SemaphoreLock(Sema4* s, uint32_t ostid);
void SemaphoreUnlock(Sema4* s);

// Take and give without the consistency checks, as the lock lists do.
void Sema4Take(Sema4* s, uint32_t ostid);
void Sema4Give(Sema4* s);
// Sema4Take when the lock is free or the caller's already; false, nothing taken, while
// another OS thread holds it.
bool Sema4TryTake(Sema4* s, uint32_t ostid);

// The process-wide lock of every heap call.
Sema4* HeapLock();

// Holds a Sema4 for the calling thread for one scope.
class Sema4Scope {
public:
    explicit Sema4Scope(Sema4* s) : lock_(s) { SemaphoreLock(lock_, GetCurrentThreadId()); }
    ~Sema4Scope() { SemaphoreUnlock(lock_); }
    Sema4Scope(const Sema4Scope&) = delete;
    Sema4Scope& operator=(const Sema4Scope&) = delete;
private:
    Sema4* lock_;
};
