// The interface of the "OleVariant" component class: a variant value over an OLE
// VARIANT, its own or one attached from its caller. Slots 37 to 40 and the save format
// are those of KvVariantBase; values are converted through OleConversion.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "kv/KvValue.h"

class OleVariant : public KvVariantBase {
public:
    virtual KvStatus AttachVariant(VARIANT* variant) = 0;                 // 41
    virtual int16_t IsAttached() = 0;                                     // 42
    // Two words kept for the caller; the component gives them no meaning.
    virtual KvStatus SetFlags(int16_t value, int16_t flags) = 0;          // 43
    virtual KvStatus GetFlags(int16_t* value, int16_t* flags) = 0;        // 44
    virtual KvStatus GetVariant(VARIANT** out) = 0;                       // 45
};
