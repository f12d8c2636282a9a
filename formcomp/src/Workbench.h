// The form library's use of the development host's workbench (service 6) and project
// host (service 5).
#pragma once
#include "kv/KvComponent.h"
#include "kv/ProjectHost.h"
#include "kv/Workbench.h"

namespace formcomp {

using ::Workbench;
using ::WorkbenchDrag;

inline void SetWorkbenchButton(KvComponent* workbench, int32_t button, int32_t state) {
    if (workbench) static_cast<Workbench*>(workbench)->SetButton(button, state);
}

inline HWND WorkbenchWindow(KvComponent* workbench) {
    HWND window = nullptr;
    if (workbench) static_cast<Workbench*>(workbench)->GetWindow(&window);
    return window;
}

}  // namespace formcomp
