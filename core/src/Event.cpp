// "Event": one event with its ordered parameters and a comment.
#include "kv/Event.h"
#include "CoreLibrary.h"
#include "MemberList.h"
#include "RecordReading.h"
#include "kv/KvNameEntry.h"

namespace {
// Save opens the parameter section with this byte and Load recognises it by the same value, so
// changing it would leave parameters in records already written unrecognised.
enum EventTag : uint8_t { TagParameters = 0xFE };

// Save writes a record in a fixed order: the base component's part, an optional parameter section,
// the end tag, then the comment. Load has to follow the same order, so change the two together.
class EventImpl : public Event {
public:
    KvStatus Clone(KvComponent** out) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    KvStatus GetParameterCount(int16_t* out) override { *out = parameters_.Count(); return KvOk; }
    KvStatus GetParameter(int16_t index, KvComponent** out) override { return parameters_.Get(index, out); }
    KvStatus InsertParameter(int16_t index, KvComponent* parameter) override { return parameters_.Insert(index, parameter); }
    KvStatus AddParameter(KvComponent* parameter) override { return parameters_.Add(parameter); }
    KvStatus RemoveParameterAt(int16_t index) override { return parameters_.RemoveAt(index); }
    KvStatus SetComment(const char* text, int32_t id) override;

private:
    core::MemberList parameters_{this};
    KvNameEntry comment_;
};

// Marks the event modified even when text and id stay the same. Load fills comment_ directly
// instead of coming through here.
KvStatus EventImpl::SetComment(const char* text, int32_t id) {
    comment_.SetId(id);
    comment_.Text() = text;
    SetFlag(FlagModified, 1);
    return KvOk;
}

// Parameters are written only when the save flags ask for them (bit 0x1).
KvStatus EventImpl::Save(Stream* stream, uint32_t flags) {
    if (KvComponent::Save(stream, flags) != KvOk) return KvFail;
    // The caller's flags only decide whether the section is written; the parameters themselves are
    // saved with AllFlags.
    if ((flags & 0x1) && parameters_.SaveSection(stream, TagParameters, core::AllFlags) != KvOk) return KvFail;
    if (stream->WriteUChar(core::TagEnd) != KvOk) return KvFail;
    return comment_.Save(stream);
}

// Loaded parameters are appended to those already there; they are kept only when the
// load flags ask for them (bit 0x1).
KvStatus EventImpl::Load(Stream* stream, uint32_t flags) {
    KvStatus status = KvComponent::Load(stream, flags);
    if (status != KvOk) return status;
    return core::LoadTaggedFields(stream, comment_, [&](uint8_t tag) {
        if (tag != TagParameters) return KvOk;   // unknown tags are skipped one byte at a time
        if (!parameters_.Exists() && parameters_.Renew() != KvOk) return KvFail;
        // Parameters are read even when bit 0x1 is clear, because their bytes must be consumed
        // before the next tag can be read.
        return core::LoadMembers(stream, GetFactory(), "Parameter", 0, [&](KvComponent* parameter) {
            if (flags & 0x1) parameters_.Append(parameter);   // a clashing name drops the member
            return KvOk;
        });
    });
}

// Builds a deep copy: the base clone comes first, then a clone of each parameter in order, then
// the comment. The first failing step ends the loop and skips the rest through status.
KvStatus EventImpl::Clone(KvComponent** out) {
    KvComponent* copy = nullptr;
    KvStatus status = KvComponent::Clone(&copy);
    auto* event = static_cast<Event*>(copy);
    for (int16_t i = 0; status == KvOk && i < parameters_.Count(); ++i) {
        KvComponent* parameter = nullptr;
        KvComponent* cloned = nullptr;
        status = parameters_.Get(i, &parameter);
        if (status == KvOk) status = parameter->Clone(&cloned);
        if (status == KvOk) status = event->AddParameter(cloned);
        // Both references belong to this pass and are dropped even after a failure, when either
        // pointer may still be null.
        if (parameter) parameter->Release();
        if (cloned) cloned->Release();
    }
    if (status == KvOk) status = event->SetComment(comment_.Text(), comment_.GetId());
    // A half-filled copy is released, so the caller gets either a complete event or null.
    if (status != KvOk && copy) { copy->Release(); copy = nullptr; }
    *out = copy;
    return status == KvOk ? KvOk : KvFail;
}

KvSimpleFactory<EventImpl> eventFactory("Event");
core::FactoryRegistration registration(&eventFactory);
}
