/*
 * Converts between data-type codes and variant types by constant table, switch and offset, and
 * gives the next wider type for arithmetic, with no state that changes.
 */
#include "DataTypes.h"

namespace {

const VariantTypeInfo kVariantTable[kVariantTypes] = {
    {"empty", kDtEmpty},     {"null", kDtNull},     {"integer", kDtInteger}, {"long", kDtLong},
    {"single", kDtSingle},   {"double", kDtDouble}, {"currency", kDtCurrency}, {"date", kDtDate},
    {"string", kDtString},   {"object", kDtClass},  {"missing", kDtMissing}, {nullptr, 0},
    {"variant", kDtVariant},
};
const VariantTypeInfo kNoEntry = {nullptr, 0};

}  // namespace

const VariantTypeInfo& VariantTypeEntry(uint16_t vt) { return vt < kVariantTypes ? kVariantTable[vt] : kNoEntry; }

uint16_t DataTypeToVariantType(uint32_t type) {
    switch (type) {
    case kDtEmpty: return kVtEmpty;
    case kDtVariant: return kVtVariant;
    case kDtNull: return kVtNull;
    case kDtCondition: return kVtInteger;
    case kDtObject: case kDtClass: return kVtObject;
    default: break;
    }
    // Both enums list integer to date in the same order, so an offset converts them: currency is
    // 0x84 - 0x80 + 2 = 6.
    if (type >= kDtInteger && type <= kDtDate) return static_cast<uint16_t>(type - kDtInteger + kVtInteger);
    if ((type & 0xFFFF) == kDtObject || (type & 0xFFFF) == kDtClass) return kVtObject;   // with a class index
    return kNoVariantType;
}

// The mask drops the class index and flags such as by-value, so 0x104 becomes 4, a string, which
// DataTypeToVariantType alone answers with kNoVariantType.
uint16_t DataTypeToVariantTypeEx(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return kind == kDtString ? kVtString : DataTypeToVariantType(kind);
}

uint16_t WidenedVariantType(uint16_t vt) {
    switch (vt) {
    case kVtInteger: return kVtLong;
    case kVtLong: case kVtSingle: case kVtDate: return kVtDouble;
    // Double and currency land here, so repeated widening ends.
    default: return kNoVariantType;
    }
}
