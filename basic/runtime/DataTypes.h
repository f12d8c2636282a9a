// The engine's value vocabulary: data-type codes (ZEL_DT), variant types (ZEL_VT) and
// the mapping between them.
#pragma once
#include <cstdint>
#include "kvvb.h"

enum DataType : uint32_t {
    kDtEmpty = 0,
    kDtHiddenConstant = 1,   // a parameter the engine fills: by value the type's high word, else a null pointer
    kDtString = 4, kDtVoid = 5, kDtFixedString = 6, kDtVariant = 7, kDtNull = 8,
    kDtContext = 9, kDtCondition = 12, kDtAny = 13, kDtLock = 14,
    kDtInteger = 0x80, kDtLong = 0x81, kDtSingle = 0x82, kDtDouble = 0x83, kDtCurrency = 0x84, kDtDate = 0x85,
    kDtRecord = 0x2000, kDtUserDialog = 0x2001, kDtAppDialog = 0x2002, kDtObject = 0x2003, kDtAdt = 0x2004,
    kDtForeignObject = 0x2005, kDtClass = 0x2008, kDtDialogRecord = 0x2201, kDtMissing = 0x8000,
};
constexpr uint32_t kDtKindMask = 0x22FF;
constexpr uint32_t kDtByValue = 0x100;
constexpr uint32_t kDtDynamicArray = 0x400;
constexpr uint32_t kDtRhs = 0x800;
constexpr uint32_t kDtRetval = 0x1000;
constexpr uint32_t kDtArray = 0x4000;
constexpr uint32_t kDtOptional = 0x8000;
constexpr uint32_t kDtNone = 15;   // "no type": the low word of a failed type answer

enum VariantType : uint16_t {
    kVtEmpty = 0, kVtNull = 1, kVtInteger = 2, kVtLong = 3, kVtSingle = 4, kVtDouble = 5, kVtCurrency = 6,
    kVtDate = 7, kVtString = 8, kVtObject = 9, kVtMissing = 10, kVtVariant = 12, kVariantTypes = 13,
};
constexpr uint16_t kVtByRef = 0x4000;
constexpr uint16_t kNoVariantType = 0xFFFF;

inline uint16_t TypeIndexOf(uint32_t type) { return static_cast<uint16_t>(type >> 16); }
inline uint16_t TypeGroupOf(uint32_t type) { return static_cast<uint16_t>(type & 0xFFFF); }
inline uint32_t MakeType(uint16_t index, uint16_t group) { return (uint32_t(index) << 16) | group; }
inline bool IsObjectGroup(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return kind == kDtObject || kind == kDtForeignObject || kind == kDtClass;
}

struct VariantTypeInfo {
    const char* name;     // null: no such variant type
    uint32_t dataType;
};
// The 13-entry table indexed by variant type (entry 11 is absent).
const VariantTypeInfo& VariantTypeEntry(uint16_t vt);

uint16_t DataTypeToVariantType(uint32_t type);
uint16_t DataTypeToVariantTypeEx(uint32_t type);
// The wider operation type tried after an Overflow, or kNoVariantType.
uint16_t WidenedVariantType(uint16_t vt);
