// The server engine object (shared object 16), which lies outside this system: the
// slots that the Marshaller and the Remote call. The reserved slots keep the called
// ones in place and are never called.
#pragma once
#include "kv/KvComponent.h"

class ServerEngine : public KvComponent {
public:
    virtual KvStatus EngineSlot27() { return KvFail; }                 // 27
    virtual KvStatus EngineSlot28() { return KvFail; }                 // 28
    virtual KvStatus GetLogLevel(int16_t* out) = 0;                    // 29
    virtual KvStatus EngineSlot30() { return KvFail; }                 // 30
    virtual KvStatus GetLogMask(uint32_t* out) = 0;                    // 31
    virtual KvStatus EngineSlot32() { return KvFail; }                 // 32
    virtual KvStatus EngineSlot33() { return KvFail; }                 // 33
    virtual KvStatus EngineSlot34() { return KvFail; }                 // 34
    virtual KvStatus GetPort(int32_t* out) = 0;                        // 35
};
