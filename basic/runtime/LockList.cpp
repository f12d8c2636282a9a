/*
 * Keeps a sorted array of lock pointers as a stack: the entries below the held count are locked,
 * taking goes on upward from there and giving starts at the top. ZelLockParam finds the list
 * behind a context and acquires or releases it. Adding and popping give the held locks back first,
 * because the held count indexes the array they change. Pushing does so too, and chains a saved
 * copy with the newest first.
 */
#include "LockList.h"
#include <cstdlib>
#include <cstring>
#include <utility>
#include "EngineLibrary.h"

namespace {

constexpr uint16_t kGrowth = 10;
constexpr int16_t kOutOfMemory = 7;
constexpr int16_t kUndefinedLockCommand = -2552;

engine::ContextThreadResolver g_contextResolver = nullptr;

void TakeEntry(LockList* list, uint32_t ostid) { Sema4Take(list->entries[list->held++], ostid); }

void GiveTopEntry(LockList* list) { Sema4Give(list->entries[--list->held]); }

bool GrowEntries(LockList* list) {
    size_t bytes = size_t(list->capacity + kGrowth) * sizeof(Sema4*);
    void* grown = std::realloc(list->entries, bytes);
    // The old array stays valid when realloc fails, so entries and capacity change only after this
    // test.
    if (!grown) return false;
    list->entries = static_cast<Sema4**>(grown);
    list->capacity += kGrowth;
    return true;
}

}  // namespace

void LockListInit(LockList* list) { memset(list, 0, sizeof *list); }

// Gives the held locks back while the array still names them. Each save owns its own array, so
// both are freed, and the list ends empty.
void LockListFree(LockList* list) {
    LockListRelease(list);
    while (list->saved) {
        LockSave* save = list->saved;
        list->saved = save->next;
        std::free(save->entries);
        std::free(save);
    }
    std::free(list->entries);
    list->entries = nullptr;
    list->count = list->capacity = 0;
}

// Inserts before the first entry not below the lock, so a duplicate lands beside its equal and is
// taken once per entry. With entries at 10 and 30, adding 20 moves 30 to index 2 and stores 20 at
// index 1.
int16_t LockListAdd(LockList* list, Sema4* lock) {
    LockListRelease(list);
    if (list->count == list->capacity && !GrowEntries(list)) return kOutOfMemory;
    uint16_t at = 0;
    while (at < list->count && list->entries[at] < lock) ++at;
    memmove(list->entries + at + 1, list->entries + at, (list->count - at) * sizeof(Sema4*));
    list->entries[at] = lock;
    ++list->count;
    return 0;
}

void LockListAcquire(LockList* list, uint32_t ostid) {
    if (list->count == 0 || list->held == list->count) return;
    while (list->held < list->count) TakeEntry(list, ostid);
}

void LockListRelease(LockList* list) {
    while (list->held > 0) GiveTopEntry(list);
}

// Fits the pair in among the entries in ascending order. With 10, 20 and 30 held and a pair of 15
// and 25 that is not yet held, it gives 30 and 20, then takes 15, 20, 25 and 30. If the list holds
// nothing, just the pair is taken.
void LockListTakeTwo(LockList* list, Sema4* a, Sema4* b, uint32_t ostid) {
    if (!a && !b) return;
    Sema4* low = a ? a : b;
    Sema4* high = (a && b) ? b : nullptr;
    if (high && high < low) std::swap(low, high);
    list->low = low;
    list->high = high;
    if (list->held == 0) {
        Sema4Take(low, ostid);
        if (high) Sema4Take(high, ostid);
        return;
    }
    if (low->lockingTid != ostid) {
        while (list->held > 0 && list->entries[list->held - 1] > low) GiveTopEntry(list);
    }
    Sema4Take(low, ostid);
    if (high) {
        while (list->held < list->count && list->entries[list->held] < high) TakeEntry(list, ostid);
        Sema4Take(high, ostid);
    }
    while (list->held < list->count) TakeEntry(list, ostid);
}

