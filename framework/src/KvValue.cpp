#include "kv/KvValue.h"
#include <cstring>
#include <vector>
#include "kv/CompDesc.h"
#include "kv/Stream.h"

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

// The cell of a value: the 16-bit group (codes 0, 2, 3, 4, 5, 10) shares one int16_t;
// a text value is the text itself.
union ValueCell {
    int16_t shortValue;
    uint16_t ushortValue;
    int32_t longValue;
    uint32_t ulongValue;
    float floatValue;
    double doubleValue;
};

KvStatus WriteValue(Stream* stream, int32_t code, const void* value) {
    const auto* cell = static_cast<const ValueCell*>(value);
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: return stream->WriteShort(cell->shortValue);
    case KvTypeUShort: return stream->WriteUShort(cell->ushortValue);
    case KvTypeChar: case KvTypeWChar: return stream->WriteChar(static_cast<int8_t>(cell->shortValue & 0xFF));
    case KvTypeUChar: case KvTypeByte: return stream->WriteUChar(static_cast<uint8_t>(cell->shortValue & 0xFF));
    case KvTypeLong: return stream->WriteLong(cell->longValue);
    case KvTypeULong: return stream->WriteULong(cell->ulongValue);
    case KvTypeSingle: return stream->WriteFloat(cell->floatValue);
    case KvTypeDouble: return stream->WriteDouble(cell->doubleValue);
    case KvTypeString: return stream->WriteString(static_cast<const char*>(value));
    default: return KvFail;
    }
}

// A one-byte value fills the low byte of the 16-bit cell and leaves the high byte 0.
KvStatus ReadValue(Stream* stream, int32_t code, ValueCell* cell, KvString* text) {
    uint8_t byte = 0;
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: return stream->ReadShort(&cell->shortValue);
    case KvTypeUShort: return stream->ReadUShort(&cell->ushortValue);
    case KvTypeChar: case KvTypeWChar: case KvTypeUChar: case KvTypeByte:
        if (stream->ReadUChar(&byte) != KvOk) return KvFail;
        cell->shortValue = byte;
        return KvOk;
    case KvTypeLong: return stream->ReadLong(&cell->longValue);
    case KvTypeULong: return stream->ReadULong(&cell->ulongValue);
    case KvTypeSingle: return stream->ReadFloat(&cell->floatValue);
    case KvTypeDouble: return stream->ReadDouble(&cell->doubleValue);
    case KvTypeString: return text->Load(stream);
    default: return KvFail;
    }
}

KvStatus ExpectTag(Stream* stream, uint8_t expected) {
    uint8_t tag = 0;
    return stream->ReadUChar(&tag) == KvOk && tag == expected ? KvOk : KvFail;
}
}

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

// ---- KvArrayBase -------------------------------------------------------------------

KvArrayBase::~KvArrayBase() {
    if (arrayDesc_) arrayDesc_->Release();
}

KvStatus KvArrayBase::GetArrayDesc(CompDesc** out) {
    if (!out) return KvFail;
    *out = arrayDesc_;
    if (!arrayDesc_) return KvFail;
    arrayDesc_->AddRef();
    return KvOk;
}

KvStatus KvArrayBase::SetArrayDesc(CompDesc* description) {
    if (!description) return KvFail;
    description->AddRef();
    if (arrayDesc_) arrayDesc_->Release();
    arrayDesc_ = description;
    return KvOk;
}

KvStatus KvArrayBase::Save(Stream*, uint32_t) { return KvFail; }
KvStatus KvArrayBase::Load(Stream*, uint32_t) { return KvFail; }

int64_t KvArrayBase::ElementCount() {
    int16_t dims = GetDimensionCount();
    if (dims <= 0) return 0;
    int64_t count = 1;
    for (uint16_t dim = 1; dim <= static_cast<uint16_t>(dims); ++dim) {
        int32_t lower = 0, upper = 0;
        if (GetLBound(dim, &lower) != KvOk || GetUBound(dim, &upper) != KvOk) return 0;
        int64_t length = static_cast<int64_t>(upper) - lower + 1;
        if (length <= 0) return 0;
        count *= length;
        if (count > INT32_MAX) return 0;   // no block of that many elements exists
    }
    return count;
}

