// "Array": a typed, multi-dimensional array. Elements lie in one block in linear order
// with the first dimension varying fastest; the shape comes from an array description.
#include <cstring>
#include <vector>
#include "ArrayBlock.h"
#include "CoreLibrary.h"
#include "kv/ArrayInfo.h"
#include "kv/ArrayValue.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/CompDescBuilder.h"
#include "kv/ProjectCache.h"

namespace {
// One dimension: uBound = lBound + length - 1.
struct Bound {
    int32_t length = 0;
    int32_t lBound = 0;
};

class ArrayImpl : public ArrayValue {
public:
    explicit ArrayImpl(ProjectCache* environment = nullptr);
    ~ArrayImpl() override;

    int16_t IsAllocated() override { return block_ ? 1 : 0; }
    KvStatus GetElementType(TypeDesc** out) override;
    KvStatus SetElementType(const TypeDesc* type) override;
    KvStatus SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) override;
    KvStatus Allocate() override;
    KvStatus LockData(void** out) override;
    KvStatus UnlockData() override { --lockCount_; return KvOk; }
    KvStatus SetArrayDesc(CompDesc* description) override;
    int16_t GetDimensionCount() override { return static_cast<int16_t>(dims_); }
    KvStatus SetDimensionCount(uint16_t count) override;
    KvStatus RedimLast(int32_t lBound, int32_t uBound) override;
    KvStatus GetLBound(uint16_t dim, int32_t* out) override;
    KvStatus GetUBound(uint16_t dim, int32_t* out) override;
    KvStatus GetElement(uint16_t count, int32_t* subscripts, void* out) override;
    KvStatus PutElement(uint16_t count, int32_t* subscripts, const void* value) override;
    KvStatus GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) override;
    KvStatus Initialize(uint16_t dims, const TypeDesc* type) override;
    KvStatus SyncName(char** out) override;
    KvStatus SetName(const char* name) override;
    KvStatus Free() override;
    KvStatus GetElementAddress(uint16_t count, int32_t* subscripts, void** out) override;

private:
    // The linear index of subscripts, or -1 when a subscript lies outside its bounds,
    // their number is not the dimension count, or there is no block or bounds.
    int32_t LinearIndex(uint16_t count, const int32_t* subscripts) const;
    static bool MakeBound(int32_t lBound, int32_t uBound, Bound* out);
    int64_t CountOf(const std::vector<Bound>& bounds) const;
    KvStatus KeepElementTypeAttribute(int32_t code);

    ProjectCache* environment_;   // one reference
    std::unique_ptr<core::ArrayBlock> block_;
    TypeDesc type_{KvKindScalar, KvTypeNone};
    uint16_t dims_ = 0;
    int16_t lockCount_ = 0;   // informational only
    std::vector<Bound> bounds_;   // empty until first set
};

ArrayImpl::ArrayImpl(ProjectCache* environment) : environment_(environment) {
    if (environment_) environment_->AddRef();
}

ArrayImpl::~ArrayImpl() {
    block_.reset();
    if (environment_) environment_->Release();
}

KvStatus ArrayImpl::GetElementType(TypeDesc** out) {
    if (!out) return KvFail;
    *out = &type_;
    return KvOk;
}

// The element type lives in the description's "ArraySaclarType" attribute as well.
// A block is laid out for its type, so the type of an allocated array stays.
KvStatus ArrayImpl::SetElementType(const TypeDesc* type) {
    if (!type || type->kind != KvKindScalar || type->value < 0 || type->value >= KvTypeNone) return KvFail;
    if (!arrayDesc_ || (block_ && type->value != type_.value)) return KvFail;
    if (KeepElementTypeAttribute(static_cast<int32_t>(type->value)) != KvOk) return KvFail;
    type_ = TypeDesc{KvKindScalar, type->value};
    return KvOk;
}

