// The Form component: one engine form, its frame window, its FormManager and its state
// in the component description.
#pragma once
#include "kv/Form.h"
#include "kv/FormManager.h"
#include "kv/CompDesc.h"
#include "kv.h"
#include "FrameWindow.h"
#include "FormDropTarget.h"

class Collection;
class Method;

namespace formcomp {

class Control;
class FormContainerObject;
struct ScriptModule;

class FormImpl : public Form, public DropReceiver {
public:
    explicit FormImpl(KvObject* outer);
    ~FormImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;  // 14

    KvStatus Open(int32_t mode, intptr_t parentForm) override;
    KvStatus Close() override;
    KvStatus ShowIn(HWND window) override;
    KvStatus Hide() override;
    KvStatus Render(HDC dc, const RECT* bounds) override;
    KvStatus GetDesignSize(RECT* out) override;
    KvStatus SetFrameRect(const RECT* bounds) override;
    KvStatus GetMember(const char* name, void** out) override;
    KvStatus GetChildDescription(const char* name, KvComponent** out) override;
    KvStatus GetComponentDesc(CompDesc** out) override;
    KvStatus Load(HWND parent, int32_t mode) override;
    KvStatus SetParent(HWND window) override;
    KvStatus GetFrameWindow(HWND* out) override;
    KvStatus SetShowState(int16_t show) override;
    KvStatus SelectHelp(int32_t context) override;
    KvStatus Attach(CompDesc* description, KvComponent* projectDesc) override;
    KvStatus TranslateAccelerator(MSG* message) override;
    KvStatus Save(uint32_t flags) override;
    KvStatus Reserved45() override { return KvOk; }
    KvStatus SetComponentDesc(CompDesc* description) override;
    KvStatus SetControlProperty(const char* control, KvComponent* attribute) override;
    KvStatus Reserved48() override { return KvOk; }
    KvStatus AddControl(int16_t classIndex) override;
    KvStatus Reserved50() override { return KvOk; }
    KvStatus Run(int16_t show, HWND parent) override;
    KvStatus Debug(HWND parent) override;
    KvStatus StopRun(int16_t ignored) override;
    KvStatus DebugAsCopy(int16_t ignored) override;
    KvStatus ResumeScript1() override { return Resume(15); }
    KvStatus ResumeScript4() override { return Resume(41); }
    KvStatus ResumeScript2() override { return Resume(16); }
    KvStatus DesignActivate(int16_t selectHelp) override;
    KvStatus OnScriptError() override;
    KvStatus GetEngineInstanceRef(UINT** out) override;
    KvStatus GetFormHandleRef(UINT** out) override;
    KvStatus CreateFromParent(HWND hostWindow, HWND designParent, CompDesc* description, KvComponent* projectDesc,
                              int32_t mode, FormManager* manager) override;
    KvStatus RecompileAndRun() override;
    KvStatus Compile(int32_t flags) override;

    // The script bridge (FormScriptBridge.cpp): the form's procedures as methods of its
    // description from index 7 on, and a call of one with component values; the result
    // is the caller's holder itself, as every Invoke takes it.
    KvStatus EnumerateScriptProcs();
    KvStatus CallScriptEventProc(int16_t methodIndex, KvPtrList* arguments, void* resultHolder);

    // The designer's helpers (FormDesignTools.cpp, GridSettingsDialog.cpp): the grid
    // (form attributes 5 to 8), its dialog owned by the workbench window, and the form
    // made active or inactive for the development host.
    KvStatus GetGrid(int16_t* width, int16_t* height, int16_t* snap, int16_t* show);
    KvStatus SetGrid(UINT attribute, int16_t value);
    KvStatus GridHelp(int16_t kind);
    KvStatus OpenGridSettings();
    KvStatus SetActive(int16_t flag);
    HWND WorkbenchWindowOf() const;
    // The design surface's drop target (FormSurfaceDrop.cpp), made with the engine form
    // in the development host and revoked when the engine form goes.
    void RegisterSurfaceDrop();
    void RevokeSurfaceDrop();
    bool CanTakeData(IDataObject* data, int kind) override;
    bool IsDraggingOwnComponent() override;
    bool AddOleControl(IDataObject* data, int16_t link, int x, int y) override;
    // Moves a control dropped at a screen point into the objects there that take it; true
    // when one did.
    bool DropIntoContainer(HCTL control, int x, int y);

