// The interface of the "InstanceManager" component class: the registry of live
// components by class name (service 8).
#pragma once
#include "kv/KvComponent.h"

// Takes objects registered under a class name, optionally with a requester number, and withdraws
// them by object, alone or with its class or requester, or by requester alone; declaration order
// fixes the slots, which continue from KvComponent's 26.
class InstanceManager : public KvComponent {
public:
    virtual KvStatus RegisterFor(const char* className, KvObject* instance, int32_t requester) = 0; // 27
    virtual KvStatus Register(const char* className, KvObject* instance) = 0;       // 28
    // The answer can come back only as the status, since there is no out parameter.
    virtual KvStatus IsRegistered(KvObject* instance) = 0;                          // 29
    virtual KvStatus UnregisterFor(KvObject* instance, int32_t requester) = 0;      // 30
    virtual KvStatus UnregisterInClass(const char* className, KvObject* instance) = 0; // 31
    virtual KvStatus UnregisterRequester(int32_t requester) = 0;                    // 32
    virtual KvStatus Unregister(KvObject* instance) = 0;                            // 33
    virtual KvStatus DumpToFile(const char* path) = 0;                              // 34
};
