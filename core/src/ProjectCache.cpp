// "ProjectCache": the environment of a process. It keeps the shared-object table
// (services), every factory it obtained from the Loader, the open projects and the
// security preferences, and creates components by class name for every library.
#include <initializer_list>
#include "ProjectCacheImpl.h"
#include "CoreLibrary.h"
#include "kv/InstanceManager.h"
#include "kv/KvLock.h"
#include "kv/Loader.h"

namespace {
// Must stay above registration, which takes its address: objects in one source file are
// constructed in the order of their definition.
KvSimpleFactory<ProjectCacheImpl> cacheFactory("ProjectCache");
core::FactoryRegistration registration(&cacheFactory);

// The factories collection holds factories, which are root objects: with renames not
// watched, a collection only calls their root operations (name, count).
KvComponent* AsMember(KvFactory* factory) { return reinterpret_cast<KvComponent*>(factory); }
KvFactory* AsFactory(KvComponent* member) { return reinterpret_cast<KvFactory*>(member); }

// The base factories every environment obtains at start-up, in this order.
const char* const baseFactories[] = {"Resource", "Method", "Attribute", "Stream", "Parameter",
                                     "Project", "CompDesc", "Event", "String", "CommonUI"};
}

ProjectCacheImpl::ProjectCacheImpl() : lock_(KvLock::Create()) {}

// Open projects are released while the factories are still initialised, and the lock is destroyed
// last. Terminate runs over the whole collection before a second pass clears ServiceCache, so a
// factory that is terminating still has its pointer to this cache.
ProjectCacheImpl::~ProjectCacheImpl() {
    if (projects_) projects_->Release();
    if (factories_) {
        ForEachFactory([](KvFactory* factory) { factory->Terminate(); });
        ForEachFactory([](KvFactory* factory) { factory->SetService(ServiceCache, nullptr); });
        factories_->Release();
    }
    for (int16_t i = 0; i < registered_.GetCount(); ++i)
        if (auto* object = static_cast<KvComponent*>(registered_.GetAt(i))) object->Release();
    for (KvObject* held : {instanceManager_, commonUI_, timer_})
        if (held) held->Release();
    if (ownError_) ownError_->Release();
    FreePreferences();
    KvLock::Destroy(lock_);
}

// GetItem hands out a reference, which is released after the action. The caller must check that
// factories_ is set, and a lambda passed here cannot capture anything.
void ProjectCacheImpl::ForEachFactory(void (*action)(KvFactory*)) {
    int16_t count = 0;
    factories_->GetCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (factories_->GetItem(i, &member) != KvOk) continue;
        action(AsFactory(member));
        member->Release();
    }
}

// Adds a factory from the Loader to the collection without initialising it. That is left to the
// caller: Init does it in its loop, GetFactory right after a first lookup.
KvStatus ProjectCacheImpl::ObtainFactory(const char* className) {
    KvFactory* factory = nullptr;
    KvStatus status = loader_->GetClassFactory(className, &factory);
    if (status != KvOk) return status;
    status = factories_->Add(AsMember(factory));
    factory->SetService(ServiceCache, this);
    factory->Release();   // the collection holds its own reference
    return status;
}

