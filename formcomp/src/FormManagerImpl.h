// The FormManager component: one forms-engine instance with its control modules, the
// design and run frames of the development host, the Language component, and the
// bookkeeping of a run (forms shown, run errors, running event procedures).
#pragma once
#include "kv/FormManager.h"
#include "kv.h"
#include "kv/Form.h"
#include "kv/CompDesc.h"
#include "ControlPalette.h"

namespace formcomp {

// Makes a help context current (show false) or shows it.
void UseHelp(KvFactory* factory, int32_t context, bool show);

class FormManagerImpl : public FormManager, public PaletteOwner {
public:
    FormManagerImpl();
    ~FormManagerImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;  // 14

    KvStatus Init(HWND parent, int32_t hostKind) override;
    KvStatus CreateToolWindows(HWND parent) override;
    KvStatus ShowFormTools(UINT engineForm) override;
    KvStatus PropertySheetNotify(intptr_t value, Form* form) override;
    KvStatus PropertySheetNotifyForEditor(intptr_t value, KvComponent* editor) override;
    KvStatus ScriptEditorNotify(intptr_t value, Form* form) override;
    KvStatus ScriptEditorNotifyForEditor(intptr_t value, KvComponent* editor) override;
    KvStatus ShowPalette(int16_t show) override;
    KvStatus MovePalette(int16_t x, int16_t y, int16_t width, int16_t height) override;
    KvStatus MovePaletteTo(int16_t x, int16_t y) override;
    KvStatus GetPaletteWindow(HWND* out) override;
    KvStatus GetLastToolWindow(int32_t* out) override;
    KvStatus GetToolWindow(int32_t kind, KvComponent** out) override;
    KvStatus SetToolWindow(int32_t, KvComponent*) override { return KvFail; }
    KvStatus ToolWindowClosed(int32_t kind) override;
    KvStatus ToolWindowOpening(int32_t kind) override;
    KvStatus AddCustomControl(intptr_t) override;
    KvStatus RunForm(Form* form) override;
    KvStatus RunEditorForm(KvComponent* editor) override;
    KvStatus DebugForm(Form* form) override;
    KvStatus DebugEditorForm(KvComponent* editor) override;
    KvStatus EndRun() override;
    KvStatus Reserved49(intptr_t, intptr_t) override { return KvOk; }
    KvStatus GetEngineInstance(UINT** out) override;
    KvStatus GetLanguage(KvComponent** out) override;
    KvStatus ResetLanguage() override;
    KvStatus CountForms(int16_t* out) override;
    KvStatus FormClosed(Form* form) override;
    KvStatus GetDesignFrame(HWND* out) override;
    KvStatus GetRunFrame(HWND* out) override;
    KvStatus SetCompDesc(CompDesc* description) override;
    KvStatus GetCompDesc(CompDesc** out) override;
    KvStatus FindComponentDesc(const char* name, CompDesc** out) override;
    KvStatus RegisterRelatedClasses(intptr_t ignored, CompDesc* description) override;
    KvStatus AddRelation(CompDesc* component, KvComponent* project) override;
    KvStatus ShowVariableWindow(int16_t show) override;
    KvStatus GetRunKind(int32_t* out) override;
    KvStatus ResolveRelation(CompDesc* description, CompDesc** out) override;
    KvStatus CreateFormEditor(Form* form, intptr_t a, intptr_t b) override;
    KvStatus CopyComponent(CompDesc* description, int16_t cut) override;
    KvStatus PasteComponent(KvComponent* project, const char* group, CompDesc** out) override;
    KvStatus DragComponent(CompDesc* description, uint32_t allowed, uint32_t* effect) override;
    KvStatus GetProjectDropTarget(KvComponent* project, const char* group, IDropTarget** out) override;

    // Reached from the engine callback and the frame windows.
    KvStatus RegisterControlModule(const char* fileName);
    KvStatus UnregisterControlModule(const char* fileName);
    void UnregisterAllControlModules();
    KvStatus OnClassRegistered(TRClass* cls);
    // The palette (FormManagerPalette.cpp): a class of an unregistered module loses its button;
    // the buttons show no armed tool once an object was placed or the selection changed.
    int OnClassUnregistered(TRClass* cls);
    void ResetPaletteTools();
    void ArmActiveFormTool(const char* className) override;
    void PaletteClosed() override;
    void SelectPaletteHelp() override;
    // The palette's place, kept in kv.ini between sessions of the development host.
    void RestorePalettePosition();
    void SavePalettePosition();
    int16_t IsRunning() const { return running_; }
    Form* ActiveRunForm() const { return activeRunForm_; }
    void SetActiveRunForm(Form* form) { activeRunForm_ = form; }
    KvStatus RunEnded();
    LPARAM OnRunError(UINT engineForm, int32_t kind, int16_t count);
    LPARAM ShowRunError(UINT engineForm, const char* text);
    KvStatus ReportRunErrorOnModeSwitch();
    int32_t HostKindOf() const { return hostKind_; }
    int32_t GetLanguageHostKind();
    // Help for the engine's find (1001) and replace (1002) dialogs: shown, or only made
    // the current context.
    void DialogHelp(LPARAM dialog, bool show);
    // The tool window that became active (2 property window, 3 script editor) makes its
    // help context the current one.
    void SelectToolWindowHelp(LPARAM kind);
    void EventProcStarting(UINT engineForm, const char* objectName, const char* eventName);
    void EventProcEnded(UINT engineForm, const char* objectName, const char* eventName);

    // The relation tree of descriptions (FormManagerDescriptions.cpp).
    static KvStatus FindInDescriptionTree(const char* name, CompDesc* description, CompDesc** out);
    bool FindEngineFormByName(const char* name) const;

    // The tool windows' side of a run (FormManagerToolWindows.cpp): closed while it
    // runs, back where they were when it ends.
    void SuspendToolWindows();
    void RestoreToolWindows();
    // A form of the run is back in design: tool windows a run ended at a stop of the
    // debugger left closed come back now.
    void FormBackInDesign();

private:
    int16_t BeginRun(Form* form);
    void FinishRunStart(KvStatus result);
    KvObject* Environment() const;
    void NotifyHostWindow(int32_t button, int32_t state);
    static bool ListHas(const KvPtrList& list, const void* item);
    static void ListRemove(KvPtrList& list, const void* item);
    void DropEventProcedures();

    ControlPalette* palette_ = nullptr;  // development host only
    KvComponent* language_ = nullptr;
    KvComponent* scriptEditor_ = nullptr;
    KvComponent* propertySheet_ = nullptr;
    KvComponent* hostWindow_ = nullptr;
    UINT engine_ = 0;
    int32_t hostKind_ = 0;
    int32_t runKind_ = 1;
    int16_t running_ = 0;
    Form* errorForm_ = nullptr;
    Form* runForm_ = nullptr;
    Form* activeRunForm_ = nullptr;
    KvPtrList controlModules_;          // owned KvString copies
    int32_t lastToolWindow_ = 0;
    int32_t runErrorKind_ = 0;
    bool toolWindowsAwaitDesign_ = false;   // the run ended at a stop; its form is not in design yet
    HWND runFrame_ = nullptr;
    HWND designFrame_ = nullptr;
    HWND parentWindow_ = nullptr;
    int16_t stopping_ = 0;
    int16_t stopRefused_ = 0;
    KvPtrList visibleForms_;
    KvPtrList errorForms_;
    KvPtrList eventProcedures_;         // ScriptHaltRequest, one reference each
    KvPtrList formsAtRunStart_;         // engine form handles, as pointer-sized values
};

}  // namespace formcomp
