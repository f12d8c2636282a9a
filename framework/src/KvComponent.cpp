/*
 * Gives an object events, flags, an owner and a stream record. A component keeps a list of
 * connections, each pairing an event id with a sink; FireEvent walks that list and calls Invoke on
 * the matching sinks, which is how a rename can be refused. The by-name variants first turn a name
 * into an index through description_ and then use the same list. Setting the modified flag passes
 * up the chain of owners, and Load reads the fields in the order Save writes them.
 */
#include "kv/KvComponent.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/KvNameEntry.h"
#include "kv/Stream.h"

namespace {
struct Connection {
    KvComponent* sink;   // weak: the sink disconnects itself before it goes
    int16_t eventId;
    int16_t cookie;
};
Connection* ConnectionAt(KvPtrList* list, int16_t i) { return static_cast<Connection*>(list->GetAt(i)); }
}

KvComponent::~KvComponent() {
    if (!connections_) return;
    for (int16_t i = 0; i < connections_->GetCount(); ++i) delete ConnectionAt(connections_, i);
    delete connections_;
}

KvStatus KvComponent::SetName(const char* text, int32_t id) {
    // An exact match changes nothing and needs no event. The next test ignores case, so renaming
    // "Abc" to "abc" gets past this line, fires no event and is still stored.
    if (id == 0 && name_.Compare(text, 1) == 0) return KvOk;
    if (connections_ && name_.Compare(text, 0) != 0) {
        // Listeners (a collection above all) may veto the new name.
        KvPtrList params(10);
        params.Add(this);
        params.Add(const_cast<char*>(text));
        KvStatus status = FireEvent(EventNameChanging, &params);
        if (status != KvOk) return status;
    }
    return KvObject::SetName(text, id);
}

// Connections and owner are not carried over. Once the copy exists it is handed out even when a
// later step failed, so the caller has an object to release either way.
KvStatus KvComponent::Clone(KvComponent** out) {
    *out = nullptr;
    KvFactory* factory = GetFactory();
    if (!factory) return KvFail;
    KvObject* object = nullptr;
    if (factory->CreateInstance(nullptr, &object) != KvOk || !object) return KvFail;
    auto* copy = static_cast<KvComponent*>(object);
    KvStatus status = copy->SetName(name_, 0);
    if (status == KvOk && userData_ != 0) status = copy->SetUserData(userData_);
    if (KvPtrList* entries = NameEntries()) {
        for (int16_t i = 0; status == KvOk && i < entries->GetCount(); ++i) {
            auto* entry = static_cast<KvNameEntry*>(entries->GetAt(i));
            status = copy->SetName(entry->Text(), entry->GetId());
        }
    }
    if (status == KvOk) {
        copy->SetFlag(flags_, 1);
        copy->SetFlag(FlagModified, 1);
    }
    *out = copy;
    return status;
}

KvStatus KvComponent::GetExtension(KvObject** out) { *out = nullptr; return KvOk; }
KvStatus KvComponent::GetDescription(CompDesc** out) { *out = nullptr; return KvOk; }
KvStatus KvComponent::SetDescription(CompDesc*) { return KvOk; }
KvStatus KvComponent::Invoke(int16_t, int16_t, KvPtrList*, void*) { return KvOk; }

// Runs from the newest connection to the oldest. With five connections, if the sink at index 4
// removes itself and two others, the upper bound falls to 1 and the next index, 3, is lowered to
// 1. An empty list gives KvOk, a missing one KvFail.
KvStatus KvComponent::FireEvent(int16_t eventId, KvPtrList* params) {
    if (!connections_) return KvFail;
    KvStatus status = KvOk;
    for (int16_t i = connections_->GetUpperBound(); i >= 0; --i) {
        // A sink may disconnect during its call: continue from the new end.
        if (i > connections_->GetUpperBound()) i = connections_->GetUpperBound();
        if (i < 0) break;
        Connection* connection = ConnectionAt(connections_, i);
        if (connection->eventId != eventId) continue;
        void* answer = this;   // any non-null preset; a sink stores null to refuse
        // The sink may delete this connection during the call, so it is not used afterwards.
        status = connection->sink->Invoke(connection->cookie, 0, params, &answer);
        if (!answer) status = KvFail;
    }
    return status;
}

// A pair of sink and event is held once: connecting it again returns KvOk and keeps the first
// cookie. The sink gets no AddRef.
KvStatus KvComponent::Connect(int16_t eventId, KvComponent* sink, int16_t cookie) {
    if (!connections_) connections_ = new KvPtrList(10);
    for (int16_t i = 0; i < connections_->GetCount(); ++i) {
        Connection* connection = ConnectionAt(connections_, i);
        if (connection->sink == sink && connection->eventId == eventId) return KvOk;
    }
    connections_->Add(new Connection{sink, eventId, cookie});
    return KvOk;
}

