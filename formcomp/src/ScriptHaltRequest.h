// A halt request for one piece of script work: a form's run, a FormManager's run, a
// running event procedure of a form, or a Basic thread made for one call. Registered with
// the environment while the work runs, so whoever wants a halt reaches the innermost one.
#pragma once
#include "kv/HaltRequest.h"
#include "kv/KvString.h"

class Form;
class FormManager;
class ProjectCache;

namespace formcomp {

class ScriptHaltRequest : public HaltRequest {
public:
    explicit ScriptHaltRequest(Form* form);
    ScriptHaltRequest(Form* form, const char* objectName, const char* eventName);
    explicit ScriptHaltRequest(FormManager* manager);
    explicit ScriptHaltRequest(void* basicThread);

    // Stops the work once: -1 when already halted; otherwise the stopping operation's status.
    KvStatus Halt() override;   // 27

    bool Halted() const { return halted_ != 0; }
    Form* OwnerForm() const { return form_; }
    bool Names(const char* objectName, const char* eventName) const;

private:
    FormManager* formManager_ = nullptr;   // not counted
    Form* form_ = nullptr;                 // not counted
    KvString objectName_;
    KvString eventName_;
    int16_t halted_ = 0;
    void* basicThread_ = nullptr;
};

// The registration protocol: the environment takes a reference while the work runs; on
// the way out a halted request passes the halt to the request registered before it.
void RegisterHaltRequest(ProjectCache* environment, HaltRequest* request);
void UnregisterHaltRequest(ProjectCache* environment, HaltRequest* request, bool passHaltOutward);
// Halts the last registered object; false when none is registered.
bool HaltInnermost(ProjectCache* environment);

}  // namespace formcomp
