// The development host's workbench object (service 6), registered by a host outside this
// library: its window, and the states of its Run (0), Design (1), Debug (2), palette (5)
// and form-active (6) buttons: 0 disabled, 1 up, 2 down.
#pragma once
#include <ole2.h>
#include "kv/KvComponent.h"

namespace formcomp {

class Workbench : public KvComponent {
public:
    virtual KvStatus GetWindow(HWND* out) = 0;                       // 27
    virtual KvStatus SetButton(int32_t button, int32_t state) = 0;   // 28
#define KV_WORKBENCH_RESERVED(n) virtual KvStatus Reserved##n() = 0;
    KV_WORKBENCH_RESERVED(29) KV_WORKBENCH_RESERVED(30) KV_WORKBENCH_RESERVED(31) KV_WORKBENCH_RESERVED(32)
    KV_WORKBENCH_RESERVED(33) KV_WORKBENCH_RESERVED(34) KV_WORKBENCH_RESERVED(35)
#undef KV_WORKBENCH_RESERVED
    // The host's drag in progress (kind 1), with one reference; none when nothing is dragged.
    virtual KvStatus GetDragObject(KvObject** out, int16_t kind) = 0;   // 36
};

// The workbench's drag in progress: the component it drags (kind 1), with one reference.
class WorkbenchDrag : public KvObject {
public:
    virtual KvStatus Reserved10() = 0;
    virtual KvStatus Reserved11() = 0;
    virtual KvStatus Reserved12() = 0;
    virtual KvStatus GetDraggedComponent(int16_t kind, IDataObject* data, KvComponent** out) = 0;   // 13
};

inline void SetWorkbenchButton(KvComponent* workbench, int32_t button, int32_t state) {
    if (workbench) static_cast<Workbench*>(workbench)->SetButton(button, state);
}

inline HWND WorkbenchWindow(KvComponent* workbench) {
    HWND window = nullptr;
    if (workbench) static_cast<Workbench*>(workbench)->GetWindow(&window);
    return window;
}

// The development host's project host (service 5), also registered outside this library:
// only its operation 58 is called here, whose 16-bit answer 0 accepts a relation that the
// FormManager resolved.
#define KV_PROJECT_HOST_RESERVED(n) virtual KvStatus Reserved##n() = 0;
class ProjectHost : public KvComponent {
public:
    KV_PROJECT_HOST_RESERVED(27) KV_PROJECT_HOST_RESERVED(28) KV_PROJECT_HOST_RESERVED(29)
    KV_PROJECT_HOST_RESERVED(30) KV_PROJECT_HOST_RESERVED(31) KV_PROJECT_HOST_RESERVED(32)
    KV_PROJECT_HOST_RESERVED(33) KV_PROJECT_HOST_RESERVED(34) KV_PROJECT_HOST_RESERVED(35)
    KV_PROJECT_HOST_RESERVED(36) KV_PROJECT_HOST_RESERVED(37) KV_PROJECT_HOST_RESERVED(38)
    KV_PROJECT_HOST_RESERVED(39) KV_PROJECT_HOST_RESERVED(40) KV_PROJECT_HOST_RESERVED(41)
    KV_PROJECT_HOST_RESERVED(42) KV_PROJECT_HOST_RESERVED(43) KV_PROJECT_HOST_RESERVED(44)
    KV_PROJECT_HOST_RESERVED(45) KV_PROJECT_HOST_RESERVED(46) KV_PROJECT_HOST_RESERVED(47)
    KV_PROJECT_HOST_RESERVED(48) KV_PROJECT_HOST_RESERVED(49) KV_PROJECT_HOST_RESERVED(50)
    KV_PROJECT_HOST_RESERVED(51) KV_PROJECT_HOST_RESERVED(52) KV_PROJECT_HOST_RESERVED(53)
    KV_PROJECT_HOST_RESERVED(54) KV_PROJECT_HOST_RESERVED(55) KV_PROJECT_HOST_RESERVED(56)
    KV_PROJECT_HOST_RESERVED(57)
    virtual KvStatus AcceptRelation() = 0;   // 58
};
#undef KV_PROJECT_HOST_RESERVED

}  // namespace formcomp