// Walks backwards so that RemoveAt never shifts an entry still to be visited. The cookie is
// ignored, and finding nothing to remove also gives KvOk.
KvStatus KvComponent::Disconnect(int16_t eventId, KvComponent* sink, int16_t) {
    if (!connections_) return KvOk;
    for (int16_t i = connections_->GetUpperBound(); i >= 0; --i) {
        Connection* connection = ConnectionAt(connections_, i);
        if (connection->sink == sink && connection->eventId == eventId) {
            delete connection;
            connections_->RemoveAt(i);
        }
    }
    return KvOk;
}

int16_t KvComponent::EventIndexByName(const char* event) {
    if (!description_) return -1;
    KvComponent* found = nullptr;
    if (description_->GetEventByName(event, &found, 0) != KvOk || !found) return -1;
    // The lookup only proves that the event exists; the index comes from IndexOfEvent, so this
    // reference is dropped at once.
    found->Release();
    int16_t index = -1;
    if (description_->IndexOfEvent(event, &index) != KvOk) return -1;
    return index;
}

KvStatus KvComponent::ConnectByName(const char* event, KvComponent* sink, int16_t cookie) {
    int16_t index = EventIndexByName(event);
    return index < 0 ? KvFail : Connect(index, sink, cookie);
}

KvStatus KvComponent::DisconnectByName(const char* event, KvComponent* sink, int16_t cookie) {
    int16_t index = EventIndexByName(event);
    return index < 0 ? KvFail : Disconnect(index, sink, cookie);
}

KvStatus KvComponent::TestFlag(uint32_t mask, int16_t* out) {
    *out = (flags_ & mask) ? 1 : 0;
    return KvOk;
}

// Bits of the exclusive group replace each other, as setting one first clears the whole group.
// Other bits are simply added or removed.
KvStatus KvComponent::SetFlag(uint32_t mask, int16_t on) {
    if (mask & FlagExclusiveGroup) {
        if (!on) return KvFail;   // one of the group is always chosen by setting another
        flags_ &= ~FlagExclusiveGroup;
    }
    if (on) flags_ |= mask; else flags_ &= ~mask;
    // The owner runs the same test on itself, so the modified flag climbs until a component has no
    // owner. Clearing the flag stays local.
    if (owner_ && (mask & FlagModified) && on == 1) owner_->SetFlag(FlagModified, 1);
    return KvOk;
}

KvStatus KvComponent::GetUserValue(int32_t* out) { *out = userValue_; return KvOk; }
KvStatus KvComponent::SetUserValue(int32_t value) { userValue_ = value; return KvOk; }

KvStatus KvComponent::GetOwner(KvComponent** out) {
    *out = owner_;
    if (!owner_) return KvFail;
    owner_->AddRef();
    return KvOk;
}

// The owner is stored without AddRef, so this pointer does not keep it alive; GetOwner does count
// the reference it hands out. Null is refused and leaves the present owner in place.
KvStatus KvComponent::SetOwner(KvComponent* owner) {
    if (!owner) return KvFail;
    owner_ = owner;
    return KvOk;
}

// Component record: 10 name, 11 user data + name entries, 12 flag word.
KvStatus KvComponent::Save(Stream* stream, uint32_t) {
    if (stream->WriteUChar(TagName) != KvOk || name_.Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(TagNames) != KvOk || stream->WriteULong(static_cast<uint32_t>(userData_)) != KvOk) return KvFail;
    KvPtrList* entries = NameEntries();
    int16_t count = entries ? entries->GetCount() : 0;
    if (stream->WriteShort(count) != KvOk) return KvFail;
    for (int16_t i = 0; i < count; ++i)
        if (static_cast<KvNameEntry*>(entries->GetAt(i))->Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(TagFlags) != KvOk || stream->WriteULong(flags_) != KvOk) return KvFail;
    return KvOk;
}

// Assigns the fields directly rather than through SetName and SetFlag, so loading fires no event
// and marks no owner as modified. A failure partway leaves in place what was already read.
KvStatus KvComponent::Load(Stream* stream, uint32_t) {
    uint8_t tag = 0;
    if (stream->ReadUChar(&tag) != KvOk || tag != TagName || name_.Load(stream) != KvOk) return KvFail;
    uint32_t userData = 0;
    int16_t count = 0;
    if (stream->ReadUChar(&tag) != KvOk || tag != TagNames) return KvFail;
    if (stream->ReadULong(&userData) != KvOk || stream->ReadShort(&count) != KvOk || count < 0) return KvFail;
    userData_ = static_cast<int32_t>(userData);
    // AppendNameEntry does not look for an existing id, so the old entries have to go first.
    DeleteNameEntries();
    for (int16_t i = 0; i < count; ++i) {
        KvNameEntry entry;
        if (entry.Load(stream) != KvOk) return KvFail;
        AppendNameEntry(entry.Text(), entry.GetId());
    }
    uint32_t flags = 0;
    if (stream->ReadUChar(&tag) != KvOk || tag != TagFlags || stream->ReadULong(&flags) != KvOk) return KvFail;
    flags_ = flags;
    return KvOk;
}