// Obtains the Error and Collection factories by hand, because ObtainFactory needs factories_ to
// exist; the other base factories then go through it. loader_ is set before anything can fail, so
// Init runs once: a second call returns KvFail even when the first one failed.
KvStatus ProjectCacheImpl::Init(KvComponent* loader) {
    if (loader_ || !loader) return KvFail;
    loader_ = static_cast<Loader*>(loader);

    KvFactory* errorFactory = nullptr;
    KvStatus status = loader_->GetClassFactory("Error", &errorFactory);
    if (status != KvOk) return status;
    errorFactory->SetService(ServiceCache, this);
    cacheFactory.SetService(ServiceCache, this);
    KvObject* error = nullptr;
    status = errorFactory->CreateInstance(nullptr, &error);
    if (status == KvOk && error) {
        ownError_ = error;
        status = SetSharedObject(ServiceErrorInfo, error);
    }
    if (status != KvOk) { errorFactory->Release(); return status != KvOk ? status : KvFail; }

    KvFactory* collectionFactory = nullptr;
    status = loader_->GetClassFactory("Collection", &collectionFactory);
    if (status != KvOk) { errorFactory->Release(); return status; }
    collectionFactory->SetService(ServiceCache, this);
    KvObject* collection = nullptr;
    status = collectionFactory->CreateInstance(nullptr, &collection);
    if (status == KvOk && collection) {
        factories_ = static_cast<Collection*>(collection);
        // Must come before the first Add: the members are factories cast to KvComponent, and
        // watching for renames would call more than their root operations.
        factories_->SetFlag(FlagNotWatched, 1);
        status = factories_->Add(AsMember(&cacheFactory));
        if (status == KvOk) status = factories_->Add(AsMember(errorFactory));
        if (status == KvOk) status = factories_->Add(AsMember(collectionFactory));
    }
    errorFactory->Release();
    collectionFactory->Release();
    if (status != KvOk || !factories_) return status != KvOk ? status : KvFail;

    for (const char* name : baseFactories)
        if ((status = ObtainFactory(name)) != KvOk) return status;

    KvObject* projects = nullptr;
    // collectionFactory is still alive after its Release above, because factories_ holds a
    // reference to it.
    if ((status = collectionFactory->CreateInstance(nullptr, &projects)) != KvOk) return status;
    projects_ = static_cast<Collection*>(projects);

    // The base factories are initialised below; the Timer's factory is initialised by
    // the lookup that creates the Timer, and only once, so every Initialize keeps its
    // one matching Terminate.
    int16_t count = 0;
    // Counted before the Timer is created: the cache, Error and Collection factories plus ten base
    // ones make 13, so the loop below covers indexes 0 to 12 and leaves out the Timer's factory.
    factories_->GetCount(&count);
    KvObject* timer = nullptr;
    if (CreateComponent("Timer", &timer) == KvOk) timer_ = timer;

    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        factories_->GetItem(i, &member);
        status = AsFactory(member)->Initialize();
        member->Release();
        if (status != KvOk) return status;
    }

    KvFactory* commonUIFactory = nullptr;
    // Found in the collection and already initialised by the loop above. If this fails, commonUI_
    // stays null and Init still succeeds.
    if (GetFactory("CommonUI", &commonUIFactory) == KvOk) {
        KvObject* commonUI = nullptr;
        if (commonUIFactory->CreateInstance(nullptr, &commonUI) == KvOk) commonUI_ = commonUI;
        commonUIFactory->Release();
    }

    char prompt[256] = {0};
    // Only the first character counts: "1" or "10" gives 1, while "0", "yes", an empty value or a
    // failed read gives 0.
    promptForOverride_ = loader_->ReadProfileString("prefs", "PromptForOverride", prompt, sizeof prompt) == KvOk &&
                                 prompt[0] == '1' ? 1 : 0;
    return KvOk;
}

// The caller releases the factory it gets. A first request for "Timer" misses, obtains the
// factory, looks it up again because ObtainFactory returns only a status, and initialises it;
// later requests end at the first lookup.
KvStatus ProjectCacheImpl::GetFactory(const char* className, KvFactory** out) {
    *out = nullptr;
    if (!factories_ || !className) return KvFail;
    KvComponent* member = nullptr;
    if (factories_->GetItemByName(className, &member) == KvOk) { *out = AsFactory(member); return KvOk; }
    KvStatus status = ObtainFactory(className);
    if (status != KvOk) return status;
    if ((status = factories_->GetItemByName(className, &member)) != KvOk) return status;
    *out = AsFactory(member);
    return (*out)->Initialize();
}

KvStatus ProjectCacheImpl::CreateComponent(const char* className, KvObject** out) {
    *out = nullptr;
    KvFactory* factory = nullptr;
    KvStatus status = GetFactory(className, &factory);
    if (status != KvOk) {
        // When Initialize fails, GetFactory returns its error but has already set the factory, so
        // that reference must be released here too.
        if (factory) factory->Release();
        return status;
    }
    status = factory->CreateInstance(nullptr, out);
    if (*out && instanceManager_) static_cast<InstanceManager*>(instanceManager_)->Register(className, *out);
    factory->Release();
    return status;
}
