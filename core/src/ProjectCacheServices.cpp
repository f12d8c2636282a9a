// The project cache's shared-object table, registered objects and process ids.
#include "ProjectCacheImpl.h"
#include "kv/KvLock.h"
#include "kv/Loader.h"

// Returns the address of the field, so reading and setting share one table. The cache itself, the
// loader and the error object are not in it, which is why SetSharedObject refuses the ids of the
// first two.
KvObject** ProjectCacheImpl::ServiceField(int32_t id) {
    switch (id) {
    case ServiceFormManager: return &formManager_;
    case ServiceProjectHost: return &projectHost_;
    case ServiceHostWindow: return &hostWindow_;
    case ServiceApplication: return &application_;
    case ServiceInstanceManager: return &instanceManager_;
    case ServiceHelp: return &help_;
    case ServiceCommonUI: return &commonUI_;
    case ServiceRequestQueue: return &requestQueue_;
    case ServiceMarshaller: return &marshaller_;
    case ServiceWinSocket: return &winSocket_;
    case ServiceHostServices: return &hostServices_;
    case ServiceEngine: return &engine_;
    case ServiceUserManager: return &userManager_;
    case ServiceTimer: return &timer_;
    default: return nullptr;
    }
}

// The caller receives a reference of its own and must release it. An empty slot fails just as an
// unknown id does.
KvStatus ProjectCacheImpl::GetSharedObject(int32_t id, KvObject** out) {
    *out = nullptr;
    if (id == ServiceErrorInfo) return GetErrorObject(out);
    KvObject* object = nullptr;
    if (id == ServiceCache) object = this;
    else if (id == ServiceLoader) object = loader_;
    else if (KvObject** field = ServiceField(id)) object = *field;
    if (!object) return KvFail;
    object->AddRef();
    *out = object;
    return KvOk;
}

KvStatus ProjectCacheImpl::SetSharedObject(int32_t id, KvObject* object) {
    if (id == ServiceErrorInfo) return AddErrorObject(object);
    // The common UI can be fetched through the table but not replaced through it.
    if (id == ServiceCommonUI) return KvFail;
    KvObject** field = ServiceField(id);
    if (!field) return KvFail;
    // The cache releases these two at its end, so it holds a reference of its own to
    // whatever is set and gives up the one of an object it replaces.
    if (id == ServiceInstanceManager || id == ServiceTimer) {
        // The new reference is taken before the old one is dropped, so setting the same object
        // again cannot destroy it in between.
        if (object) object->AddRef();
        if (*field) (*field)->Release();
    }
    *field = object;
    return KvOk;
}

// errorObjects_ and errorThreads_ are parallel: index i in one belongs to index i in the other, so
// both are extended under one lock. No reference is taken here.
KvStatus ProjectCacheImpl::AddErrorObject(KvObject* error) {
    int32_t thread = 0;
    if (!loader_ || loader_->GetCurrentThreadId(&thread) != KvOk) return KvFail;
    KvLockGuard guard(lock_);
    errorObjects_.Add(error);
    errorThreads_.Add(reinterpret_cast<void*>(static_cast<intptr_t>(thread)));
    ++errorCount_;
    return KvOk;
}

KvStatus ProjectCacheImpl::GetErrorObject(KvObject** out) {
    if (errorCount_ == 0) return KvFail;
    int32_t thread = 0;
    if (!loader_ || loader_->GetCurrentThreadId(&thread) != KvOk) return KvFail;
    KvLockGuard guard(lock_);
    KvObject* found = static_cast<KvObject*>(errorObjects_.GetAt(0));   // the initialising thread's
    // The first entry of the calling thread wins. With entries for threads 10 and 20, a caller on
    // 20 gets index 1, while one on 30 matches nothing and keeps index 0.
    for (int16_t i = 0; i < errorCount_; ++i) {
        if (static_cast<int32_t>(reinterpret_cast<intptr_t>(errorThreads_.GetAt(i))) == thread) {
            found = static_cast<KvObject*>(errorObjects_.GetAt(i));
            break;
        }
    }
    if (!found) return KvFail;
    found->AddRef();
    *out = found;
    return KvOk;
}

KvStatus ProjectCacheImpl::GetStartProcessId(int32_t* out) {
    *out = 0;
    return loader_ ? loader_->GetCreatorProcessId(out) : KvFail;
}

KvStatus ProjectCacheImpl::GetCurrentProcessId(int32_t* out) {
    *out = 0;
    return loader_ ? loader_->GetCurrentProcessId(out) : KvFail;
}

// Each registration holds one reference, and a removal undoes only the first match, so a component
// added twice must be removed twice. Removing one that is not registered fails.
KvStatus ProjectCacheImpl::RegisterObject(int16_t add, KvComponent* component) {
    if (add) {
        registered_.Add(component);
        if (component) component->AddRef();
        return KvOk;
    }
    for (int16_t i = 0; i < registered_.GetCount(); ++i) {
        if (registered_.GetAt(i) != component) continue;
        // The list entry goes before the reference, which may be the last one, so the list never
        // points at a destroyed component.
        registered_.RemoveAt(i);
        if (component) component->Release();
        return KvOk;
    }
    return KvFail;
}

// The count is written even when the call fails, as it does for an empty list or a null last
// entry.
KvStatus ProjectCacheImpl::GetLastRegistered(int16_t* count, KvComponent** out) {
    *count = registered_.GetCount();
    *out = *count > 0 ? static_cast<KvComponent*>(registered_.GetAt(static_cast<int16_t>(*count - 1))) : nullptr;
    if (!*out) return KvFail;
    (*out)->AddRef();
    return KvOk;
}
