// Binding an Instance: the link, the description, and building the implementation from
// a description, through a "Remote" component when the description says the component
// lives on a server.
#include "InstanceImpl.h"
#include "kv/Attribute.h"
#include "kv/DescriptionText.h"
#include "kv/InvokeCmp.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace {
constexpr uint32_t FlagRemote = 0x2000;
const char* const RemoteClass = "Remote";

// The numbers of a request travel as pointer-sized integers in the list's slots.
void* Number(intptr_t value) { return reinterpret_cast<void*>(value); }

// The value of an integer attribute, read in its type's width; 0 when there is none.
int32_t AttributeNumber(CompDesc* description, const char* name) {
    KvComponent* found = nullptr;
    if (description->GetAttributeByName(name, &found, 0) != KvOk || !found) return 0;
    auto* attribute = static_cast<Attribute*>(found);
    int32_t type = -1;
    const void* value = nullptr;
    attribute->GetType(&type);
    attribute->GetValue(&value);
    int32_t number = 0;
    if (value) {
        switch (type) {
        case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: number = *static_cast<const int16_t*>(value); break;
        case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeByte: number = *static_cast<const uint8_t*>(value); break;
        case KvTypeLong: case KvTypeULong: number = *static_cast<const int32_t*>(value); break;
        default: break;
        }
    }
    found->Release();
    return number;
}
}

KvStatus InstanceImpl::Attach(KvComponent* component, int16_t what, KvFactory* factory) {
    if (what == AttachLink) { Hold(&link_, component); return KvOk; }
    if (what == AttachDescription) { Hold(&description_, component); return KvOk; }
    return component ? Build(static_cast<CompDesc*>(component), factory) : KvFail;
}

KvObject* InstanceImpl::Environment() const { return GetFactory() ? GetFactory()->Environment() : nullptr; }

KvStatus InstanceImpl::NewComponent(const char* className, KvObject** out) {
    *out = nullptr;
    KvObject* environment = Environment();
    if (!environment) return KvFail;
    KvStatus status = static_cast<ProjectCache*>(environment)->CreateComponent(className, out);
    return *out ? status : KvFail;
}

KvStatus InstanceImpl::Build(CompDesc* description, KvFactory* factory) {
    int16_t remote = 0;
    description->TestFlag(FlagRemote, &remote);
    const char* classText = nullptr;
    if (remote) {
        CompDesc* link = LinkOfClass(description, RemoteClass);
        if (!link) return KvFail;
        if (link_) link_->Release();
        link_ = link;
        classText = RemoteClass;
    } else {
        description->GetClassText(&classText);
    }
    Hold(&description_, description);
    if (remote) remote_ = 1;
    KvStatus status = MakeImplementation(classText, factory);
    if (status != KvOk || !remote) return status;
    return StartRemote(description);
}

// The implementation is made with the instance as the creation's first argument, so a
// class can reach the instance it is built for (ConnectInfo takes its description so).
KvStatus InstanceImpl::MakeImplementation(const char* classText, KvFactory* factory) {
    KvFactory* classFactory = factory;
    if (!classFactory) {
        KvObject* environment = Environment();
        if (!environment) return KvFail;
        KvStatus status = static_cast<ProjectCache*>(environment)->GetFactory(classText, &classFactory);
        if (status != KvOk || !classFactory) {
            if (classFactory) classFactory->Release();
            return status != KvOk ? status : KvFail;
        }
    }
    KvObject* made = nullptr;
    KvStatus status = classFactory->CreateInstance(this, &made);
    if (!factory) classFactory->Release();
    if (status != KvOk || !made) {
        if (made) made->Release();
        return status != KvOk ? status : KvFail;
    }
    if (implementation_) implementation_->Release();
    implementation_ = static_cast<KvComponent*>(made);
    const char* name = nullptr;
    description_->GetName(&name, 0);
    implementation_->SetName(name, 0);
    return KvOk;
}

