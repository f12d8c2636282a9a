/*
 * Creates and ends engine instances and provides the C calls through which a host sets one up.
 * ZelInitiateEx has Create build the heaps, locks, convention map and built-in libraries, then
 * makes the instance current; ZelTerminate checks the handle against the process-wide list of live
 * instances, ends the runs and has Destroy take everything down. Most of the other calls read or
 * write fields of the instance. The live list has its own lock and each instance's thread list
 * another; where both are needed, the live list's lock is taken first.
 */
#include "Instance.h"
#include "GlobalStore.h"
#include "ModuleTable.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include "BasicStrings.h"
#include "BasicThread.h"
#include "BreakPoints.h"
#include "BuiltinTable.h"
#include "ClipboardObject.h"
#include "DdeBuiltins.h"
#include "DeclaredLibraries.h"
#include "EngineLibrary.h"
#include "EngineHeap.h"
#include "EngineLocks.h"
#include "FileTableLifetime.h"
#include "NameLookup.h"
#include "OleLibrary.h"
#include "SqlBuiltins.h"

namespace {

constexpr uint16_t kVersion = 832;
constexpr int16_t kErrInternal = 51;
// Given by the getters without a flags parameter when flags are set, since they could not report
// them.
constexpr int16_t kErrFlagsNotZero = -2555;
constexpr int16_t kErrInternalRemap = -2519;
// Covers both a source code beyond the map and a destination that is no target convention.
constexpr int16_t kErrTargetConvention = -2520;
constexpr int16_t kErrSecurity = 70;
constexpr uint16_t kHostLongNegatives = 6;
constexpr int16_t kClientDataLong = -2;

// Lists each code from 0 to 25 once. Codes 0 to 3 and 8 to 11 are redirected, for example 0 to 18
// and 8 to 23; the rest map to themselves. Create runs the table through ZelCallingConventionMap,
// so a pair that breaks its rules makes every instance creation fail with kErrInternal.
const ZEL_CONVENTION_PAIR kDefaultConventions[] = {
    {0, 18}, {1, 16}, {2, 17}, {3, 19}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 23}, {9, 21}, {10, 22}, {11, 24},
    {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21},
    {22, 22}, {23, 23}, {24, 24}, {25, 25}};

// These codes may only be mapped to themselves.
bool IsInternalConvention(uint32_t code) { return (code >= 12 && code <= 15) || (code >= 26 && code <= 29); }
// The codes a mapping may lead to. Codes 0 to 3 and 8 to 11 are in neither group: they can be
// mapped from, but not to.
bool IsTargetConvention(uint32_t code) { return (code >= 4 && code <= 7) || (code >= 16 && code <= 25); }

// Keeps a copy of its own in the record heap, so the host's string need not outlive the call. The
// copy is made before the old path is freed: a failed allocation leaves the old path in place, and
// a path that points at the old copy is still readable. A null path clears the slot.
int16_t SetPath(zelInstance* instance, char** slot, const char* path) {
    char* copy = nullptr;
    if (path) {
        size_t length = strlen(path);
        copy = static_cast<char*>(ZelAllocMem(instance->RecordHeap(), static_cast<uint32_t>(length + 1)));
        if (!copy) return kErrOutOfMemory;
        memcpy(copy, path, length + 1);
    }
    engine::FreeRecord(*slot);
    *slot = copy;
    return 0;
}

// Every instance of the process between its creation and its end, so that an object a
// host hands back is traced to its instance whichever instance is current.
std::mutex g_liveLock;
std::vector<zelInstance*> g_live;

void AddLive(zelInstance* instance) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.push_back(instance);
}

void RemoveLive(zelInstance* instance) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), instance), g_live.end());
}

