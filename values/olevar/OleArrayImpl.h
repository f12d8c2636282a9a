// "OleArray": the array contract answered with SAFEARRAY calls on the SAFEARRAY of a
// VARIANT, its own or its caller's; texts are converted between BSTR and ANSI.
#pragma once
#include <vector>
#include "kv/ArrayInfo.h"
#include "kv/OleArray.h"
#include "kv/ProjectCache.h"

namespace olevar {
// The sum is done in 64 bits because cElements is unsigned: lower bound 5 with 3 elements gives 7,
// and lower bound 0 with none gives -1.
inline int32_t UpperOfBound(const SAFEARRAYBOUND& bound) {
    return static_cast<int32_t>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
}

// Either AttachVariant supplies the storage, or the type, dimension count and bounds are set, in
// that order for the last two, before Allocate.
class OleArrayImpl : public OleArray {
public:
    explicit OleArrayImpl(ProjectCache* environment = nullptr);
    ~OleArrayImpl() override;

    int16_t IsAllocated() override { return Array() ? 1 : 0; }
    KvStatus GetElementType(TypeDesc** out) override;
    KvStatus SetElementType(const TypeDesc* type) override;
    KvStatus SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) override;
    KvStatus Allocate() override;
    KvStatus LockData(void** out) override;
    KvStatus UnlockData() override;
    KvStatus SetArrayDesc(CompDesc* description) override;
    int16_t GetDimensionCount() override;
    KvStatus SetDimensionCount(uint16_t count) override;
    KvStatus RedimLast(int32_t lBound, int32_t uBound) override;
    KvStatus GetLBound(uint16_t dim, int32_t* out) override;
    KvStatus GetUBound(uint16_t dim, int32_t* out) override;
    KvStatus GetElement(uint16_t count, int32_t* subscripts, void* out) override;
    KvStatus PutElement(uint16_t count, int32_t* subscripts, const void* value) override;
    KvStatus GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) override;
    KvStatus AttachVariant(VARIANT* variant, VARTYPE elementType, const TypeDesc* declared) override;
    int32_t IsAttached() override { return attached_; }
    KvStatus SetFlags(int16_t value, int16_t flags) override;
    KvStatus GetFlags(int16_t* value, int16_t* flags) override;
    KvStatus GetVariant(VARIANT** out) override;
    int32_t IsShapeMismatch() override { return shapeMismatch_; }
    KvStatus GetSafeArray(SAFEARRAY** out) override;

private:
    // Inconsistent means that VARIANT and SAFEARRAY disagree about holding texts; element reads,
    // writes and size queries then fail.
    enum class ElementKind { Text, Other, Inconsistent };

    // Reads through location_ on each call, so a SAFEARRAY replaced in the caller's VARIANT is
    // seen at once.
    SAFEARRAY* Array() const { return location_ ? *location_ : nullptr; }
    ElementKind KindOf(SAFEARRAY* array) const;
    // The SAFEARRAY addressed with exactly its own number of subscripts, or null.
    SAFEARRAY* ElementArray(uint16_t count, const int32_t* subscripts) const;
    KvStatus RefreshShape();
    void DiscardTextCache();
    KvStatus ReadText(SAFEARRAY* array, int32_t* subscripts, void* out);
    KvStatus CacheText(BSTR text, const int32_t* subscripts, void* out);
    int64_t LinearNumber(const int32_t* subscripts) const;
    int64_t ElementTotal() const;
    KvStatus TakeDeclaredShape(const TypeDesc* declared);
    KvStatus CheckFixedShape(SAFEARRAY* array);
    KvStatus Mismatch();

    KvComponent* heldArray_ = nullptr;   // one reference
    ProjectCache* environment_;          // one reference
    // Decides ownership: once set, Allocate writes to the caller's VARIANT and the destructor
    // leaves own_ uncleared.
    int32_t attached_ = 0;
    int16_t flagValue_ = 0;
    int16_t flags_ = 0;
    ArrayInfo shape_;
    int32_t byReference_ = 0;
    // Set when the declaration fixes all bounds; AttachVariant then checks an existing array
    // against them or creates one.
    int32_t fixedShape_ = 0;
    // Address of the SAFEARRAY pointer, not of the array, so that a new array can be stored where
    // the VARIANT's owner will find it.
    SAFEARRAY** location_ = nullptr;
    VARIANT* variant_ = nullptr;
    VARTYPE elementVt_ = VT_EMPTY;
    // Planned bounds before allocation, and a copy of the array's real bounds after RefreshShape.
    std::vector<SAFEARRAYBOUND> bounds_;   // dimension 1 first
    VARIANT own_;
    uint16_t dimensionCount_ = 0;
    int32_t shapeMismatch_ = 0;
    // One malloc-family string per element number, null until that element is read; allocated at
    // the first non-null text read.
    char** textCache_ = nullptr;
    size_t textCacheCount_ = 0;
    // Storage behind GetElementType's result; its value is also the starting code for
    // SetElementType's conversion.
    TypeDesc elementType_{KvKindScalar, KvTypeNone};
};
}
