#include "CommonUIComponent.h"
#include <new>
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "HelpServiceImpl.h"
#include "SecurityPrefsDialog.h"
#include "kv/Loader.h"

namespace commonui {
CommonUIComponent::CommonUIComponent(KvFactory* factory) {
    TakeServices(factory);
    CreateHelp();
}

CommonUIComponent::~CommonUIComponent() {
    waitCursor_.Abandon();
    // The environment holds no reference of the help object: take it out of the table
    // before it goes, so nobody is handed a dead object.
    if (environment_ && help_) {
        KvObject* registered = nullptr;
        if (environment_->GetSharedObject(ServiceHelp, &registered) == KvOk && registered) {
            registered->Release();
            if (registered == help_) environment_->SetSharedObject(ServiceHelp, nullptr);
        }
    }
    if (help_) help_->Release();
}

// Keeps plain pointers to the environment and the Loader; the lookups' references are
// given back at once.
void CommonUIComponent::TakeServices(KvFactory* factory) {
    KvObject* object = nullptr;
    if (factory->GetService(ServiceCache, &object) == KvOk && object) {
        environment_ = static_cast<ProjectCache*>(object);
        object->Release();
    }
    object = nullptr;
    if (factory->GetService(ServiceLoader, &object) == KvOk && object) {
        loader_ = object;
        object->Release();
    }
}

void CommonUIComponent::CreateHelp() {
    help_ = new (std::nothrow) HelpServiceImpl();
    if (!help_) return;
    help_->AddRef();
    if (environment_) environment_->SetSharedObject(ServiceHelp, help_);
}

KvStatus CommonUIComponent::SetWaitCursor(int16_t on) {
    if (on)
        waitCursor_.On();
    else
        waitCursor_.Off();
    return KvOk;
}

// Whatever the user did in the dialog, the call itself succeeded.
KvStatus CommonUIComponent::ShowSecurityPreferences(HWND owner, int16_t useOwner) {
    HWND dialogOwner = useOwner && IsWindow(owner) ? owner : nullptr;
    SecurityPrefsDialog dialog(dialogOwner, useOwner, environment_, static_cast<Loader*>(loader_));
    dialog.Run();
    return KvOk;
}

}