KvStatus ArrayImpl::KeepElementTypeAttribute(int32_t code) {
    const char* name = "ArraySaclarType";
    KvComponent* member = nullptr;
    bool found = arrayDesc_->GetAttributeByName(name, &member, 0) == KvOk && member;
    if (!found) {
        KvObject* object = nullptr;
        if (!environment_ || environment_->CreateComponent("Attribute", &object) != KvOk || !object) return KvFail;
        member = static_cast<KvComponent*>(object);
    }
    auto* attribute = static_cast<Attribute*>(member);
    int16_t value = static_cast<int16_t>(code);
    KvStatus status = attribute->SetName(name, 0);
    if (status == KvOk) status = attribute->SetType(KvTypeShort);
    if (status == KvOk) status = attribute->SetValue(&value);
    if (status == KvOk && !found) status = arrayDesc_->AddAttribute(attribute);
    attribute->Release();
    return status == KvOk ? KvOk : KvFail;
}

// Lengths below 0 and above 32 bits describe no array.
bool ArrayImpl::MakeBound(int32_t lBound, int32_t uBound, Bound* out) {
    int64_t length = static_cast<int64_t>(uBound) - lBound + 1;
    if (length < 0 || length > INT32_MAX) return false;
    *out = Bound{static_cast<int32_t>(length), lBound};
    return true;
}

// The bounds of an allocated array change only through RedimLast, which moves the block.
KvStatus ArrayImpl::SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) {
    Bound bound;
    if (dim < 1 || dim > dims_ || block_ || !MakeBound(lBound, uBound, &bound)) return KvFail;
    if (bounds_.empty()) bounds_.assign(dims_, Bound{});
    bounds_[dim - 1] = bound;
    return KvOk;
}

int64_t ArrayImpl::CountOf(const std::vector<Bound>& bounds) const {
    int64_t count = 1;
    for (const Bound& bound : bounds) {
        count *= bound.length;
        if (count > INT32_MAX) return -1;
    }
    return count;
}

// A failed allocation keeps the old block.
KvStatus ArrayImpl::Allocate() {
    if (bounds_.empty()) return KvFail;
    int64_t count = CountOf(bounds_);
    auto block = core::ArrayBlock::Create(static_cast<int32_t>(type_.value), count);
    if (!block) return KvFail;
    block_ = std::move(block);
    return KvOk;
}

KvStatus ArrayImpl::LockData(void** out) {
    if (!out) return KvFail;
    *out = block_ ? block_->Data() : nullptr;
    if (!block_) return KvFail;
    ++lockCount_;
    return KvOk;
}

KvStatus ArrayImpl::SetArrayDesc(CompDesc* description) {
    if (!description) return KvFail;
    ArrayInfo shape(environment_);
    if (shape.ReadFromDesc(description) != KvOk) return KvFail;
    TypeDesc type{KvKindScalar, shape.elementType};
    uint16_t dims = shape.constrained ? 1 : static_cast<uint16_t>(shape.dimensionCount);
    if (Initialize(dims, &type) != KvOk) return KvFail;
    return KvArrayBase::SetArrayDesc(description);
}

KvStatus ArrayImpl::SetDimensionCount(uint16_t count) {
    if (block_) return KvFail;
    dims_ = count;
    if (!bounds_.empty()) bounds_.assign(count, Bound{});
    return KvOk;
}

// Every dimension but the last keeps its bounds; the first elements in linear order
// are kept, new ones are zero (texts empty). A failure leaves block and bounds alone.
KvStatus ArrayImpl::RedimLast(int32_t lBound, int32_t uBound) {
    if (bounds_.empty() || dims_ == 0) return KvFail;
    std::vector<Bound> bounds = bounds_;
    if (!MakeBound(lBound, uBound, &bounds.back())) return KvFail;
    int64_t count = CountOf(bounds);
    auto block = core::ArrayBlock::Create(static_cast<int32_t>(type_.value), count);
    if (!block) return KvFail;
    if (block_) block->CopyFrom(*block_, block_->Count() < block->Count() ? block_->Count() : block->Count());
    block_ = std::move(block);
    bounds_ = std::move(bounds);
    return KvOk;
}

KvStatus ArrayImpl::GetLBound(uint16_t dim, int32_t* out) {
    if (!out) return KvFail;
    *out = 0;
    if (dim < 1 || dim > dims_ || bounds_.empty()) return KvFail;
    *out = bounds_[dim - 1].lBound;
    return KvOk;
}

KvStatus ArrayImpl::GetUBound(uint16_t dim, int32_t* out) {
    if (!out) return KvFail;
    *out = 0;
    if (dim < 1 || dim > dims_ || bounds_.empty()) return KvFail;
    *out = static_cast<int32_t>(static_cast<int64_t>(bounds_[dim - 1].lBound) + bounds_[dim - 1].length - 1);
    return KvOk;
}

