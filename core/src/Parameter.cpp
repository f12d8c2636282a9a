// "Parameter": one parameter of a method or event: its type, passing words, a free
// user value, an optional default value, a comment and an optional embedded Stream.
#include "kv/Parameter.h"
#include <memory>
#include "CoreLibrary.h"
#include "HeldType.h"
#include "RecordReading.h"
#include "ValueCell.h"
#include "kv/KvNameEntry.h"

namespace {
// Written ahead of each field and matched in LoadTag. The fields may be absent from a record, but
// the type has to come before the default value, which is read by the type's code.
enum ParameterTag : uint8_t {
    TagStream = 0xF9, TagUserLong = 0xFA, TagDefault = 0xFB, TagType = 0xFC, TagPassIn = 0xFD, TagPassOut = 0xFE,
};

bool ParameterKindCarriesText(int32_t kind) {
    return kind == KvKindString || kind == KvKindRemoteComponent || kind == KvKindNamedText;
}
const core::HeldTypeRules parameterTypeRules{ParameterKindCarriesText, core::AllFlags};

class ParameterImpl : public Parameter {
public:
    // The parameter holds one reference to its stream, taken in SetStream or received when
    // GetStream creates it.
    ~ParameterImpl() override { if (stream_) stream_->Release(); }

    KvStatus Clone(KvComponent** out) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    KvStatus GetType(const TypeDesc** out) override { *out = &type_.Get(); return KvOk; }
    KvStatus SetType(const TypeDesc* type) override;
    KvStatus GetPassing(int16_t* in, int16_t* byReference) override;
    KvStatus SetPassing(int16_t in, int16_t byReference) override;
    KvStatus GetUserLong(int32_t* out) override { *out = userLong_; return KvOk; }
    KvStatus SetUserLong(int32_t value) override { userLong_ = value; return KvOk; }
    KvStatus GetDefaultValue(const void** out) override;
    KvStatus SetDefaultValue(const void* value) override;
    KvStatus GetComment(const char** out) override { *out = comment_.Text(); return KvOk; }
    KvStatus SetComment(const char* text, int32_t id) override;
    KvStatus GetStream(Stream** out) override;
    KvStatus SetStream(Stream* stream) override;

private:
    bool IsScalar() const { return type_.Get().kind == KvKindScalar; }
    // Meaningful as a type code only for a scalar type, so callers check IsScalar first.
    int32_t TypeCode() const { return static_cast<int32_t>(type_.Get().value); }
    KvStatus SaveFields(Stream* stream);
    KvStatus LoadTag(Stream* stream, uint8_t tag);
    KvStatus CopyInto(Parameter* copy);

