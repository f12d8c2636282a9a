// "ZelArray": the array contract answered with the Basic engine's array exports on an
// engine array, a script's or a dynamic one of its own. Bounds and subscripts are the
// engine's 16-bit numbers; values that do not fit are refused, never cut.
#pragma once
#include <vector>
#include "kv/ZelArray.h"
#include "kvvb.h"

namespace zelvar {
class ZelArrayImpl : public ZelArray {
public:
    explicit ZelArrayImpl(KvObject* environment = nullptr);
    ~ZelArrayImpl() override;

    int16_t IsAllocated() override;
    KvStatus GetElementType(TypeDesc** out) override;
    KvStatus SetElementType(const TypeDesc* type) override;
    KvStatus SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) override;
    KvStatus Allocate() override;
    KvStatus LockData(void** out) override;
    KvStatus UnlockData() override { return KvOk; }
    int16_t GetDimensionCount() override;
    KvStatus SetDimensionCount(uint16_t count) override;
    KvStatus RedimLast(int32_t lBound, int32_t uBound) override;
    KvStatus GetLBound(uint16_t dim, int32_t* out) override;
    KvStatus GetUBound(uint16_t dim, int32_t* out) override;
    KvStatus GetElement(uint16_t count, int32_t* subscripts, void* out) override;
    KvStatus PutElement(uint16_t count, int32_t* subscripts, const void* value) override;
    KvStatus GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) override;
    KvStatus AttachEngineArray(ZEL_ARRAY_DESCR* array, zelContext* context, int16_t resizable) override;
    KvStatus GetEngineArray(ZEL_ARRAY_DESCR** out) override;
    KvStatus GetContext(zelContext** out) override;
    KvStatus SetContext(zelContext* context) override;
    KvStatus ReadEngineArrayInfo() override;

private:
    KvStatus ReadInfo();
    KvStatus EngineInstance(ZEL_INSTANCE* out) const;
    KvStatus EngineThread(void** out) const;
    KvStatus RedimWithBounds(ZEL_INSTANCE instance);
    KvStatus GiveOneElement();
    KvStatus GetBound(uint16_t dim, int32_t* out, int which);
    // The element the subscripts name, checked to have room for the element descriptor.
    KvStatus ElementAddress(uint16_t count, const int32_t* subscripts, void** out);
    KvStatus WriteText(ZEL_STRING_DESCR* element, const char* text);
    KvStatus MakeText(const char* text, uint16_t length, ZEL_STRING_DESCR* out) const;

    KvObject* environment_;                // one reference
    ZEL_ARRAY_DESCR* array_ = nullptr;
    ZEL_ARRAY_INFO info_{};
    std::vector<int16_t> bounds_;          // {lower, upper} per dimension, dimension 1 first
    std::vector<int16_t> subscripts_;
    int16_t resizable_ = 0;
    zelContext* context_ = nullptr;
    TypeDesc elementType_{KvKindScalar, KvTypeNone};
    int16_t owned_ = 0;
    uint16_t dimensionCount_ = 0;
};
}
