// The six factories of the form library, reached through GetDllFactory.
#pragma once
#include "kv/FormManager.h"
#include "kv/KvFactory.h"

namespace formcomp {

class FormFactory : public KvFactory {
public:
    FormFactory();
    KvStatus Initialize() override;
    KvStatus CreateInstance(KvObject* outer, KvObject** out) override;
    KvStatus Terminate() override;
    // Keeps the development host's shared FormManager alive as long as the forms need it.
    KvStatus SetSharedFormManager(FormManager* manager);

private:
    void AddChildDescriptions();

    FormManager* sharedManager_ = nullptr;
};

// A new Clipboard component, not yet tied to its factory.
KvStatus CreateClipboard(KvObject** out);

// The factory of a class name (compared without regard to case), or null.
KvFactory* FactoryOfClass(const char* className);

}  // namespace formcomp