int32_t ArrayImpl::LinearIndex(uint16_t count, const int32_t* subscripts) const {
    if (!subscripts || !block_ || bounds_.empty() || count != dims_) return -1;
    int64_t index = 0, stride = 1;
    for (uint16_t d = 0; d < dims_; ++d) {
        int64_t offset = static_cast<int64_t>(subscripts[d]) - bounds_[d].lBound;
        if (offset < 0 || offset >= bounds_[d].length) return -1;
        index += offset * stride;
        stride *= bounds_[d].length;
    }
    return index < block_->Count() ? static_cast<int32_t>(index) : -1;
}

// A text element hands out the address of its characters, owned by the array.
KvStatus ArrayImpl::GetElement(uint16_t count, int32_t* subscripts, void* out) {
    int32_t index = LinearIndex(count, subscripts);
    if (!out || index < 0) return KvFail;
    if (block_->IsText()) *static_cast<char**>(out) = block_->TextAt(index).GetBuffer();
    else memcpy(out, block_->At(index), core::ArrayBlock::ElementWidth(static_cast<int32_t>(type_.value)));
    return KvOk;
}

// For texts `value` points to a text pointer; the element takes a copy of the text.
KvStatus ArrayImpl::PutElement(uint16_t count, int32_t* subscripts, const void* value) {
    int32_t index = LinearIndex(count, subscripts);
    if (!value || index < 0) return KvFail;
    if (block_->IsText()) block_->TextAt(index) = *static_cast<const char* const*>(value);
    else memcpy(block_->At(index), value, core::ArrayBlock::ElementWidth(static_cast<int32_t>(type_.value)));
    return KvOk;
}

KvStatus ArrayImpl::GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) {
    int32_t index = LinearIndex(count, subscripts);
    if (!out || !arrayDesc_ || index < 0) return KvFail;
    *out = block_->IsText() ? block_->TextAt(index).GetLength()
                            : static_cast<int16_t>(core::ArrayBlock::ElementWidth(static_cast<int32_t>(type_.value)));
    return KvOk;
}

// The shape of an allocated array changes only through RedimLast or Free.
KvStatus ArrayImpl::Initialize(uint16_t dims, const TypeDesc* type) {
    if (!type || type->kind != KvKindScalar || type->value < 0 || type->value >= KvTypeNone || block_) return KvFail;
    dims_ = dims;
    bounds_.assign(dims, Bound{});
    type_ = TypeDesc{KvKindScalar, type->value};
    return KvOk;
}

KvStatus ArrayImpl::SyncName(char** out) {
    if (!out) return KvFail;
    const char* name = nullptr;
    if (arrayDesc_ && arrayDesc_->GetName(&name, 0) == KvOk && name) {
        KvString copy(name);   // the description's text may move when renamed
        if (KvComponent::SetName(copy, 0) != KvOk) return KvFail;
    }
    *out = name_.GetBuffer();
    return KvOk;
}

KvStatus ArrayImpl::SetName(const char* name) {
    if (arrayDesc_ && arrayDesc_->SetName(name, 0) != KvOk) return KvFail;
    return KvComponent::SetName(name, 0);
}

KvStatus ArrayImpl::Free() {
    block_.reset();
    bounds_.clear();
    return KvOk;
}

KvStatus ArrayImpl::GetElementAddress(uint16_t count, int32_t* subscripts, void** out) {
    if (!out) return KvFail;
    *out = nullptr;
    int32_t index = LinearIndex(count, subscripts);
    if (index < 0) return KvFail;
    *out = block_->IsText() ? static_cast<void*>(block_->TextAt(index).GetBuffer()) : block_->At(index);
    return KvOk;
}

const StaticClassDesc arrayTable = {
    "Array", "Array", "KVCORE", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Each array keeps the environment of the factory that made it.
class ArrayFactory : public KvDescribedFactory<ArrayImpl> {
public:
    ArrayFactory() : KvDescribedFactory<ArrayImpl>("Array", &arrayTable) {}
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) ArrayImpl(static_cast<ProjectCache*>(Environment())), out);
    }
};

ArrayFactory arrayFactory;
core::FactoryRegistration registration(&arrayFactory);
}