void LockListGiveTwo(LockList* list) {
    if (list->low) Sema4Give(list->low);
    if (list->high) Sema4Give(list->high);
    list->low = list->high = nullptr;
}

// The save gets its own copy of the array because LockListPop frees the current one. Of the held
// state it keeps only whether there was one.
int16_t LockListPush(LockList* list) {
    uint8_t wasHeld = list->held != 0;
    LockListRelease(list);
    auto* save = static_cast<LockSave*>(std::calloc(1, sizeof(LockSave)));
    if (!save) return kOutOfMemory;
    if (list->capacity) {
        save->entries = static_cast<Sema4**>(std::malloc(list->capacity * sizeof(Sema4*)));
        if (!save->entries) {
            std::free(save);
            return kOutOfMemory;
        }
        memcpy(save->entries, list->entries, list->count * sizeof(Sema4*));
    }
    save->count = list->count;
    save->capacity = list->capacity;
    save->held = wasHeld;
    save->next = list->saved;
    list->saved = save;
    return 0;
}

// Takes over the newest save's array, so only the LockSave itself is freed at the end. If locks
// were held at the push, the calling thread takes the whole list again.
void LockListPop(LockList* list) {
    LockListRelease(list);
    LockSave* save = list->saved;
    if (!save) return;
    list->held = 0;
    std::free(list->entries);
    list->entries = save->entries;
    list->count = save->count;
    list->capacity = save->capacity;
    list->saved = save->next;
    if (save->held) LockListAcquire(list, GetCurrentThreadId());
    std::free(save);
}

void OsThreadLockListCreate(OsThreadLockList* object) {
    LockListInit(&object->list);
    Sema4Init(&object->guard);
    object->refCount = 0;
    TlsSetValue(engine::Library().lockListSlot, object);
}

void OsThreadLockListAddRef(OsThreadLockList* object) {
    SemaphoreLock(&object->guard, GetCurrentThreadId());
    ++object->refCount;
    SemaphoreUnlock(&object->guard);
}

void OsThreadLockListRelease(OsThreadLockList* object) {
    SemaphoreLock(&object->guard, GetCurrentThreadId());
    if (--object->refCount > 0) {
        SemaphoreUnlock(&object->guard);
        return;
    }
    // The guard lies inside the object, so it is unlocked and deleted before the memory goes.
    SemaphoreUnlock(&object->guard);
    DWORD slot = engine::Library().lockListSlot;
    if (TlsGetValue(slot) == object) TlsSetValue(slot, nullptr);
    Sema4Delete(&object->guard);
    LockListFree(&object->list);
    std::free(object);
}

OsThreadLockList* OsThreadLockListAttach() {
    auto* object = static_cast<OsThreadLockList*>(TlsGetValue(engine::Library().lockListSlot));
    if (!object) {
        object = static_cast<OsThreadLockList*>(std::calloc(1, sizeof(OsThreadLockList)));
        if (!object) return nullptr;
        OsThreadLockListCreate(object);
    }
    // A new object starts at count 0, so this is its first reference.
    OsThreadLockListAddRef(object);
    return object;
}

namespace engine {
void SetContextThreadResolver(ContextThreadResolver resolver) { g_contextResolver = resolver; }
}

extern "C" {

ZEL_STATUS ZelLockParam(void* context, int32_t cmd) {
    if (cmd != 1 && cmd != 2) return kUndefinedLockCommand;
    zelThreadCore* thread = g_contextResolver ? g_contextResolver(context) : engine::ThreadFromHandle(context);
    if (!thread || !thread->lockList) return -1021;
    if (cmd == 1) LockListAcquire(&thread->lockList->list, GetCurrentThreadId());
    else LockListRelease(&thread->lockList->list);
    return 0;
}

ZEL_STATUS ZelLockVariable(void*, void*, int32_t) { return 0; }

}  // extern "C"
