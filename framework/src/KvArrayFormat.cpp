// The array save format shared by every array class of every library. After the
// component record: 0xFD, the array description (a CompDesc saved with flags -1),
// 0xFE, uint16 dimension count, int32 lBound and uBound per dimension, 0xFF, then every
// element in linear order (first dimension fastest) by the description's "basetype".
#include <cstring>
#include <vector>
#include "kv/ArrayInfo.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "ValueFormat.h"

using namespace kvformat;

namespace {
constexpr uint8_t ArrayDescriptionTag = 0xFD;
constexpr uint8_t ArrayBoundsTag = 0xFE;
constexpr uint8_t ArrayElementsTag = 0xFF;
constexpr uint32_t DescriptionFlags = 0xFFFFFFFF;

struct Bounds {
    std::vector<int32_t> lower, upper;
};

uint32_t RemainingBytes(Stream* stream) {
    uint32_t length = 0, position = 0;
    stream->GetLength(&length);
    if (stream->SeekRead(0, Stream::SeekCurrent, &position) != KvOk || position > length) return 0;
    return length - position;
}

// The element count of bounds; -1 for an empty-or-negative dimension product beyond 32 bits.
int64_t CountOf(const Bounds& bounds) {
    int64_t count = bounds.lower.empty() ? 0 : 1;
    for (size_t d = 0; d < bounds.lower.size(); ++d) {
        int64_t length = static_cast<int64_t>(bounds.upper[d]) - bounds.lower[d] + 1;
        if (length < 0) return -1;
        count *= length;
        if (count > INT32_MAX) return -1;
    }
    return count;
}
}

// The element type that the description names and the array holds: the elements are
// written by the one and read from the other, so they must agree.
int32_t KvArrayBase::FormatElementType() {
    ArrayInfo shape;
    TypeDesc* own = nullptr;
    if (!arrayDesc_ || shape.ReadFromDesc(arrayDesc_) != KvOk) return -1;
    if (shape.elementType < 0 || shape.elementType >= KvTypeNone) return -1;
    if (GetElementType(&own) != KvOk || !own || own->kind != KvKindScalar || own->value != shape.elementType) return -1;
    return shape.elementType;
}

KvStatus KvArrayBase::Save(Stream* stream, uint32_t flags) {
    int32_t code = FormatElementType();
    int16_t dims = GetDimensionCount();
    if (!stream || code < 0 || dims < 0) return KvFail;
    Bounds bounds;
    for (uint16_t dim = 1; dim <= static_cast<uint16_t>(dims); ++dim) {
        int32_t lower = 0, upper = 0;
        if (GetLBound(dim, &lower) != KvOk || GetUBound(dim, &upper) != KvOk) return KvFail;
        bounds.lower.push_back(lower);
        bounds.upper.push_back(upper);
    }
    int64_t count = CountOf(bounds);
    if (count < 0 || (count > 0 && !IsAllocated())) return KvFail;   // refused before a byte is written
    if (KvComponent::Save(stream, flags) != KvOk || stream->WriteUChar(ArrayDescriptionTag) != KvOk) return KvFail;
    if (arrayDesc_->Save(stream, DescriptionFlags) != KvOk) return KvFail;
    if (stream->WriteUChar(ArrayBoundsTag) != KvOk || stream->WriteUShort(static_cast<uint16_t>(dims)) != KvOk) return KvFail;
    for (size_t d = 0; d < bounds.lower.size(); ++d)
        if (stream->WriteLong(bounds.lower[d]) != KvOk || stream->WriteLong(bounds.upper[d]) != KvOk) return KvFail;
    if (stream->WriteUChar(ArrayElementsTag) != KvOk) return KvFail;
    return SaveElements(stream, code, count);
}

KvStatus KvArrayBase::SaveElements(Stream* stream, int32_t code, int64_t count) {
    std::vector<int32_t> subscripts(static_cast<size_t>(GetDimensionCount()));
    for (int64_t number = 0; number < count; ++number) {
        alignas(8) unsigned char cell[16] = {};   // the largest element, or a text pointer
        if (SubscriptsOf(number, subscripts.data()) != KvOk) return KvFail;
        KvStatus status = GetElement(static_cast<uint16_t>(subscripts.size()), subscripts.data(), cell);
        if (status != KvOk) return status;
        const void* value = cell;
        if (code == KvTypeString) value = *reinterpret_cast<char**>(cell);
        if (WriteValue(stream, code, value) != KvOk) return KvFail;
    }
    return KvOk;
}

