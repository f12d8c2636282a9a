#include "EngineLocks.h"
#include <mutex>
#include <unordered_set>

namespace {

struct LockRecord {
    std::mutex guard;
    std::unordered_set<const Sema4*> made;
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
    record.made.insert(lock);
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
        if (!lock || record.made.erase(lock) == 0) return;
    }
    Sema4Delete(lock);
    ZelFreeMem(lock);
}