// Only compares the object's address and never reads through it, so a stale pointer from a host
// does no harm here. LiveInstanceOf calls this with g_liveLock held, so code that holds a
// threadListLock must not call LiveInstanceOf, or two threads could wait for each other.
bool BelongsTo(zelInstance* instance, const void* object) {
    if (object == instance || object == instance->context) return true;
    Sema4Take(&instance->threadListLock, GetCurrentThreadId());
    bool found = false;
    for (zelThreadCore* t = instance->threads; t && !found; t = t->nextThread)
        found = object == t || object == t->GetContext();
    Sema4Give(&instance->threadListLock);
    return found;
}

// Copies a stored path out; a null path reads as an empty string. With no buffer or a size of 0 or
// less, nothing is written. The status is 0 in every case, for a shortened path too.
int16_t GetPath(const char* path, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    size_t length = path ? strlen(path) : 0;
    if (length < size_t(size)) {
        memcpy(buffer, path ? path : "", length + 1);
        return 0;
    }
    // The path does not fit with its NUL. It is cut to size - 2 characters: a size of 8 keeps 6
    // and puts the NUL at index 6. A size of 1 gives an empty string. The path cannot be null
    // here, since length 0 always fits above.
    size_t kept = size >= 2 ? size_t(size - 2) : 0;
    memcpy(buffer, path, kept);
    buffer[kept] = 0;
    return 0;
}

}  // namespace

// Writes *out only on full success. Until the object is constructed, a failure has just the heaps
// to give back; from then on every failure goes through Destroy, so whatever Destroy reads has to
// be set up before the first step that can fail.
int16_t zelInstance::Create(HWND owner, uint32_t flags, zelInstance** out) {
    // The instance object, like the rest of its own records, lies where module code can
    // neither address nor free it; the values of its modules lie in the instance heap.
    ZEL_HEAP records = engine::CreateRecordHeap("zelInstance records");
    ZEL_HEAP heap = records ? ZelCreateHeapEx(0, kInstanceHeapBlock, "instanceAlloc") : nullptr;
    // Non-null only if both heaps were made, so the one test below covers all three steps.
    void* memory = heap ? ZelAllocMem(records, sizeof(zelInstance)) : nullptr;
    if (!memory) {
        ZelDestroyHeap(heap);
        ZelDestroyHeap(records);
        return kErrOutOfMemory;
    }
    // Built in place in the record heap, so it is never deleted: Destroy calls the destructor
    // itself and then drops the heap.
    auto* instance = new (memory) zelInstance();
    AddLive(instance);
    instance->heap_ = heap;
    instance->recordHeap_ = records;
    Sema4Init(&instance->instanceLock);
    Sema4Init(&instance->threadListLock);
    Sema4Init(&instance->breakPointLock);
    // Only the low 16 bits of the flags are passed on: 0x00020003 arrives as 3.
    int16_t status = instance->SetLongCounts(static_cast<uint16_t>(flags & 0xFFFF), kHostLongNegatives);
    uint32_t bad = 0;
    // Skipped after an earlier error, so that the first status is the one returned. The index of a
    // bad pair is not passed on.
    if (status == 0 && ZelCallingConventionMap(reinterpret_cast<ZEL_INSTANCE>(instance),
                                               sizeof kDefaultConventions / sizeof *kDefaultConventions,
                                               kDefaultConventions, &bad) != 0)
        status = kErrInternal;
    instance->owner = owner;
    instance->moduleTable = static_cast<uint32_t*>(ZelAllocMem(records, kModuleTableCapacity * sizeof(uint32_t)));
    if (status == 0 && !instance->moduleTable) status = kErrInternal;
    if (status != 0) {
        Destroy(instance);
        return status;
    }
    // Defaults that a host can replace through ZelSetDLLFuncs.
    instance->dllLoad = declared::LoadDeclaredLibrary;
    instance->dllGetProc = declared::GetDeclaredProc;
    instance->dllFree = declared::FreeDeclaredLibrary;
    // Built-in names resolve like registered procedures from the first compile on.
    if (int16_t registered = RegisterBuiltins(instance)) {
        Destroy(instance);
        return registered;
    }
    if (int16_t registered = sql::RegisterSqlLibrary(instance)) {
        Destroy(instance);
        return registered;
    }
    if (int16_t registered = dde::RegisterDdeLibrary(instance)) {
        Destroy(instance);
        return registered;
    }
    if (int16_t registered = ole::RegisterOleLibrary(instance)) {
        Destroy(instance);
        return registered;
    }
    // Every instance offers its scripts the one shared Clipboard object.
    if (int16_t registered = RegisterClipboardObject(instance)) {
        Destroy(instance);
        return registered;
    }
    *out = instance;
    return 0;
}

