// The interface of the "Form" component class: one form of the forms engine as a
// component. Slots 27 to 34 are the visual protocol an Instance forwards; the run-time
// slots switch the engine form between design, debugging and running.
#pragma once
#include "kv/KvComponent.h"
#include "kv/HelpObject.h"
#include "kv/Instance.h"

class CompDesc;
class FormManager;

// Component events of forms and their managers.
enum FormEvent : int16_t {
    EventFormShown = -9980,
    EventFormHidden = -9981,          // {form, flag}: flag 1 asks to unload; non-zero refuses
    EventRunEnded = -9993,            // a FormManager's run failed or its last form closed
    EventComponentClosing = -9995,
    EventFormMinimized = -9997,
    EventDesignActivated = -9998,
};

// Run states of a form: no engine form yet, design, debugging, running.
enum FormRunState : uint32_t { RunStateNone = 0, RunStateDesign = 1, RunStateDebug = 2, RunStateRunning = 3 };

// The form's own methods, by member number of Invoke with kind 0; script procedures follow.
enum FormMethod : int16_t {
    FormShow = 0, FormHide = 1, FormMove = 2, FormRefresh = 3, FormSetFocus = 4, FormGetProperty = 5,
    FormSetProperty = 6, FormFirstScriptMethod = 7,
};

// Save flag: keep the script source in the form file.
inline constexpr uint32_t FormSaveSource = 0x8000;

class Form : public KvComponent {
public:
    Form() { ServeVisualProtocol(); }
    virtual KvStatus Open(int32_t mode, intptr_t parentForm) = 0;                        // 27
    virtual KvStatus Close() = 0;                                                        // 28
    virtual KvStatus ShowIn(HWND window) = 0;                                            // 29
    virtual KvStatus Hide() = 0;                                                         // 30
    virtual KvStatus Render(HDC dc, const RECT* bounds) = 0;                             // 31
    virtual KvStatus GetDesignSize(RECT* out) = 0;                                       // 32
    virtual KvStatus SetFrameRect(const RECT* bounds) = 0;                               // 33
    virtual KvStatus GetMember(const char* name, void** out) = 0;                        // 34
    virtual KvStatus GetChildDescription(const char* name, KvComponent** out) = 0;       // 35
    virtual KvStatus GetComponentDesc(CompDesc** out) = 0;                               // 36
    virtual KvStatus Load(HWND parent, int32_t mode) = 0;                                // 37
    virtual KvStatus SetParent(HWND window) = 0;                                         // 38
    virtual KvStatus GetFrameWindow(HWND* out) = 0;                                      // 39
    virtual KvStatus SetShowState(int16_t show) = 0;                                     // 40
    virtual KvStatus SelectHelp(int32_t context) = 0;                                    // 41
    virtual KvStatus Attach(CompDesc* description, KvComponent* projectDesc) = 0;        // 42
    virtual KvStatus TranslateAccelerator(MSG* message) = 0;                             // 43
    virtual KvStatus Save(uint32_t flags) = 0;                                           // 44
    virtual KvStatus Reserved45() = 0;                                                   // 45
    virtual KvStatus SetComponentDesc(CompDesc* description) = 0;                        // 46
    virtual KvStatus SetControlProperty(const char* control, KvComponent* attribute) = 0; // 47
    virtual KvStatus Reserved48() = 0;                                                   // 48
    virtual KvStatus AddControl(int16_t classIndex) = 0;                                 // 49
    virtual KvStatus Reserved50() = 0;                                                   // 50
    virtual KvStatus Run(int16_t show, HWND parent) = 0;                                 // 51
    virtual KvStatus Debug(HWND parent) = 0;                                             // 52
    virtual KvStatus StopRun(int16_t ignored) = 0;                                       // 53
    virtual KvStatus DebugAsCopy(int16_t ignored) = 0;                                   // 54
    virtual KvStatus ResumeScript1() = 0;                                                // 55
    virtual KvStatus ResumeScript4() = 0;                                                // 56
    virtual KvStatus ResumeScript2() = 0;                                                // 57
    virtual KvStatus DesignActivate(int16_t selectHelp) = 0;                             // 58
    virtual KvStatus OnScriptError() = 0;                                                // 59
    virtual KvStatus GetEngineInstanceRef(UINT** out) = 0;                               // 60
    virtual KvStatus GetFormHandleRef(UINT** out) = 0;                                   // 61
    virtual KvStatus CreateFromParent(HWND hostWindow, HWND designParent, CompDesc* description,
                                      KvComponent* projectDesc, int32_t mode, FormManager* manager) = 0; // 62
    virtual KvStatus RecompileAndRun() = 0;                                              // 63
    virtual KvStatus Compile(int32_t flags) = 0;                                         // 64
};
