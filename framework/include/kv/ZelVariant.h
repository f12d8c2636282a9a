// The interface of the "ZelVariant" component class: a variant value over a variant of
// the Basic engine, its own or one attached from a script (possibly by reference, so
// that writes reach the script's variable). Slots 37 to 40 and the save format are
// those of KvVariantBase.
#pragma once
#include "kv/KvValue.h"

struct ZEL_VARIANT;
struct zelContext;

class ZelVariant : public KvVariantBase {
public:
    // Works on the script's engine variant from now on; `context` is kept for the caller.
    virtual KvStatus AttachEngineVariant(ZEL_VARIANT* variant, zelContext* context) = 0;  // 41
    // Four reserved operations that answer -1.
    virtual KvStatus ReservedSlot42() = 0;                                                // 42
    virtual KvStatus ReservedSlot43() = 0;                                                // 43
    virtual KvStatus ReservedSlot44() = 0;                                                // 44
    virtual KvStatus ReservedSlot45() = 0;                                                // 45
};
