// The interface of the "ScriptEditor" component class: the development host's owner of
// the forms engine's script editor window, with the editor's find and replace dialogs and
// its breakpoint key. Open (slot 27) prepares the engine window for a parent window; the
// window follows the active form through Update.
#pragma once
#include "kv/EditorBase.h"

class Form;

// Fired to the component's sinks with {the component}.
inline constexpr int16_t EventScriptWindowOpened = -9991;
inline constexpr int16_t EventScriptWindowClosed = -9992;

class ScriptEditor : public EditorBase {
public:
    virtual KvStatus Update(int16_t show, Form* form, const char* unused) = 0;      // 41
    virtual KvStatus GetCurrentForm(Form** out) = 0;                               // 42
    virtual KvStatus SetCurrentForm(Form* form) = 0;                               // 43
    virtual KvStatus ShowFind() = 0;                                               // 44
    virtual KvStatus ShowReplace() = 0;                                            // 45
    virtual KvStatus WindowOpened() = 0;                                           // 46
    virtual KvStatus WindowClosed() = 0;                                           // 47
    virtual KvStatus Move(int16_t x, int16_t y, int16_t width, int16_t height) = 0; // 48
    virtual KvStatus MoveTo(int16_t x, int16_t y) = 0;                              // 49
    virtual KvStatus WindowHidden() = 0;                                           // 50
    virtual KvStatus Suspend(int16_t restore) = 0;                                 // 51
    virtual KvStatus DestroyToolWindow() = 0;                                      // 52
    virtual KvStatus RecreateWindow() = 0;                                         // 53
    virtual KvStatus ToggleBreakpoint() = 0;                                       // 54
};