// The Remote implementation asks the server to create the component there, or, for a
// component the server only describes, fetches its description and the component is
// made here.
KvStatus InstanceImpl::StartRemote(CompDesc* given) {
    if (static_cast<core::RemoteClient*>(implementation_)->Init(0) != KvOk) return KvFail;
    const char* projectPath = DescriptionText(link_, "ProjectPath");
    const char* componentName = DescriptionText(link_, "ComponentName");
    if (!projectPath || !componentName) {
        description_->Release();
        description_ = nullptr;
        return KvFail;
    }
    bool local = AttributeNumber(link_, "LocalInstance") != 0;
    KvObject* texts[2] = {};
    KvStatus status = NewComponent("String", &texts[0]);
    if (status == KvOk) status = NewComponent("String", &texts[1]);
    if (status == KvOk) {
        static_cast<KvStringBase*>(texts[0])->SetText(projectPath);
        static_cast<KvStringBase*>(texts[1])->SetText(componentName);
        KvPtrList params(10);
        params.Add(texts[0]);
        params.Add(texts[1]);
        given->AddRef();   // the description may be replaced while it is still needed
        status = local ? DescribeFromServer(params, given) : CreateOnServer(params);
        given->Release();
    }
    for (KvObject* text : texts)
        if (text) text->Release();
    return status;
}

KvStatus InstanceImpl::CreateOnServer(KvPtrList& params) {
    int16_t links = 0;
    description_->GetLinkCount(&links);
    KvObject* received = nullptr;
    KvStatus status = NewComponent("CompDesc", &received);
    if (status != KvOk) return status;
    KvComponent* secondLink = nullptr;
    params.Add(Number(links >= 2 ? 1 : 0));
    params.Add(received);
    if (links >= 2 && description_->GetLink(1, &secondLink, 0) == KvOk) params.Add(secondLink);
    intptr_t result = 0;
    status = Invoke(0, InvokeCreate, &params, &result);
    // The reply's description stands for the component, even an empty one of a failed
    // request: the local description no longer does. A server cannot grant trust.
    static_cast<KvComponent*>(received)->SetFlag(FlagTrustedRequester, 0);
    Hold(&description_, static_cast<KvComponent*>(received));
    received->Release();
    if (secondLink) secondLink->Release();
    return status;
}

KvStatus InstanceImpl::DescribeFromServer(KvPtrList& params, CompDesc* given) {
    KvObject* empty = nullptr;
    KvObject* received = nullptr;
    KvStatus status = NewComponent("String", &empty);
    if (status == KvOk) status = NewComponent("CompDesc", &received);
    if (status == KvOk) {
        params.Add(empty);
        params.Add(empty);
        params.Add(received);
        params.Add(Number(1));
        params.Add(Number(0));
        intptr_t result = 0;
        status = Invoke(0, InvokeComponentDescription, &params, &result);
    }
    if (status == KvOk) status = AdoptServerDescription(static_cast<CompDesc*>(received), given);
    if (received) received->Release();
    if (empty) empty->Release();
    if (link_) link_->Release();
    link_ = nullptr;
    return status;
}

// The described component runs here: the Remote goes, the server's description takes
// the local one's place (trusted only when the local project is: whatever trust mark
// the server's bytes carried is dropped), and the implementation is made from its
// class text.
KvStatus InstanceImpl::AdoptServerDescription(CompDesc* received, CompDesc* given) {
    implementation_->Release();
    implementation_ = nullptr;
    KvObject* environment = Environment();
    bool trusted = environment && static_cast<ProjectCache*>(environment)->CheckPermission("", "", "", given) == KvOk;
    received->SetFlag(FlagTrustedRequester, trusted ? 1 : 0);
    Hold(&description_, received);
    const char* classText = nullptr;
    received->GetClassText(&classText);
    return MakeImplementation(classText, nullptr);
}
