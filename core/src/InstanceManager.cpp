// "InstanceManager": the registry of live components by class name that a server host
// keeps as service 8. Instances made for a requester are reported to the user manager
// (service 17); requesters it did not know are announced to the host's engine object
// (service 16) through event -9979.
#include "kv/InstanceManager.h"
#include "CoreLibrary.h"
#include "InstanceRegistry.h"
#include "kv/KvLock.h"
#include "kv/ProjectCache.h"
#include "kv/UsrManager.h"

namespace {
// The payload of the new-requester event: three numbers carried in the list's slots.
constexpr intptr_t NewRequesterPayload[] = {-1, -1, 0x8006};

class InstanceManagerImpl : public InstanceManager {
public:
    explicit InstanceManagerImpl(KvObject* environment) : environment_(environment), lock_(KvLock::Create()) {}
    ~InstanceManagerImpl() override;

    KvStatus RegisterFor(const char* className, KvObject* instance, int32_t requester) override;
    KvStatus Register(const char* className, KvObject* instance) override;
    KvStatus IsRegistered(KvObject* instance) override;
    KvStatus UnregisterFor(KvObject* instance, int32_t requester) override;
    KvStatus UnregisterInClass(const char* className, KvObject* instance) override;
    KvStatus UnregisterRequester(int32_t requester) override;
    KvStatus Unregister(KvObject* instance) override;
    KvStatus DumpToFile(const char* path) override;

    void CreateUserManager();
    void FindEngine();

private:
    KvStatus ObtainUserManager();
    void AnnounceNewRequester();

    UsrManager* userManager_ = nullptr;   // one reference
    KvObject* environment_;               // no reference
    KvComponent* engine_ = nullptr;       // one reference, connected to event -9979
    InstanceRegistry registry_;
    CRITICAL_SECTION* lock_;
};

InstanceManagerImpl::~InstanceManagerImpl() {
    // The user manager goes first: its own release may come back to Unregister.
    if (userManager_) userManager_->Release();
    userManager_ = nullptr;
    if (engine_) {
        Disconnect(EventNewRequester, engine_, EventNewRequester);
        engine_->Release();
    }
    KvLock::Destroy(lock_);
}

void InstanceManagerImpl::CreateUserManager() {
    if (!environment_) return;
    KvObject* made = nullptr;
    auto* cache = static_cast<ProjectCache*>(environment_);
    if (cache->CreateComponent("UsrManager", &made) != KvOk || !made) return;
    userManager_ = static_cast<UsrManager*>(made);
    cache->SetSharedObject(ServiceUserManager, made);
}

void InstanceManagerImpl::FindEngine() {
    if (engine_ || !GetFactory()) return;
    KvObject* engine = nullptr;
    if (GetFactory()->GetService(ServiceEngine, &engine) != KvOk || !engine) return;
    engine_ = static_cast<KvComponent*>(engine);
    Connect(EventNewRequester, engine_, EventNewRequester);
}

KvStatus InstanceManagerImpl::ObtainUserManager() {
    if (userManager_) return KvOk;
    if (!environment_) return KvFail;
    KvObject* found = nullptr;
    KvStatus status = static_cast<ProjectCache*>(environment_)->GetSharedObject(ServiceUserManager, &found);
    if (status != KvOk) return status;
    if (!found) return KvFail;
    userManager_ = static_cast<UsrManager*>(found);
    return KvOk;
}

void InstanceManagerImpl::AnnounceNewRequester() {
    FindEngine();
    if (!engine_) return;
    KvPtrList params(10);
    for (intptr_t number : NewRequesterPayload) params.Add(reinterpret_cast<void*>(number));
    FireEvent(EventNewRequester, &params);
}

KvStatus InstanceManagerImpl::Register(const char* className, KvObject* instance) {
    if (!instance) return KvFail;
    KvLockGuard guard(lock_);
    return registry_.Enter(className, instance, 0) ? KvOk : KvFail;
}

KvStatus InstanceManagerImpl::RegisterFor(const char* className, KvObject* instance, int32_t requester) {
    if (!instance) return KvFail;
    KvStatus status = ObtainUserManager();
    if (status != KvOk) return status;
    int16_t known = 1;
    {
        KvLockGuard guard(lock_);
        if (userManager_->QueryRequester(requester, &known) != KvOk) return KvFail;
        if (!registry_.Enter(className, instance, requester)) return KvFail;
    }
    if (known == 0) AnnounceNewRequester();
    return KvOk;
}

KvStatus InstanceManagerImpl::IsRegistered(KvObject* instance) {
    KvLockGuard guard(lock_);
    return registry_.Holds(instance) ? KvOk : KvFail;
}

KvStatus InstanceManagerImpl::Unregister(KvObject* instance) {
    KvLockGuard guard(lock_);
    return registry_.RemoveFirst(nullptr, instance) ? KvOk : KvFail;
}

KvStatus InstanceManagerImpl::UnregisterInClass(const char* className, KvObject* instance) {
    KvLockGuard guard(lock_);
    return registry_.RemoveFirst(className ? className : "", instance) ? KvOk : KvFail;
}

// The user manager hears of a requester letting go only for an instance that is
// registered, so a stray call cannot unbalance its count.
KvStatus InstanceManagerImpl::UnregisterFor(KvObject* instance, int32_t requester) {
    KvStatus status = ObtainUserManager();
    if (status != KvOk) return status;
    KvLockGuard guard(lock_);
    if (!registry_.Holds(instance)) return KvFail;
    if (userManager_->ReleaseRequester(requester) != KvOk) return KvFail;
    registry_.RemoveFor(instance, requester);
    return KvOk;
}

KvStatus InstanceManagerImpl::UnregisterRequester(int32_t requester) {
    if (ObtainUserManager() != KvOk) return KvFail;
    KvLockGuard guard(lock_);
    while (registry_.RemoveOneOfRequester(requester))
        if (userManager_->ReleaseRequester(requester) != KvOk) return KvFail;
    return KvOk;
}

// Kept for the loader's shutdown call; the registry is not written anywhere.
KvStatus InstanceManagerImpl::DumpToFile(const char*) { return KvOk; }

class InstanceManagerFactory : public KvFactory {
public:
    InstanceManagerFactory() : KvFactory("InstanceManager") { SetName("ERUSRMGR.US0", DefaultLanguage); }

    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        auto* manager = new (std::nothrow) InstanceManagerImpl(environment_);
        KvStatus status = Adopt(manager, out);
        if (status != KvOk) return status;
        manager->CreateUserManager();
        manager->FindEngine();
        return KvOk;
    }
};

InstanceManagerFactory instanceManagerFactory;
core::FactoryRegistration registration(&instanceManagerFactory);
}
