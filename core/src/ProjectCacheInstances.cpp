// Creating instances of described components, by description or by a class name or
// path, and for a requester (registered with the InstanceManager).
#include "ProjectAccess.h"
#include "ProjectCacheImpl.h"
#include <string>
#include "kv/ComponentOpenError.h"
#include "kv/Instance.h"
#include "kv/InstanceManager.h"

namespace {
// A failed instance is closed before it goes.
KvStatus Discard(Instance* instance, KvComponent** out, KvStatus status) {
    instance->Deactivate();
    instance->Release();
    *out = nullptr;
    return status != KvOk ? status : KvFail;
}

// The requester's key goes into the instance; with an InstanceManager the instance is
// registered for it, and destroyed when the manager refuses.
KvStatus RecordRequester(KvObject* manager, const char* className, KvComponent** out, int32_t key) {
    auto* instance = static_cast<Instance*>(*out);
    instance->SetRequesterKey(key);
    if (!manager || static_cast<InstanceManager*>(manager)->RegisterFor(className, instance, key) == KvOk) return KvOk;
    instance->Release();
    *out = nullptr;
    return KvFail;
}
}

// An "Instance" bound to the description (built by the given class factory, or by
// the description's class text) and, when given, to the link.
KvStatus ProjectCacheImpl::BindInstance(KvComponent* description, KvFactory* factory, KvComponent* link, KvComponent** out) {
    *out = nullptr;
    KvObject* made = nullptr;
    KvStatus status = MakeByFactory("Instance", &made);
    if (status != KvOk) return status;
    auto* instance = static_cast<Instance*>(made);
    status = instance->Attach(description, AttachBuild, factory);
    if (status != KvOk) {
        // The component cannot be built from its description: the error names it.
        const char* name = nullptr;
        description->GetName(&name, 0);
        const std::string member = name ? name : "";
        Discard(instance, out, status);
        ReportCannotOpen(this, member.c_str());
        return status;
    }
    if (link) status = instance->Attach(link, AttachLink, nullptr);
    if (status != KvOk) return Discard(instance, out, status);
    *out = instance;
    return KvOk;
}

KvStatus ProjectCacheImpl::CreateInstance(KvComponent* description, KvComponent** out, KvComponent* link) {
    *out = nullptr;
    if (!description) return KvFail;
    return BindInstance(description, nullptr, link, out);
}

// A class name gives a copy of the class description, built by that class's factory;
// anything else is a component of an open project, loaded on demand.
KvStatus ProjectCacheImpl::CreateInstanceByName(const char* name, KvComponent** out, KvComponent* link) {
    *out = nullptr;
    if (!name || !*name) return KvFail;
    KvFactory* factory = nullptr;
    KvComponent* description = nullptr;
    KvStatus status = GetFactory(name, &factory);
    if (status == KvOk) {
        CompDesc* classDescription = nullptr;
        status = factory->GetClassDescription(&classDescription);
        if (status == KvOk) status = classDescription->Clone(&description);
        if (classDescription) classDescription->Release();
    } else {
        if (factory) factory->Release();
        factory = nullptr;
        status = FindByPath(name, &description, 1);
    }
    if (status == KvOk && description) status = BindInstance(description, factory, link, out);
    if (description) description->Release();
    if (factory) factory->Release();
    return *out ? KvOk : (status != KvOk ? status : KvFail);
}

KvStatus ProjectCacheImpl::CreateInstanceFor(KvComponent* description, KvComponent** out, int32_t key, KvComponent* link) {
    if (CreateInstance(description, out, link) != KvOk) return KvFail;
    return RecordRequester(instanceManager_, "Instance", out, key);
}

KvStatus ProjectCacheImpl::CreateInstanceByNameFor(const char* name, KvComponent** out, int32_t key, KvComponent* link) {
    if (CreateInstanceByName(name, out, link) != KvOk) return KvFail;
    return RecordRequester(instanceManager_, name, out, key);
}
