// The interface of the "Array" component class: a typed, multi-dimensional array whose
// shape its array description names. Slots 37 to 53 are KvArrayBase's.
#pragma once
#include "kv/KvValue.h"

class ArrayValue : public KvArrayBase {
public:
    using KvComponent::Initialize;
    using KvComponent::SetName;

    virtual KvStatus Initialize(uint16_t dims, const TypeDesc* type) = 0;                     // 54
    // Takes the description's name (when there is one) and hands the array's name out.
    virtual KvStatus SyncName(char** out) = 0;                                                 // 55
    // Renames the description (when there is one), then the array.
    virtual KvStatus SetName(const char* name) = 0;                                            // 56
    virtual KvStatus Free() = 0;                                                               // 57
    // The element's cell (for texts the element's characters), owned by the array.
    virtual KvStatus GetElementAddress(uint16_t count, int32_t* subscripts, void** out) = 0;   // 58
};
