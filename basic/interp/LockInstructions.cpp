// The lock instructions' selectors and the lock tables that carry the locks of shared
// variables passed by reference into the called procedure's frame: MAKE_LOCKLIST builds
// the table before a call, the callee's ENTER takes it over, LOCK_PARAM and LOCK_TWO_B
// take its entries, and the table is freed when the frame is left; a built-in holds the
// table's locks for its whole call. The tables hold lock addresses the machine takes, so
// they lie in the instance's record heap, which no address the code makes reaches, and
// only the machine's own record of a frame's table (its seal) names the one freed.
#include "BasicStrings.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "EngineLocks.h"
#include "LockList.h"
#include "Machine.h"

namespace {

constexpr uint32_t kTableEntries = 32;
constexpr uint8_t kSelectorGlobals = 255, kSelectorModule = 254, kSelectorNone = 253;

uint32_t* TableAt(uint32_t address) { return static_cast<uint32_t*>(engine::PointerAt(address)); }

}  // namespace

int16_t LockOfSelector(zelThread* t, uint8_t selector, Sema4** out) {
    *out = nullptr;
    if (selector == kSelectorNone) return 0;
    if (selector == kSelectorGlobals) {
        *out = &t->Inst()->instanceLock;
        return 0;
    }
    if (selector == kSelectorModule) {
        const auto& vars = t->moduleRecord->image.moduleVariables;
        bool hasLock = !vars.empty() && (vars[0].type & 0xFFFF) == kDtLock && vars[0].offset == 0 && t->moduleData;
        if (!hasLock) return kErrBadAddress;
        // The module data's word may have been written by code: only the engine's own lock is taken.
        auto* lock = static_cast<Sema4*>(engine::PointerAt(Get<uint32_t>(t->moduleData)));
        if (!IsEngineLock(lock)) return kErrBadAddress;
        *out = lock;
        return 0;
    }
    if (selector >= kTableEntries || !t->fp) return kErrBadAddress;
    // The machine's record of the frame's table: code may have written the frame's word.
    uint32_t* table = TableAt(SealedLockTable(t));
    // An empty entry: the argument was not shared, there is nothing to take.
    if (table) *out = static_cast<Sema4*>(engine::PointerAt(table[selector]));
    return 0;
}

int16_t MakeLockList(zelThread* t, const uint8_t* selectors, uint32_t count) {
    if (count > kTableEntries) return kErrBadAddress;
    FreePendingLockTable(t);
    auto* table = static_cast<uint32_t*>(ZelAllocMem(t->Inst()->RecordHeap(), kTableEntries * 4));
    if (!table) return kErrOutOfMemory;
    memset(table, 0, kTableEntries * 4);
    for (uint32_t i = 0; i < count; ++i) {
        Sema4* lock = nullptr;
        if (int16_t status = LockOfSelector(t, selectors[i], &lock)) {
            engine::FreeRecord(table);
            return status;
        }
        table[i] = lock ? engine::AddressOf(lock) : 0;
    }
    t->pendingLockTable = engine::AddressOf(table);
    return 0;
}

void TakePendingLockTable(zelThread* t, uint8_t* fp) {
    Put<uint32_t>(fp + frame::kLockTable, t->pendingLockTable);
    t->pendingLockTable = 0;
}

void FreeFrameLockTable(zelThread* t, uint8_t* fp) {
    if (uint32_t* table = TableAt(SealedLockTable(t))) engine::FreeRecord(table);
    Put<uint32_t>(fp + frame::kLockTable, 0);
}

int16_t HoldPendingLocks(zelThread* t) {
    uint32_t* table = TableAt(t->pendingLockTable);
    LockList* list = &t->lockList->list;
    if (LockListPush(list) != 0) {
        FreePendingLockTable(t);
        return kErrOutOfMemory;
    }
    int16_t status = 0;
    for (uint32_t i = 0; table && i < kTableEntries && status == 0; ++i)
        if (table[i]) status = LockListAdd(list, static_cast<Sema4*>(engine::PointerAt(table[i])));
    FreePendingLockTable(t);
    if (status != 0) {
        LockListPop(list);
        return kErrOutOfMemory;
    }
    LockListAcquire(list, GetCurrentThreadId());
    return 0;
}

void ReleaseHeldLocks(zelThread* t) { LockListPop(&t->lockList->list); }

void FreePendingLockTable(zelThread* t) {
    if (uint32_t* table = TableAt(t->pendingLockTable)) engine::FreeRecord(table);
    t->pendingLockTable = 0;
}
