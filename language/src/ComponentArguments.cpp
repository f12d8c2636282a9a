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
#include "kv/ZelVariant.h"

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

// A new "ZelVariant" instance and its implementation (one reference each).
KvStatus NewVariantInstance(ProjectCache* environment, KvComponent** instance, ZelVariant** implementation) {
    *instance = nullptr;
    *implementation = nullptr;
    if (!environment || environment->CreateInstanceByName("ZelVariant", instance, nullptr) != KvOk || !*instance)
        return KvFail;
    KvComponent* made = nullptr;
    if (static_cast<Instance*>(*instance)->GetImplementation(&made) != KvOk || !made) {
        (*instance)->Release();
        *instance = nullptr;
        return KvFail;
    }
    *implementation = static_cast<ZelVariant*>(made);
    return KvOk;
}

// A Variant parameter. A Variant variable passed by reference is attached, so what the
// component stores lands in the script's variable. Any other value travels as a copy in a
// variant of its own: a typed variable passed by reference (a String one is a descriptor,
// not a counted string) gets the component's value back through WriteBackScriptValue.
KvStatus ScriptVariantToComponent(void** out, const ZEL_VARIANT* value, ProjectCache* environment, ZEL_CONTEXT context) {
    if (value->type & kArrayBit) return KvFail;
    const uint16_t low = value->type & 0xFF;
    const bool byReference = (value->type & kByRefBit) != 0;
    TypeDesc code{KvKindScalar, KvTypeNone};
    std::string text;
    const void* copied = nullptr;
    if (low == zelvar::VtVariantRef) {
        if (!byReference) return KvFail;
    } else if (low != zelvar::VtEmpty && low != zelvar::VtNull) {
        int32_t scalar = KvTypeNone;
        if (ScriptVariantTypeToTypeCode(value->type, &scalar) != KvOk) return KvFail;
        code.value = scalar;
        if (scalar == KvTypeString) {
            text = CountedText(*value);
            copied = text.c_str();
        } else {
            copied = byReference ? ZelEngineAddressToPointer(value->value.ref) : &value->value;
            if (!copied) return KvFail;
        }
    }
    KvComponent* instance = nullptr;
    ZelVariant* variant = nullptr;
    if (NewVariantInstance(environment, &instance, &variant) != KvOk) return KvFail;
    KvStatus status = low == zelvar::VtVariantRef
                          ? variant->AttachEngineVariant(const_cast<ZEL_VARIANT*>(value), static_cast<zelContext*>(context))
                          : variant->SetValue(&code, copied);
    variant->Release();
    if (status != KvOk) {
        instance->Release();
        return KvFail;
    }
    *out = instance;
    return KvOk;
}

}  // namespace

KvStatus NewVariantResultHolder(void** out, ZEL_VARIANT* result, LanguageImpl* language, ZEL_CONTEXT context) {
    if (!out || !language) return KvFail;
    *out = nullptr;
    KvComponent* instance = nullptr;
    ZelVariant* variant = nullptr;
    if (NewVariantInstance(language->Cache(), &instance, &variant) != KvOk) return KvFail;
    KvStatus status = KvOk;
    if (result) {
        ZelVariantClear(result);
        status = variant->AttachEngineVariant(result, static_cast<zelContext*>(context));
    }
    variant->Release();
    if (status != KvOk) {
        instance->Release();
        return KvFail;
    }
    *out = instance;
    return KvOk;
}

KvStatus ScriptArgumentToHolder(const TypeDesc* type, void** out, const ZEL_VARIANT* value, LanguageImpl* language,
                                ZEL_CONTEXT context) {
    if (!type || !out || !value || !language) return KvFail;
    *out = nullptr;
    if (type->kind == KvKindVariant) return ScriptVariantToComponent(out, value, language->Cache(), context);
    if (type->kind != KvKindLocalComponent) return ScriptValueToTyped(type, out, value, language->Cache());
    auto* description = reinterpret_cast<CompDesc*>(type->value);
    if (IsArrayDescription(description))
        return ScriptArrayToComponent(out, value, description, language->Cache(), context);
    return ScriptObjectToComponent(out, value, language);
}

}  // namespace kvlang
