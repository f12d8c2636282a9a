// The members of one kind that a description, method or event holds: a "Collection"
// created through the holder's factory on the first insert or add, owned by the holder.
#pragma once
#include "kv/Collection.h"
#include "kv/Stream.h"

namespace core {
// Room for `count` members in a collection of this library (Collection.cpp); any other
// collection is left as it is.
void ReserveCollection(Collection* collection, int16_t count);

class MemberList {
public:
    explicit MemberList(KvComponent* holder) : holder_(holder) {}
    MemberList(const MemberList&) = delete;
    MemberList& operator=(const MemberList&) = delete;
    ~MemberList() { Reset(); }

    bool Exists() const { return items_ != nullptr; }
    // Releases the collection; the list is then absent again.
    void Reset();
    // An empty collection in place of the current one.
    KvStatus Renew();
    // Room for `count` members, the collection created when absent.
    KvStatus Reserve(int16_t count);

    KvStatus Get(int16_t index, KvComponent** out);
    KvStatus GetByName(const char* name, KvComponent** out);
    // Inserts or appends and makes the holder the member's owner.
    KvStatus Insert(int16_t index, KvComponent* member);
    KvStatus Add(KvComponent* member);
    // Appends without touching the member's owner (members read by a load).
    KvStatus Append(KvComponent* member);
    KvStatus Remove(const char* name);
    KvStatus RemoveAt(int16_t index);
    int16_t Count() const;
    KvStatus IndexOf(const char* name, int16_t* out);

    // Tag, 16-bit count and each member's record; nothing at all without a collection.
    KvStatus SaveSection(Stream* stream, uint8_t tag, uint32_t memberFlags) const;

private:
    KvStatus Ensure();

    KvComponent* holder_;
    Collection* items_ = nullptr;
};
}
