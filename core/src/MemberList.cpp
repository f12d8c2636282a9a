/*
 * Holds a collection of components that comes into being on demand, and forwards lookups, edits
 * and saving to it. Insert, Add, Append and Reserve go through Ensure, which creates the
 * collection when it is absent. Without one, lookups and removals fail, Count gives 0 and
 * SaveSection succeeds without writing.
 */
#include "MemberList.h"
#include "kv/KvFactory.h"

namespace core {
void MemberList::Reset() {
    if (items_) items_->Release();
    items_ = nullptr;
}

KvStatus MemberList::Ensure() {
    if (items_) return KvOk;
    KvFactory* factory = holder_->GetFactory();
    // A missing factory, a failed call and a call that yields no object all count as failure. The
    // pointer is nulled so that the next call tries again.
    if (!factory || factory->Create("Collection", &items_) != KvOk || !items_) {
        items_ = nullptr;
        return KvFail;
    }
    return KvOk;
}

KvStatus MemberList::Renew() {
    Reset();
    return Ensure();
}

KvStatus MemberList::Reserve(int16_t count) {
    if (Ensure() != KvOk) return KvFail;
    ReserveCollection(items_, count);
    return KvOk;
}

KvStatus MemberList::Get(int16_t index, KvComponent** out) {
    *out = nullptr;
    return items_ ? items_->GetItem(index, out) : KvFail;
}

KvStatus MemberList::GetByName(const char* name, KvComponent** out) {
    *out = nullptr;
    return items_ ? items_->GetItemByName(name, out) : KvFail;
}

KvStatus MemberList::Insert(int16_t index, KvComponent* member) {
    if (!member || Ensure() != KvOk) return KvFail;
    if (items_->InsertAt(member, index) != KvOk) return KvFail;
    // Set only once the collection has accepted the member, so a refused one keeps the owner it
    // had.
    member->SetOwner(holder_);
    return KvOk;
}

KvStatus MemberList::Add(KvComponent* member) {
    if (!member || Ensure() != KvOk) return KvFail;
    if (items_->Add(member) != KvOk) return KvFail;
    member->SetOwner(holder_);
    return KvOk;
}

KvStatus MemberList::Append(KvComponent* member) {
    if (!member || Ensure() != KvOk) return KvFail;
    return items_->Add(member);
}

KvStatus MemberList::Remove(const char* name) { return items_ ? items_->Remove(name) : KvFail; }
KvStatus MemberList::RemoveAt(int16_t index) { return items_ ? items_->RemoveAt(index) : KvFail; }

int16_t MemberList::Count() const {
    int16_t count = 0;
    if (items_) items_->GetCount(&count);
    return count;
}

KvStatus MemberList::IndexOf(const char* name, int16_t* out) {
    *out = -1;
    if (!items_) return KvFail;
    // A negative index counts as not found even when the call itself succeeds.
    return items_->IndexOf(name, out) == KvOk && *out >= 0 ? KvOk : KvFail;
}

KvStatus MemberList::SaveSection(Stream* stream, uint8_t tag, uint32_t memberFlags) const {
    if (!items_) return KvOk;
    int16_t count = Count();
    if (stream->WriteUChar(tag) != KvOk || stream->WriteShort(count) != KvOk) return KvFail;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (items_->GetItem(i, &member) != KvOk || !member) return KvFail;
        KvStatus status = member->Save(stream, memberFlags);
        // The reference from GetItem is given up before the status is looked at, so a failed save
        // does not leak the member.
        member->Release();
        if (status != KvOk) return KvFail;
    }
    return KvOk;
}
}
