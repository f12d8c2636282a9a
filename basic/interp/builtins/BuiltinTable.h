// The built-in table: one record per function that Basic code calls without declaring
// it, and per run-time helper the compiler emits for a statement. The same records feed
// the compiler's name lookup (through RegisterBuiltins) and the interpreter's dispatch
// (BUILTIN_B / BUILTIN_W call the record's entry with the record's machine arguments).
#pragma once
#include <cstdint>
#include "EngineObjects.h"

struct ZelProcRecord;

// Formal type codes of the table: data-type codes plus passing flags.
enum BuiltinFormal : uint32_t {
    kFormalContext = 9,         // the calling thread's context, supplied by the compiler
    kFormalString = 4,          // pointer to a ZEL_STRING_DESCR
    kFormalVariant = 7,         // pointer to a ZEL_VARIANT
    kFormalFixedText = 6,       // pointer to the text of a fixed-length string
    kFormalDialogValues = 13,   // the values of a dialog variable
    kFormalDialogRecord = 0x2201,
    kFormalByValue = 0x100,
    kFormalArray = 0x4000,
    kFormalOptional = 0x8000,
};

// Machine argument bytes: below 0x80 a size (2: a 16-bit integer widened with its sign,
// 4: a 32-bit value or a pointer); else one of these floating-point and currency codes.
enum MachineArgument : uint8_t {
    kMachineInt16 = 2, kMachine32 = 4, kMachineDouble = 0x87, kMachineSingle = 0x88, kMachineCurrency = 0x89,
};

using BuiltinEntry = void (*)();

constexpr uint32_t kBuiltinEndId = 666;
constexpr uint16_t kBuiltinCount = 231;

struct BuiltinRecord {
    uint32_t id;                  // equal to the record's index; kBuiltinEndId ends the table
    const char* name;             // upper case
    uint32_t resultType;          // ZEL_DT of the result; 5 for a statement
    const uint32_t* formals;      // {count, count type codes}
    BuiltinEntry entry;           // plain C function, see BuiltinSignatures.h
    uint16_t argumentBytes;       // taken from the data stack, each argument rounded up to 4
    const uint8_t* machineArgs;   // one byte per machine argument, context first, 0 ends
    const char* parameterNames;   // consecutive NUL-terminated names, an empty name ends; or null
    uint32_t securityCode;        // 0: no check; else passed to the security callback
};

// The records in id order, followed by the end record ("Illegal Builtin").
extern const BuiltinRecord BuiltinTable[kBuiltinCount + 1];

// The record with that id, or null.
const BuiltinRecord* FindBuiltinRecord(uint32_t id);
// The record's name; "Illegal Builtin" for an unknown id.
const char* GetBuiltinName(uint32_t id);
// The built-in id a procedure record of convention 13 carries.
uint16_t BuiltinIdOf(const ZelProcRecord* record);

// Enters every record into the instance's dictionary of built-in symbols. 0, or the
// error also raised through the instance's error sink (7 when memory fails).
int16_t RegisterBuiltins(zelInstanceCore* instance);
// 1 when the name is a built-in procedure of the instance, else 0.
int IsBuiltinFunctionName(zelInstanceCore* instance, const char* name);
// 1 when string resource 284 of the module loads with a non-empty text: LEN and _LENVAR
// then count double-byte characters.
int IsDbcsBuild(HMODULE module);
