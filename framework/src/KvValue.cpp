// The text and variant value bases: the text copy, and the variant format and copy that
// every variant class of every library shares.
#include "kv/KvValue.h"
#include <cstring>
#include "kv/Stream.h"
#include "ValueFormat.h"

// ---- KvStringBase ------------------------------------------------------------------

KvStatus KvStringBase::TransferValue(KvComponent* source) {
    if (!source) return KvFail;
    char* text = nullptr;
    // Every text value of every library shares this slot layout.
    if (static_cast<KvStringBase*>(source)->GetText(&text) != KvOk) return KvFail;
    return SetText(text);
}

// ---- KvVariantBase -----------------------------------------------------------------
//
// Variant format, after the component record: uint8 0xFE, uint16 kind, uint16 type code
// (kind 0 only), uint8 0xFF, then for kind 0 the value by its code (see formats.md).

namespace {
constexpr uint8_t VariantTypeTag = 0xFE;
constexpr uint8_t VariantValueTag = 0xFF;
}
using namespace kvformat;

KvStatus KvVariantBase::Save(Stream* stream, uint32_t flags) {
    TypeDesc* type = nullptr;
    void* value = nullptr;
    if (!stream || GetValue(&type, &value) != KvOk || !type) return KvFail;
    // Only scalars and kind 2 (which carries no value) have a form: any other kind is
    // refused before a byte is written, so no half record is left in the stream.
    if (type->kind != KvKindScalar && type->kind != KvKindLocalComponent) return KvFail;
    if (type->kind == KvKindScalar && (type->value >= KvTypeNone || type->value < 0 || !value)) return KvFail;
    if (KvComponent::Save(stream, flags) != KvOk || stream->WriteUChar(VariantTypeTag) != KvOk) return KvFail;
    if (stream->WriteUShort(static_cast<uint16_t>(type->kind)) != KvOk) return KvFail;
    if (type->kind == KvKindScalar && stream->WriteUShort(static_cast<uint16_t>(type->value)) != KvOk) return KvFail;
    KvStatus status = stream->WriteUChar(VariantValueTag);
    if (status == KvOk && type->kind == KvKindScalar) status = WriteValue(stream, static_cast<int32_t>(type->value), value);
    return status;
}

KvStatus KvVariantBase::Load(Stream* stream, uint32_t flags) {
    uint16_t kind = 0, code = 0;
    if (!stream || KvComponent::Load(stream, flags) != KvOk) return KvFail;
    if (ExpectTag(stream, VariantTypeTag) != KvOk || stream->ReadUShort(&kind) != KvOk) return KvFail;
    if (kind == KvKindScalar && stream->ReadUShort(&code) != KvOk) return KvFail;
    if (kind != KvKindScalar && kind != KvKindLocalComponent) return KvFail;
    if (ExpectTag(stream, VariantValueTag) != KvOk) return KvFail;
    if (kind == KvKindLocalComponent) return KvFail;   // a variant holds scalars only
    if (code == KvTypeNone) return KvOk;
    if (code > KvTypeNone) return KvFail;
    ValueCell cell;
    std::memset(&cell, 0, sizeof cell);
    KvString text;
    if (ReadValue(stream, code, &cell, &text) != KvOk) return KvFail;
    TypeDesc type{KvKindScalar, code};
    return SetValue(&type, code == KvTypeString ? static_cast<const void*>(text.GetBuffer()) : &cell);
}

KvStatus KvVariantBase::TransferValue(KvComponent* target) {
    if (!target) return KvFail;
    TypeDesc* type = nullptr;
    void* value = nullptr;
    if (GetValue(&type, &value) != KvOk) return KvFail;
    return static_cast<KvVariantBase*>(target)->SetValue(type, value);
}
