/*
 * Keeps a process-wide map, guarded by one mutex, from each lock to the heap it was made on.
 * Making a lock adds its entry and freeing one takes the entry out first, so an address that is
 * not in the map is never followed.
 */
#include "EngineLocks.h"
#include <mutex>
#include <unordered_map>
#include <vector>
#include "EngineHeap.h"

namespace {

// Every lock the engine made and has not freed, with the heap it lies on.
struct LockRecord {
    std::mutex guard;
    std::unordered_map<const Sema4*, ZEL_HEAP> made;
};

LockRecord& Record() {
    static LockRecord record;
    return record;
}

}  // namespace

Sema4* MakeEngineLock(ZEL_HEAP heap) {
    auto* lock = static_cast<Sema4*>(ZelAllocMem(heap, sizeof(Sema4)));
    if (!lock) return nullptr;
    Sema4Init(lock);
    LockRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.guard);
    record.made[lock] = heap;
    return lock;
}

bool IsEngineLock(const Sema4* lock) {
    LockRecord& record = Record();
    std::lock_guard<std::mutex> hold(record.guard);
    return lock && record.made.count(lock) != 0;
}

void FreeEngineLock(Sema4* lock) {
    {
        LockRecord& record = Record();
        std::lock_guard<std::mutex> hold(record.guard);
        // The address is only looked up, not read through, until the erase succeeds. When two
        // calls free the same lock, just one finds the entry and goes on.
        if (!lock || record.made.erase(lock) == 0) return;
    }
    Sema4Delete(lock);
    engine::FreeRecord(lock);
}

void FreeEngineLocksOf(ZEL_HEAP heap) {
    // Collected under the mutex, deleted after it is released.
    std::vector<Sema4*> left;
    {
        LockRecord& record = Record();
        std::lock_guard<std::mutex> hold(record.guard);
        for (auto it = record.made.begin(); it != record.made.end();)
            if (it->second == heap) {
                left.push_back(const_cast<Sema4*>(it->first));
                it = record.made.erase(it);
            } else {
                ++it;
            }
    }
    // Their memory goes with the heap.
    for (Sema4* lock : left) Sema4Delete(lock);
}
