// "Attribute": one typed property with an optional value and a comment.
#include "kv/Attribute.h"
#include <memory>
#include "CoreLibrary.h"
#include "RecordReading.h"
#include "ValueCell.h"
#include "kv/KvNameEntry.h"

namespace {
// Keeps a type code, an optional value cell laid out for that type, and a comment entry. Setting
// the type comes before setting the value, because the value is copied and loaded by the type held
// at that moment. Saving and loading keep the same order: base record, type tag, value tag when
// there is a value, end tag, comment. Cloning goes through the same setters on a fresh copy.
enum AttributeTag : uint8_t { TagType = 0xFD, TagValue = 0xFE };

class AttributeImpl : public Attribute {
public:
    KvStatus Clone(KvComponent** out) override;
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    KvStatus GetType(int32_t* out) override { *out = type_; return KvOk; }
    KvStatus SetType(int32_t typeCode) override;
    // Null when no value is set. The pointer comes from the cell, which SetValue, a change of type
    // and a loaded value tag all replace or destroy, so callers should not keep it across those.
    KvStatus GetValue(const void** out) override { *out = value_ ? value_->Value() : nullptr; return KvOk; }
    KvStatus SetValue(const void* value) override;
    KvStatus SetComment(const char* text, int32_t id) override;
    KvStatus IsFlag20(int16_t* out) override { return TestFlag(0x20, out); }
    KvStatus IsFlag10(int16_t* out) override { return TestFlag(0x10, out); }
    KvStatus IsFlag80(int16_t* out) override { return TestFlag(0x80, out); }
    KvStatus IsFlag40(int16_t* out) override { return TestFlag(0x40, out); }
    KvStatus SetFlag20(int16_t on) override { return SetFlag(0x20, on); }
    KvStatus SetFlag10(int16_t on) override { return SetFlag(0x10, on); }
    KvStatus SetFlag80(int16_t on) override { return SetFlag(0x80, on); }
    KvStatus SetFlag40(int16_t on) override { return SetFlag(0x40, on); }

private:
    KvStatus LoadTag(Stream* stream, uint8_t tag);

    int32_t type_ = KvTypeString;
    std::unique_ptr<core::ValueCell> value_;
    KvNameEntry comment_;
};

KvStatus AttributeImpl::SetType(int32_t typeCode) {
    if (typeCode != type_) value_.reset();   // a value is only ever read as its own type
    type_ = typeCode;
    return KvOk;
}

// A value of an unknown type code has no layout: it is refused.
KvStatus AttributeImpl::SetValue(const void* value) {
    // The old cell goes first, so a refused value leaves the attribute empty, and `value` must not
    // point into this attribute's own cell. Null simply clears the value.
    value_.reset();
    if (!value) return KvOk;
    value_ = core::ValueCell::FromMemory(type_, value);
    return value_ ? KvOk : KvFail;
}

KvStatus AttributeImpl::SetComment(const char* text, int32_t id) {
    comment_.SetId(id);
    comment_.Text() = text;
    return KvOk;
}

KvStatus AttributeImpl::Save(Stream* stream, uint32_t flags) {
    if (KvComponent::Save(stream, flags) != KvOk) return KvFail;
    // Only the low 16 bits of the type code are written; LoadTag takes the upper half from the
    // type already held.
    if (stream->WriteUChar(TagType) != KvOk || stream->WriteUShort(static_cast<uint16_t>(type_)) != KvOk) return KvFail;
    // An attribute without a value writes no 0xFE tag at all.
    if (value_ && (stream->WriteUChar(TagValue) != KvOk || value_->Save(stream) != KvOk)) return KvFail;
    if (stream->WriteUChar(core::TagEnd) != KvOk) return KvFail;
    return comment_.Save(stream);
}

KvStatus AttributeImpl::LoadTag(Stream* stream, uint8_t tag) {
    if (tag == TagType) {
        uint16_t code = 0;
        if (stream->ReadUShort(&code) != KvOk) return KvFail;
        // With 0x00010008 held and 0x0003 read, the result is 0x00010003. Going through SetType
        // drops a value held for a different type.
        return SetType(static_cast<int32_t>((static_cast<uint32_t>(type_) & 0xFFFF0000u) | code));
    }
    if (tag == TagValue) {
        // The value's layout depends on type_, so the type tag has to come earlier in the stream,
        // as Save writes it.
        value_ = core::ValueCell::Load(stream, type_);
        return value_ ? KvOk : KvFail;
    }
    return KvOk;   // unknown tags are skipped one byte at a time
}

KvStatus AttributeImpl::Load(Stream* stream, uint32_t flags) {
    KvStatus status = KvComponent::Load(stream, flags);
    if (status != KvOk) return status;
    return core::LoadTaggedFields(stream, comment_, [&](uint8_t tag) { return LoadTag(stream, tag); });
}

KvStatus AttributeImpl::Clone(KvComponent** out) {
    KvComponent* copy = nullptr;
    KvStatus status = KvComponent::Clone(&copy);
    auto* attribute = static_cast<Attribute*>(copy);
    // The type must be set before the value, since SetValue copies by the copy's own type. After
    // any failure the half-filled copy is released and the caller gets null.
    if (status == KvOk) status = attribute->SetType(type_);
    if (status == KvOk) status = attribute->SetValue(value_ ? value_->Value() : nullptr);
    if (status == KvOk) status = attribute->SetComment(comment_.Text(), comment_.GetId());
    if (status != KvOk && copy) { copy->Release(); copy = nullptr; }
    *out = copy;
    return status == KvOk ? KvOk : KvFail;
}

KvSimpleFactory<AttributeImpl> attributeFactory("Attribute");
// Must stay below the factory: objects in one source file are constructed from top to bottom, and
// this one is handed the factory's address.
core::FactoryRegistration registration(&attributeFactory);
}
