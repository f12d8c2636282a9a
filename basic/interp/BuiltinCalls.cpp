// BUILTIN_B / BUILTIN_W: the arguments the compiler pushed (last to first, then the
// context) are laid out for the built-in's C routine, the routine is called through the
// native-call routine, and its result is stored in the result place below the arguments.
#include <atomic>
#include <cstring>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Machine.h"
#include "NativeCall.h"
#include "BuiltinTable.h"
#include "BuiltinEntries.h"
#include "Variant.h"

namespace {

// Built-ins that only compute their result from their arguments: they neither wait,
// yield, show anything nor call back into Basic, so the thread keeps its lock around them
// instead of handing it over to other OS threads and taking it back.
constexpr const char* kComputingBuiltins[] = {
    "SQR", "ABS", "INT", "FIX", "SGN", "SIN", "COS", "TAN", "ATN", "LOG", "EXP",
    "CHR", "ASC", "MID", "LEFT", "RIGHT", "LEN", "INSTR", "_INSTR",
    "LCASE", "UCASE", "LTRIM", "RTRIM", "TRIM", "SPACE", "STRCOMP", "FORMAT",
    "_MIDASSIGN", "_MIDASSIGN2", "_MIDASSIGN2V", "_MIDASSIGN2_F", "_MIDASSIGNV", "_MIDASSIGN_F",
};

// Whether a listed built-in keeps the lock: always where no formal can hold an object;
// where some are Variants, only for a call whose Variants hold plain values (a Variant
// may hold an object whose default member is Basic code).
void LockUse(const BuiltinRecord& r, const uint32_t* formals, uint32_t formalCount, bool* always, bool* plainValues) {
    *always = *plainValues = false;
    bool listed = false;
    for (const char* name : kComputingBuiltins) listed = listed || (r.name && strcmp(name, r.name) == 0);
    if (!listed) return;
    bool objects = false, variants = false;
    for (uint32_t i = 0; i < formalCount; ++i) {
        objects = objects || IsObjectGroup(formals[i]);
        variants = variants || (formals[i] & kDtKindMask) == kDtVariant;
    }
    *always = !objects && !variants;
    *plainValues = !objects && variants;
}

bool HoldsPlainValue(const ZEL_VARIANT* v) {
    uint16_t type = v ? static_cast<uint16_t>(v->type & ~kVtByRef) : kVtObject;
    return type <= kVtString || type == kVtMissing;
}

bool DescribeRecord(const BuiltinRecord* r, BuiltinCall* out) {
    if (!r || !r->entry || !r->machineArgs) return false;
    uint8_t count = 0;
    while (r->machineArgs[count] != 0 && count < 40) ++count;
    const uint32_t* formals = r->formals ? r->formals + 1 : nullptr;
    uint32_t formalCount = r->formals ? r->formals[0] : 0;
    if (formals && formalCount > 0 && formals[0] == kFormalContext) { ++formals; --formalCount; }
    bool always = false, plainValues = false;
    LockUse(*r, formals, formalCount, &always, &plainValues);
    *out = {reinterpret_cast<const void*>(r->entry), r->resultType, r->argumentBytes, r->machineArgs, count,
            formals, static_cast<uint8_t>(formalCount > 255 ? 255 : formalCount), r->securityCode, always, plainValues};
    return true;
}

// A built-in of one Double argument and a Double result that only computes and asks for
// no security check: the machine calls its routine itself.
DoubleBuiltin DoubleRoutineOf(const BuiltinCall& call) {
    bool shape = call.resultType == kDtDouble && call.machineArgumentCount == 2 &&
                 call.machineArguments[1] == kMachineDouble && call.argumentBytes == 12;
    return shape && call.keepsLock && !call.securityCode ? reinterpret_cast<DoubleBuiltin>(const_cast<void*>(call.entry)) : nullptr;
}

// The table's `Len` of a String, which only computes and asks for no security check.
StringLengthBuiltin StringLengthRoutineOf(const BuiltinCall& call) {
    bool isLen = call.entry == reinterpret_cast<const void*>(&Len) && call.keepsLock && !call.securityCode;
    return isLen ? &Len : nullptr;
}

// Every record described once: a call finds its built-in by index.
struct DescribedTable {
    BuiltinCall calls[kBuiltinCount];
    bool known[kBuiltinCount];
    BuiltinShortcuts shortcuts[kBuiltinCount];
    DescribedTable() {
        for (uint16_t id = 0; id < kBuiltinCount; ++id) {
            known[id] = DescribeRecord(FindBuiltinRecord(id), &calls[id]);
            if (!known[id]) continue;
            shortcuts[id].doubleRoutine = DoubleRoutineOf(calls[id]);
            shortcuts[id].stringLength = StringLengthRoutineOf(calls[id]);
            shortcuts[id].givesString = (calls[id].resultType & kDtKindMask) == kDtString;
        }
    }
};

// Made on first use; read through a pointer, since the first-use check of a function's
// static costs the built-in calls the saving of every register its constructor uses.
__attribute__((noinline)) const DescribedTable* MakeDescribed() {
    static const DescribedTable table;
    return &table;
}
std::atomic<const DescribedTable*> g_described{nullptr};

[[gnu::always_inline]] inline const DescribedTable& Described() {
    const DescribedTable* table = g_described.load(std::memory_order_acquire);
    if (!table) {
        table = MakeDescribed();
        g_described.store(table, std::memory_order_release);
    }
    return *table;
}

// The engine's built-in table answers by default.
bool ResolveFromTable(uint16_t id, BuiltinCall* out) {
    const DescribedTable& table = Described();
    if (id >= kBuiltinCount || !table.known[id]) return false;
    *out = table.calls[id];
    return true;
}

BuiltinResolver g_resolver = ResolveFromTable;

// The table's own record of a built-in while the table answers; null otherwise (the
// resolver then answers).
const BuiltinCall* DescribedCall(uint16_t id) {
    if (g_resolver != ResolveFromTable) return nullptr;
    const DescribedTable& table = Described();
    return id < kBuiltinCount && table.known[id] ? &table.calls[id] : nullptr;
}


constexpr int16_t kErrSecurity = 70;

// The bytes a by-reference Integer, Long, Single, Double or Currency formal names; 0 for
// every other formal.
uint32_t ReferencedBytes(uint32_t formal) {
    switch (formal & ~uint32_t(kFormalOptional)) {
    case 0x80: return 2;
    case 0x81: case 0x82: return 4;
    case 0x83: case 0x84: return 8;
    default: return 0;
    }
}

uint32_t StackBytes(uint8_t machine) {
    return machine == kMachineDouble || machine == kMachineCurrency ? 8 : machine < 0x80 ? ((machine + 3u) & ~3u) : 4;
}

}  // namespace