// The loaded description is kept only when the array has none yet.
KvStatus KvArrayBase::LoadDescription(Stream* stream) {
    CompDesc* loaded = nullptr;
    KvFactory* factory = GetFactory();
    if (!factory || factory->Create("CompDesc", &loaded) != KvOk || !loaded) return KvFail;
    KvStatus status = loaded->Load(stream, DescriptionFlags);
    if (status == KvOk && !arrayDesc_) status = SetArrayDesc(loaded);
    loaded->Release();
    return status == KvOk ? KvOk : KvFail;
}

KvStatus KvArrayBase::Load(Stream* stream, uint32_t flags) {
    if (!stream || KvComponent::Load(stream, flags) != KvOk) return KvFail;
    if (ExpectTag(stream, ArrayDescriptionTag) != KvOk || LoadDescription(stream) != KvOk) return KvFail;
    ArrayInfo shape;
    int32_t code = FormatElementType();
    uint16_t dims = 0;
    if (code < 0 || shape.ReadFromDesc(arrayDesc_) != KvOk) return KvFail;
    if (ExpectTag(stream, ArrayBoundsTag) != KvOk || stream->ReadUShort(&dims) != KvOk) return KvFail;
    if (shape.dimensionCount == 0 && SetDimensionCount(dims) != KvOk) return KvFail;
    if (GetDimensionCount() != static_cast<int16_t>(dims)) return KvFail;   // the bounds would not fit the array
    if (RemainingBytes(stream) / 8 < dims) return KvFail;
    Bounds bounds;
    for (uint16_t d = 0; d < dims; ++d) {
        int32_t lower = 0, upper = 0;
        if (stream->ReadLong(&lower) != KvOk || stream->ReadLong(&upper) != KvOk) return KvFail;
        bounds.lower.push_back(lower);
        bounds.upper.push_back(upper);
    }
    int64_t count = CountOf(bounds);
    if (count < 0 || ApplyBounds(bounds.lower.data(), bounds.upper.data(), dims, count, stream) != KvOk) return KvFail;
    if (ExpectTag(stream, ArrayElementsTag) != KvOk) return KvFail;
    return LoadElements(stream, code, count);
}

// An unallocated array takes the bounds and a block for them; an allocated one may
// only change its last dimension. Each element takes at least one byte of the stream,
// so a count beyond what remains is refused before anything is allocated.
KvStatus KvArrayBase::ApplyBounds(const int32_t* lower, const int32_t* upper, uint16_t dims, int64_t count, Stream* stream) {
    bool differ = false, outerDiffer = false;
    for (uint16_t dim = 1; dim <= dims; ++dim) {
        int32_t ownLower = 0, ownUpper = 0;
        bool same = GetLBound(dim, &ownLower) == KvOk && GetUBound(dim, &ownUpper) == KvOk &&
                    ownLower == lower[dim - 1] && ownUpper == upper[dim - 1];
        differ = differ || !same;
        outerDiffer = outerDiffer || (!same && dim < dims);
    }
    bool allocated = IsAllocated() != 0;
    for (uint16_t dim = 1; !allocated && dim <= dims; ++dim)
        if (SetBounds(dim, lower[dim - 1], upper[dim - 1]) != KvOk) return KvFail;
    if (dims == 0 || count == 0) return KvOk;
    if (count > RemainingBytes(stream)) return KvFail;
    if (!allocated) return Allocate();
    if (!differ) return KvOk;
    if (outerDiffer) return KvFail;
    return RedimLast(lower[dims - 1], upper[dims - 1]);
}

KvStatus KvArrayBase::LoadElements(Stream* stream, int32_t code, int64_t count) {
    std::vector<int32_t> subscripts(static_cast<size_t>(GetDimensionCount()));
    for (int64_t number = 0; number < count; ++number) {
        ValueCell cell;
        std::memset(&cell, 0, sizeof cell);
        KvString text;
        if (SubscriptsOf(number, subscripts.data()) != KvOk || ReadValue(stream, code, &cell, &text) != KvOk) return KvFail;
        const char* textValue = text.GetBuffer();
        const void* value = code == KvTypeString ? static_cast<const void*>(&textValue) : &cell;
        KvStatus status = PutElement(static_cast<uint16_t>(subscripts.size()), subscripts.data(), value);
        if (status != KvOk) return status;
    }
    return KvOk;
}
