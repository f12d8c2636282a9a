// The interface of the "UsrManager" component class (service 17): it keeps track of the
// requesters (clients identified by a 32-bit key) that instances are made for. Its
// library lies outside this system; only the two operations the InstanceManager calls
// are fixed.
#pragma once
#include "kv/KvComponent.h"

class UsrManager : public KvComponent {
public:
    // *known is preset to 1 by the caller; 0 means the requester is new to the manager.
    virtual KvStatus QueryRequester(int32_t requester, int16_t* known) = 0;    // 27
    // The requester lets go of one instance.
    virtual KvStatus ReleaseRequester(int32_t requester) = 0;                  // 28
};
