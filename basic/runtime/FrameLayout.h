// Where a compiled procedure finds its parameters and its function result, as offsets
// from the frame pointer: the code generator places them there and the inspection of a
// suspended frame reads them from there.
#pragma once
#include <cstdint>
#include "DataTypes.h"

namespace frame_layout {

// Parameter i's slot holds the address of the argument: -(13 + i) * 4.
constexpr int32_t kFirstParameterOffset = -52;
inline int32_t ParameterOffset(uint32_t index) { return kFirstParameterOffset - 4 * static_cast<int32_t>(index); }

// Bytes a result occupies in the caller's result slot.
inline uint32_t ResultSlotSize(uint32_t type) {
    uint32_t kind = type & 0xFFFF;
    if (kind == kDtDouble || kind == kDtCurrency || kind == kDtDate) return 8;
    return 4;
}

// The result slot lies below the parameters.
inline int32_t ResultOffset(uint32_t parameterCount, uint32_t type) {
    return (-12 - static_cast<int32_t>(parameterCount)) * 4 - static_cast<int32_t>(ResultSlotSize(type));
}

// A String or Variant result's slot holds the address of the caller's result storage;
// any other result lives in the slot itself.
inline bool ResultSlotHoldsAddress(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return kind == kDtString || kind == kDtVariant;
}

}  // namespace frame_layout
