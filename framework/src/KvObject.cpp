/*
 * Supplies reference counting, a main name, extra names by id and one integer of user data. The
 * count changes under lock_, and the last Release tells the InstanceManager, reached through the
 * factory's environment, before the object deletes itself. Name id 0 is the main name; other ids
 * live in a list created on first use.
 */
#include "kv/KvObject.h"
#include "kv/InstanceManager.h"
#include "kv/KvFactory.h"
#include "kv/KvLock.h"
#include "kv/KvNameEntry.h"
#include "kv/ProjectCache.h"

KvObject::KvObject() : lock_(KvLock::Create()) {}

KvObject::~KvObject() {
    DeleteNameEntries();
    delete nameEntries_;
    KvLock::Destroy(lock_);
}

KvStatus KvObject::Reserved0(int32_t, int32_t) { return KvOk; }

int32_t KvObject::AddRef() {
    KvLockGuard guard(lock_);
    return ++refCount_;
}

int32_t KvObject::Release() {
    {
        KvLockGuard guard(lock_);
        if (refCount_ > 1) return --refCount_;
        // A count already at 0 belongs to no one: releasing it again destroys nothing.
        if (refCount_ <= 0) return 0;
    }
    // The guard's scope has ended, as the destructor destroys the lock. The count is still 1 here,
    // so an AddRef and Release of this object while it is being unregistered goes 1, 2, 1 and
    // starts no second deletion.
    UnregisterFromInstanceManager();
    delete this;
    return 0;
}

// The last reference is going: tell the environment's InstanceManager, when there is
// one, so its registry never holds a dead object. Lookup failures are not errors.
void KvObject::UnregisterFromInstanceManager() {
    if (!factory_) return;
    KvObject* environment = nullptr;
    if (factory_->GetService(ServiceCache, &environment) != KvOk || !environment) return;
    KvObject* manager = nullptr;
    if (static_cast<ProjectCache*>(environment)->GetSharedObject(ServiceInstanceManager, &manager) == KvOk && manager) {
        static_cast<InstanceManager*>(manager)->Unregister(this);
        manager->Release();
    }
    environment->Release();
}

// Unlike Release this never deletes, and it stops at 0; KvFactory relies on that for its static
// objects.
int32_t KvObject::DropReference() {
    KvLockGuard guard(lock_);
    if (refCount_ > 0) --refCount_;
    return refCount_;
}

KvStatus KvObject::Initialize() { return KvOk; }

// The pointer handed out refers to this object's own text and may go stale when that name changes.
// An unknown id leaves the caller's variable untouched.
KvStatus KvObject::GetName(const char** out, int32_t id) {
    if (id == 0) { *out = name_; return KvOk; }
    if (!nameEntries_) return KvFail;
    for (int16_t i = 0; i < nameEntries_->GetCount(); ++i) {
        auto* entry = static_cast<KvNameEntry*>(nameEntries_->GetAt(i));
        if (entry->GetId() == id) { *out = entry->Text(); return KvOk; }
    }
    return KvFail;
}

KvStatus KvObject::SetName(const char* text, int32_t id) {
    if (id == 0) { name_ = text; return KvOk; }
    if (nameEntries_) {
        for (int16_t i = 0; i < nameEntries_->GetCount(); ++i) {
            auto* entry = static_cast<KvNameEntry*>(nameEntries_->GetAt(i));
            if (entry->GetId() == id) { entry->Text() = text; return KvOk; }
        }
    }
    AppendNameEntry(text, id);
    return KvOk;
}

void KvObject::AppendNameEntry(const char* text, int32_t id) {
    if (!nameEntries_) nameEntries_ = new KvPtrList(10);
    nameEntries_->Add(new KvNameEntry(text, id));
}

void KvObject::DeleteNameEntries() {
    if (!nameEntries_) return;
    // Going from the end, RemoveAt has nothing to shift. The emptied list is kept for later
    // entries.
    for (int16_t i = nameEntries_->GetUpperBound(); i >= 0; --i) {
        delete static_cast<KvNameEntry*>(nameEntries_->GetAt(i));
        nameEntries_->RemoveAt(i);
    }
}

KvStatus KvObject::CompareName(const char* text, int16_t* result, int16_t caseSensitive) {
    *result = name_.Compare(text, caseSensitive);
    return KvOk;
}

KvStatus KvObject::GetUserData(int32_t* out) {
    // 0 counts as not set, so a stored 0 cannot be told from no value.
    if (userData_ == 0) return KvFail;
    *out = userData_;
    return KvOk;
}

KvStatus KvObject::SetUserData(int32_t value) { userData_ = value; return KvOk; }
