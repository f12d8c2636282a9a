// The development host's workbench object (service 6), registered by a host outside this
// library: its window, and the states of its Run (0), Design (1), Debug (2), palette (5)
// and form-active (6) buttons: 0 disabled, 1 up, 2 down.
#pragma once
#include "kv/KvComponent.h"

namespace formcomp {

class Workbench : public KvComponent {
public:
    virtual KvStatus GetWindow(HWND* out) = 0;                       // 27
    virtual KvStatus SetButton(int32_t button, int32_t state) = 0;   // 28
};

inline void SetWorkbenchButton(KvComponent* workbench, int32_t button, int32_t state) {
    if (workbench) static_cast<Workbench*>(workbench)->SetButton(button, state);
}

inline HWND WorkbenchWindow(KvComponent* workbench) {
    HWND window = nullptr;
    if (workbench) static_cast<Workbench*>(workbench)->GetWindow(&window);
    return window;
}

}  // namespace formcomp
