// The calling contract between the interpreter and a built-in, as types: each formal
// type code maps to the C parameter type of the entry, and the result type code to the
// C result. A record's entry must have exactly the function type its formal list and
// result give, which the table checks at compile time, so the interpreter's native call
// (driven by the machine argument bytes) always matches the routine it calls.
#pragma once
#include <cstdint>
#include "BuiltinTable.h"
#include "kvvb.h"

class zelContext;

namespace builtin {

constexpr uint32_t kCtx = kFormalContext;
constexpr uint32_t kStr = kFormalString;
constexpr uint32_t kVar = kFormalVariant;
constexpr uint32_t kFix = kFormalFixedText;
constexpr uint32_t kDlgValues = kFormalDialogValues;
constexpr uint32_t kDlgRecord = kFormalDialogRecord;
constexpr uint32_t kIntRef = 0x80, kLngRef = 0x81, kSngRef = 0x82, kDblRef = 0x83, kCurRef = 0x84;
constexpr uint32_t kInt = 0x180, kLng = 0x181, kSng = 0x182, kDbl = 0x183, kCur = 0x184;
constexpr uint32_t kOptVar = kFormalOptional | kVar, kOptStr = kFormalOptional | kStr, kOptInt = kFormalOptional | kInt;
constexpr uint32_t kAnyArray = kFormalArray, kStrArray = kFormalArray | kStr, kDblArray = kFormalArray | kDblRef;

// Result type codes.
constexpr uint32_t rInt = 0x80, rLng = 0x81, rSng = 0x82, rDbl = 0x83, rCur = 0x84, rStr = 4, rVar = 7, rNone = 5;

template <uint32_t T> struct ArgOf { using type = void*; };
template <> struct ArgOf<kCtx> { using type = zelContext*; };
template <> struct ArgOf<kStr> { using type = ZEL_STRING_DESCR*; };
template <> struct ArgOf<kOptStr> { using type = ZEL_STRING_DESCR*; };
template <> struct ArgOf<kDlgRecord> { using type = ZEL_STRING_DESCR*; };
template <> struct ArgOf<kVar> { using type = ZEL_VARIANT*; };
template <> struct ArgOf<kOptVar> { using type = ZEL_VARIANT*; };
template <> struct ArgOf<kFix> { using type = char*; };
template <> struct ArgOf<kIntRef> { using type = int16_t*; };
template <> struct ArgOf<kLngRef> { using type = int32_t*; };
template <> struct ArgOf<kSngRef> { using type = float*; };
template <> struct ArgOf<kDblRef> { using type = double*; };
template <> struct ArgOf<kCurRef> { using type = int64_t*; };
template <> struct ArgOf<kInt> { using type = int32_t; };   // widened with its sign
template <> struct ArgOf<kOptInt> { using type = int32_t; };
template <> struct ArgOf<kLng> { using type = int32_t; };
template <> struct ArgOf<kSng> { using type = float; };
template <> struct ArgOf<kDbl> { using type = double; };
template <> struct ArgOf<kCur> { using type = int64_t; };
template <> struct ArgOf<kAnyArray> { using type = ZEL_ARRAY_DESCR*; };
template <> struct ArgOf<kStrArray> { using type = ZEL_ARRAY_DESCR*; };
template <> struct ArgOf<kDblArray> { using type = ZEL_ARRAY_DESCR*; };

template <uint32_t R> struct ResultOf;
template <> struct ResultOf<rInt> { template <class... A> using Fn = int16_t (*)(A...); };
template <> struct ResultOf<rLng> { template <class... A> using Fn = int32_t (*)(A...); };
template <> struct ResultOf<rSng> { template <class... A> using Fn = float (*)(A...); };
template <> struct ResultOf<rDbl> { template <class... A> using Fn = double (*)(A...); };
template <> struct ResultOf<rCur> { template <class... A> using Fn = int64_t (*)(A...); };
template <> struct ResultOf<rStr> { template <class... A> using Fn = ZEL_STRING_DESCR (*)(A...); };
template <> struct ResultOf<rNone> { template <class... A> using Fn = void (*)(A...); };
// A Variant result is written through a caller-provided variant, passed before the
// context; the routine returns that pointer.
template <> struct ResultOf<rVar> { template <class... A> using Fn = ZEL_VARIANT* (*)(ZEL_VARIANT*, A...); };

constexpr uint8_t MachineByte(uint32_t formal) {
    uint32_t t = formal & ~uint32_t(kFormalOptional);
    switch (t) {
    case kInt: return kMachineInt16;
    case kSng: return kMachineSingle;
    case kDbl: return kMachineDouble;
    case kCur: return kMachineCurrency;
    default: return kMachine32;
    }
}
constexpr uint16_t StackBytes(uint8_t machine) { return machine == kMachineDouble || machine == kMachineCurrency ? 8 : 4; }

// A parameter list after the context; the context comes first in every list.
template <uint32_t... P> struct Sig {
    static constexpr uint32_t formals[] = {sizeof...(P) + 1, kCtx, P...};
    static constexpr uint8_t machine[] = {kMachine32, MachineByte(P)..., 0};
    static constexpr uint16_t bytes = (uint16_t(4) + ... + StackBytes(MachineByte(P)));
    template <uint32_t R> using Entry = typename ResultOf<R>::template Fn<zelContext*, typename ArgOf<P>::type...>;
};

// LBOUND and UBOUND: the formal list has no context entry (the parser builds these calls
// itself), while the routine takes context, array and a 16-bit dimension.
struct BoundSig {
    static constexpr uint32_t formals[] = {2, kAnyArray, kIntRef};
    static constexpr uint8_t machine[] = {kMachine32, kMachine32, kMachineInt16, 0};
    static constexpr uint16_t bytes = 12;
    template <uint32_t R> using Entry = typename ResultOf<R>::template Fn<zelContext*, ZEL_ARRAY_DESCR*, int32_t>;
};
// _INPUTCURRENCY: the formal list names the context alone; the routine also takes the
// address of the variable to fill.
struct InputCurrencySig {
    static constexpr uint32_t formals[] = {1, kCtx};
    static constexpr uint8_t machine[] = {kMachine32, kMachine32, 0};
    static constexpr uint16_t bytes = 8;
    template <uint32_t R> using Entry = typename ResultOf<R>::template Fn<zelContext*, int64_t*>;
};
// _INSTR: a further 16-bit argument that the routine does not read.
template <uint32_t... P> struct InstrSig {
    static constexpr uint32_t formals[] = {sizeof...(P) + 1, kCtx, P...};
    static constexpr uint8_t machine[] = {kMachine32, MachineByte(P)..., kMachineInt16, 0};
    static constexpr uint16_t bytes = (uint16_t(8) + ... + StackBytes(MachineByte(P)));
    template <uint32_t R> using Entry = typename ResultOf<R>::template Fn<zelContext*, typename ArgOf<P>::type..., int32_t>;
};

}  // namespace builtin
