#include "DeclaredMembers.h"
#include <cstring>
#include <vector>
#include "LanguageImpl.h"
#include "Registrations.h"
#include "ScriptObjects.h"
#include "ValueConversion.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Instance.h"
#include "kv/Method.h"
#include "kv/Parameter.h"

namespace kvlang {
namespace {

constexpr uint32_t kAssignedByReference = 0x800;
constexpr uint32_t kInvokePropertyGet = 2, kInvokePropertyLet = 4;
constexpr ZEL_DT kDtString = 4, kDtNone = 5, kDtInteger = 128, kDtLong = 129, kDtSingle = 130, kDtDouble = 131;

// The attribute's current value as the component gives it (Empty when it cannot).
ZEL_VARIANT ValueAt(ScriptObjectInterface* object, uint32_t index, ZEL_CONTEXT context) {
    ZEL_VARIANT value{};
    if (object) object->GetAt(static_cast<int16_t>(index), &value, context);
    return value;
}

int16_t AttrGetShort(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index) {
    return ValueAt(object, index, context).value.i2;
}

int32_t AttrGetLong(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index) {
    return ValueAt(object, index, context).value.i4;
}

float AttrGetSingle(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index) {
    ZEL_VARIANT value = ValueAt(object, index, context);
    float result = 0;
    memcpy(&result, &value.value.i4, sizeof result);
    return result;
}

double AttrGetDouble(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index) {
    ZEL_VARIANT value = ValueAt(object, index, context);
    double result = 0;
    memcpy(&result, &value.value.cy, sizeof result);
    return result;
}

ZEL_STRING_DESCR AttrGetString(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index) {
    ZEL_VARIANT value = ValueAt(object, index, context);
    std::string text = value.type == 8 ? CountedText(value) : "";
    void* thread = nullptr;
    ZelGetCurrentThread(&thread);
    ZEL_STRING_DESCR result = ZelCreateStringDescr(thread, text.c_str(), static_cast<uint16_t>(text.size()));
    if (value.type == 8) ZelVariantClear(&value);
    return result;
}

// The assigned value arrives by reference; it becomes a variant of its Basic type and
// travels to the component as the dynamic path's one-element parameter list.
void Assign(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, ZEL_VARIANT value) {
    if (object) object->LetAt(static_cast<int16_t>(index), &value, context);
}

void AttrSetShort(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, const int16_t* value) {
    ZEL_VARIANT v{};
    v.type = 2;
    v.value.i2 = value ? *value : 0;
    Assign(object, context, index, v);
}

void AttrSetLong(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, const int32_t* value) {
    ZEL_VARIANT v{};
    v.type = 3;
    v.value.i4 = value ? *value : 0;
    Assign(object, context, index, v);
}

void AttrSetSingle(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, const float* value) {
    ZEL_VARIANT v{};
    v.type = 4;
    if (value) memcpy(&v.value.i4, value, sizeof *value);
    Assign(object, context, index, v);
}

void AttrSetDouble(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, const double* value) {
    ZEL_VARIANT v{};
    v.type = 5;
    if (value) memcpy(&v.value.cy, value, sizeof *value);
    Assign(object, context, index, v);
}

void AttrSetString(ScriptObjectInterface* object, ZEL_CONTEXT context, uint32_t index, const ZEL_STRING_DESCR* value) {
    ZEL_VARIANT v{};
    v.type = 8;
    if (value && value->length) v.value.bstr = ZelPointerToEngineAddress(ZelAllocStringLen(ZelDescrText(*value), value->length));
    Assign(object, context, index, v);
    ZelVariantClear(&v);
}

// Declared methods: the parameters arrive as the addresses of their values (declared by
// reference), after the context, the method name's position and the result's place.
constexpr int kMaxDeclaredParameters = 12;
constexpr ZEL_DT kDtVariant = 7;
constexpr uint32_t kInvokeMethod = 1;

// The Basic data type a declared parameter or result of a component type takes; 0 for
// a type the engine cannot declare (arrays, components and the narrow scalar types stay
// with the dynamic path).
ZEL_DT DeclaredDataType(const TypeDesc& type) {
    if (type.kind == KvKindVariant) return kDtVariant;
    return type.kind == KvKindScalar ? ScalarCodeToScriptDataType(static_cast<int32_t>(type.value)) : 0;
}

// The declared data types of a method's parameters on the object's description; false
// when it has no such method or one of its types cannot be declared.
bool ParameterTypesOf(ScriptObjectInterface* object, const char* name, std::vector<ZEL_DT>* types) {
    KvComponent* description = nullptr;
    KvComponent* found = nullptr;
    if (!object->GetInstance() || static_cast<Instance*>(object->GetInstance())->GetAttached(&description, 0) != KvOk ||
        !description)
        return false;
    static_cast<CompDesc*>(description)->GetMethodByName(name, &found, 0);
    description->Release();
    if (!found) return false;
    auto* method = static_cast<Method*>(found);
    int16_t count = 0;
    bool ok = method->GetParameterCount(&count) == KvOk && count <= kMaxDeclaredParameters;
    for (int16_t i = 0; ok && i < count; ++i) {
        KvComponent* parameter = nullptr;
        const TypeDesc* type = nullptr;
        ok = method->GetParameter(i, &parameter) == KvOk && parameter &&
             static_cast<Parameter*>(parameter)->GetType(&type) == KvOk && type && DeclaredDataType(*type) != 0;
        if (ok) types->push_back(DeclaredDataType(*type));
        if (parameter) parameter->Release();
    }
    found->Release();
    return ok;
}

// One argument as the script object's Call takes it: a view of the value where it lies
// (by reference, so the component's changes reach the script's variable), or for a
// String a copy of the descriptor's text. `handle` is what the view holds to release.
ZEL_VARIANT ArgumentView(ZEL_DT type, void* place, ZEL_ADDR* handle) {
    ZEL_VARIANT v{};
    *handle = 0;
    if (!place) return v;
    if (type == kDtString) {
        auto* descriptor = static_cast<const ZEL_STRING_DESCR*>(place);
        v.type = 8;
        if (descriptor->length)
            v.value.bstr = ZelPointerToEngineAddress(ZelAllocStringLen(ZelDescrText(*descriptor), descriptor->length));
        return v;
    }
    uint16_t vt = type == kDtVariant ? 12 : type == kDtInteger ? 2 : type == kDtLong ? 3 : type == kDtSingle ? 4 : 5;
    v.type = static_cast<uint16_t>(vt | 0x4000);
    *handle = v.value.ref = ZelPointerToEngineAddress(place);
    return v;
}

struct Accessors {
    void* get;
    void* let;
};

// The accessors of a scalar type code; none for the types the engine cannot declare, so
// that such members stay with the dynamic path instead of a callback that is missing.
Accessors AccessorsOf(int32_t code) {
    switch (code) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean:
        return {reinterpret_cast<void*>(&AttrGetShort), reinterpret_cast<void*>(&AttrSetShort)};
    case KvTypeLong: case KvTypeULong:
        return {reinterpret_cast<void*>(&AttrGetLong), reinterpret_cast<void*>(&AttrSetLong)};
    case KvTypeSingle: return {reinterpret_cast<void*>(&AttrGetSingle), reinterpret_cast<void*>(&AttrSetSingle)};
    case KvTypeDouble: return {reinterpret_cast<void*>(&AttrGetDouble), reinterpret_cast<void*>(&AttrSetDouble)};
    case KvTypeString: return {reinterpret_cast<void*>(&AttrGetString), reinterpret_cast<void*>(&AttrSetString)};
    default: return {nullptr, nullptr};
    }
}

bool Declare(LanguageImpl* language, ScriptClassBinding* binding, const char* name, const ZEL_PARAM_DESC* params,
             uint16_t count, uint32_t invokeKind, ZEL_DT result, void* callback, const char* failure) {
    ZEL_METHOD_DESC member = MemberRecord(name, callback, result, params, count, invokeKind);
    uint16_t failed = 0;
    if (ZelRegisterMethod(language->Basic(), binding->ClassType(), 1, &member, &failed) == 0) return true;
    MessageBoxA(nullptr, failure, name, MB_OK | MB_TASKMODAL);
    return false;
}

}  // namespace

