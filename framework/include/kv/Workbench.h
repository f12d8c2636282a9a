// The development host's workbench object (service 6, the host window), registered by a
// host outside this system: its window, and the states of its Run (0), Design (1),
// Debug (2), palette (5) and form-active (6) buttons: 0 disabled, 1 up, 2 down.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "kv/KvComponent.h"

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