    // Called by the frame window.
    KvStatus CreateEngineForm(DWORD style, HWND frameWindow);
    void OnFrameSized(int x, int y, int width, int height);
    void OnRunMenuChanged();
    KvStatus RememberFrameRect();
    int CloseEngineForm(int16_t force);
    KvStatus FireFormEvent(const char* eventName);
    // Fires the form's Unload while it runs, once for each close (see unloadFired_).
    void FireUnload();
    KvStatus FireLoadAndPostActivate();
    KvStatus NotifyMinimized();
    KvStatus ActivateDesignTools(int16_t flag);
    KvStatus GetFormManager(FormManager** out);
    void SetParentWindow(HWND window);
    void GetSavedFrameRect(RECT* out);
    KvStatus EndModalQuietly() { return EndModal(0); }
    HWND SurfaceWindow() const;

    // Called by the engine callbacks.
    KvStatus OnPropertyChanged(const char* name, LPARAM value);
    void OnControlEvent(HCTL control, UINT eventIndex, void** parameters);
    void OnModeChanged(UINT oldMode, uint32_t newRunState);
    KvStatus GetFrameRect(RECT* out);
    KvStatus AddControlComponent(HCTL object);
    KvStatus RemoveControlComponent(HCTL object);
    KvStatus OnControlRenamed(HCTL object, const char* name);
    KvStatus SetFrameText(const char* text);
    KvStatus SetModified(int16_t flag);
    // The form's scripts or declarations changed: the next run compiles them again.
    void ForgetCompiledModule();
    KvStatus RequestUnload();
    KvStatus OnEngineFormClosing();
    KvStatus StartFromDesign();
    KvStatus ShowModalForForm(UINT formHandle);
    KvStatus ShowModal(Form* owner);
    int ConfirmScriptEdit();
    void RefreshHostWindowService();
    int MessageBox(const char* text, const char* caption, UINT style);
    KvStatus ReportOleControlError(const char* text);
    // The script names of the form (FormScriptNames.cpp): a name bound to its script
    // object (0 bound, 1 not), and the script class the form's module is compiled under.
    LPARAM BindScriptName(const char* name, void** object, UINT_PTR* classWord);
    void GetScriptClass(UINT_PTR* out);

    // The form as OLE container (FormContainer.cpp): its container object, made on the
    // first request and handed out with a reference, and its OLE container controls in
    // control order.
    KvStatus GetContainerObject(IUnknown** out);
    HCTL FindFirstOleControl();
    HCTL FindNextOleControl(HCTL after);
    static bool IsOleControl(HCTL control);
    HCTL FindControlByName(const char* name);

    // Fields other parts of the library read.
    CompDesc* Description() const { return description_; }
    FormManager* Manager() const { return formManager_; }
    uint32_t RunState() const { return runState_; }
    int32_t OpenMode() const { return openMode_; }
    UINT EngineInstance() const { return engineInstance_; }
    UINT EngineForm() const { return engineForm_; }
    int16_t Modified() const { return modified_; }
    // While the engine reads the stored form for an open whose caller reports a failure.
    bool ReadingStoredForm() const { return readingStoredForm_; }
    // Records, for the open's caller, that the stored form cannot be read.
    void ReportUnreadableForm();

private:
    friend class FormState;

    // Frames (FormFrames.cpp).
    KvStatus CreateFrameAndForm(HWND parent);
    KvStatus CreateFrame(HWND parent, uint32_t kind, DWORD style);
    KvStatus Reframe(uint32_t borderStyle, DWORD windowStyle, int16_t flag, HWND parent);
    void DestroyFrame();
    void DeleteEngineFormAndFrame();
    KvStatus MoveFrame(int x, int y, int width, int height);
    KvStatus SetFrameEdge(int which, int value);
    void BackToDesignFrame();
    // StopRun's switch of the engine form back to design (the form holds itself meanwhile).
    KvStatus SwitchBackToDesign();
    bool IsNameOpen();

    // Control components (FormControls.cpp).
    Control* WrapperOfControl(HCTL object);
    void DropControlComponent(int16_t index);
    void DropAllControlComponents();

    // State (FormState.cpp).
    KvStatus LoadStoredState();
    KvStatus ReadStoredForm();
    KvStatus SyncFromDescription();
    KvStatus ApplyAttribute(int16_t index);
    KvStatus ApplyFormProperty(const char* name, LPARAM value);
    KvStatus WriteAttribute(const char* name, const void* value);
    void WriteFrameRectAttributes();
    void UpgradeOldDescription();
    void UpgradeDescription();
    void TrimChildDescriptions();
    void SetCaptionText(const char* text);
    void StoreCaption(const char* text);
    bool HasStoredState();
    bool FormObjectHasProperty(const char* name);
    void SetFormObjectProperty(const char* name, LPARAM value);

