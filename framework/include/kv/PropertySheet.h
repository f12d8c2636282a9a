// The interface of the "PropertySheet" component class: the development host's owner of
// the forms engine's property window. Open (slot 27) prepares the engine window for a
// parent window; the window follows the active form through Update.
#pragma once
#include "kv/EditorBase.h"

// The platform's headers name their property-sheet function with a macro; the name is
// this class's here.
#ifdef PropertySheet
#undef PropertySheet
#endif

class Form;

// Fired to the component's sinks with {the component}.
inline constexpr int16_t EventPropertyWindowOpened = -9988;
inline constexpr int16_t EventPropertyWindowClosed = -9989;

class PropertySheet : public EditorBase {
public:
    virtual KvStatus Update(int16_t show, Form* form, const char* controlName) = 0;   // 41
    virtual KvStatus GetCurrentForm(Form** out) = 0;                               // 42
    virtual KvStatus SetCurrentForm(Form* form) = 0;                               // 43
    virtual KvStatus WindowOpened() = 0;                                           // 44
    virtual KvStatus WindowClosed() = 0;                                           // 45
    virtual KvStatus Move(int16_t x, int16_t y, int16_t width, int16_t height) = 0; // 46
    virtual KvStatus MoveTo(int16_t x, int16_t y) = 0;                              // 47
    virtual KvStatus WindowHidden() = 0;                                           // 48
    virtual KvStatus Suspend(int16_t restore) = 0;                                 // 49
    virtual KvStatus DestroyToolWindow() = 0;                                      // 50
    virtual KvStatus RecreateWindow() = 0;                                         // 51
};
