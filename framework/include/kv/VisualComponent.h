// The base of components that a host can show through an Instance: the visual protocol,
// each operation answering a fixed value until a class overrides it.
#pragma once
#include "kv/KvComponent.h"

class VisualComponent : public KvComponent {
public:
    VisualComponent() { ServeVisualProtocol(); }
    virtual KvStatus Open(int32_t, intptr_t) { return KvOk; }                    // 27
    virtual KvStatus Close() { return KvOk; }                                    // 28
    virtual KvStatus ShowIn(HWND) { return KvOk; }                               // 29
    virtual KvStatus Hide() { return KvOk; }                                     // 30
    virtual KvStatus Render(HDC, const RECT*) { return KvFail; }                 // 31
    virtual KvStatus GetDesignSize(RECT*) { return KvFail; }                     // 32
    virtual KvStatus SetFrameRect(const RECT*) { return KvFail; }                // 33
    virtual KvStatus GetMember(const char*, void**) { return KvFail; }           // 34
    virtual KvStatus FindAttribute(const char*, KvComponent**) { return KvFail; } // 35
};