// Deletes only the locks; the heaps cannot go here because the object itself lies in one of them.
// Destroy runs this after the threads, modules and stores are gone.
zelInstance::~zelInstance() {
    Sema4Delete(&instanceLock);
    Sema4Delete(&threadListLock);
    Sema4Delete(&breakPointLock);
}

// Also ends a half-built instance that Create gives up on. It leaves the live list first, so that
// LiveInstanceOf no longer finds it while it is taken apart. The threads go before the hooks run,
// and modules, variables, files and connections go while both heaps still stand. The thread loop
// relies on each zelThreadCore::Destroy taking the head off the list.
void zelInstance::Destroy(zelInstance* instance) {
    RemoveLive(instance);
    engine::ForgetInstance(instance);
    while (instance->threads) zelThreadCore::Destroy(instance->threads);
    RunHooksAtTermination(instance);
    modules::UnloadAll(instance);
    breakpoints::FreeTable(instance);
    {
        engine::HeapFaultWatch quiet(nullptr, nullptr);   // as for module variables
        globals::FreeStore(instance);
    }
    CloseAllFiles(instance);
    DestroyFileTable(instance);
    sql::CloseSqlConnections(instance);
    dde::EndDdeClient(instance);
    ole::EndOle(instance);
    // Both heaps are fetched before the destructor runs, as the object's fields may not be read
    // after it.
    ZEL_HEAP heap = instance->DetachHeap();
    ZEL_HEAP records = instance->RecordHeap();   // the instance itself lies there
    instance->~zelInstance();   // the dictionaries and tables go while their heap still stands
    ZelDestroyHeap(heap);
    FreeEngineLocksOf(records);
    ZelDestroyHeap(records);
}

// Accepts an instance, its context, one of its threads or a thread's context. The lock is held for
// the whole search, and Destroy begins with RemoveLive, which needs the same lock, so no listed
// instance is freed while it is being compared. The lock ends with the call, so the result holds
// only until someone ends that instance.
zelInstance* LiveInstanceOf(const void* object) {
    if (!object) return nullptr;
    std::lock_guard<std::mutex> hold(g_liveLock);
    for (zelInstance* instance : g_live)
        if (BelongsTo(instance, object)) return instance;
    return nullptr;
}

// Turns the host's count into a counting mode and a countdown. 0 selects mode 1 with a reload of
// 32767. 1 and -1 both give mode 0 with a reload of 1, and -500 gives mode 0 with a reload of 500.
// Above 1 the number is a time: 250 selects mode 2 and sets a deadline 250 milliseconds from now.
// The raw number stays in statementCount, which ZelGetCallBackEx reports.
void zelInstance::SetStatementCallbackCount(int16_t n) {
    statementCount = n;
    if (n == 0) { countingMode = 1; counterReload = 32767; }
    else if (n == 1) { countingMode = 0; counterReload = 1; }
    else if (n < 0) { countingMode = 0; counterReload = static_cast<int16_t>(-n); }
    else { countingMode = 2; counterReload = 1; deadline = GetTickCount() + static_cast<uint32_t>(n); }
}

