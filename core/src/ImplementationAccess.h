// The slots of classes from other libraries that the Instance and the InvokeCmp call:
// the visual protocol of an implementation (a Form), Remote's client start and the
// WinSocket's value transfer. Only the slots called here carry a meaning; the reserved
// ones keep the later slots in place and are never called.
#pragma once
#include "kv/KvComponent.h"

namespace core {
class VisualImplementation : public KvComponent {
public:
    VisualImplementation() { ServeVisualProtocol(); }
    virtual KvStatus Open(int32_t mode, intptr_t parent) = 0;             // 27
    virtual KvStatus Close() = 0;                                         // 28
    virtual KvStatus ShowIn(HWND window) = 0;                             // 29
    virtual KvStatus Hide() = 0;                                          // 30
    virtual KvStatus Render(HDC dc, const RECT* bounds) = 0;              // 31
    virtual KvStatus GetDesignSize(RECT* out) = 0;                        // 32
    virtual KvStatus SetFrameRect(const RECT* bounds) = 0;                // 33
    virtual KvStatus GetMember(const char* name, void** out) = 0;         // 34
};

#define KV_RESERVED_SLOT(n) virtual KvStatus ReservedSlot##n() { return KvFail; }

class RemoteClient : public KvComponent {
public:
    KV_RESERVED_SLOT(27) KV_RESERVED_SLOT(28) KV_RESERVED_SLOT(29) KV_RESERVED_SLOT(30)
    KV_RESERVED_SLOT(31) KV_RESERVED_SLOT(32) KV_RESERVED_SLOT(33) KV_RESERVED_SLOT(34)
    KV_RESERVED_SLOT(35) KV_RESERVED_SLOT(36) KV_RESERVED_SLOT(37) KV_RESERVED_SLOT(38)
    KV_RESERVED_SLOT(39) KV_RESERVED_SLOT(40)
    virtual KvStatus Init(int32_t mode) = 0;                              // 41 (0: client)
};

class Transport : public KvComponent {
public:
    KV_RESERVED_SLOT(27) KV_RESERVED_SLOT(28) KV_RESERVED_SLOT(29) KV_RESERVED_SLOT(30)
    KV_RESERVED_SLOT(31) KV_RESERVED_SLOT(32) KV_RESERVED_SLOT(33) KV_RESERVED_SLOT(34)
    KV_RESERVED_SLOT(35) KV_RESERVED_SLOT(36) KV_RESERVED_SLOT(37) KV_RESERVED_SLOT(38)
    KV_RESERVED_SLOT(39) KV_RESERVED_SLOT(40)
    virtual KvStatus PutValue(intptr_t value, int32_t connection) = 0;    // 41
    virtual KvStatus GetValue(intptr_t* out, int32_t connection) = 0;     // 42
};

#undef KV_RESERVED_SLOT
}
