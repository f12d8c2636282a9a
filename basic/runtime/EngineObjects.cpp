/*
 * Builds and tears down instances and Basic threads, keeps their tables of longs, and holds the
 * current pair of the process. An instance lies on its own record heap with its longs and
 * dictionaries, while a second heap answers GetHeap. A thread comes from operator new, but its
 * longs lie on the instance's record heap and its destruction walks the instance's list, so
 * threads must go before their instance. Once the object exists, a failed creation is undone
 * through Destroy, which therefore has to cope with half-built objects.
 */
#include "EngineObjects.h"
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include "EngineHeap.h"
#include "EngineLocks.h"
#include "ErrorText.h"
#include "LockList.h"
#include "SymbolTable.h"
#include "TypeIndexTable.h"
#include "Sema4.h"

namespace {
constexpr int16_t kBadLongIndex = -2497;
constexpr int16_t kOutOfMemory = 7;
// Reserved longs take the negative indexes: -6 to -1 in an instance, -3 to -1 in a thread.
constexpr uint16_t kInstanceReservedLongs = 6;
constexpr uint16_t kThreadReservedLongs = 3;
constexpr int16_t kThreadInstanceSlot = -1;

zelInstanceCore* g_currentInstance = nullptr;
zelThreadCore* g_currentThread = nullptr;

// The thread objects alive: a handle a host gives is a thread only when it is listed here.
std::mutex g_liveThreadsLock;
// Hold g_liveThreadsLock for every use of the set.
std::unordered_set<const zelThreadCore*>& LiveThreads() {
    static std::unordered_set<const zelThreadCore*> live;
    return live;
}
}

zelLongsObject::~zelLongsObject() { engine::FreeRecord(table_); }

int16_t zelLongsObject::SetLongCount(uint16_t count) { return SetLongCounts(count, negativeCount_); }

int16_t zelLongsObject::SetLongCounts(uint16_t positive, uint16_t negative) {
    uint32_t total = uint32_t(positive) + negative;
    // The new table is made before the old one is freed, so a failure leaves the old values and
    // counts in force.
    uint32_t* fresh = static_cast<uint32_t*>(ZelAllocMem(LongsHeap(), total * sizeof(uint32_t)));
    if (!fresh) return kOutOfMemory;
    // Slot i lives at index negative count + i; keep every slot that exists in both.
    for (int32_t i = -int32_t(negative); i < int32_t(positive); ++i) {
        // Going from 2 positive and 3 negative slots to 4 and 6, slot -3 moves from index 0 to 3
        // and slot 1 from index 4 to 7.
        if (table_ && i >= -int32_t(negativeCount_) && i < int32_t(positiveCount_))
            fresh[negative + i] = table_[negativeCount_ + i];
    }
    engine::FreeRecord(table_);
    table_ = fresh;
    positiveCount_ = positive;
    negativeCount_ = negative;
    return 0;
}

// Counts the slots from 0 up; the reserved negative ones are left out.
int16_t zelLongsObject::GetLongCount() { return static_cast<int16_t>(positiveCount_); }

int16_t zelLongsObject::GetLong(int16_t index, uint32_t* value) {
    // With 2 positive and 6 negative slots, -6 to 1 are valid and -6 reads index 0. A null value
    // pointer merely tests the index.
    if (!table_ || index >= int32_t(positiveCount_) || index < -int32_t(negativeCount_)) return kBadLongIndex;
    if (value) *value = table_[negativeCount_ + index];
    return 0;
}

int16_t zelLongsObject::SetLong(int16_t index, uint32_t value) {
    if (!table_ || index >= int32_t(positiveCount_) || index < -int32_t(negativeCount_)) return kBadLongIndex;
    table_[negativeCount_ + index] = value;
    return 0;
}

zelInstanceCore* zelInstanceCore::Create(uint16_t hostLongs) {
    ZEL_HEAP records = engine::CreateRecordHeap("zelInstance records");
    void* memory = records ? ZelAllocMem(records, sizeof(zelInstanceCore)) : nullptr;
    if (!memory) {
        ZelDestroyHeap(records);
        return nullptr;
    }
    zelInstanceCore* instance = new (memory) zelInstanceCore();
    // Must be set before SetLongCounts, which allocates through LongsHeap, and before Destroy,
    // which reads it to find the heap to give back.
    instance->recordHeap_ = records;
    instance->heap_ = ZelCreateHeapEx(0, 0, "zelInstance");
    if (!instance->heap_ || instance->SetLongCounts(hostLongs, kInstanceReservedLongs) != 0) {
        Destroy(instance);
        return nullptr;
    }
    return instance;
}

void zelInstanceCore::Destroy(zelInstanceCore* instance) {
    if (!instance) return;
    engine::ForgetInstance(instance);
    ZEL_HEAP records = instance->recordHeap_;   // the instance itself lies there
    // Called by hand because the object was built with placement new; its memory goes with the
    // record heap below.
    instance->~zelInstanceCore();
    FreeEngineLocksOf(records);
    ZelDestroyHeap(records);
}

zelInstanceCore::~zelInstanceCore() {
    // Constants free their values before the dictionaries go.
    if (zelSymbolTable* permanent = dictionaries_[kPermanentSymbols]) permanent->ForEachHook();
    // Types go before the symbols whose records name them; retired types last.
    for (int which = 0; which < kInstanceDictionaries; ++which) DropDictionary(static_cast<InstanceDictionary>(which));
    FreeTypeIndexTable(this);
    engine::FreeRecord(table_);
    // The base destructor runs next and frees table_ too, so it must find null here.
    table_ = nullptr;
    ZelDestroyHeap(heap_);
}