KvStatus KvArrayBase::SubscriptsOf(int64_t number, int32_t* subscripts) {
    int16_t dims = GetDimensionCount();
    if (!subscripts || number < 0 || dims <= 0) return KvFail;
    for (uint16_t dim = 1; dim <= static_cast<uint16_t>(dims); ++dim) {
        int32_t lower = 0, upper = 0;
        if (GetLBound(dim, &lower) != KvOk || GetUBound(dim, &upper) != KvOk) return KvFail;
        int64_t length = static_cast<int64_t>(upper) - lower + 1;
        if (length <= 0) return KvFail;
        subscripts[dim - 1] = static_cast<int32_t>(lower + number % length);
        number /= length;
    }
    return number == 0 ? KvOk : KvFail;
}

namespace {
bool SameScalarType(const TypeDesc* a, const TypeDesc* b) {
    return a && b && a->kind == b->kind && a->value == b->value;
}

bool ReadBounds(KvArrayBase* array, uint16_t dim, int32_t* lower, int32_t* upper) {
    return array->GetLBound(dim, lower) == KvOk && array->GetUBound(dim, upper) == KvOk;
}

// An allocated target keeps its block: only its last dimension may change, so every
// other dimension must already match this array's.
bool OuterDimensionsMatch(KvArrayBase* source, KvArrayBase* target, uint16_t dims) {
    for (uint16_t dim = 1; dim < dims; ++dim) {
        int32_t lower = 0, upper = 0, targetLower = 0, targetUpper = 0;
        if (!ReadBounds(source, dim, &lower, &upper) || !ReadBounds(target, dim, &targetLower, &targetUpper)) return false;
        if (lower != targetLower || upper != targetUpper) return false;
    }
    return true;
}
}

// Gives the target this array's type and shape: an unallocated target takes the
// description, element type, dimension count and bounds and is allocated; an
// allocated one must agree on type, dimension count and every dimension but the last,
// which is resized.
KvStatus KvArrayBase::ShapeTarget(KvArrayBase* target) {
    TypeDesc* ownType = nullptr;
    if (GetElementType(&ownType) != KvOk || !ownType) return KvFail;
    uint16_t dims = static_cast<uint16_t>(GetDimensionCount());
    if (dims == 0) return KvFail;
    int32_t lower = 0, upper = 0;
    if (target->IsAllocated()) {
        TypeDesc* targetType = nullptr;
        if (target->GetElementType(&targetType) != KvOk || !SameScalarType(ownType, targetType)) return KvFail;
        if (target->GetDimensionCount() != static_cast<int16_t>(dims) || !OuterDimensionsMatch(this, target, dims)) return KvFail;
        if (!ReadBounds(this, dims, &lower, &upper)) return KvFail;
        return target->RedimLast(lower, upper);
    }
    if (arrayDesc_ && target->SetArrayDesc(arrayDesc_) != KvOk) return KvFail;
    if (target->SetElementType(ownType) != KvOk || target->SetDimensionCount(dims) != KvOk) return KvFail;
    for (uint16_t dim = 1; dim <= dims; ++dim)
        if (!ReadBounds(this, dim, &lower, &upper) || target->SetBounds(dim, lower, upper) != KvOk) return KvFail;
    return target->Allocate();
}

KvStatus KvArrayBase::TransferValue(KvComponent* other) {
    if (!other) return KvFail;
    auto* target = static_cast<KvArrayBase*>(other);
    if (ShapeTarget(target) != KvOk) return KvFail;
    uint16_t dims = static_cast<uint16_t>(GetDimensionCount());
    std::vector<int32_t> subscripts(dims);
    int64_t count = ElementCount();
    for (int64_t number = 0; number < count; ++number) {
        alignas(8) unsigned char cell[16] = {};   // the largest element, or a text pointer
        if (SubscriptsOf(number, subscripts.data()) != KvOk) return KvFail;
        KvStatus status = GetElement(dims, subscripts.data(), cell);
        if (status == KvOk) status = target->PutElement(dims, subscripts.data(), cell);
        if (status != KvOk) return status;
    }
    return KvOk;
}
