// The development host's project host (service 5), registered by a host outside this
// system. Two operations are called here: 43 opens a project the host's way (the
// automation server's LoadProject), and 58, whose 16-bit answer 0 accepts a relation that
// a FormManager resolved.
#pragma once
#include "kv/KvComponent.h"

#define KV_PROJECT_HOST_RESERVED(n) virtual KvStatus Reserved##n() = 0;
class ProjectHost : public KvComponent {
public:
    KV_PROJECT_HOST_RESERVED(27) KV_PROJECT_HOST_RESERVED(28) KV_PROJECT_HOST_RESERVED(29)
    KV_PROJECT_HOST_RESERVED(30) KV_PROJECT_HOST_RESERVED(31) KV_PROJECT_HOST_RESERVED(32)
    KV_PROJECT_HOST_RESERVED(33) KV_PROJECT_HOST_RESERVED(34) KV_PROJECT_HOST_RESERVED(35)
    KV_PROJECT_HOST_RESERVED(36) KV_PROJECT_HOST_RESERVED(37) KV_PROJECT_HOST_RESERVED(38)
    KV_PROJECT_HOST_RESERVED(39) KV_PROJECT_HOST_RESERVED(40) KV_PROJECT_HOST_RESERVED(41)
    KV_PROJECT_HOST_RESERVED(42)
    // The project of that name, opened or found, with one reference for the caller; the
    // status follows ProjectCache::OpenProject (0x5001: loaded already).
    virtual KvStatus OpenProject(KvComponent** out, const char* name) = 0;   // 43
    KV_PROJECT_HOST_RESERVED(44)
    KV_PROJECT_HOST_RESERVED(45) KV_PROJECT_HOST_RESERVED(46) KV_PROJECT_HOST_RESERVED(47)
    KV_PROJECT_HOST_RESERVED(48) KV_PROJECT_HOST_RESERVED(49) KV_PROJECT_HOST_RESERVED(50)
    KV_PROJECT_HOST_RESERVED(51) KV_PROJECT_HOST_RESERVED(52) KV_PROJECT_HOST_RESERVED(53)
    KV_PROJECT_HOST_RESERVED(54) KV_PROJECT_HOST_RESERVED(55) KV_PROJECT_HOST_RESERVED(56)
    KV_PROJECT_HOST_RESERVED(57)
    virtual KvStatus AcceptRelation() = 0;   // 58
};
#undef KV_PROJECT_HOST_RESERVED