void zelInstanceCore::DropDictionary(InstanceDictionary which) {
    zelSymbolTable* table = dictionaries_[which];
    if (!table) return;
    // Cleared before the destructor runs, so a lookup made during the teardown does not find the
    // dying table.
    dictionaries_[which] = nullptr;
    table->~zelSymbolTable();
    engine::FreeRecord(table);
}

zelSymbolTable* zelInstanceCore::Dictionary(InstanceDictionary which) {
    if (dictionaries_[which]) return dictionaries_[which];
    void* memory = ZelAllocMem(RecordHeap(), sizeof(zelSymbolTable));
    if (!memory) return nullptr;
    bool temporary = which == kTemporarySymbols || which == kCompileSymbols || which == kTemporaryTypes ||
                     which == kCompileTypes || which == kLabelSymbols;
    // The first argument is 1 for permanent symbols, permanent types, retired types and DLL
    // symbols; the second is 1 for DLL symbols alone.
    dictionaries_[which] = new (memory) zelSymbolTable(temporary ? 0 : 1, which == kDllSymbols ? 1 : 0);
    return dictionaries_[which];
}

void* AllocFromContext(size_t size, zelHeapHolder* context) {
    return context ? ZelAllocMem(context->GetHeap(), static_cast<uint32_t>(size)) : nullptr;
}

void FreeToHeap(void* p) { ZelFreeMem(p); }

// The argument is dropped and the code cut to 16 bits.
void zelInstanceCore::RaiseError(int32_t code, uint32_t argument) {
    SetInstanceError(this, static_cast<uint16_t>(code), nullptr);
    failed = 1;
}

void zelInstanceCore::RaiseErrorText(int32_t code, const char* text) {
    SetInstanceError(this, static_cast<uint16_t>(code), text);
    failed = 1;
}

zelThreadCore* zelThreadCore::Create(zelInstanceCore* instance, uint16_t hostLongs) {
    if (!instance) return nullptr;
    auto* thread = new (std::nothrow) zelThreadCore(instance);
    return thread ? Attach(thread, hostLongs) : nullptr;
}

zelThreadCore* zelThreadCore::Attach(zelThreadCore* thread, uint16_t hostLongs) {
    zelInstanceCore* instance = thread->Instance();
    thread->osThreadId = GetCurrentThreadId();
    thread->lockList = OsThreadLockListAttach();
    bool listed = false;
    // If the insert runs out of memory, listed stays false and address stays 0, so the single test
    // below handles this failure with the others.
    try {
        std::lock_guard<std::mutex> hold(g_liveThreadsLock);
        listed = LiveThreads().insert(thread).second;
    } catch (const std::bad_alloc&) {
    }
    if (listed) thread->address = engine::OpaqueAddressOf(thread);
    if (!thread->address || !thread->lockList || thread->SetLongCounts(hostLongs, kThreadReservedLongs) != 0) {
        Destroy(thread);
        return nullptr;
    }
    // Slot -1 lies within the three reserved slots just made, so this store cannot miss.
    thread->SetLong(kThreadInstanceSlot, engine::AddressOf(instance));
    // Linked in last, after everything that can fail.
    thread->nextThread = instance->threads;
    instance->threads = thread;
    return thread;
}

void zelThreadCore::Destroy(zelThreadCore* thread) {
    if (!thread) return;
    if (engine::CurrentThread() == thread) engine::SetCurrent(engine::CurrentInstance(), nullptr);
    // Walks the links rather than the threads, so the head needs no special case. A thread that
    // Attach never linked is simply not found.
    for (zelThreadCore** link = &thread->Instance()->threads; *link; link = &(*link)->nextThread) {
        if (*link != thread) continue;
        *link = thread->nextThread;
        break;
    }
    if (thread->lockList) OsThreadLockListRelease(thread->lockList);
    {
        std::lock_guard<std::mutex> hold(g_liveThreadsLock);
        // Unlisted before the delete, so ThreadFromHandle cannot hand out a dead thread.
        LiveThreads().erase(thread);
    }
    // Every acquisition of the handle goes with the thread: no later address names it.
    while (thread->address && engine::IsLiveHandle(thread->address)) engine::ReleaseHandle(thread->address);
    // The destructor is virtual, so a derived thread given to Attach is destroyed whole.
    delete thread;
}

namespace engine {

// Only the start of a block is accepted: an address further inside gives false, however small the
// size.
bool LiesInEngineBlock(const void* p, size_t size) {
    uint32_t usable = 0;
    return IsLiveBlock(p, &usable) && usable >= size;
}

zelThreadCore* ThreadFromHandle(void* handle) {
    if (!handle) return nullptr;
    // The handle is compared, not read through, so a stray value is harmless to look up. The lock
    // covers the lookup alone; the caller must keep the thread from being destroyed while using
    // the result.
    std::lock_guard<std::mutex> hold(g_liveThreadsLock);
    return LiveThreads().count(static_cast<const zelThreadCore*>(handle)) ? static_cast<zelThreadCore*>(handle) : nullptr;
}

zelInstanceCore* CurrentInstance() { return g_currentInstance; }
zelThreadCore* CurrentThread() { return g_currentThread; }

void SetCurrent(zelInstanceCore* instance, zelThreadCore* thread) {
    g_currentInstance = instance;
    g_currentThread = thread;
}

void ForgetInstance(zelInstanceCore* instance) {
    // Tested through the thread's own instance, since SetCurrent does not check that the two
    // belong together.
    if (g_currentThread && g_currentThread->Instance() == instance) g_currentThread = nullptr;
    if (g_currentInstance == instance) g_currentInstance = nullptr;
}

}  // namespace engine
