// "Collection": members held with one reference each, names unique without regard to
// case, renames of members vetoed when they would clash.
#include "kv/Collection.h"
#include <algorithm>
#include <memory>
#include "CoreLibrary.h"
#include "NameIndex.h"
#include "kv/KvLock.h"

namespace {
constexpr int16_t IndexThreshold = 12;   // lookups turn from linear to the tree above this
// From this many members on, a full collection takes room for half as many again at
// once: growing by single steps of 10 copies the whole list every 10 members, so filling
// one member by member took time growing with the square of its size. Smaller
// collections grow by the list's own step.
constexpr int16_t GrowAheadThreshold = 100;

class CollectionImpl : public Collection {
public:
    CollectionImpl() : lock_(KvLock::Create()) {}
    ~CollectionImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;
    KvStatus IsEmpty(int16_t* out) override;
    KvStatus GetCount(int16_t* out) override;
    KvStatus GetItemByName(const char* name, KvComponent** out) override;
    KvStatus GetItem(int16_t index, KvComponent** out) override;
    KvStatus InsertAt(KvComponent* component, int16_t index) override;
    KvStatus Add(KvComponent* component) override;
    KvStatus Remove(const char* name) override;
    KvStatus RemoveAt(int16_t index) override;
    KvStatus IndexOf(const char* name, int16_t* out) override;
    void Reserve(int16_t count) {
        KvLockGuard guard(lock_);
        members_.Reserve(count);
    }

private:
    KvComponent* Member(int16_t i) const { return static_cast<KvComponent*>(members_.GetAt(i)); }
    bool Watching() const { return !(Flags() & FlagNotWatched); }
    int16_t FindIndex(const char* name) const;
    KvComponent* FindByName(const char* name);
    KvNameIndex* Index();
    KvStatus Insert(KvComponent* component, int16_t index);
    KvStatus TakeOut(int16_t index);

