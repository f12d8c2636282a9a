#include "ComponentArguments.h"
#include <cstring>
#include "LanguageImpl.h"
#include "ScriptValueTypes.h"
#include "ValueConversion.h"
#include "kv/ArrayInfo.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/ProjectCache.h"
#include "kv/ZelArray.h"

namespace kvlang {
namespace {

constexpr uint16_t kArrayBit = 0x2000, kByRefBit = 0x4000;
constexpr uint16_t kArrayDynamic = 2;   // the engine array descriptor's flag of a dynamic array

bool IsArrayDescription(CompDesc* description) {
    const char* classText = nullptr;
    return description && description->GetClassText(&classText) == KvOk && classText &&
           (strcmp(classText, "Array") == 0 || strcmp(classText, "KVARRAY") == 0);
}

// The declared shape checked against the array passed: one dimension only; a fixed,
// unconstrained declaration refuses a fixed array shorter than it, and grows a shorter
// dynamic array to its declared bounds, keeping the elements (a longer one is passed as
// it is, so no element is lost; one whose lower bound differs cannot keep them and is
// refused).
bool FitsDeclaredShape(ZelArray* view, const ArrayInfo& shape, bool dynamic) {
    if (view->GetDimensionCount() > 1) return false;
    if (!shape.bounded || shape.constrained || shape.upperBounds.empty() || shape.lowerBounds.empty()) return true;
    int32_t upper = 0;
    if (view->GetUBound(1, &upper) == KvOk && upper >= shape.upperBounds[0]) return true;
    return dynamic && view->RedimLast(shape.lowerBounds[0], shape.upperBounds[0]) == KvOk;
}

// A dynamic array without elements given to a fixed, unconstrained declaration is made
// at the declared bounds before the component sees it.
bool ShapeEmptyArray(ZEL_ARRAY_DESCR* array, const ArrayInfo& shape, ZEL_CONTEXT context) {
    ZEL_ARRAY_INFO info{};
    if (!(array->flags & kArrayDynamic) || !shape.bounded || shape.constrained || shape.lowerBounds.empty() ||
        shape.upperBounds.empty() || ZelGetArrayInfo(array, &info, sizeof info) != 0 || info.dimensions != 0)
        return true;
    uint32_t address = 0;
    if (ZelContext(context, 0, &address) != 0 || !address) return false;
    int16_t bounds[2] = {shape.lowerBounds[0], shape.upperBounds[0]};
    return ZelRedim(static_cast<ZEL_INSTANCE>(ZelEngineAddressToPointer(address)), array, bounds, 1, 0) == 0;
}

// The script's array itself, behind a "ZelArray" instance: the component reads and writes
// the script's elements.
KvStatus ScriptArrayToComponent(void** out, const ZEL_VARIANT* value, CompDesc* description, ProjectCache* environment,
                                ZEL_CONTEXT context) {
    if ((value->type & (kArrayBit | kByRefBit)) != (kArrayBit | kByRefBit) || !environment) return KvFail;
    auto* array = static_cast<ZEL_ARRAY_DESCR*>(ZelEngineAddressToPointer(value->value.ref));
    ArrayInfo shape;
    int32_t code = -1;
    if (!array || shape.ReadFromDesc(description) != KvOk ||
        zelvar::ScalarCodeOfVariantType(value->type & 0xFF, &code) != KvOk || code != shape.elementType)
        return KvFail;
    if (!ShapeEmptyArray(array, shape, context)) return KvFail;
    KvComponent* instance = nullptr;
    if (environment->CreateInstanceByName("ZelArray", &instance, nullptr) != KvOk || !instance) return KvFail;
    KvComponent* implementation = nullptr;
    static_cast<Instance*>(instance)->GetImplementation(&implementation);
    auto* view = static_cast<ZelArray*>(implementation);
    bool dynamic = (array->flags & kArrayDynamic) != 0;
    bool ok = view && view->SetArrayDesc(description) == KvOk &&
              zelvar::AttachScriptArray(view, TypeDesc{KvKindScalar, code}, array, context, dynamic ? 1 : 0) == KvOk &&
              FitsDeclaredShape(view, shape, dynamic);
    if (implementation) implementation->Release();
    if (!ok) {
        instance->Release();
        return KvFail;
    }
    *out = instance;
    return KvOk;
}

// The Instance a script object of this Language stands for, with a reference.
KvStatus ScriptObjectToComponent(void** out, const ZEL_VARIANT* value, LanguageImpl* language) {
    ZEL_ADDR address = 0;
    uint16_t classIndex = 0;
    ScriptObjectInterface* object =
        ObjectOfValue(value, &address, &classIndex) ? language->OwnScriptObject(address) : nullptr;
    KvComponent* instance = object ? object->GetInstance() : nullptr;
    if (!instance) return KvFail;
    instance->AddRef();
    *out = instance;
    return KvOk;
}

}  // namespace

KvStatus ScriptArgumentToHolder(const TypeDesc* type, void** out, const ZEL_VARIANT* value, LanguageImpl* language,
                                ZEL_CONTEXT context) {
    if (!type || !out || !value || !language) return KvFail;
    *out = nullptr;
    if (type->kind != KvKindLocalComponent) return ScriptValueToTyped(type, out, value, language->Cache());
    auto* description = reinterpret_cast<CompDesc*>(type->value);
    if (IsArrayDescription(description))
        return ScriptArrayToComponent(out, value, description, language->Cache(), context);
    return ScriptObjectToComponent(out, value, language);
}

}  // namespace kvlang
