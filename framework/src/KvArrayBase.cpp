// The array base every array class of every library shares: its description, the
// element count and linear order, and the copy into another array.
#include "kv/KvValue.h"
#include <vector>
#include "kv/CompDesc.h"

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
