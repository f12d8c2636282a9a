/*
 * Maps Basic type codes to component type descriptors through one small table.
 * ScriptTypeToTypeDesc tests the array flags first and has ArrayTypeToDescription build a
 * CompDesc, which the descriptor then owns until FreeScriptTypeDesc. A parameter code without a
 * row fails, while a result code without one becomes Byte.
 */
#include "ScriptTypes.h"
#include "kv/ArrayInfo.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace formcomp {
namespace {
constexpr uint32_t kArrayFlag = 0x4000;
constexpr uint32_t kDynamicFlag = 0x0400;
// The engine marks an array with either bit: 0x400 alone is a dynamic array too.
constexpr uint32_t kArrayFlags = kArrayFlag | kDynamicFlag;

struct ScalarRow {
    uint16_t basic;
    int32_t kind;
    int32_t code;
};
// Basic data types of parameters and results and the descriptors they publish as.
constexpr ScalarRow kScalars[] = {
    {4, KvKindScalar, KvTypeString}, {6, KvKindScalar, KvTypeString}, {7, KvKindVariant, 0},
    {128, KvKindScalar, KvTypeShort}, {129, KvKindScalar, KvTypeLong}, {130, KvKindScalar, KvTypeSingle},
    {131, KvKindScalar, KvTypeDouble},
};

const ScalarRow* FindScalar(uint16_t basic) {
    for (const ScalarRow& row : kScalars)
        if (row.basic == basic) return &row;
    return nullptr;
}
}  // namespace

KvStatus ArrayTypeToDescription(uint32_t type, KvFactory* factory, CompDesc** out) {
    *out = nullptr;
    // The element type is the low byte, below both flags: 0x4081 gives 0x81, or 129, a Long. An
    // array of Variant (7) has a row but is no scalar, so it is refused.
    const ScalarRow* element = FindScalar(uint16_t(type & 0xFF));
    if (!factory || !element || element->kind != KvKindScalar) return KvFail;
    auto* environment = static_cast<ProjectCache*>(factory->Environment());
    KvObject* made = nullptr;
    if (!environment || factory->CreateComponent("CompDesc", &made) != KvOk || !made) return KvFail;
    auto* description = static_cast<CompDesc*>(made);
    ArrayInfo shape(environment);
    shape.elementType = element->code;
    // The dynamic bit decides alone: 0x4081 is bounded, while 0x0481 and 0x4481 are not.
    shape.bounded = (type & kDynamicFlag) ? 0 : 1;
    if (shape.WriteToDesc(description) != KvOk) {
        description->Release();
        return KvFail;
    }
    *out = description;
    return KvOk;
}

KvStatus ScriptTypeToTypeDesc(uint32_t type, KvFactory* factory, TypeDesc* out) {
    *out = {};
    if (type & kArrayFlags) {
        CompDesc* description = nullptr;
        if (ArrayTypeToDescription(type, factory, &description) != KvOk) return KvFail;
        *out = {KvKindLocalComponent, reinterpret_cast<intptr_t>(description)};
        return KvOk;
    }
    // The mask drops the class index: 0x00010082 is looked up as 130, a Single.
    const ScalarRow* row = FindScalar(uint16_t(type & 0xFFFF));
    if (!row) return KvFail;
    *out = {row->kind, row->code};
    return KvOk;
}

TypeDesc ScriptResultTypeToTypeDesc(uint32_t type) {
    // Array flags are not looked at here: 0x4081 stays 16513, matches no row and becomes Byte.
    uint16_t basic = uint16_t(type & 0xFFFF);
    if (basic == 5) return {KvKindScalar, KvTypeNone};
    const ScalarRow* row = FindScalar(basic);
    return row ? TypeDesc{row->kind, row->code} : TypeDesc{KvKindScalar, KvTypeByte};
}

void FreeScriptTypeDesc(TypeDesc* type) {
    // The descriptor is cleared afterwards, so a second call releases nothing.
    if (type->kind == KvKindLocalComponent && type->value) reinterpret_cast<CompDesc*>(type->value)->Release();
    *type = {};
}

}  // namespace formcomp
