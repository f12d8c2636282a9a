// The interface of the "OleArray" component class: an array value over a SAFEARRAY held
// in a VARIANT, its own or one attached from its caller. Slots 37 to 53 are
// KvArrayBase's; subscripts are one long per dimension, dimension 1 first.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "kv/KvValue.h"

class OleArray : public KvArrayBase {
public:
    // `declared` (may be null) is the parameter's type naming an array description.
    virtual KvStatus AttachVariant(VARIANT* variant, VARTYPE elementType, const TypeDesc* declared) = 0; // 54
    virtual int32_t IsAttached() = 0;                                     // 55
    virtual KvStatus SetFlags(int16_t value, int16_t flags) = 0;          // 56
    virtual KvStatus GetFlags(int16_t* value, int16_t* flags) = 0;        // 57
    virtual KvStatus GetVariant(VARIANT** out) = 0;                       // 58
    // 1 when the last attachment failed because the array did not fit the declared shape.
    virtual int32_t IsShapeMismatch() = 0;                                // 59
    virtual KvStatus GetSafeArray(SAFEARRAY** out) = 0;                   // 60
};