    KvPtrList members_{10};
    // Built once the collection holds more than 12 members. A rename drops it and the
    // next lookup rebuilds it: the rename event does not say whether the own name or an
    // alternate name changes, so re-keying in place could file a member under a name
    // it does not have.
    std::unique_ptr<KvNameIndex> index_;
    CRITICAL_SECTION* lock_;
};

CollectionImpl::~CollectionImpl() {
    index_.reset();
    for (int16_t i = 0; i < members_.GetCount(); ++i) {
        if (Watching()) Member(i)->Disconnect(EventNameChanging, this, EventNameChanging);
        Member(i)->Release();
    }
    KvLock::Destroy(lock_);
}

int16_t CollectionImpl::FindIndex(const char* name) const {
    for (int16_t i = 0; i < members_.GetCount(); ++i) {
        int16_t result = 1;
        Member(i)->CompareName(name, &result, 0);
        if (result == 0) return i;
    }
    return -1;
}

KvNameIndex* CollectionImpl::Index() {
    if (!index_ && members_.GetCount() > IndexThreshold) {
        index_ = std::make_unique<KvNameIndex>();
        for (int16_t i = 0; i < members_.GetCount(); ++i) {
            const char* name = nullptr;
            Member(i)->GetName(&name, 0);
            index_->Insert(name, Member(i));
        }
    }
    return index_.get();
}

KvComponent* CollectionImpl::FindByName(const char* name) {
    if (KvNameIndex* index = Index()) return static_cast<KvComponent*>(index->Find(name));
    int16_t i = FindIndex(name);
    return i < 0 ? nullptr : Member(i);
}

KvStatus CollectionImpl::IsEmpty(int16_t* out) {
    KvLockGuard guard(lock_);
    *out = members_.GetCount() == 0 ? 1 : 0;
    return KvOk;
}

KvStatus CollectionImpl::GetCount(int16_t* out) {
    KvLockGuard guard(lock_);
    *out = members_.GetCount();
    return KvOk;
}

KvStatus CollectionImpl::GetItem(int16_t index, KvComponent** out) {
    KvLockGuard guard(lock_);
    if (!members_.IsValidIndex(index)) return KvFail;
    *out = Member(index);
    (*out)->AddRef();
    return KvOk;
}

KvStatus CollectionImpl::IndexOf(const char* name, int16_t* out) {
    KvLockGuard guard(lock_);
    *out = FindIndex(name);
    return *out < 0 ? KvFail : KvOk;
}

KvStatus CollectionImpl::GetItemByName(const char* name, KvComponent** out) {
    KvLockGuard guard(lock_);
    *out = FindByName(name);
    if (!*out) return KvFail;
    (*out)->AddRef();
    return KvOk;
}

KvStatus CollectionImpl::Insert(KvComponent* component, int16_t index) {
    KvLockGuard guard(lock_);
    if (!component || index < 0 || index > members_.GetCount()) return KvFail;
    if (members_.GetCount() >= KvString::MaxLength) return KvFail;   // 16-bit indices
    const char* name = nullptr;
    component->GetName(&name, 0);
    // Past 12 members the index (built here when missing) refuses a name it holds, so one
    // descent both checks and files the name; below that the list is searched.
    if (KvNameIndex* index = Index()) {
        if (index->Insert(name, component) != KvOk) return KvFail;
    } else if (FindIndex(name) >= 0) {
        return KvFail;
    }
    int16_t count = members_.GetCount();
    if (count >= GrowAheadThreshold && count == members_.GetCapacity())
        members_.Reserve(static_cast<int16_t>(std::min<int32_t>(KvString::MaxLength, count + count / 2)));
    members_.InsertAt(index, component);
    if (Watching()) component->Connect(EventNameChanging, this, EventNameChanging);
    component->AddRef();
    return KvOk;
}

KvStatus CollectionImpl::InsertAt(KvComponent* component, int16_t index) { return Insert(component, index); }

KvStatus CollectionImpl::Add(KvComponent* component) {
    KvLockGuard guard(lock_);
    return Insert(component, members_.GetCount());
}

KvStatus CollectionImpl::TakeOut(int16_t index) {
    KvComponent* member = Member(index);
    members_.RemoveAt(index);
    if (index_) {
        const char* name = nullptr;
        member->GetName(&name, 0);
        index_->Remove(name);
    }
    if (Watching()) member->Disconnect(EventNameChanging, this, EventNameChanging);
    member->Release();
    return KvOk;
}

KvStatus CollectionImpl::Remove(const char* name) {
    KvLockGuard guard(lock_);
    KvComponent* member = FindByName(name);
    if (!member) return KvFail;
    for (int16_t i = 0; i < members_.GetCount(); ++i)
        if (Member(i) == member) return TakeOut(i);
    return KvFail;
}

KvStatus CollectionImpl::RemoveAt(int16_t index) {
    KvLockGuard guard(lock_);
    if (!members_.IsValidIndex(index)) return KvFail;
    return TakeOut(index);
}

// A member is about to rename itself: refuse a name another member holds.
KvStatus CollectionImpl::Invoke(int16_t member, int16_t, KvPtrList* params, void* result) {
    KvLockGuard guard(lock_);
    auto* answer = static_cast<void**>(result);
    KvStatus status = KvFail;
    if (member == EventNameChanging && params && params->GetCount() >= 2) {
        auto* newName = static_cast<const char*>(params->GetAt(1));
        if (!FindByName(newName)) {
            index_.reset();
            status = KvOk;
        }
    }
    if (answer) *answer = status == KvOk ? params->GetAt(1) : nullptr;
    return status;
}

KvSimpleFactory<CollectionImpl> collectionFactory("Collection");
core::FactoryRegistration registration(&collectionFactory);
}

namespace core {
void ReserveCollection(Collection* collection, int16_t count) {
    // A collection another library's factory made has no such room to take.
    if (auto* own = dynamic_cast<CollectionImpl*>(collection)) own->Reserve(count);
}
}
