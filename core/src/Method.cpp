// "Method": one method with its return type, ordered parameters and a comment.
#include "kv/Method.h"
#include "CoreLibrary.h"
#include "HeldType.h"
#include "MemberList.h"
#include "RecordReading.h"
#include "kv/KvNameEntry.h"

namespace {
// These bytes go into the stream ahead of their data and are matched again by LoadTag, so a
// changed value would make records saved earlier unreadable.
enum MethodTag : uint8_t { TagReturnType = 0xFD, TagParameters = 0xFE };

// A return type has one such kind, while the matching function for parameters accepts three.
bool MethodKindCarriesText(int32_t kind) { return kind == KvKindString; }
const core::HeldTypeRules returnTypeRules{MethodKindCarriesText, 0};

class MethodImpl : public Method {
public:
    KvStatus Clone(KvComponent** out) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    KvStatus GetReturnType(const TypeDesc** out) override { *out = &returnType_.Get(); return KvOk; }
    KvStatus SetReturnType(const TypeDesc* type) override;
    KvStatus GetParameterCount(int16_t* out) override { *out = parameters_.Count(); return KvOk; }
    KvStatus GetParameterByName(const char* name, KvComponent** out) override { return parameters_.GetByName(name, out); }
    KvStatus GetParameter(int16_t index, KvComponent** out) override { return parameters_.Get(index, out); }
    KvStatus IndexOfParameter(const char* name, int16_t* out) override { return parameters_.IndexOf(name, out); }
    KvStatus InsertParameter(int16_t index, KvComponent* parameter) override { return Modified(parameters_.Insert(index, parameter)); }
    KvStatus AddParameter(KvComponent* parameter) override { return Modified(parameters_.Add(parameter)); }
    KvStatus RemoveParameter(const char* name) override { return Modified(parameters_.Remove(name)); }
    KvStatus RemoveParameterAt(int16_t index) override { return Modified(parameters_.RemoveAt(index)); }
    KvStatus GetComment(const char** out) override { *out = comment_.Text(); return KvOk; }
    KvStatus SetComment(const char* text, int32_t id) override;

private:
    // Marks the method modified when a change succeeded; passes the status on.
    KvStatus Modified(KvStatus status) {
        // The flag is left alone on failure, and a status other than KvOk comes out as plain
        // KvFail.
        if (status == KvOk) SetFlag(FlagModified, 1);
        return status == KvOk ? KvOk : KvFail;
    }
    KvStatus LoadTag(Stream* stream, uint8_t tag, uint32_t flags);

    // The list merely stores this pointer during construction. It asks for the factory later, when
    // the collection is first needed.
    core::MemberList parameters_{this};
    core::HeldType returnType_{returnTypeRules};
    KvNameEntry comment_;
};

KvStatus MethodImpl::SetReturnType(const TypeDesc* type) {
    // Null is refused before it is dereferenced, and a type that cannot be set leaves the method
    // unmarked.
    if (!type || returnType_.Set(*type) != KvOk) return KvFail;
    return Modified(KvOk);
}

KvStatus MethodImpl::SetComment(const char* text, int32_t id) {
    comment_.SetId(id);
    comment_.Text() = text;
    // Nothing is compared with the old comment, so setting the same text again also marks the
    // method modified.
    return Modified(KvOk);
}

// Parameters are written only when the save flags ask for them (bit 0x1).
KvStatus MethodImpl::Save(Stream* stream, uint32_t flags) {
    // The record runs: component part, parameter section if asked for, return type, end tag,
    // comment. The comment has no tag of its own and is found by its place after the end tag.
    if (KvComponent::Save(stream, flags) != KvOk) return KvFail;
    // Flags of 0x3 write the section and flags of 0x2 leave it out. A method that never had a
    // parameter collection writes no section in either case.
    if ((flags & 0x1) && parameters_.SaveSection(stream, TagParameters, 0) != KvOk) return KvFail;
    if (stream->WriteUChar(TagReturnType) != KvOk || returnType_.Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(core::TagEnd) != KvOk || comment_.Save(stream) != KvOk) return KvFail;
    // Cleared only after the last write has succeeded, so a failed save leaves a modified method
    // marked as such.
    SetFlag(FlagModified, 0);
    return KvOk;
}

// A parameter section replaces the parameters; they are kept only when the load flags
// ask for them (bit 0x1), and read and dropped otherwise.
KvStatus MethodImpl::LoadTag(Stream* stream, uint8_t tag, uint32_t flags) {
    if (tag == TagReturnType) return returnType_.Load(stream, GetFactory());
    if (tag != TagParameters) return KvOk;   // unknown tags are skipped one byte at a time
    // This runs whatever the load flags say, so a section that is read and dropped leaves an empty
    // list, not the parameters from before.
    if (parameters_.Renew() != KvOk) return KvFail;
    return core::LoadMembers(stream, GetFactory(), "Parameter", 0, [&](KvComponent* parameter) {
        if (flags & 0x1) parameters_.Append(parameter);   // a clashing name drops the member
        return KvOk;
    });
}

KvStatus MethodImpl::Load(Stream* stream, uint32_t flags) {
    KvStatus status = KvComponent::Load(stream, flags);
    if (status != KvOk) return status;
    status = core::LoadTaggedFields(stream, comment_, [&](uint8_t tag) { return LoadTag(stream, tag, flags); });
    // A method just read matches its record and so counts as unmodified; after a failed load the
    // flag is not touched.
    if (status == KvOk) SetFlag(FlagModified, 0);
    return status;
}

KvStatus MethodImpl::Clone(KvComponent** out) {
    KvComponent* copy = nullptr;
    // The base class makes the copy and the public setters of Method fill it. The status carries
    // the first failure through the rest, and each later step is skipped.
    KvStatus status = KvComponent::Clone(&copy);
    auto* method = static_cast<Method*>(copy);
    if (status == KvOk) status = method->SetReturnType(&returnType_.Get());
    for (int16_t i = 0; status == KvOk && i < parameters_.Count(); ++i) {
        KvComponent* parameter = nullptr;
        KvComponent* cloned = nullptr;
        status = parameters_.Get(i, &parameter);
        if (status == KvOk) status = parameter->Clone(&cloned);
        if (status == KvOk) status = method->AddParameter(cloned);
        // Both references are given up on every pass, also when cloning or adding has just failed;
        // the loop condition then ends the loop.
        if (parameter) parameter->Release();
        if (cloned) cloned->Release();
    }
    // In MethodImpl these setters go through Modified, so a finished clone is marked modified even
    // when its source is not.
    if (status == KvOk) status = method->SetComment(comment_.Text(), comment_.GetId());
    // A half-filled copy is dropped here, so the caller gets either a complete clone or null.
    if (status != KvOk && copy) { copy->Release(); copy = nullptr; }
    *out = copy;
    return status == KvOk ? KvOk : KvFail;
}

// Objects in one file are constructed in the order of their definition, so the factory must stay
// above the registration that receives its address.
KvSimpleFactory<MethodImpl> methodFactory("Method");
core::FactoryRegistration registration(&methodFactory);
}
