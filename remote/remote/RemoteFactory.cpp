// KVREMOTE's one class: the "Remote" factory, its class description (the connection
// attributes) and the library entry.
#include "RemoteImpl.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"

namespace remote {
namespace {
constexpr uint32_t AttributeFlags = 0x38;

const StaticAttributeEntry remoteAttributes[] = {
    {"DNSName", KvTypeString, "", AttributeFlags},        {"IPAddress", KvTypeString, "", AttributeFlags},
    {"ProjectPath", KvTypeString, "", AttributeFlags},    {"ComponentName", KvTypeString, "", AttributeFlags},
    {"SecureConnection", KvTypeBoolean, "0", AttributeFlags}, {"ServerPort", KvTypeLong, "0", AttributeFlags},
    {"LocalInstance", KvTypeBoolean, "0", AttributeFlags}, {"TimeOut", KvTypeLong, "0", AttributeFlags},
};

const StaticClassDesc remoteTable = {
    "Remote", "Remote", "", 0, 0, 8, 0, 0x20, nullptr, nullptr, remoteAttributes, nullptr, nullptr,
};

class RemoteFactory : public KvDescribedFactory<RemoteImpl> {
public:
    RemoteFactory() : KvDescribedFactory<RemoteImpl>("Remote", &remoteTable) { SetName("erremote", DefaultLanguage); }

    KvStatus Initialize() override {
        KvStatus status = KvDescribedFactory<RemoteImpl>::Initialize();
        if (classDescription_) {
            classDescription_->SetFlag(0x4, 1);
            classDescription_->SetFlag(0x400, 1);
        }
        return status;
    }

    // With an outer Instance the Remote stands for that instance's description.
    KvStatus CreateInstance(KvObject* outer, KvObject** out) override {
        *out = nullptr;
        KvComponent* description = nullptr;
        if (outer) {
            KvStatus status = static_cast<Instance*>(outer)->GetAttached(&description, 0);
            if (status != KvOk) return status;
            if (description) description->Release();   // the Instance keeps it alive
        }
        return Adopt(new (std::nothrow) RemoteImpl(static_cast<CompDesc*>(description)), out);
    }
};

RemoteFactory remoteFactory;
}
}

// One class: any name gives its factory.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &remote::remoteFactory; }
