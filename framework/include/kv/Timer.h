// The interface of the "Timer" component class (service 18), served by a library
// outside the component core: a periodic tick delivered as event 0 to its sinks on the
// thread that started it.
#pragma once
#include "kv/KvComponent.h"

class Timer : public KvComponent {
public:
    virtual KvStatus SetInterval(uint32_t milliseconds) = 0;   // 27
    virtual KvStatus GetInterval(uint32_t* out) = 0;           // 28
    virtual KvStatus Start() = 0;                              // 29
    virtual KvStatus Stop() = 0;                               // 30
    virtual KvStatus IsRunning(int16_t* out) = 0;              // 31
};