void SetBuiltinResolver(BuiltinResolver resolver) { g_resolver = resolver; }

const BuiltinShortcuts& ShortcutsOf(uint16_t id) {
    static const BuiltinShortcuts kNone{};
    if (g_resolver != ResolveFromTable || id >= kBuiltinCount) return kNone;
    return Described().shortcuts[id];
}

DoubleBuiltin DirectDoubleBuiltin(uint16_t id) { return ShortcutsOf(id).doubleRoutine; }
BuiltinResolver GetBuiltinResolver() { return g_resolver; }

// Runs one built-in; `*spp` is the stack top at the call and becomes the result place's
// top afterwards. Errors the routine raised are returned.
int16_t CallBuiltin(zelThread* t, uint16_t id, uint8_t** spp) {
    // The pending lock table (MAKE_LOCKLIST) belongs to this call: no frame takes it over,
    // and a call that ends early leaves none behind.
    struct PendingTableOfCall {
        zelThread* t;
        ~PendingTableOfCall() { if (t->pendingLockTable) FreePendingLockTable(t); }
    } pendingTable{t};
    BuiltinCall resolved{};
    const BuiltinCall* described = DescribedCall(id);
    if (!described) {
        if (!g_resolver || !g_resolver(id, &resolved)) return kErrNotBuilt;
        described = &resolved;
    }
    const BuiltinCall& call = *described;
    if (!call.entry) return kErrNotBuilt;
    if (call.machineArgumentCount == 0 || call.machineArgumentCount > 32) return image::kErrBadFormat;
    uint8_t* sp = *spp;
    uint64_t slots[34];   // the first `count` are passed
    uint32_t count = 0;
    uint64_t floatingSlots = 0;
    uint32_t resultKind = call.resultType & kDtKindMask;
    uint8_t* cursor = sp;
    // The arguments and the result place lie in the frame's evaluation stack: code that
    // pushed too few would otherwise have the built-in read and write the frame itself.
    uint8_t* evalBase = SealedEvalBase(t);
    if (sp < evalBase || uint32_t(sp - evalBase) < call.argumentBytes) return kErrBadAddress;
    uint8_t* resultPlace = sp - call.argumentBytes;
    uint32_t resultBytes = resultKind == kDtDouble || resultKind == kDtDate || resultKind == kDtCurrency ? 8
                           : resultKind == kDtInteger || resultKind == kDtLong || resultKind == kDtSingle ||
                                     resultKind == kDtString || resultKind == kDtVariant ? 4 : 0;
    if (uint32_t(resultPlace - evalBase) < resultBytes) return kErrBadAddress;
    ZEL_VARIANT* variantResult = nullptr;
    if (resultKind == kDtVariant) {
        variantResult = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, Get<uint32_t>(resultPlace - 4), 16));
        if (!variantResult || !VariantReleasable(t, variantResult)) return kErrBadAddress;
        ClearVariant(t, variantResult);
        slots[count++] = reinterpret_cast<uintptr_t>(variantResult);
    }
    bool plainVariants = true;
    for (uint8_t i = 0; i < call.machineArgumentCount; ++i) {
        uint8_t machine = call.machineArguments[i];
        uint32_t bytes = StackBytes(machine);
        if (cursor - bytes < resultPlace) return image::kErrBadFormat;
        cursor -= bytes;
        uint64_t slot;
        if (machine == kMachineDouble || machine == kMachineSingle) floatingSlots |= uint64_t(1) << count;
        if (machine == 2) slot = uint64_t(int64_t(Get<int16_t>(cursor)));
        else if (bytes == 8) slot = Get<uint64_t>(cursor);
        else if (machine == kMachineSingle) slot = Get<uint32_t>(cursor);   // the float's bits, low half of XMM
        else {
            uint32_t word = Get<uint32_t>(cursor);
            // Addresses become native pointers (a host variable's handle its pointer).
            // The context is the thread's own, whatever the word pushed for it holds: the
            // built-in calls through it.
            const uint32_t formal = i > 0 && call.formalTypes && i - 1 < call.formalCount ? call.formalTypes[i - 1] : 0;
            bool byValue = formal & kDtByValue;
            bool variant = (formal & kDtKindMask) == kDtVariant;
            if (i == 0) slot = reinterpret_cast<uintptr_t>(&t->context);
            else if (byValue) slot = word;
            // 0 stands for an argument left out, which only an optional formal takes.
            else if (word == 0 && formal && !(formal & kFormalOptional)) return kErrBadAddress;
            else if ((formal & ~uint32_t(kFormalOptional)) == kFormalString && word != 0) {
                // A String is read through its descriptor, whose text must be one the
                // engine made.
                auto* d = reinterpret_cast<const ZEL_STRING_DESCR*>(CheckedPointer(t, word, sizeof(ZEL_STRING_DESCR)));
                if (!d || !DescrTextSound(t, *d)) return kErrBadAddress;
                slot = reinterpret_cast<uintptr_t>(d);
            } else if (formal == kFormalFixedText && word != 0) {
                // A fixed-length String's text: its length is the argument just before it,
                // in every built-in that takes one, and all of it must lie where the code may
                // write.
                uint32_t length = i > 1 ? uint16_t(slots[count - 1]) : 0;
                uint8_t* text = CheckedPointer(t, word, length ? length : 1);
                if (!text) return kErrBadAddress;
                slot = reinterpret_cast<uintptr_t>(text);
            } else if (uint32_t bytes = ReferencedBytes(formal); bytes && word != 0) {
                // A number the built-in writes back: all of it where the code may write.
                uint8_t* target = CheckedPointer(t, word, bytes);
                if (!target) return kErrBadAddress;
                slot = reinterpret_cast<uintptr_t>(target);
            } else if ((formal & kFormalArray) && word != 0) {
                // So is an array through its descriptor, whose block must be one too.
                auto* d = reinterpret_cast<const ZEL_ARRAY_DESCR*>(CheckedPointer(t, word, sizeof(ZEL_ARRAY_DESCR)));
                if (!d || !ArrayBlockSound(t, d)) return kErrBadAddress;
                slot = reinterpret_cast<uintptr_t>(d);
            }
            else if (variant && word != 0) {
                // A Variant is read through its address: memory the code may use, holding
                // a Variant whose claims hold (0 stands for an argument left out).
                auto* v = reinterpret_cast<const ZEL_VARIANT*>(CheckedPointer(t, word, sizeof(ZEL_VARIANT)));
                if (!v || !VariantSound(t, *v)) return kErrBadAddress;
                slot = reinterpret_cast<uintptr_t>(v);
            } else slot = reinterpret_cast<uintptr_t>(engine::PointerAt(word));
            if (variant) plainVariants = plainVariants && HoldsPlainValue(reinterpret_cast<const ZEL_VARIANT*>(uintptr_t(slot)));
        }
        slots[count++] = slot;
    }
    bool keepsLock = call.keepsLock || (call.keepsLockForPlainValues && plainVariants);
    if (call.securityCode) {
        zelInstance* instance = t->Inst();
        if (instance->securityCallback && !instance->securityCallback(&t->context, int32_t(call.securityCode & 0xFF))) {
            if (t->context.code == 0) { t->context.StoreCode(kErrSecurity, true); t->context.StoreText("Security violation"); }
            // The refusal's text ("Security violation") goes with the error, as a routine's would.
            return TakeContextError(t);
        }
        if (int16_t pending = PendingContextError(t)) return pending;
    }
    // Err and Erl read, and the Err statement writes, the thread's error record; a
    // built-in that only computes neither reads nor writes it, nor calls anything that
    // could change the engine's current thread.
    if (!keepsLock) ShareErrorWithBuiltins(t);
    bool holdsArgumentLocks = t->pendingLockTable != 0;
    if (holdsArgumentLocks)
        if (int16_t status = HoldPendingLocks(t)) return status;
    if (!keepsLock) t->GiveLock();
    NativeResult r = CallNative(call.entry, slots, count, floatingSlots);
    if (!keepsLock) t->TakeLock();
    if (holdsArgumentLocks) ReleaseHeldLocks(t);
    if (r.fault) {
        // The built-in stopped half way: its state is not read back.
        int16_t error = NativeFaultError(t, r.fault);
        if (!keepsLock) engine::SetCurrent(t->Instance(), t);
        return error;
    }
    if (!keepsLock) {
        TakeErrorFromBuiltins(t);
        engine::SetCurrent(t->Instance(), t);
    }
    if (t->raised) return 0;   // the caller raises it; no result is stored
    uint8_t* top = resultPlace;
    switch (resultKind) {
    case kDtInteger: Put<int32_t>(top - 4, int16_t(r.integer)); break;
    case kDtLong: Put<uint32_t>(top - 4, uint32_t(r.integer)); break;
    case kDtSingle: { float f; memcpy(&f, &r.floating, sizeof f); Put<float>(top - 4, f); break; }
    case kDtDouble: case kDtDate: Put<double>(top - 8, r.floating); break;
    case kDtCurrency: Put<uint64_t>(top - 8, r.integer); break;
    case kDtString: {
        ZEL_STRING_DESCR value;
        memcpy(&value, &r.integer, sizeof value);
        auto* target = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(top - 4), 8));
        if (!target) { ZelFreeDescr(&value); return kErrBadAddress; }
        ZelFreeDescr(target);
        *target = value;
        break;
    }
    case kDtVariant:
        RecordObjectVariant(t->Inst(), *variantResult);   // the built-in's own object
        if (int16_t status = AddTemporary(t, engine::AddressOf(variantResult), 0, 4)) {
            ClearVariant(t, variantResult);
            return status;
        }
        break;
    default: break;
    }
    *spp = top;
    return 0;
}