    core::HeldType type_{parameterTypeRules};
    // Both words start at 0, a pair that SetPassing refuses. A parameter whose passing was never
    // set is therefore a valid state that CopyInto has to allow for.
    int16_t passIn_ = 0;
    int16_t passByReference_ = 0;
    int32_t userLong_ = 0;
    // The cell is laid out for the type code in force when it was made, which is why a change of
    // type discards it.
    std::unique_ptr<core::ValueCell> default_;
    KvNameEntry comment_;
    Stream* stream_ = nullptr;
};

KvStatus ParameterImpl::SetType(const TypeDesc* type) {
    if (!type) return KvFail;
    // Compared before Set overwrites the held type. Setting an equal type again keeps the default
    // value, and so does a type that Set refuses.
    bool changed = !type_.SameAs(*type);
    if (type_.Set(*type) != KvOk) return KvFail;
    if (changed) default_.reset();
    return KvOk;
}

KvStatus ParameterImpl::GetPassing(int16_t* in, int16_t* byReference) {
    *in = passIn_;
    *byReference = passByReference_;
    return KvOk;
}

KvStatus ParameterImpl::SetPassing(int16_t in, int16_t byReference) {
    // So 0 and 1 are accepted, as are 1 and 0, but not 0 and 0; a refused pair leaves the current
    // words in place.
    if (in == 0 && byReference == 0) return KvFail;   // an argument goes at least one way
    passIn_ = in;
    passByReference_ = byReference;
    return KvOk;
}

KvStatus ParameterImpl::GetDefaultValue(const void** out) {
    *out = nullptr;
    // A type that is not scalar is a failure, whereas a scalar without a default succeeds with a
    // null value, so callers must check both the status and the pointer.
    if (!IsScalar()) return KvFail;
    if (default_) *out = default_->Value();
    return KvOk;
}

KvStatus ParameterImpl::SetDefaultValue(const void* value) {
    if (!IsScalar() || !value) return KvFail;
    // The memory is read according to the current type code, so the type must be set before its
    // default. Building a separate cell first keeps the old default when the value cannot be
    // taken.
    std::unique_ptr<core::ValueCell> cell = core::ValueCell::FromMemory(TypeCode(), value);
    if (!cell) return KvFail;
    default_ = std::move(cell);
    return KvOk;
}

KvStatus ParameterImpl::SetComment(const char* text, int32_t id) {
    comment_.SetId(id);
    comment_.Text() = text;
    return KvOk;
}

KvStatus ParameterImpl::GetStream(Stream** out) {
    *out = nullptr;
    // The stream is created on the first request. Asking for it is thus enough to make a later
    // save write a stream section.
    if (!stream_ && (!GetFactory() || GetFactory()->Create("Stream", &stream_) != KvOk || !stream_)) {
        stream_ = nullptr;
        return KvFail;
    }
    // One reference stays with the parameter and this one goes to the caller, who must release it.
    stream_->AddRef();
    *out = stream_;
    return KvOk;
}

KvStatus ParameterImpl::SetStream(Stream* stream) {
    // The new stream is referenced before the old one is released, because both may be the same
    // object and this could be its last reference. Null simply drops the current stream.
    if (stream) stream->AddRef();
    if (stream_) stream_->Release();
    stream_ = stream;
    return KvOk;
}

KvStatus ParameterImpl::SaveFields(Stream* stream) {
    // The type goes first: on load it clears the default and supplies the code by which the
    // default is read.
    if (stream->WriteUChar(TagType) != KvOk || type_.Save(stream) != KvOk) return KvFail;
    if (stream->WriteUChar(TagPassIn) != KvOk || stream->WriteShort(passIn_) != KvOk) return KvFail;
    if (stream->WriteUChar(TagPassOut) != KvOk || stream->WriteShort(passByReference_) != KvOk) return KvFail;
    if (stream->WriteUChar(TagUserLong) != KvOk || stream->WriteLong(userLong_) != KvOk) return KvFail;
    if (IsScalar() && default_) {
        // The default's layout is that of the type code; a cell of another type cannot be written.
        if (default_->TypeCode() != TypeCode()) return KvFail;
        if (stream->WriteUChar(TagDefault) != KvOk || default_->Save(stream) != KvOk) return KvFail;
    }
    // No tag is written without a stream, so a plain parameter costs nothing here.
    if (stream_ && (stream->WriteUChar(TagStream) != KvOk || core::SaveEmbeddedStream(stream, stream_) != KvOk))
        return KvFail;
    return KvOk;
}

KvStatus ParameterImpl::Save(Stream* stream, uint32_t flags) {
    if (KvComponent::Save(stream, flags) != KvOk || SaveFields(stream) != KvOk) return KvFail;
    // The end tag closes the tagged fields, and the comment follows it untagged, as in a method's
    // record.
    if (stream->WriteUChar(core::TagEnd) != KvOk) return KvFail;
    return comment_.Save(stream);
}

KvStatus ParameterImpl::LoadTag(Stream* stream, uint8_t tag) {
    switch (tag) {
    case TagType:
        // A default read earlier belongs to the previous type, so it goes even if the new type
        // turns out to be equal.
        default_.reset();
        return type_.Load(stream, GetFactory());
    case TagPassIn: return stream->ReadShort(&passIn_);
    case TagPassOut: return stream->ReadShort(&passByReference_);
    case TagUserLong: return stream->ReadLong(&userLong_);
    case TagDefault: {
        // The length of the value depends on a scalar type code. Without one the reader could not
        // tell where the next tag begins, so the load fails.
        if (!IsScalar()) return KvFail;
        std::unique_ptr<core::ValueCell> cell = core::ValueCell::Load(stream, TypeCode());
        if (!cell) return KvFail;
        default_ = std::move(cell);
        return KvOk;
    }
    case TagStream: return core::LoadEmbeddedStream(stream, &stream_, GetFactory());
    default: return KvOk;   // unknown tags are skipped one byte at a time
    }
}

KvStatus ParameterImpl::Load(Stream* stream, uint32_t flags) {
    KvStatus status = KvComponent::Load(stream, flags);
    if (status != KvOk) return status;
    // Passing words, user value and stream keep their present values when the record has no tag
    // for them.
    return core::LoadTaggedFields(stream, comment_, [&](uint8_t tag) { return LoadTag(stream, tag); });
}

KvStatus ParameterImpl::CopyInto(Parameter* copy) {
    // Must precede the default value, since a change of type would discard it again.
    if (copy->SetType(&type_.Get()) != KvOk) return KvFail;
    // Words of 0 and 0 are skipped because SetPassing would refuse them and the clone of an
    // untouched parameter would fail. The copy is expected to start with the same zeros.
    if (passIn_ || passByReference_) {
        if (copy->SetPassing(passIn_, passByReference_) != KvOk) return KvFail;
    }
    if (copy->SetUserLong(userLong_) != KvOk) return KvFail;
    if (default_ && copy->SetDefaultValue(default_->Value()) != KvOk) return KvFail;
    if (stream_) {
        Stream* copied = nullptr;
        // The copy makes its own stream on this request and the contents are copied over, so the
        // two parameters do not share one stream object.
        if (copy->GetStream(&copied) != KvOk) return KvFail;
        KvStatus status = core::CopyEmbeddedStream(stream_, copied);
        // Given up before the status is checked, so a failed copy does not leak the reference.
        copied->Release();
        if (status != KvOk) return KvFail;
    }
    return copy->SetComment(comment_.Text(), comment_.GetId());
}

KvStatus ParameterImpl::Clone(KvComponent** out) {
    KvComponent* copy = nullptr;
    KvStatus status = KvComponent::Clone(&copy);
    if (status == KvOk) status = CopyInto(static_cast<Parameter*>(copy));
    if (status != KvOk && copy) { copy->Release(); copy = nullptr; }
    *out = copy;
    return status == KvOk ? KvOk : KvFail;
}

KvSimpleFactory<ParameterImpl> parameterFactory("Parameter");
// Other files define an object of this name too; the unnamed namespace keeps them apart.
core::FactoryRegistration registration(&parameterFactory);
}
