// The development host's workbench object (service 6, the host window), registered by a
// host outside this system: its window, and the states of its Run (0), Design (1),
// Debug (2), palette (5) and form-active (6) buttons: 0 disabled, 1 up, 2 down.
#pragma once
#include <windows.h>
#include "kv/KvComponent.h"

class Workbench : public KvComponent {
public:
    virtual KvStatus GetWindow(HWND* out) = 0;                       // 27
    virtual KvStatus SetButton(int32_t button, int32_t state) = 0;   // 28
};
