// The FormManager's tool windows of the development host: the property sheet and the
// script editor, made when the manager starts, told which form to follow, closed for a
// run and brought back after it.
#include "FormManagerImpl.h"
#include "ControlPalette.h"
#include "kv/FormEditor.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv/PropertySheet.h"
#include "kv/ScriptEditor.h"

namespace formcomp {
namespace {

PropertySheet* Sheet(KvComponent* component) { return static_cast<PropertySheet*>(component); }
ScriptEditor* Scripts(KvComponent* component) { return static_cast<ScriptEditor*>(component); }

// A tool-window component of the class, or null when its library makes none.
KvComponent* CreateTool(ProjectCache* cache, const char* className) {
    KvFactory* factory = nullptr;
    KvObject* object = nullptr;
    if (cache->GetFactory(className, &factory) != KvOk || !factory) return nullptr;
    if (factory->CreateInstance(nullptr, &object) != KvOk) object = nullptr;
    return static_cast<KvComponent*>(object);
}

// The form a form editor edits, with a reference; null for no editor.
Form* FormOfEditor(KvComponent* editor) {
    Form* form = nullptr;
    if (editor && static_cast<FormEditor*>(editor)->GetForm(&form) != KvOk) form = nullptr;
    return form;
}

}  // namespace

KvStatus FormManagerImpl::CreateToolWindows(HWND parent) {
    if (hostKind_ != HostWorkbench) return KvOk;
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    if (!propertySheet_ && (propertySheet_ = CreateTool(cache, "PropertySheet")) != nullptr)
        Sheet(propertySheet_)->Open(parent, hostKind_);
    if (!scriptEditor_ && (scriptEditor_ = CreateTool(cache, "ScriptEditor")) != nullptr)
        Scripts(scriptEditor_)->Open(parent, hostKind_);
    return KvOk;
}

KvStatus FormManagerImpl::PropertySheetNotify(intptr_t value, Form* form) {
    if (!propertySheet_) return KvFail;
    return Sheet(propertySheet_)->Update(int16_t(value), form, nullptr);
}

KvStatus FormManagerImpl::ScriptEditorNotify(intptr_t value, Form* form) {
    if (!scriptEditor_) return KvFail;
    return Scripts(scriptEditor_)->Update(int16_t(value), form, nullptr);
}

KvStatus FormManagerImpl::PropertySheetNotifyForEditor(intptr_t value, KvComponent* editor) {
    Form* form = FormOfEditor(editor);
    KvStatus status = PropertySheetNotify(value, form);
    if (form) form->Release();
    return status;
}

KvStatus FormManagerImpl::ScriptEditorNotifyForEditor(intptr_t value, KvComponent* editor) {
    Form* form = FormOfEditor(editor);
    KvStatus status = ScriptEditorNotify(value, form);
    if (form) form->Release();
    return status;
}

KvStatus FormManagerImpl::ToolWindowClosed(int32_t kind) {
    lastToolWindow_ = 3;
    KvComponent* tool = kind == 0 ? scriptEditor_ : kind == 1 ? propertySheet_ : nullptr;
    if (tool && running_) kind == 0 ? Scripts(tool)->WindowClosed() : Sheet(tool)->WindowClosed();
    else if (tool) kind == 0 ? Scripts(tool)->WindowHidden() : Sheet(tool)->WindowHidden();
    return KvOk;
}

KvStatus FormManagerImpl::ToolWindowOpening(int32_t kind) {
    lastToolWindow_ = kind;
    if (hostKind_ != HostWorkbench) return KvFail;
    if (kind == 0 && scriptEditor_) Scripts(scriptEditor_)->WindowOpened();
    if (kind == 1 && propertySheet_) Sheet(propertySheet_)->WindowOpened();
    return KvOk;
}

void FormManagerImpl::SelectToolWindowHelp(LPARAM kind) {
    if (kind == 2 && propertySheet_) Sheet(propertySheet_)->SelectHelp(900210);
    else if (kind == 3 && scriptEditor_) Scripts(scriptEditor_)->SelectHelp(900202);
    else return;
    if (activeRunForm_) activeRunForm_->DesignActivate(0);
}

// A run takes the palette away too: a tool armed on a running form would place nothing.
void FormManagerImpl::SuspendToolWindows() {
    if (palette_) palette_->Show(0);
    if (propertySheet_) Sheet(propertySheet_)->DestroyToolWindow();
    if (scriptEditor_) Scripts(scriptEditor_)->DestroyToolWindow();
}

void FormManagerImpl::FormBackInDesign() {
    if (!toolWindowsAwaitDesign_ || running_) return;
    toolWindowsAwaitDesign_ = false;
    RestoreToolWindows();
}

// After a run that ended in errors the script editor opens on the last form with an error
// (the engine places it on the error); otherwise it comes back as it was.
void FormManagerImpl::RestoreToolWindows() {
    if (palette_) palette_->Show(1);
    if (propertySheet_) Sheet(propertySheet_)->RecreateWindow();
    if (!scriptEditor_) return;
    if (!runErrorKind_) {
        Scripts(scriptEditor_)->RecreateWindow();
        return;
    }
    runErrorKind_ = 0;
    Form* erring = nullptr;
    while (errorForms_.GetCount() > 0) {
        erring = static_cast<Form*>(errorForms_.GetAt(0));
        errorForms_.RemoveAt(0);
        erring->SetShowState(1);
    }
    HWND window = nullptr;
    if (Scripts(scriptEditor_)->GetFrameWindow(&window) == KvOk && window && IsWindow(window)) ::DestroyWindow(window);
    Scripts(scriptEditor_)->Update(1, erring, nullptr);
}

}  // namespace formcomp