// The callback of every declared method: the method's name comes back from its position
// in the Language's member names, its parameter types from the object's description.
void DeclaredMethodCall(ScriptObjectInterface* object, ZEL_VARIANT* result, ZEL_CONTEXT context, uint32_t position,
                        void* a0, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8,
                        void* a9, void* a10, void* a11) {
    LanguageImpl* language = LanguageImpl::OfContext(context);
    const char* name = language ? language->MemberName(static_cast<uint16_t>(position)) : nullptr;
    void* places[kMaxDeclaredParameters] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11};
    std::vector<ZEL_DT> types;
    if (result) ZelVariantInit(result);
    if (!object || !name || !ParameterTypesOf(object, name, &types)) {
        RaiseComponentError(language, context);
        return;
    }
    std::vector<ZEL_VARIANT> views(types.size());
    std::vector<ZEL_ADDR> handles(types.size());
    std::vector<const ZEL_VARIANT*> arguments;
    for (size_t i = 0; i < types.size(); ++i) {
        views[i] = ArgumentView(types[i], places[i], &handles[i]);
        arguments.push_back(&views[i]);
    }
    int answer = object->Call(name, static_cast<uint32_t>(arguments.size()), arguments.data(), result, context);
    for (size_t i = 0; i < views.size(); ++i) {
        if (types[i] == kDtString) ZelVariantClear(&views[i]);
        if (handles[i]) ZelReleaseEngineHandle(handles[i]);
    }
    if (answer != 1) RaiseComponentError(language, context);
}

