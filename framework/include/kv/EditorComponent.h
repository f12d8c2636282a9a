// The editor protocol shared by the design-time editors of the development host (the
// FormEditor and the tool-window components): fourteen operations after the component
// base, in this order. Classes that do not need an operation answer it with a fixed
// status.
#pragma once
#include "kv/KvComponent.h"

class EditorComponent : public KvComponent {
public:
    virtual KvStatus Open(HWND parent, intptr_t value) = 0;                   // 27
    virtual KvStatus SetParent(HWND window) = 0;                              // 28
    virtual KvStatus GetWindow(HWND* out) = 0;                                // 29
    virtual KvStatus Show(int16_t state) = 0;                                 // 30
    virtual KvStatus SelectHelp(int32_t context) = 0;                         // 31
    virtual KvStatus OpenDescription(intptr_t a, intptr_t b) = 0;             // 32
    virtual KvStatus TranslateAccelerator(MSG* message) = 0;                  // 33
    virtual KvStatus SaveEditor(intptr_t value) = 0;                          // 34
    virtual KvStatus EditorReserved35() = 0;                                  // 35
    virtual KvStatus Command(intptr_t command) = 0;                           // 36
    virtual KvStatus EditorReserved37() = 0;                                  // 37
    virtual KvStatus EditorReserved38(intptr_t value) = 0;                    // 38
    virtual KvStatus EditorReserved39() = 0;                                  // 39
    virtual KvStatus Print(intptr_t value) = 0;                               // 40
};