extern "C" {

uint16_t ZelVersion(void) { return kVersion; }

// Gives 5 for a null out. On failure *out is left as it was and the current instance does not
// change.
ZEL_STATUS ZelInitiateEx(ZEL_INSTANCE* out, HWND owner, uint32_t flags) {
    if (!out) return 5;
    zelInstance* instance = nullptr;
    int16_t status = zelInstance::Create(owner, flags, &instance);
    if (status != 0) return status;
    *out = reinterpret_cast<ZEL_INSTANCE>(instance);
    engine::SetCurrent(instance, nullptr);
    return 0;
}

ZEL_STATUS ZelInitiate(ZEL_INSTANCE* out, HWND owner) { return ZelInitiateEx(out, owner, 0); }

ZEL_STATUS ZelTerminate(ZEL_INSTANCE handle) {
    // Only a live instance's own handle ends it: a host that ends an instance twice, or
    // hands one of its threads or contexts, gets 5 instead of a run through freed memory.
    zelInstance* instance = LiveInstanceOf(handle);
    // The live lookup comes first and only compares addresses, so an ended handle is turned away
    // before anything is read through it. The second test turns away a thread or context that does
    // belong to a live instance.
    if (!instance || instance != InstanceOf(handle)) return 5;
    // A run still on some native stack keeps its instance; stopped runs leave their frames
    // first, so the host objects they hold are released while their classes still stand.
    if (int16_t status = EndThreadRuns(instance)) return status;
    zelInstance::Destroy(instance);
    return 0;
}

// The instance stays live, and its file table is not destroyed as it is in Destroy. A null handle
// counts as success here, where ZelTerminate gives 5.
ZEL_STATUS ZelReset(ZEL_INSTANCE handle) {
    if (!handle) return 0;
    // A reset instance keeps no file numbers and no database connections open.
    CloseAllFiles(InstanceOf(handle));
    sql::CloseOpenConnections(InstanceOf(handle));
    return 0;
}

HWND ZelGetOwnerWnd(ZEL_INSTANCE handle) { return InstanceOf(handle)->owner; }

// Whether the host replaced any routine of the file-system table: hosts that serve files
// of their own ask before they hand the engine a path of theirs.
ZEL_STATUS ZelGetInstanceInfo(ZEL_INSTANCE handle, void* buffer, uint16_t size) {
    uint8_t info[4] = {static_cast<uint8_t>(filesystem::Replaced(InstanceOf(handle)->fileSystem) ? 1 : 0), 0, 0, 0};
    // Copies at most 4 bytes: a size of 2 gets the first two, and a larger buffer keeps its old
    // content past the fourth.
    if (buffer) memcpy(buffer, info, size < sizeof info ? size : sizeof info);
    return 0;
}

ZEL_STATUS ZelGetCurrentInstance(ZEL_INSTANCE* out) {
    if (out) *out = reinterpret_cast<ZEL_INSTANCE>(static_cast<zelInstance*>(engine::CurrentInstance()));
    return 0;
}

// The hostFlags field is not where Create puts the flags of ZelInitiateEx; those go to
// SetLongCounts.
uint32_t ZelGetInstanceFlags(ZEL_INSTANCE handle) { return CoreOf(handle)->hostFlags; }
ZEL_STATUS ZelSetInstanceFlags(ZEL_INSTANCE handle, uint32_t flags) { CoreOf(handle)->hostFlags = flags; return 0; }

ZEL_STATUS ZelGetClientInstanceData(ZEL_INSTANCE handle, uint32_t* out) { return CoreOf(handle)->GetLong(kClientDataLong, out); }
ZEL_STATUS ZelSetClientInstanceData(ZEL_INSTANCE handle, uint32_t value) { return CoreOf(handle)->SetLong(kClientDataLong, value); }

ZEL_STATUS ZelSetSourcePath(ZEL_INSTANCE h, const char* path) { return SetPath(InstanceOf(h), &InstanceOf(h)->sourcePath, path); }
ZEL_STATUS ZelSetBinaryPath(ZEL_INSTANCE h, const char* path) { return SetPath(InstanceOf(h), &InstanceOf(h)->binaryPath, path); }
ZEL_STATUS ZelGetSourcePath(ZEL_INSTANCE h, char* buffer, int16_t size) { return GetPath(InstanceOf(h)->sourcePath, buffer, size); }
ZEL_STATUS ZelGetBinaryPath(ZEL_INSTANCE h, char* buffer, int16_t size) { return GetPath(InstanceOf(h)->binaryPath, buffer, size); }

ZEL_STATUS ZelSetCallBackEx(ZEL_INSTANCE h, ZEL_STATEMENT_CALLBACK fn, int16_t count, uint16_t flags) {
    zelInstance* instance = InstanceOf(h);
    instance->statementCallback = fn;
    // Without a callback the host's count is ignored and 0 is stored, which also replaces an
    // earlier time limit's mode.
    instance->SetStatementCallbackCount(fn ? count : 0);
    instance->callbackFlags = flags;
    // The new count holds from the next statement on: a debugger that turns to stepping
    // at a breakpoint must not wait out the countdown of the old count first.
    Sema4Take(&instance->threadListLock, GetCurrentThreadId());
    // Runs after the new count is stored, and under the list lock so that the list holds still
    // during the walk.
    for (zelThreadCore* t = instance->threads; t; t = t->nextThread) static_cast<zelThread*>(t)->RestartCount();
    Sema4Give(&instance->threadListLock);
    return 0;
}

ZEL_STATUS ZelSetCallBack(ZEL_INSTANCE h, ZEL_STATEMENT_CALLBACK fn, int16_t count) { return ZelSetCallBackEx(h, fn, count, 0); }

ZEL_STATUS ZelGetCallBackEx(ZEL_INSTANCE h, ZEL_STATEMENT_CALLBACK* fn, int16_t* count, uint16_t* flags) {
    zelInstance* instance = InstanceOf(h);
    if (fn) *fn = instance->statementCallback;
    if (count) *count = instance->statementCount;
    if (flags) *flags = instance->callbackFlags;
    return 0;
}

ZEL_STATUS ZelGetCallBack(ZEL_INSTANCE h, ZEL_STATEMENT_CALLBACK* fn, int16_t* count) {
    // With flags set, neither output is written; the host has to ask through ZelGetCallBackEx.
    if (InstanceOf(h)->callbackFlags != 0) return kErrFlagsNotZero;
    return ZelGetCallBackEx(h, fn, count, nullptr);
}

ZEL_STATUS ZelSetSecurityCallBack(ZEL_INSTANCE h, ZEL_SECURITY_CALLBACK fn) { InstanceOf(h)->securityCallback = fn; return 0; }
ZEL_STATUS ZelGetSecurityCallBack(ZEL_INSTANCE h, ZEL_SECURITY_CALLBACK* out) { if (out) *out = InstanceOf(h)->securityCallback; return 0; }

// Gives -1 when the action may go on and 0 when it is refused. With no context, instance or
// callback there is nobody to ask, and the action goes on.
int16_t ZelDoSecurityCallBack(ZEL_CONTEXT context, int32_t code) {
    zelContext* c = context;
    auto* instance = c ? static_cast<zelInstance*>(c->GetInstance()) : nullptr;
    if (!instance || !instance->securityCallback) return -1;
    // Only the low 16 bits of the answer count, so 0x10000 is a refusal just like 0.
    if (static_cast<int16_t>(instance->securityCallback(context, code)) != 0) return -1;
    // An error already set in the context is kept; the security error is filled in only where
    // there is none.
    if (c->ReadCode(false) != 0) return 0;
    uint16_t securityCode = kErrSecurity;
    ZelContext(context, 2, &securityCode);
    ZelContext(context, 3, const_cast<char*>("Security violation"));
    return 0;
}

ZEL_STATUS ZelSetErrorTextCallBack(ZEL_INSTANCE h, ZEL_ERRORTEXT_CALLBACK fn) { CoreOf(h)->errorTextCallback = fn; return 0; }
ZEL_STATUS ZelGetErrorTextCallBack(ZEL_INSTANCE h, ZEL_ERRORTEXT_CALLBACK* out) { if (out) *out = CoreOf(h)->errorTextCallback; return 0; }

// Flags other than 0 make ZelGetUserIOCallBack fail, so a host that sets them has to read the
// callback back with the Ex call.
ZEL_STATUS ZelSetUserIOCallBackEx(ZEL_INSTANCE h, ZEL_USERIO_CALLBACK fn, uint16_t flags) {
    InstanceOf(h)->userIOCallback = fn;
    InstanceOf(h)->userIOFlags = flags;
    return 0;
}
ZEL_STATUS ZelSetUserIOCallBack(ZEL_INSTANCE h, ZEL_USERIO_CALLBACK fn) { return ZelSetUserIOCallBackEx(h, fn, 0); }
ZEL_STATUS ZelGetUserIOCallBackEx(ZEL_INSTANCE h, ZEL_USERIO_CALLBACK* out, uint16_t* flags) {
    if (out) *out = InstanceOf(h)->userIOCallback;
    if (flags) *flags = InstanceOf(h)->userIOFlags;
    return 0;
}
ZEL_STATUS ZelGetUserIOCallBack(ZEL_INSTANCE h, ZEL_USERIO_CALLBACK* out) {
    if (InstanceOf(h)->userIOFlags != 0) return kErrFlagsNotZero;
    return ZelGetUserIOCallBackEx(h, out, nullptr);
}

ZEL_STATUS ZelSetEmitCallBack(ZEL_INSTANCE h, ZEL_EMIT_CALLBACK fn) { InstanceOf(h)->emitCallback = fn; return 0; }
ZEL_STATUS ZelGetEmitCallBack(ZEL_INSTANCE h, ZEL_EMIT_CALLBACK* out) { if (out) *out = InstanceOf(h)->emitCallback; return 0; }

// Replaces all three routines at once. A null is stored as given and does not bring the defaults
// back; a host that wants them again fetches them with ZelGetDLLFuncs beforehand.
void ZelSetDLLFuncs(ZEL_INSTANCE h, ZEL_DLL_LOAD load, ZEL_DLL_GETPROC getProc, ZEL_DLL_FREE free) {
    zelInstance* instance = InstanceOf(h);
    instance->dllLoad = load;
    instance->dllGetProc = getProc;
    instance->dllFree = free;
}

void ZelGetDLLFuncs(ZEL_INSTANCE h, ZEL_DLL_LOAD* load, ZEL_DLL_GETPROC* getProc, ZEL_DLL_FREE* free) {
    zelInstance* instance = InstanceOf(h);
    if (load) *load = instance->dllLoad;
    if (getProc) *getProc = instance->dllGetProc;
    if (free) *free = instance->dllFree;
}

// Checks every pair before it changes the map, so one bad pair leaves the map as it was. {0, 18}
// passes, {12, 16} gives kErrInternalRemap because 12 may only map to itself, and {0, 3} gives
// kErrTargetConvention because 3 is no target. *badIndex is written only on failure, with the
// first bad pair's index.
ZEL_STATUS ZelCallingConventionMap(ZEL_INSTANCE h, int32_t count, const ZEL_CONVENTION_PAIR* pairs, uint32_t* badIndex) {
    zelInstance* instance = InstanceOf(h);
    for (int32_t i = 0; i < count; ++i) {
        const ZEL_CONVENTION_PAIR& p = pairs[i];
        int16_t status = 0;
        if (p.from >= kConventionCodes) status = kErrTargetConvention;   // no slot for it in the map
        else if (IsInternalConvention(p.from)) status = p.to == p.from ? 0 : kErrInternalRemap;
        else if (!IsTargetConvention(p.to)) status = kErrTargetConvention;
        if (status == 0) continue;
        if (badIndex) *badIndex = static_cast<uint32_t>(i);
        return status;
    }
    // Codes not listed keep their earlier mapping, and if a code is listed twice the later pair
    // wins. A count of 0 or less changes nothing and succeeds.
    for (int32_t i = 0; i < count; ++i) instance->conventionMap[pairs[i].from] = pairs[i].to;
    return 0;
}

ZEL_CONTEXT ZelGetInstanceContext(ZEL_INSTANCE h) { return h ? CoreOf(h)->context : nullptr; }

}  // extern "C"
