// The framework's one locking primitive: a re-entrant Win32 critical section that the
// owner allocates on the heap and reaches through a pointer.
#pragma once
#include <windows.h>

struct KvLock {
    static void Enter(CRITICAL_SECTION* section) { EnterCriticalSection(section); }
    static int Leave(CRITICAL_SECTION* section) { LeaveCriticalSection(section); return 0; }
    static CRITICAL_SECTION* Init(CRITICAL_SECTION* section) { InitializeCriticalSection(section); return section; }
    static void Delete(CRITICAL_SECTION* section) { DeleteCriticalSection(section); }

    // Heap-allocated, initialised section; freed again with Destroy.
    static CRITICAL_SECTION* Create() { return Init(new CRITICAL_SECTION); }
    static void Destroy(CRITICAL_SECTION* section) { if (section) { Delete(section); delete section; } }
};

// Holds a section for the lifetime of a scope.
class KvLockGuard {
public:
    explicit KvLockGuard(CRITICAL_SECTION* section) : section_(section) { KvLock::Enter(section_); }
    ~KvLockGuard() { KvLock::Leave(section_); }
    KvLockGuard(const KvLockGuard&) = delete;
    KvLockGuard& operator=(const KvLockGuard&) = delete;
private:
    CRITICAL_SECTION* section_;
};
