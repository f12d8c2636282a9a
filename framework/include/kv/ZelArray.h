// The interface of the "ZelArray" component class: an array value over an array of the
// Basic engine, a script's or a dynamic one of its own. Slots 37 to 53 are KvArrayBase's;
// subscripts are one long per dimension, dimension 1 first, and must fit 16 bits.
#pragma once
#include "kv/KvValue.h"

struct ZEL_ARRAY_DESCR;
struct zelContext;

class ZelArray : public KvArrayBase {
public:
    // Takes a script's engine array for good; `resizable` non-zero lets RedimLast
    // redimension it.
    virtual KvStatus AttachEngineArray(ZEL_ARRAY_DESCR* array, zelContext* context, int16_t resizable) = 0; // 54
    virtual KvStatus GetEngineArray(ZEL_ARRAY_DESCR** out) = 0;                                          // 55
    virtual KvStatus GetContext(zelContext** out) = 0;                                                   // 56
    virtual KvStatus SetContext(zelContext* context) = 0;                                                // 57
    // Reads the engine array's dimension count and bounds again.
    virtual KvStatus ReadEngineArrayInfo() = 0;                                                          // 58
};
