#include "ScriptArrays.h"
#include <windows.h>
#include <vector>
#include "kv/ArrayInfo.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/ZelArray.h"
#include "kvvb.h"
#include "ScriptValueTypes.h"

namespace formcomp {
namespace {
constexpr uint16_t kNoPreserve = 0;

bool Fits16(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// The context of the call's Basic thread and the Basic instance behind it.
bool ThreadContext(void* thread, zelContext** context, ZEL_INSTANCE* instance) {
    uint32_t address = 0;
    if (!thread || ZelGetThreadContext(thread, context) != 0 || !*context) return false;
    if (ZelContext(*context, 0, &address) != 0) return false;
    *instance = static_cast<ZEL_INSTANCE>(ZelEngineAddressToPointer(address));
    return *instance != nullptr;
}

// The Basic data type of a component element type; 0 when Basic has no array of it.
int32_t BasicElementType(const TypeDesc& type) {
    int32_t basic = 0;
    if (type.kind != KvKindScalar || type.value == KvTypeNone) return 0;
    return zelvar::TypeDescToScriptParamType(&type, &basic) == KvOk ? basic : 0;
}

// The element type the parameter's array description declares, as a Basic data type.
int32_t DeclaredElementType(const TypeDesc* parameterType) {
    if (!parameterType || parameterType->kind != KvKindLocalComponent || !parameterType->value) return 0;
    ArrayInfo shape;
    if (shape.ReadFromDesc(reinterpret_cast<CompDesc*>(parameterType->value)) != KvOk) return 0;
    return BasicElementType(TypeDesc{KvKindScalar, shape.elementType});
}

// A ZelArray over the Basic array, with the element type of the caller's array. The
// Basic array stays the bridge's: the ZelArray does not free it.
ZelArray* AttachZelArray(ProjectCache* environment, const TypeDesc& elementType, ZEL_ARRAY_DESCR* array,
                         zelContext* context) {
    KvObject* made = nullptr;
    if (!environment || environment->CreateComponent("ZelArray", &made) != KvOk || !made) return nullptr;
    auto* view = static_cast<ZelArray*>(made);
    if (zelvar::AttachScriptArray(view, elementType, array, context, 1) != KvOk) {
        view->Release();
        return nullptr;
    }
    return view;
}

// Gives the Basic array the caller's bounds and copies the elements in.
bool CopyIn(KvArrayBase* source, const TypeDesc& elementType, ZEL_ARRAY_DESCR* array, zelContext* context,
            ZEL_INSTANCE instance, ProjectCache* environment) {
    uint16_t dims = source->IsAllocated() == 1 ? static_cast<uint16_t>(source->GetDimensionCount()) : 0;
    if (dims == 0) return true;   // an array without elements crosses as an empty dynamic array
    std::vector<int16_t> bounds(size_t(dims) * 2);
    for (uint16_t dim = 1; dim <= dims; ++dim) {
        int32_t lower = 0, upper = 0;
        if (source->GetLBound(dim, &lower) != KvOk || source->GetUBound(dim, &upper) != KvOk) return false;
        if (!Fits16(lower) || !Fits16(upper)) return false;
        bounds[2 * (dim - 1)] = static_cast<int16_t>(lower);
        bounds[2 * (dim - 1) + 1] = static_cast<int16_t>(upper);
    }
    if (ZelRedim(instance, array, bounds.data(), dims, kNoPreserve) != 0) return false;
    ZelArray* view = AttachZelArray(environment, elementType, array, context);
    if (!view) return false;
    bool copied = source->TransferValue(view) == KvOk;
    view->Release();
    return copied;
}
// An array that went in without elements is given the shape the procedure left, so the
// elements can follow; its element type stays the one it was made with.
bool GiveShape(KvArrayBase* from, KvArrayBase* to) {
    uint16_t dims = static_cast<uint16_t>(from->GetDimensionCount());
    if (to->SetDimensionCount(dims) != KvOk) return false;
    for (uint16_t dim = 1; dim <= dims; ++dim) {
        int32_t lower = 0, upper = 0;
        if (from->GetLBound(dim, &lower) != KvOk || from->GetUBound(dim, &upper) != KvOk) return false;
        if (to->SetBounds(dim, lower, upper) != KvOk) return false;
    }
    return to->Allocate() == KvOk;
}
}  // namespace

KvComponent* ImplementationOf(void* element, ValueKind kind) {
    static const char* const kVariantClasses[] = {"Variant", "ZelVariant", "OleVariant"};
    static const char* const kArrayClasses[] = {"Array", "ZelArray", "OleArray"};
    auto* instance = static_cast<Instance*>(element);
    const char* className = nullptr;
    if (!instance || instance->GetImplementationClass(&className) != KvOk || !className) return nullptr;
    bool known = false;
    for (const char* name : kind == ValueKind::Array ? kArrayClasses : kVariantClasses)
        known = known || lstrcmpiA(name, className) == 0;
    KvComponent* implementation = nullptr;
    if (!known || instance->GetImplementation(&implementation) != KvOk) return nullptr;
    if (implementation) implementation->Release();
    return implementation;
}

ZEL_ARRAY_DESCR* NewScriptArray(const TypeDesc* parameterType, void* element, void* thread,
                                ProjectCache* environment) {
    auto* source = static_cast<KvArrayBase*>(ImplementationOf(element, ValueKind::Array));
    zelContext* context = nullptr;
    ZEL_INSTANCE instance = nullptr;
    TypeDesc* elementType = nullptr;
    if (!source || !ThreadContext(thread, &context, &instance)) return nullptr;
    if (source->GetElementType(&elementType) != KvOk || !elementType) return nullptr;
    int32_t basicType = BasicElementType(*elementType);
    if (basicType == 0 || basicType != DeclaredElementType(parameterType)) return nullptr;
    ZEL_ARRAY_DESCR* array = nullptr;
    if (ZelAllocDynArrayParameter(instance, static_cast<ZEL_DT>(basicType), &array) != 0 || !array) return nullptr;
    if (!CopyIn(source, *elementType, array, context, instance, environment)) {
        ZelFreeDynArrayParameter(instance, array);
        return nullptr;
    }
    return array;
}

bool TakeBackScriptArray(void* element, ZEL_ARRAY_DESCR* array, void* thread, ProjectCache* environment) {
    zelContext* context = nullptr;
    ZEL_INSTANCE instance = nullptr;
    if (!array || !ThreadContext(thread, &context, &instance)) return false;
    auto* target = static_cast<KvArrayBase*>(ImplementationOf(element, ValueKind::Array));
    TypeDesc* elementType = nullptr;
    bool taken = !target;   // no array to write: nothing is lost
    ZEL_ARRAY_INFO info{};
    if (target && target->GetElementType(&elementType) == KvOk && elementType &&
        ZelGetArrayInfo(array, &info, sizeof info) == 0) {
        if (info.dimensions == 0) {
            // Nothing to copy; only an array that had no elements before keeps its shape.
            taken = target->IsAllocated() != 1;
        } else if (ZelArray* view = AttachZelArray(environment, *elementType, array, context)) {
            taken = (target->IsAllocated() == 1 || GiveShape(view, target)) && view->TransferValue(target) == KvOk;
            view->Release();
        }
    }
    ZelFreeDynArrayParameter(instance, array);
    return taken;
}

}  // namespace formcomp