    // Run states (FormRun.cpp).
    KvStatus AttachFormManager(HWND parent);
    KvStatus SwitchEngineMode(uint32_t kind);
    KvStatus Resume(LPARAM command);
    KvStatus EndModal(int16_t fireUnload);
    KvStatus EndModalDialog(int16_t fireUnload);
    int CloseEngineFormSteps(int16_t force);
    void UnloadRunForms();
    void SetWorkbenchButtons(uint32_t state);
    void SetWorkbenchButton(int32_t button, int32_t state);
    void RestoreDesignFrameAfterFailure();
    KvStatus InvokeMethod(int16_t member, KvPtrList* params, void* result);
    KvStatus InvokeGetProperty(KvPtrList* params, void* result);
    KvStatus InvokeSetProperty(KvPtrList* params);
    KvStatus InvokeFormProperty(int16_t member, int16_t kind, KvPtrList* params, void* result);
    int NamedProperty(KvPtrList* names, int count, HCTL* found, int32_t* type);
    struct NamedTarget;
    bool FindNamedTarget(const char* controlName, const char* property, NamedTarget* target);
    KvStatus GetControlPropertyByName(KvPtrList* names, void* result);
    KvStatus SetControlPropertyByName(KvPtrList* names);
    KvObject* Environment() const;

    // Script bridge (FormScriptBridge.cpp).
    void PublishScriptProc(void* basic, uint32_t module, uint16_t number, const char* name);
    void AddScriptParameter(Method* method, uint32_t type, const char* name);
    KvStatus RunScriptProc(Method* method, const ScriptModule& module, uint16_t procedure, int16_t count,
                           KvPtrList* arguments, void* resultHolder, void* thread);
    bool CallOnThread(const ScriptModule& module, uint16_t procedure, uintptr_t* vector, void* thread);

    KvObject* outer_;
    uint32_t borderStyle_ = 0;
    DWORD frameStyle_ = 0;
    uint32_t windowState_ = 0;
    int16_t enabled_ = 1;
    uint32_t frameBorderStyle_ = 0;
    DWORD frameWindowStyle_ = 0;
    uint32_t runWindowState_ = 0;
    int16_t runEnabled_ = 0;
    uint32_t runState_ = RunStateNone;
    int32_t openMode_ = HostWorkbench;
    UINT engineInstance_ = 0;
    int16_t showState_ = 0;
    int16_t modified_ = 0;
    int16_t engineFormDeleted_ = 0;
    int16_t isNewForm_ = 0;
    bool readingStoredForm_ = false;
    int16_t hostWasVisible_ = 0;
    UINT engineForm_ = 0;
    // Outside the workbench, the engine form whose module the last compile built and that
    // nothing changed since (0: none): showing the form after its open loads that module
    // instead of compiling the same scripts again.
    UINT compiledFor_ = 0;
    HCTL formControl_ = nullptr;
    KvComponent* projectDesc_ = nullptr;
    KvComponent* hostWindowService_ = nullptr;
    FormManager* formManager_ = nullptr;
    Collection* controls_ = nullptr;
    FormFrameWindow* frame_ = nullptr;
    FormFrameWindow* savedFrame_ = nullptr;
    HWND savedFrameWindow_ = nullptr;
    int16_t modal_ = 0;
    int16_t scriptCalls_ = 0;           // procedures of this form running through the bridge
    HWND parentWindow_ = nullptr;
    HWND frameWindow_ = nullptr;
    HWND designParent_ = nullptr;
    HWND hostWindow_ = nullptr;
    RECT frameRect_ = {};
    char frameCaption_[128] = "";
    int16_t embedded_ = 0;
    int16_t openedByParent_ = 0;   // opened from another form (a script's Show), not as a run's root
    // While the form switches back to design its module is unloaded, and releasing the
    // module's objects may close this very form: the close waits for the switch to end.
    int16_t switchingToDesign_ = 0;
    int16_t closeAfterSwitch_ = 0;
    // Unload has fired for the close under way: a close that fires it before it ends the
    // run (which unloads the module) does not fire it again on its way out. Cleared when
    // CloseEngineForm returns and when a run starts, so a close that was refused fires it
    // again next time.
    int16_t unloadFired_ = 0;
    KvString lastEventName_;
    int16_t askBeforeScriptEdit_ = 1;
    int16_t helpConnected_ = 0;
    FormContainerObject* containerObject_ = nullptr;   // one reference, the form's
    FormDropTarget* surfaceDropTarget_ = nullptr;
    HWND dropSurface_ = nullptr;
};

// The Form stored in an engine form (form attribute 39), or null.
FormImpl* FormOfEngineForm(UINT instance, UINT form);

}  // namespace formcomp
