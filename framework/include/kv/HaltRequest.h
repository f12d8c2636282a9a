// The interface of every object registered with the environment's registered-object list
// so that a halt can reach whatever runs innermost: one operation that stops it once.
#pragma once
#include "kv/KvComponent.h"

class HaltRequest : public KvComponent {
public:
    virtual KvStatus Halt() = 0;   // 27
};
