// Calls into native code from p-code: the x64 call routine and the built-in call of the
// BUILTIN instructions, under the built-ins' calling contract (context first, a pointer
// to the caller's Variant before it for a Variant result).
#pragma once
#include <cstdint>

constexpr uint32_t kNativeRegisterSlots = 4;

struct NativeResult {
    uint64_t integer;   // RAX
    double floating;    // XMM0
    uint32_t fault;     // the processor exception that ended the callee, or 0
};

// Stores XMM0 in result->floating, and 1 in result->fault when the callee faulted.
extern "C" uint64_t ZelNativeCallThunk(const void* entry, const uint64_t* slots, uint32_t count, NativeResult* result);

// Calls entry with `count` 64-bit argument slots. A callee that faults (access violation,
// illegal instruction, integer division by zero ...) is abandoned: the result is 0 and
// `fault` holds the exception code; the callee's own state stays as the fault left it.
// `floatingSlots` has bit i set where slot i holds a Single or a Double: the x64 Windows
// convention places both kinds by position and needs no such mark, but a build for a
// convention that places them apart (the host build of the fuzz targets) does.
NativeResult CallNative(const void* entry, const uint64_t* slots, uint32_t count, uint64_t floatingSlots = 0);

// What the machine needs to know of a built-in to call it.
struct BuiltinCall {
    const void* entry;
    uint32_t resultType;            // ZEL_DT: 128..132, 4 String, 7 Variant, 5 none
    uint16_t argumentBytes;         // taken from the evaluation stack, context included
    const uint8_t* machineArguments;  // one byte per argument, context first
    uint8_t machineArgumentCount;
    const uint32_t* formalTypes;    // per machine argument after the context (by-value bit 0x100), or null
    uint8_t formalCount;
    uint32_t securityCode;          // 0: no check
    bool keepsLock = false;         // only computes: the thread keeps its lock around the call
    bool keepsLockForPlainValues = false;   // only computes while its Variant arguments hold no object or array
};

// The built-in table answers for an id; false for an id it does not have.
using BuiltinResolver = bool (*)(uint16_t id, BuiltinCall* out);
void SetBuiltinResolver(BuiltinResolver resolver);
// What the machine does itself for the built-in table's built-in `id`, read once per
// call: a routine of one Double it calls directly, the `Len` of a String it calls on a
// descriptor whose text it has checked, and whether the result is a String (in its
// result temporary). All empty for an id the table does not answer.
class zelContext;
struct ZEL_STRING_DESCR;
using DoubleBuiltin = double (*)(zelContext*, double);
using StringLengthBuiltin = int32_t (*)(zelContext*, ZEL_STRING_DESCR*);
struct BuiltinShortcuts {
    DoubleBuiltin doubleRoutine = nullptr;
    StringLengthBuiltin stringLength = nullptr;
    bool givesString = false;
};
const BuiltinShortcuts& ShortcutsOf(uint16_t id);
BuiltinResolver GetBuiltinResolver();
