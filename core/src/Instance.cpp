// "Instance": the live object a host runs for a described component. It holds the
// description, an optional link and the implementation made from the description's
// class text, and forwards calls to that implementation. A remote description's
// implementation is a "Remote" component that starts the component on its server.
#include <initializer_list>
#include "InstanceImpl.h"
#include "CoreLibrary.h"
#include "kv/InstanceManager.h"
#include "kv/ProjectCache.h"
#include "kv/Resource.h"

namespace {
KvSimpleFactory<InstanceImpl> instanceFactory("Instance");
core::FactoryRegistration registration(&instanceFactory);
}

InstanceImpl::~InstanceImpl() {
    for (KvObject* held : {static_cast<KvObject*>(description_), static_cast<KvObject*>(link_),
                           static_cast<KvObject*>(implementation_), picture_})
        if (held) held->Release();
}

// An instance made for a requester leaves the InstanceManager's registry at each
// release, so a server's requester count follows its clients' releases.
int32_t InstanceImpl::Release() {
    if (requesterKey_ != 0 && GetFactory()) {
        KvObject* manager = nullptr;
        if (GetFactory()->GetService(ServiceInstanceManager, &manager) == KvOk && manager) {
            static_cast<InstanceManager*>(manager)->UnregisterFor(this, requesterKey_);
            manager->Release();
        }
    }
    KvObject::Release();
    return 0;
}

KvStatus InstanceImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    return implementation_ ? implementation_->Invoke(member, kind, params, result) : KvFail;
}
KvStatus InstanceImpl::Connect(int16_t eventId, KvComponent* sink, int16_t cookie) {
    return implementation_ ? implementation_->Connect(eventId, sink, cookie) : KvFail;
}
KvStatus InstanceImpl::ConnectByName(const char* event, KvComponent* sink, int16_t cookie) {
    return implementation_ ? implementation_->ConnectByName(event, sink, cookie) : KvFail;
}
KvStatus InstanceImpl::Disconnect(int16_t eventId, KvComponent* sink, int16_t cookie) {
    return implementation_ ? implementation_->Disconnect(eventId, sink, cookie) : KvFail;
}
KvStatus InstanceImpl::DisconnectByName(const char* event, KvComponent* sink, int16_t cookie) {
    return implementation_ ? implementation_->DisconnectByName(event, sink, cookie) : KvFail;
}
KvStatus InstanceImpl::Save(Stream* stream, uint32_t flags) {
    return implementation_ ? implementation_->Save(stream, flags) : KvFail;
}
KvStatus InstanceImpl::Load(Stream* stream, uint32_t flags) {
    return implementation_ ? implementation_->Load(stream, flags) : KvFail;
}

void InstanceImpl::Hold(CompDesc** field, KvComponent* component) {
    if (component) component->AddRef();
    if (*field) (*field)->Release();
    *field = static_cast<CompDesc*>(component);
}

KvStatus InstanceImpl::GetAttached(KvComponent** out, int16_t what) {
    *out = what == 0 ? description_ : what == 1 ? link_ : nullptr;   // 0 description, 1 link
    if (!*out) return KvFail;
    (*out)->AddRef();
    return KvOk;
}

KvStatus InstanceImpl::GetImplementation(KvComponent** out) {
    *out = implementation_;
    if (!implementation_) return KvFail;
    implementation_->AddRef();
    return KvOk;
}

KvStatus InstanceImpl::GetLink(CompDesc** out, const char* classText) {
    *out = nullptr;
    if (link_) {
        link_->AddRef();
        *out = link_;
        return KvOk;
    }
    if (!description_) return KvFail;
    if (!classText) {
        KvComponent* first = nullptr;
        KvStatus status = description_->GetLink(0, &first, 0);
        *out = static_cast<CompDesc*>(first);
        return first ? status : KvFail;
    }
    CompDesc* found = LinkOfClass(description_, classText);
    if (!found) return KvFail;
    Hold(&link_, found);
    *out = found;   // the reference of the lookup goes to the caller
    return KvOk;
}

// The first link of the description whose class text is exactly the given one, with
// one reference; null when there is none.
CompDesc* InstanceImpl::LinkOfClass(CompDesc* description, const char* classText) {
    int16_t count = 0;
    description->GetLinkCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* link = nullptr;
        if (description->GetLink(i, &link, 0) != KvOk || !link) continue;
        const char* text = nullptr;
        static_cast<CompDesc*>(link)->GetClassText(&text);
        if (KvString(text).Compare(classText, 1) == 0) return static_cast<CompDesc*>(link);
        link->Release();
    }
    return nullptr;
}

KvStatus InstanceImpl::SetUserValue2(int32_t value) { userValue2_ = value; return KvOk; }
KvStatus InstanceImpl::GetUserValue2(int32_t* out) { *out = userValue2_; return KvOk; }
KvStatus InstanceImpl::SetRequesterKey(int32_t key) { requesterKey_ = key; return KvOk; }
KvStatus InstanceImpl::GetRequesterKey(int32_t* out) { *out = requesterKey_; return KvOk; }

KvStatus InstanceImpl::GetClassText(const char** out) {
    *out = nullptr;
    return description_ ? description_->GetClassText(out) : KvFail;
}

KvStatus InstanceImpl::GetImplementationClass(const char** out) {
    *out = nullptr;
    if (!implementation_ || !implementation_->GetFactory()) return KvFail;
    return implementation_->GetFactory()->GetName(out, 0);
}
