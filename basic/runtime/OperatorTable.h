// The operator table: one row per Basic operator and conversion. Each row names a type
// rule that picks the operation type from the operand types and, per operation type 1
// to 12, the result type, the interpreter opcode and the typed routine. The compiler's
// operator selection and constant folding and the variant evaluators share it.
#pragma once
#include <cstdint>
#include "DataTypes.h"
#include "EngineObjects.h"

// A typed routine: raw values of the entry's type (2, 4 or 8 bytes; the engine address
// of a counted string for String); a null operand is Null. Status 0, 5, 6, 11, 13,
// -2496, or kRoutineNull for a Null result.
using OperatorRoutine = int16_t (*)(zelErrorSink* context, void* result, const void* a, const void* b);
// Operation type for the operand variant types (b unused for unary rows); 1 Null,
// 12 Variant, kNoVariantType none.
using TypeRule = uint16_t (*)(zelErrorSink* context, uint16_t a, uint16_t b);

constexpr int16_t kRoutineNull = -1;
constexpr int16_t kErrQuietNan = -2496;
constexpr int16_t kErrIllegalArguments = -2430;
constexpr uint16_t kOperationTypes = 12;

struct OperatorEntry {
    uint16_t resultType;     // kNoVariantType: no form for this operation type
    uint16_t opcode;         // 0: no instruction
    OperatorRoutine routine;
    uint8_t makesString;     // the result is a new string (or a Variant temporary) the caller frees
    // Double addition, subtraction and multiplication: their faults are read from the
    // result and the operands, not from the CPU's status flags.
    uint8_t faultsShowInResult;
};

struct OperatorDescriptor {
    const char* name;
    const char* overloadName;
    const char* reversedName;
    TypeRule rule;
    OperatorEntry* entries;  // operation types 1 to 12
    uint32_t reserved;
};

enum OperatorId {
    kOpAdd, kOpPlus, kOpSub, kOpNeg, kOpMul, kOpDiv, kOpIntDiv, kOpPow, kOpMod, kOpCat,
    kOpNe, kOpEq, kOpLt, kOpLe, kOpGt, kOpGe, kOpNot, kOpAnd, kOpOr, kOpXor, kOpImp, kOpEqv,
    kOpCNul, kOpCInt, kOpCLng, kOpCSng, kOpCDbl, kOpCCur, kOpCVDate, kOpCStr, kOpCVar, kOperatorCount
};

const OperatorDescriptor& OperatorRow(OperatorId id);
// The conversion row whose result is the variant type vt, or null.
const OperatorDescriptor* ConversionRowByType(uint16_t vt);
// The entry of an operation type 1..12, or null.
const OperatorEntry* OperatorEntryFor(const OperatorDescriptor& row, uint16_t operationType);
// A comparison row (kOpNe .. kOpGe) whose String entry compares binary or text whatever
// the compile last set: a running module's Variants compare as its Option Compare says.
const OperatorDescriptor& FixedComparisonRow(OperatorId id, bool text);
// Puts the binary (1) or text (2) routines and opcodes into the six string comparisons.
void SetOperatorStringCompare(int16_t mode);
