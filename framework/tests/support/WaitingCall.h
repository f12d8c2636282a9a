// A call that waits in a nested message loop stands in the project cache's register
// for as long as it waits; asked to abort, it goes on waiting (as a remote call whose
// reply has not come yet), and counts the requests.
#pragma once
#include "kv/Remote.h"

class WaitingCall : public RemoteWaitMarker {
public:
    KvStatus Abort() override {
        ++aborts;
        return KvFail;
    }
    int aborts = 0;
};