void* SelectPropertyCallback(int32_t code, int indexed, int set) {
    if (indexed) return nullptr;
    Accessors accessors = AccessorsOf(code);
    return set ? accessors.let : accessors.get;
}

ZEL_DT ScalarCodeToScriptDataType(int32_t code) {
    switch (code) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: return kDtInteger;
    case KvTypeLong: case KvTypeULong: return kDtLong;
    case KvTypeSingle: return kDtSingle;
    case KvTypeDouble: return kDtDouble;
    case KvTypeString: return kDtString;
    default: return 0;
    }
}

int16_t RegisterControlMethods(LanguageImpl* language, ScriptClassBinding* binding, Method* method) {
    if (!method || !binding) return 0;
    if (!language || !language->Basic() || !language->Cache()) return -1;
    const char* name = nullptr;
    int16_t count = 0;
    method->GetName(&name, 0);
    if (!name || !*name || method->GetParameterCount(&count) != KvOk || count > kMaxDeclaredParameters) return 0;
    std::vector<ZEL_PARAM_DESC> params = {{nullptr, kContextParameter, {}},
                                          {nullptr, HiddenConstant(language->MemberNamePosition(name)), {}}};
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* parameter = nullptr;
        const TypeDesc* type = nullptr;
        ZEL_DT dataType = 0;
        if (method->GetParameter(i, &parameter) == KvOk && parameter &&
            static_cast<Parameter*>(parameter)->GetType(&type) == KvOk && type)
            dataType = DeclaredDataType(*type);
        if (parameter) parameter->Release();
        if (!dataType) return 0;
        params.push_back({nullptr, dataType, {}});
    }
    // The result is a Variant whatever the method returns: one callback serves every
    // signature, and a method without a value gives Null.
    return Declare(language, binding, name, params.data(), static_cast<uint16_t>(params.size()), kInvokeMethod,
                   kDtVariant, reinterpret_cast<void*>(&DeclaredMethodCall), "Method Registration Error")
               ? 1
               : 0;
}

int16_t RegisterPropertyAccessors(LanguageImpl* language, ScriptClassBinding* binding, Attribute* attribute,
                                  int16_t position, const char* memberName) {
    if (!language || !language->Basic() || !language->Cache() || !binding || !attribute || position < 0) return 0;
    int16_t declarable = 0, readOnly = 0;
    int32_t code = -1;
    attribute->IsFlag20(&declarable);
    attribute->IsFlag80(&readOnly);
    attribute->GetType(&code);
    ZEL_DT type = ScalarCodeToScriptDataType(code);
    Accessors accessors = AccessorsOf(code);
    const char* name = memberName;
    if (!name) attribute->GetName(&name, 0);
    if (!declarable || !type || !accessors.get || !name || !*name) return 0;
    uint32_t index = HiddenConstant(static_cast<uint16_t>(position));
    const ZEL_PARAM_DESC getParams[] = {{nullptr, kContextParameter, {}}, {nullptr, index, {}}};
    bool any = Declare(language, binding, name, getParams, 2, kInvokePropertyGet, type, accessors.get,
                       "Get Method Registration Error");
    if (!readOnly) {
        const ZEL_PARAM_DESC letParams[] = {
            {nullptr, kContextParameter, {}}, {nullptr, index, {}}, {nullptr, type | kAssignedByReference, {}}};
        any = Declare(language, binding, name, letParams, 3, kInvokePropertyLet, kDtNone, accessors.let,
                      "Set Method Registration Error") || any;
    }
    return any ? 1 : 0;
}

}  // namespace kvlang
