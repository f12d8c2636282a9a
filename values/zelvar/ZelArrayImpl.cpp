/*
 * Answers the array contract by passing each request to the Basic engine's array exports. An array
 * enters either through AttachEngineArray, which borrows a script's, or through Allocate, which
 * makes one from the element type and bounds set beforehand. Two copies of engine state are kept:
 * info_, refreshed by ReadInfo, and bounds_, refreshed by ReadEngineArrayInfo. Element reads and
 * writes share ElementAddress, which checks type, size and subscripts before a byte is copied.
 * Resizing and making an array need a context, since the engine instance is looked up through it.
 */
#include "ZelArrayImpl.h"
#include <cstring>
#include "ScriptValueTypes.h"
#include "ZelFactories.h"
#include "kv/ProjectCache.h"

namespace zelvar {
namespace {
constexpr uint16_t Preserve = 1;
constexpr int16_t NotDynamic = 10;
// The longest text WriteText takes, and also the largest length that GetElementSize can return in
// its int16_t.
constexpr size_t TextLengthLimit = 32767;
// Static storage handed to callers of GetElement, who must neither free it nor write to it.
char emptyText[] = "";

// Has to be asked before a cast to int16_t: 40000 would otherwise be stored as -25536.
bool Fits16(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// Bytes an element must have for the element descriptor's value; 0 for a descriptor
// whose elements cannot be read or written.
uint16_t ElementWidth(const TypeDesc& type) {
    if (type.kind == KvKindNamedText) return 4;
    if (type.kind != KvKindScalar) return 0;
    switch (type.value) {
    // Char and Byte fill a whole 16-bit element, although the caller's value is a single byte.
    case KvTypeShort: case KvTypeUShort: case KvTypeChar: case KvTypeByte: return 2;
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: return 4;
    case KvTypeDouble: return 8;
    case KvTypeString: return sizeof(ZEL_STRING_DESCR);
    default: return 0;
    }
}
}

ZelArrayImpl::ZelArrayImpl(KvObject* environment) : environment_(environment) {
    if (environment_) environment_->AddRef();
    SetName("Array", 0);
}

// An own engine array goes back to the engine; a script's stays the script's.
ZelArrayImpl::~ZelArrayImpl() {
    if (owned_ && array_) {
        ZEL_INSTANCE instance = nullptr;
        EngineInstance(&instance);
        ZelFreeDynArrayParameter(instance, array_);
    }
    if (environment_) environment_->Release();
}

// A script can redimension its array between calls, so info_ is read again before it is relied on.
// It means nothing after a failure.
KvStatus ZelArrayImpl::ReadInfo() {
    if (!array_) return KvFail;
    return ZelGetArrayInfo(array_, &info_, 10) == 0 ? KvOk : KvFail;
}

// The context yields a 32-bit engine address, which has to be translated to a pointer. An address
// that translates to null counts as a failure.
KvStatus ZelArrayImpl::EngineInstance(ZEL_INSTANCE* out) const {
    uint32_t address = 0;
    if (!context_ || ZelContext(context_, 0, &address) != 0) return KvFail;
    *out = static_cast<ZEL_INSTANCE>(ZelEngineAddressToPointer(address));
    return *out ? KvOk : KvFail;
}

KvStatus ZelArrayImpl::EngineThread(void** out) const {
    uint32_t address = 0;
    if (!context_ || ZelContext(context_, 1, &address) != 0) return KvFail;
    *out = ZelEngineAddressToPointer(address);
    return *out ? KvOk : KvFail;
}

// Has three answers: 1 with elements, 0 without an array or elements, -1 when the engine cannot
// describe the array. Compare with 1, because -1 also tests as true.
int16_t ZelArrayImpl::IsAllocated() {
    if (!array_) return 0;
    if (ReadInfo() != KvOk) return -1;
    return info_.count ? 1 : 0;
}

// Hands out the component's own descriptor, not a copy, so a change made through it affects later
// element access.
KvStatus ZelArrayImpl::GetElementType(TypeDesc** out) {
    if (!out) return KvFail;
    *out = &elementType_;
    return KvOk;
}

// Attaching does not set the element type. Until it is set here the width is 0 and ElementAddress
// refuses every access.
KvStatus ZelArrayImpl::SetElementType(const TypeDesc* type) {
    if (!type) return KvFail;
    elementType_ = *type;
    return KvOk;
}

// Before an engine array exists, the count the bounds were set up for.
int16_t ZelArrayImpl::GetDimensionCount() {
    if (!array_) return static_cast<int16_t>(dimensionCount_);
    return ReadInfo() == KvOk ? static_cast<int16_t>(info_.dimensions) : 0;
}

// Drops all earlier bounds: a count of 2 leaves four zeros, which is 0 to 0 in both dimensions.
KvStatus ZelArrayImpl::SetDimensionCount(uint16_t count) {
    bounds_.assign(size_t(count) * 2, 0);
    subscripts_.assign(count, 0);
    dimensionCount_ = count;
    return KvOk;
}

// The first SetBounds on a new array fixes the dimension count to the dimension it names.
KvStatus ZelArrayImpl::SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) {
    // Without a prior SetDimensionCount the highest dimension must therefore come first. Starting
    // with dimension 1 fixes the count at 1, and dimension 2 is then refused below.
    if (dimensionCount_ == 0 && SetDimensionCount(dim) != KvOk) return KvFail;
    if (dim == 0 || dim > dimensionCount_ || !Fits16(lBound) || !Fits16(uBound)) return KvFail;
    // Dimension 2, for example, uses entries 2 and 3. The engine sees none of this until the next
    // redimension.
    bounds_[2 * (dim - 1)] = static_cast<int16_t>(lBound);
    bounds_[2 * (dim - 1) + 1] = static_cast<int16_t>(uBound);
    return KvOk;
}

KvStatus ZelArrayImpl::RedimWithBounds(ZEL_INSTANCE instance) {
    return ZelRedim(instance, array_, bounds_.data(), dimensionCount_, Preserve) == 0 ? KvOk : KvFail;
}

// Without an engine array a dynamic one of the element type is made first; it is the
// component's own, so it may be resized later.
KvStatus ZelArrayImpl::Allocate() {
    ZEL_INSTANCE instance = nullptr;
    if (EngineInstance(&instance) != KvOk) return KvFail;
    if (!array_) {
        int32_t dataType = 0;
        if (TypeDescToScriptParamType(&elementType_, &dataType) != KvOk) return KvFail;
        ZEL_ARRAY_DESCR* made = nullptr;
        if (ZelAllocDynArrayParameter(instance, static_cast<ZEL_DT>(dataType), &made) != 0 || !made) return KvFail;
        // Stored before the redimension, so if that fails the array is kept for another Allocate
        // or for the destructor to free.
        array_ = made;
        owned_ = 1;
        resizable_ = 1;
    }
    ZEL_STATUS status = ZelRedim(instance, array_, bounds_.data(), dimensionCount_, Preserve);
    // An array the engine will not redimension is accepted as it stands; the read below then
    // replaces the requested bounds with its real ones.
    if (status != 0 && status != NotDynamic) return KvFail;
    if (ReadInfo() != KvOk) return KvFail;
    return ReadEngineArrayInfo();
}

KvStatus ZelArrayImpl::RedimLast(int32_t lBound, int32_t uBound) {
    if (!array_ || ReadEngineArrayInfo() != KvOk || dimensionCount_ == 0) return KvFail;
    if (!Fits16(lBound) || !Fits16(uBound)) return KvFail;
    // With three dimensions this is 4, so entries 4 and 5 change and the others keep the bounds
    // just read.
    size_t last = 2 * (size_t(dimensionCount_) - 1);
    // A fixed array is never changed: with an upper bound of 10, a request for 8 succeeds and one
    // for 12 fails.
    if (!resizable_) return bounds_[last + 1] >= uBound ? KvOk : KvFail;
    ZEL_INSTANCE instance = nullptr;
    if (EngineInstance(&instance) != KvOk || ReadInfo() != KvOk) return KvFail;
    bounds_[last] = static_cast<int16_t>(lBound);
    bounds_[last + 1] = static_cast<int16_t>(uBound);
    KvStatus status = RedimWithBounds(instance);
    // The bounds are read back either way, so a refused resize leaves them as they are.
    if (ReadEngineArrayInfo() != KvOk) return KvFail;
    return status;
}

KvStatus ZelArrayImpl::GetBound(uint16_t dim, int32_t* out, int which) {
    if (!out || IsAllocated() != 1) return KvFail;
    // IsAllocated has just refreshed info_, but bounds_ dates from the last SetBounds or
    // ReadEngineArrayInfo. Checking both counts keeps the index inside bounds_ when the two
    // differ.
    if (dim == 0 || dim > info_.dimensions || dim > dimensionCount_) return KvFail;
    *out = bounds_[2 * (dim - 1) + which];
    return KvOk;
}

KvStatus ZelArrayImpl::GetLBound(uint16_t dim, int32_t* out) { return GetBound(dim, out, 0); }
KvStatus ZelArrayImpl::GetUBound(uint16_t dim, int32_t* out) { return GetBound(dim, out, 1); }

// Nothing is pinned in the engine, which is why UnlockData has nothing to undo.
KvStatus ZelArrayImpl::LockData(void** out) {
    if (!out || IsAllocated() != 1 || ReadInfo() != KvOk) return KvFail;
    *out = ZelEngineAddressToPointer(info_.first);
    return KvOk;
}

KvStatus ZelArrayImpl::ElementAddress(uint16_t count, const int32_t* subscripts, void** out) {
    uint16_t width = ElementWidth(elementType_);
    if (!subscripts || width == 0 || ReadInfo() != KvOk) return KvFail;
    // Elements may be wider than the value but not narrower: copying an 8-byte Double into a
    // 4-byte element would overrun it.
    if (count != info_.dimensions || info_.elementSize < width) return KvFail;
    subscripts_.assign(count, 0);
    for (uint16_t i = 0; i < count; ++i) {
        if (!Fits16(subscripts[i])) return KvFail;
        subscripts_[i] = static_cast<int16_t>(subscripts[i]);
    }
    return ZelGetArrayElement(array_, subscripts_.data(), static_cast<int16_t>(count), out) == 0 ? KvOk : KvFail;
}

KvStatus ZelArrayImpl::GetElement(uint16_t count, int32_t* subscripts, void* out) {
    void* element = nullptr;
    if (!out || ElementAddress(count, subscripts, &element) != KvOk) return KvFail;
    if (elementType_.kind == KvKindNamedText) return memcpy(out, element, 4), KvOk;
    switch (elementType_.value) {
    case KvTypeChar: case KvTypeByte: memcpy(out, element, 1); return KvOk;   // the low byte
    case KvTypeString:
        *static_cast<char**>(out) = ZelDescrText(*static_cast<ZEL_STRING_DESCR*>(element));
        // A descriptor without text gives an empty string, so the caller need not test for null.
        if (!*static_cast<char**>(out)) *static_cast<char**>(out) = emptyText;
        return KvOk;
    // ElementAddress has already refused types of width 0, so 2, 4 or 8 bytes are copied here.
    default: memcpy(out, element, ElementWidth(elementType_)); return KvOk;
    }
}

// A Char is sign-extended into the 16-bit element, a Byte (0 to 255) zero-extended.
KvStatus ZelArrayImpl::PutElement(uint16_t count, int32_t* subscripts, const void* value) {
    void* element = nullptr;
    if (!value || ElementAddress(count, subscripts, &element) != KvOk) return KvFail;
    if (elementType_.kind == KvKindNamedText) return memcpy(element, value, 4), KvOk;
    // Both bytes are written, so no old high byte survives: Char -1 becomes 0xFFFF and Byte 200
    // becomes 0x00C8.
    int16_t widened = 0;
    switch (elementType_.value) {
    case KvTypeChar: widened = *static_cast<const int8_t*>(value); memcpy(element, &widened, 2); return KvOk;
    case KvTypeByte: widened = *static_cast<const uint8_t*>(value); memcpy(element, &widened, 2); return KvOk;
    case KvTypeString:
        // For a String, value points to the text pointer, not to the characters, mirroring what
        // GetElement writes to out.
        return WriteText(static_cast<ZEL_STRING_DESCR*>(element), *static_cast<const char* const*>(value));
    default: memcpy(element, value, ElementWidth(elementType_)); return KvOk;
    }
}

// The new text is made before the old one is freed, so a refused write loses nothing.
KvStatus ZelArrayImpl::WriteText(ZEL_STRING_DESCR* element, const char* text) {
    if (element->kind == ZEL_DESCR_OLE_GLOBAL) return KvFail;   // a running OLE call still reads it
    ZEL_STRING_DESCR fresh{0, 0, 0};
    // Null counts as empty. Empty text allocates nothing and leaves the element with an all-zero
    // descriptor.
    size_t length = text ? strlen(text) : 0;
    if (length > TextLengthLimit) return KvFail;
    if (length && MakeText(text, static_cast<uint16_t>(length), &fresh) != KvOk) return KvFail;
    ZelFreeDescr(element);
    *element = fresh;
    return KvOk;
}

// On the Basic thread's heap when the context has a thread; an instance's context has
// none, and the text then goes on the heap of the array's own descriptor. Either way
// the engine frees it as it frees every text it owns.
KvStatus ZelArrayImpl::MakeText(const char* text, uint16_t length, ZEL_STRING_DESCR* out) const {
    void* thread = nullptr;
    if (EngineThread(&thread) == KvOk) {
        *out = ZelCreateStringDescr(thread, text, length);
        return out->length == length && out->text ? KvOk : KvFail;
    }
    ZEL_HEAP heap = nullptr;
    ZelQueryHeap(array_, &heap);
    // One byte more than the length, for the terminator: "abc" takes 4 bytes while its descriptor
    // says 3.
    char* block = heap ? static_cast<char*>(ZelAllocMem(heap, uint32_t(length) + 1)) : nullptr;
    if (!block) return KvFail;
    memcpy(block, text, length);
    block[length] = 0;
    *out = ZEL_STRING_DESCR{ZEL_DESCR_OWNED, length, ZelPointerToEngineAddress(block)};
    return KvOk;
}

KvStatus ZelArrayImpl::GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) {
    void* element = nullptr;
    if (!out || elementType_.kind != KvKindScalar || elementType_.value != KvTypeString) return KvFail;
    if (ElementAddress(count, subscripts, &element) != KvOk) return KvFail;
    *out = static_cast<int16_t>(static_cast<ZEL_STRING_DESCR*>(element)->length);
    return KvOk;
}

