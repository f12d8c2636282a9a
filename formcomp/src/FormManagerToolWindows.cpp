// The FormManager's tool windows of the development host: the property sheet (and the
// script editor once its component exists), made when the manager starts, told which
// form to follow, closed for a run and brought back after it.
#include "FormManagerImpl.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv/PropertySheet.h"

namespace formcomp {
namespace {

PropertySheet* Sheet(KvComponent* component) { return static_cast<PropertySheet*>(component); }

// A tool-window component of the class, or null when its library makes none.
KvComponent* CreateTool(ProjectCache* cache, const char* className) {
    KvFactory* factory = nullptr;
    KvObject* object = nullptr;
    if (cache->GetFactory(className, &factory) != KvOk || !factory) return nullptr;
    if (factory->CreateInstance(nullptr, &object) != KvOk) object = nullptr;
    return static_cast<KvComponent*>(object);
}

}  // namespace

KvStatus FormManagerImpl::CreateToolWindows(HWND parent) {
    if (hostKind_ != HostWorkbench) return KvOk;
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    if (!propertySheet_ && (propertySheet_ = CreateTool(cache, "PropertySheet")) != nullptr)
        Sheet(propertySheet_)->Open(parent, hostKind_);
    return KvOk;
}

KvStatus FormManagerImpl::PropertySheetNotify(intptr_t value, Form* form) {
    if (!propertySheet_) return KvFail;
    return Sheet(propertySheet_)->Update(int16_t(value), form, nullptr);
}

KvStatus FormManagerImpl::ToolWindowClosed(int32_t kind) {
    lastToolWindow_ = 3;
    if (kind == 1 && propertySheet_) {
        if (running_) Sheet(propertySheet_)->WindowClosed();
        else Sheet(propertySheet_)->WindowHidden();
    }
    return KvOk;
}

KvStatus FormManagerImpl::ToolWindowOpening(int32_t kind) {
    lastToolWindow_ = kind;
    if (hostKind_ != HostWorkbench) return KvFail;
    if (kind == 1 && propertySheet_) Sheet(propertySheet_)->WindowOpened();
    return KvOk;
}

void FormManagerImpl::SelectToolWindowHelp(LPARAM kind) {
    if (kind == 2 && propertySheet_) Sheet(propertySheet_)->SelectHelp(900210);
    else if (kind == 3 && scriptEditor_) UseHelp(GetFactory(), 900202, false);
    else return;
    if (activeRunForm_) activeRunForm_->DesignActivate(0);
}

void FormManagerImpl::SuspendToolWindows() {
    if (propertySheet_) Sheet(propertySheet_)->DestroyToolWindow();
}

void FormManagerImpl::RestoreToolWindows() {
    if (propertySheet_) Sheet(propertySheet_)->RecreateWindow();
}

}  // namespace formcomp
