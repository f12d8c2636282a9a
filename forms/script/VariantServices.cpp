// Variants and arrays that Basic code hands to control modules: their type, conversion
// and values, and the shape and elements of arrays.
#include <cstring>
#include "ScriptBridge.h"

namespace {

constexpr int kErrTypeMismatch = 13;

// Bytes of a value of a variant type that control modules read and write directly.
int ValueBytes(uint16_t type) {
    switch (type) {
    case 2: return 2;
    case 3: case 4: return 4;
    case 5: case 6: case 7: return 8;
    default: return 0;
    }
}

}  // namespace

extern "C" {

uint16_t VBX_GetVariantType(const ZEL_VARIANT* variant) {
    return variant && variant->type >= 1 && variant->type <= 8 ? variant->type : 0;
}

// Converts a copy of the variant to the type and writes its value; a string or a type
// without a plain value is refused with a type mismatch.
int VBX_CoerceVariant(const ZEL_VARIANT* variant, uint16_t type, void* data) {
    int bytes = ValueBytes(type);
    if (!variant || !data || !bytes) return kErrTypeMismatch;
    ZEL_VARIANT converted{};
    int status = ZelVariantChangeType(&converted, variant, 0, type);
    if (status == 0 && converted.type != type) status = kErrTypeMismatch;
    if (status == 0) memcpy(data, &converted.value, size_t(bytes));
    ZelVariantClear(&converted);
    return status;
}

int VBX_GetVariantValue(const ZEL_VARIANT* variant, void* value) {
    int bytes = variant ? ValueBytes(variant->type) : 0;
    if (!bytes || !value) return kErrTypeMismatch;
    memcpy(value, &variant->value, size_t(bytes));
    return 0;
}

int VBX_SetVariantValue(ZEL_VARIANT* variant, uint16_t type, const void* data) {
    if (!variant) return kErrTypeMismatch;
    if (type == 0 || type == 1) {
        ZelVariantClear(variant);
        variant->type = type;
        return 0;
    }
    int bytes = ValueBytes(type);
    if (!bytes || !data) return kErrTypeMismatch;
    ZelVariantClear(variant);
    variant->type = type;
    memcpy(&variant->value, data, size_t(bytes));
    return 0;
}

void* VBX_ArrayElement(const ZEL_ARRAY_DESCR* array, int16_t count, const int16_t* indexes) {
    void* element = nullptr;
    return ZelGetArrayElement(array, indexes, count, &element) == 0 ? element : nullptr;
}

LONG VBX_ArrayBounds(const ZEL_ARRAY_DESCR* array, int16_t dimension) {
    ZEL_ARRAY_INFO info{};
    if (ZelGetArrayInfo(array, &info, sizeof info) != 0 || dimension < 0 || dimension >= info.dimensions) return 0;
    int16_t bounds[2 * 60] = {};
    if (info.dimensions > 60 || ZelGetArrayBounds(array, bounds, int16_t(info.dimensions)) != 0) return 0;
    return LONG(uint16_t(bounds[2 * dimension])) | LONG(uint32_t(uint16_t(bounds[2 * dimension + 1])) << 16);
}

uint16_t VBX_ArrayElemSize(const ZEL_ARRAY_DESCR* array) {
    ZEL_ARRAY_INFO info{};
    return ZelGetArrayInfo(array, &info, sizeof info) == 0 ? info.elementSize : 0;
}

void* VBX_ArrayFirstElem(const ZEL_ARRAY_DESCR* array) {
    ZEL_ARRAY_INFO info{};
    return ZelGetArrayInfo(array, &info, sizeof info) == 0 ? ZelEngineAddressToPointer(info.first) : nullptr;
}

// Control modules ask for the number of indexes an element takes: the dimension count.
uint16_t VBX_ArrayIndexCount(const ZEL_ARRAY_DESCR* array) {
    ZEL_ARRAY_INFO info{};
    return ZelGetArrayInfo(array, &info, sizeof info) == 0 ? info.dimensions : 0;
}

}  // extern "C"
