// The interface of the "FormManager" component class: the owner of one forms-engine
// instance, its control modules, its frames and its Language component. Every Form works
// through one; in the development host one is shared by all forms as service 3.
#pragma once
#include "kv/KvComponent.h"
#include <oleidl.h>

class CompDesc;
class Form;

class FormManager : public KvComponent {
public:
    virtual KvStatus Init(HWND parent, int32_t hostKind) = 0;                            // 27
    virtual KvStatus CreateToolWindows(HWND parent) = 0;                                 // 28
    virtual KvStatus ShowFormTools(UINT engineForm) = 0;                                 // 29
    virtual KvStatus PropertySheetNotify(intptr_t value, Form* form) = 0;                // 30
    virtual KvStatus PropertySheetNotifyForEditor(intptr_t value, KvComponent* editor) = 0; // 31
    virtual KvStatus ScriptEditorNotify(intptr_t value, Form* form) = 0;                 // 32
    virtual KvStatus ScriptEditorNotifyForEditor(intptr_t value, KvComponent* editor) = 0; // 33
    virtual KvStatus ShowPalette(int16_t show) = 0;                                      // 34
    virtual KvStatus MovePalette(int16_t x, int16_t y, int16_t width, int16_t height) = 0; // 35
    virtual KvStatus MovePaletteTo(int16_t x, int16_t y) = 0;                            // 36
    virtual KvStatus GetPaletteWindow(HWND* out) = 0;                                    // 37
    virtual KvStatus GetLastToolWindow(int32_t* out) = 0;                                // 38
    virtual KvStatus GetToolWindow(int32_t kind, KvComponent** out) = 0;                 // 39
    virtual KvStatus SetToolWindow(int32_t kind, KvComponent* component) = 0;            // 40
    virtual KvStatus ToolWindowClosed(int32_t kind) = 0;                                 // 41
    virtual KvStatus ToolWindowOpening(int32_t kind) = 0;                                // 42
    virtual KvStatus AddCustomControl(intptr_t unused) = 0;                              // 43
    virtual KvStatus RunForm(Form* form) = 0;                                            // 44
    virtual KvStatus RunEditorForm(KvComponent* editor) = 0;                             // 45
    virtual KvStatus DebugForm(Form* form) = 0;                                          // 46
    virtual KvStatus DebugEditorForm(KvComponent* editor) = 0;                           // 47
    virtual KvStatus EndRun() = 0;                                                       // 48
    virtual KvStatus Reserved49(intptr_t, intptr_t) = 0;                                 // 49
    virtual KvStatus GetEngineInstance(UINT** out) = 0;                                  // 50
    virtual KvStatus GetLanguage(KvComponent** out) = 0;                                 // 51
    virtual KvStatus ResetLanguage() = 0;                                                // 52
    virtual KvStatus CountForms(int16_t* out) = 0;                                       // 53
    virtual KvStatus FormClosed(Form* form) = 0;                                         // 54
    virtual KvStatus GetDesignFrame(HWND* out) = 0;                                      // 55
    virtual KvStatus GetRunFrame(HWND* out) = 0;                                         // 56
    virtual KvStatus SetCompDesc(CompDesc* description) = 0;                             // 57
    virtual KvStatus GetCompDesc(CompDesc** out) = 0;                                    // 58
    virtual KvStatus FindComponentDesc(const char* name, CompDesc** out) = 0;            // 59
    virtual KvStatus RegisterRelatedClasses(intptr_t ignored, CompDesc* description) = 0; // 60
    virtual KvStatus AddRelation(CompDesc* component, KvComponent* project) = 0;         // 61
    virtual KvStatus ShowVariableWindow(int16_t show) = 0;                               // 62
    virtual KvStatus GetRunKind(int32_t* out) = 0;                                       // 63
    virtual KvStatus ResolveRelation(CompDesc* description, CompDesc** out) = 0;         // 64
    virtual KvStatus CreateFormEditor(Form* form, intptr_t a, intptr_t b) = 0;           // 65
    // The project window's commands on whole components (forms, modules, tables) of the
    // projects: through the OLE clipboard and drag and drop, as "OleDataObject" data.
    // Copy (cut 0) or cut (cut 1: taken out of its project once the clipboard holds it).
    virtual KvStatus CopyComponent(CompDesc* description, int16_t cut) = 0;             // 66
    // The clipboard's component added to the project's group, under its own name or, when
    // the project has that name already, the name followed by the smallest free number;
    // the new description with one reference. Nothing is added when the data is refused.
    virtual KvStatus PasteComponent(KvComponent* project, const char* group, CompDesc** out) = 0; // 67
    // Drags the component (DoDragDrop) with the effects allowed; a move takes it out of
    // its project. *effect: what the drop did.
    virtual KvStatus DragComponent(CompDesc* description, uint32_t allowed, uint32_t* effect) = 0; // 68
    // A drop target for the project's window: a dropped component lands in the group.
    virtual KvStatus GetProjectDropTarget(KvComponent* project, const char* group, IDropTarget** out) = 0; // 69
};
