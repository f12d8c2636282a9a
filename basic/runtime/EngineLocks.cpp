#include "EngineLocks.h"
#include "AddressRecord.h"
#include "EngineHeap.h"

namespace {

AddressRecord& Record() {
    static AddressRecord record;
    return record;
}

}  // namespace

Sema4* MakeEngineLock(ZEL_HEAP heap) {
    auto* lock = static_cast<Sema4*>(ZelAllocMem(heap, sizeof(Sema4)));
    if (!lock) return nullptr;
    Sema4Init(lock);
    Record().Add(lock);
    return lock;
}

bool IsEngineLock(const Sema4* lock) {
    return Record().Holds(lock);
}

void FreeEngineLock(Sema4* lock) {
    if (!Record().Remove(lock)) return;
    Sema4Delete(lock);
    engine::FreeRecord(lock);
}
