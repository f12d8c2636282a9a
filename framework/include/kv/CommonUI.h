// The interface of the "CommonUI" component class (kvcommui, service 10): the shared
// dialogs, message boxes and wait cursor every host and component shows through.
#pragma once
#include "kv/KvComponent.h"

class CompDesc;
class Project;

class CommonUI : public KvComponent {
public:
    virtual KvStatus ShowSecurityPreferences(HWND owner, int16_t useOwner) = 0;        // 27
    virtual KvStatus InsertComponent(HWND owner, CompDesc** out, int16_t* outLinkRoot,
                                     Project* project, int16_t withRelations) = 0;     // 28
    virtual KvStatus EditRelations(HWND owner, CompDesc* description) = 0;             // 29
    virtual KvStatus ShowLastError(int16_t unused) = 0;                                // 30
    virtual KvStatus ErrorBox(const char* text) = 0;                                   // 31
    virtual KvStatus MessageBoxFlags(const char* text, const char* caption, int16_t flags) = 0; // 32
    virtual KvStatus ValidateAction(const char* text, const char* caption) = 0;        // 33
    virtual KvStatus MessageBoxPlain(const char* text, const char* caption) = 0;       // 34
    virtual KvStatus SetWaitCursor(int16_t on) = 0;                                    // 35
};