// A failed attachment leaves the component unattached, so it can still be given another.
KvStatus ZelArrayImpl::AttachEngineArray(ZEL_ARRAY_DESCR* array, zelContext* context, int16_t resizable) {
    // A component holds one array for life: once attached or allocated, it refuses another.
    if (array_ || !array) return KvFail;
    array_ = array;
    context_ = context;
    // The context and this flag must be in place before the read below, which may have to give the
    // array its first element.
    resizable_ = resizable;
    owned_ = 0;
    if (ReadEngineArrayInfo() == KvOk) return KvOk;
    array_ = nullptr;
    return KvFail;
}

KvStatus ZelArrayImpl::GetEngineArray(ZEL_ARRAY_DESCR** out) {
    if (!out || !array_) return KvFail;
    *out = array_;
    return KvOk;
}

KvStatus ZelArrayImpl::GetContext(zelContext** out) {
    if (!out || !context_) return KvFail;
    *out = context_;
    return KvOk;
}

// Must precede Allocate on a new component. The context is neither referenced nor freed here, so
// it has to outlive its use.
KvStatus ZelArrayImpl::SetContext(zelContext* context) {
    if (!context) return KvFail;
    context_ = context;
    return KvOk;
}

// A resizable array without dimensions is given one element (bounds 0 to 0).
KvStatus ZelArrayImpl::GiveOneElement() {
    ZEL_INSTANCE instance = nullptr;
    const int16_t single[2] = {0, 0};
    if (EngineInstance(&instance) != KvOk || ZelRedim(instance, array_, single, 1, Preserve) != 0) return KvFail;
    // Refreshes info_, from which the caller then takes the new dimension count.
    return ReadInfo();
}

