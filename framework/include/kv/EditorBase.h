// The editor components of the form library (the form editor, the property sheet and the
// script editor) share these operations: a development host opens an editor on a form or
// a description, shows it and drives it through its numbered command table.
#pragma once
#include "kv/KvComponent.h"

class CompDesc;

class EditorBase : public KvComponent {
public:
    virtual KvStatus Open(HWND parent, int32_t mode) = 0;                                // 27
    virtual KvStatus SetParent(HWND window) = 0;                                         // 28
    virtual KvStatus GetFrameWindow(HWND* out) = 0;                                      // 29
    virtual KvStatus SetShowState(int16_t show) = 0;                                     // 30
    virtual KvStatus SelectHelp(int32_t context) = 0;                                    // 31
    virtual KvStatus OpenDescription(CompDesc* description, KvComponent* projectDesc) = 0; // 32
    virtual KvStatus TranslateAccelerator(MSG* message) = 0;                             // 33
    virtual KvStatus Save(uint32_t flags) = 0;                                           // 34
    virtual KvStatus Reserved35() = 0;                                                   // 35
    virtual KvStatus ExecuteCommand(int32_t command) = 0;                                // 36
    virtual KvStatus Reserved37() = 0;                                                   // 37
    virtual KvStatus Reserved38(intptr_t value) = 0;                                     // 38
    virtual KvStatus Reserved39() = 0;                                                   // 39
    virtual KvStatus Print(KvPtrList* list) = 0;                                         // 40
    using KvComponent::Save;
};
