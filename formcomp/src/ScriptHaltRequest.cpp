/*
 * Holds the target of a halt and keeps the registrations that let a halt find it.
 * RegisterHaltRequest enters a request before its work runs and UnregisterHaltRequest takes it out
 * afterwards. HaltInnermost fetches the object registered last and calls its Halt, which stops the
 * one target the constructor stored.
 */
#include "ScriptHaltRequest.h"
#include "kv/Form.h"
#include "kv/FormManager.h"
#include "kv/ProjectCache.h"
#include "kvvb.h"

namespace formcomp {

ScriptHaltRequest::ScriptHaltRequest(Form* form) : form_(form) {}

ScriptHaltRequest::ScriptHaltRequest(Form* form, const char* objectName, const char* eventName)
    : form_(form), objectName_(objectName ? objectName : ""), eventName_(eventName ? eventName : "") {}

ScriptHaltRequest::ScriptHaltRequest(FormManager* manager) : formManager_(manager) {}

ScriptHaltRequest::ScriptHaltRequest(void* basicThread) : basicThread_(basicThread) {}

KvStatus ScriptHaltRequest::Halt() {
    if (halted_) return KvFail;
    // Set before the stop call, so a Halt that comes back in from StopRun or EndRun returns KvFail
    // instead of stopping the work twice.
    halted_ = 1;
    if (form_) return form_->StopRun(0);
    if (formManager_) return formManager_->EndRun();
    if (basicThread_) {
        // The thread stops at its next statement check with the engine's halt error.
        ZelThreadHalt(basicThread_);
        return KvFail;
    }
    return KvOk;
}

bool ScriptHaltRequest::Names(const char* objectName, const char* eventName) const {
    return objectName_ == (objectName ? objectName : "") && eventName_ == (eventName ? eventName : "");
}

void RegisterHaltRequest(ProjectCache* environment, HaltRequest* request) {
    if (environment && request) environment->RegisterObject(1, request);
}

void UnregisterHaltRequest(ProjectCache* environment, HaltRequest* request, bool passHaltOutward) {
    if (!environment || !request) return;
    // The request leaves first; otherwise HaltInnermost would find this one again and not the one
    // outside it.
    environment->RegisterObject(0, request);
    if (passHaltOutward) HaltInnermost(environment);
}

bool HaltInnermost(ProjectCache* environment) {
    int16_t count = 0;
    KvComponent* last = nullptr;
    if (!environment || environment->GetLastRegistered(&count, &last) != KvOk || !last) return false;
    static_cast<HaltRequest*>(last)->Halt();
    last->Release();
    return true;
}

}  // namespace formcomp
