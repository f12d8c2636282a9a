// The FormManager's life: the engine instance, the design frame, the Language, the
// control modules and the class hooks.
#include "FormManagerImpl.h"
#include "FormFlags.h"
#include <initializer_list>
#include "kv/HelpObject.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/ProjectCache.h"
#include "kv/ScriptEditor.h"
#include "kv.h"
#include "FormCallbacks.h"
#include "FormImpl.h"
#include "FormLibrary.h"
#include "Workbench.h"
#include "wrappers/ControlClasses.h"
#include "wrappers/Control.h"

namespace formcomp {
namespace {
constexpr UINT kEngineFlags = TRF_EVENTS | TRF_DESIGN | TRF_RUN;
constexpr DWORD kVariableWindowStyle = 0x80CE0000;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX
const char* const kControlModules[] = {"KVCNTRL.KVX", "KVOLECT.KVX"};
}  // namespace

FormManagerImpl::FormManagerImpl() {
    RecordDesktopWindow();
}

KvObject* FormManagerImpl::Environment() const {
    return GetFactory() ? GetFactory()->Environment() : nullptr;
}

void FormManagerImpl::NotifyHostWindow(int32_t button, int32_t state) {
    SetWorkbenchButton(hostWindow_, button, state);
}

KvStatus FormManagerImpl::Init(HWND parent, int32_t hostKind) {
    if (engine_) return KvOk;
    parentWindow_ = parent;
    hostKind_ = hostKind;
    if (!hostWindow_)
        if (auto* cache = static_cast<ProjectCache*>(Environment())) {
            KvObject* object = nullptr;
            if (cache->GetSharedObject(ServiceHostWindow, &object) == KvOk) hostWindow_ = static_cast<KvComponent*>(object);
        }
    KvObject* language = nullptr;
    if (GetFactory() && GetFactory()->CreateComponent("Language", &language) != KvOk) language = nullptr;
    TRCreateEx(&engine_, DesktopWindow(), LibraryModule(), kEngineFlags, 1);
    if (hostKind_ == HostWorkbench) {
        designFrame_ = CreateWindowExA(0, RunModeFrameClass, "Elvane Design Time Frame", kFrameStyle, 0, 0, 0, 0,
                                       parent, nullptr, LibraryModule(), nullptr);
        if (designFrame_) SetWindowLongPtrA(designFrame_, 0, reinterpret_cast<LONG_PTR>(this));
        palette_ = new ControlPalette;
        palette_->Create(this, designFrame_);
        if (hostWindow_) {
            hostWindow_->Connect(EventRunEnded, this, EventRunEnded);
            hostWindow_->Connect(EventDesignActivated, this, -100);
            NotifyHostWindow(5, 1);
        }
        // The variable window a breakpoint opens belongs to the host's window, captioned
        // as the development host shows it.
        TRStyle(engine_, TR_VARIABLEWINDOW, "Variables", kVariableWindowStyle, parent, 23);
    }
    if (language) {
        language_ = static_cast<KvComponent*>(language);
        static_cast<Language*>(language_)->Attach(this, hostKind_);
        // Form modules declare their form and controls as objects, which the Language binds
        // (without it their classes are unknown and no module would compile).
        TRObjectSetFlags(engine_, TRF_DECLAREOBJECTS, TRF_DECLAREOBJECTS);
    }
    // The callback finds this FormManager through attribute 112 from the first message on:
    // the control modules announce their classes while they are registered.
    if (TRAttrSet(engine_, 112, reinterpret_cast<LPARAM>(this)) != 0 || TRAttrSet(engine_, 111, 1) != 0)
        return KvFail;
    TRRegisterCallback(engine_, FormSystemCallback, reinterpret_cast<LPARAM>(this));
    for (const char* module : kControlModules) RegisterControlModule(module);
    CreateToolWindows(designFrame_);
    RestorePalettePosition();
    return KvOk;
}

FormManagerImpl::~FormManagerImpl() {
    if (hostKind_ == HostWorkbench && hostWindow_) {
        hostWindow_->Disconnect(EventRunEnded, this, EventRunEnded);
        hostWindow_->Disconnect(EventDesignActivated, this, -100);
    }
    DropEventProcedures();
    UnregisterAllControlModules();
    // The tool windows keep the place of a window that still stands.
    for (KvComponent** tool : {&propertySheet_, &scriptEditor_}) {
        if (*tool) (*tool)->Release();
        *tool = nullptr;
    }
    // The callback must not reach a manager that is going away.
    if (engine_) TRAttrSet(engine_, 112, 0);
    if (engine_) TRDestroy(engine_);
    delete palette_;
    for (KvComponent** held : {&language_, &scriptEditor_, &propertySheet_})
        if (*held) (*held)->Release();
    if (designFrame_) DestroyWindow(designFrame_);
    if (runFrame_) DestroyWindow(runFrame_);
    if (hostWindow_) hostWindow_->Release();
    if (description_) reinterpret_cast<KvComponent*>(description_)->Release();
    description_ = nullptr;
}

KvStatus FormManagerImpl::RegisterControlModule(const char* fileName) {
    for (int16_t i = 0; i < controlModules_.GetCount(); ++i)
        if (*static_cast<KvString*>(controlModules_.GetAt(i)) == fileName) return KvFail;
    if (TRRegisterModelFile(engine_, fileName) != 0) return KvFail;
    controlModules_.Add(new KvString(fileName));
    return KvOk;
}

KvStatus FormManagerImpl::UnregisterControlModule(const char* fileName) {
    for (int16_t i = 0; i < controlModules_.GetCount(); ++i) {
        auto* name = static_cast<KvString*>(controlModules_.GetAt(i));
        if (*name != fileName) continue;
        if (TRUnRegisterModelFile(engine_, *name) != 0) return KvFail;
        controlModules_.RemoveAt(i);
        delete name;
        return KvOk;
    }
    return KvFail;
}

void FormManagerImpl::UnregisterAllControlModules() {
    for (int16_t n = controlModules_.GetCount(); n > 0; --n)
        UnregisterControlModule(*static_cast<KvString*>(controlModules_.GetAt(0)));
    // Modules the engine would not let go are forgotten here: the instance goes next.
    for (int16_t i = 0; i < controlModules_.GetCount(); ++i) delete static_cast<KvString*>(controlModules_.GetAt(i));
    while (controlModules_.GetCount() > 0) controlModules_.RemoveAt(0);
}

// Every control class reports its property changes and events to the form library, and
// its kind becomes a script class of the Language, described by the kind's wrapper.
KvStatus FormManagerImpl::OnClassRegistered(TRClass* cls) {
    TRSetPropertyCallback(cls, FormPropertyCallback);
    TRSetEventCallback(cls, FormEventCallback);
    if (palette_) palette_->AddClass(cls);
    const char* className = cls->model.className;
    Control* wrapper = nullptr;
    // A class of no wrapper kind is described as a plain control, so that a module that
    // declares its objects still compiles.
    if (!language_ || !className || lstrlenA(className) < 2) return KvOk;
    if (CreateControlComponent(className + 2, &wrapper) != KvOk && CreateControlComponent("Control", &wrapper) != KvOk)
        return KvOk;
    wrapper->SetOwnerForm(hostKind_, nullptr);
    CompDesc* description = nullptr;
    wrapper->GetDescription(&description, 0);
    wrapper->Release();
    if (!description) return KvOk;
    const char* scriptClass = cls->scriptClassName && *cls->scriptClassName ? cls->scriptClassName : className + 2;
    int32_t classType = static_cast<Language*>(language_)->RegisterComponentClass(scriptClass, description, 0);
    description->Release();
    // The engine hands the class's objects to scripts under this class.
    if (classType != 15) TRSetMacroClassHandle(cls, UINT_PTR(uint32_t(classType)));
    return KvOk;
}

KvStatus FormManagerImpl::ShowFormTools(UINT engineForm) {
    ShowPalette(int16_t(engineForm));
    PropertySheetNotify(engineForm, nullptr);
    // A form coming back brings the script editor back as the user left it.
    if (LOWORD(engineForm) && scriptEditor_) static_cast<ScriptEditor*>(scriptEditor_)->Suspend(int16_t(engineForm));
    else ScriptEditorNotify(engineForm, nullptr);
    return KvOk;
}

KvStatus FormManagerImpl::GetLastToolWindow(int32_t* out) {
    *out = lastToolWindow_;
    return KvOk;
}

KvStatus FormManagerImpl::GetToolWindow(int32_t kind, KvComponent** out) {
    KvComponent* tool = kind == 0 ? scriptEditor_ : kind == 1 ? propertySheet_ : nullptr;
    *out = tool;
    if (!tool) return KvFail;
    tool->AddRef();
    return KvOk;
}

void UseHelp(KvFactory* factory, int32_t context, bool show) {
    KvObject* help = nullptr;
    if (!factory || factory->GetService(ServiceHelp, &help) != KvOk || !help) return;
    if (show) static_cast<HelpService*>(help)->ShowHelp(context);
    else static_cast<HelpService*>(help)->SetHelp(context, nullptr);
    help->Release();
}

void FormManagerImpl::DialogHelp(LPARAM dialog, bool show) {
    if (dialog == 1001 || dialog == 1002) UseHelp(GetFactory(), dialog == 1001 ? 900260 : 900350, show);
}

void FormManagerImpl::SelectPaletteHelp() { UseHelp(GetFactory(), 900220, false); }

KvStatus FormManagerImpl::GetEngineInstance(UINT** out) {
    *out = &engine_;
    return KvOk;
}

KvStatus FormManagerImpl::GetLanguage(KvComponent** out) {
    if (!language_) return KvFail;
    language_->AddRef();
    *out = language_;
    return KvOk;
}

KvStatus FormManagerImpl::ResetLanguage() {
    return language_ ? static_cast<Language*>(language_)->Reserved28() : KvFail;
}

int32_t FormManagerImpl::GetLanguageHostKind() {
    int32_t kind = 0;
    if (language_) static_cast<Language*>(language_)->GetHostKind(&kind);
    return kind;
}

KvStatus FormManagerImpl::CountForms(int16_t* out) {
    int16_t count = 0;
    for (UINT form = TRGetFirstForm(engine_); form; form = TRGetNextForm(engine_, form)) ++count;
    *out = count;
    return KvOk;
}

KvStatus FormManagerImpl::FormClosed(Form* form) {
    if (hostKind_ != HostWorkbench) return KvOk;
    for (UINT handle = TRGetFirstForm(engine_); handle; handle = TRGetNextForm(engine_, handle))
        if (FormOfEngineForm(engine_, handle) != form) {
            TRFormAttrSet(engine_, handle, 13, 17);
            return KvOk;
        }
    PropertySheetNotify(0, nullptr);
    ScriptEditorNotify(0, nullptr);
    ShowPalette(0);
    SavePalettePosition();
    activeRunForm_ = runForm_ = nullptr;
    running_ = 0;
    if (hostWindow_) {
        HWND window = WorkbenchWindow(hostWindow_);
        NotifyHostWindow(6, 0);
        if (window) SetFocus(window);
    }
    return KvOk;
}

KvStatus FormManagerImpl::GetDesignFrame(HWND* out) {
    *out = designFrame_;
    return KvOk;
}

KvStatus FormManagerImpl::GetRunFrame(HWND* out) {
    *out = runFrame_;
    return KvOk;
}

KvStatus FormManagerImpl::ShowVariableWindow(int16_t show) {
    TRAttrSet(engine_, 102, show ? 0 : 1);
    return KvOk;
}

KvStatus FormManagerImpl::GetRunKind(int32_t* out) {
    *out = runKind_;
    return KvOk;
}

LRESULT CALLBACK RunModeFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* manager = reinterpret_cast<FormManagerImpl*>(GetWindowLongPtrA(window, 0));
    if (message == RunFrameEnded && manager) {
        manager->RunEnded();
        return 0;
    }
    if (message == WM_SETFOCUS && manager) {
        HWND target = nullptr;
        if (Form* active = manager->ActiveRunForm()) active->GetFrameWindow(&target);
        if (!target) target = GetParent(window);
        if (target && IsWindow(target)) {
            SetFocus(target);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace formcomp