KvStatus ZelArrayImpl::ReadEngineArrayInfo() {
    if (ReadInfo() != KvOk) return KvFail;
    if (info_.dimensions == 0 && !resizable_) return KvFail;
    // Cleared first, so that a failure in the next step leaves no outdated bounds behind.
    SetDimensionCount(0);
    if (info_.dimensions == 0 && GiveOneElement() != KvOk) return KvFail;
    // Sizes bounds_ to two entries per dimension, the room the engine needs to write into below.
    SetDimensionCount(info_.dimensions);
    int16_t capacity = static_cast<int16_t>(info_.dimensions);
    return ZelGetArrayBounds(array_, bounds_.data(), capacity) == 0 ? KvOk : KvFail;
}

namespace {
class ZelArrayFactory : public KvDescribedFactory<ZelArrayImpl> {
public:
    using KvDescribedFactory<ZelArrayImpl>::KvDescribedFactory;
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        KvObject* environment = nullptr;
        // The environment stays null if the service is not found; the constructor accepts that.
        GetService(ServiceCache, &environment);
        KvStatus status = Adopt(new (std::nothrow) ZelArrayImpl(environment), out);
        // The component took its own reference, so this one is dropped whether or not creation
        // succeeded.
        if (environment) environment->Release();
        return status;
    }
};

const StaticClassDesc zelArrayTable = {
    "Array", "Array", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};
ZelArrayFactory zelArrayFactory("ZelArray", &zelArrayTable);
// Defined after the factory because objects in one source file are initialised in order, so a
// constructed factory is registered.
FactoryRegistration registration(&zelArrayFactory);
}
}
