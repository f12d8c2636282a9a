// The interface of the test library's "Sample" class: two operations from slot 27.
#pragma once
#include "kv/KvComponent.h"

class SampleComponent : public KvComponent {
public:
    virtual KvStatus GetCounter(int32_t* out) = 0;   // 27
    virtual KvStatus Bump(int32_t by) = 0;           // 28
};
