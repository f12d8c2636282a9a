#include "DeclaredMembers.h"
#include <cstring>
#include "LanguageImpl.h"
#include "Registrations.h"
#include "ScriptObjects.h"
#include "ValueConversion.h"
#include "kv/Attribute.h"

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
    const char* text = value.type == 8 ? CountedText(value) : "";
    void* thread = nullptr;
    ZelGetCurrentThread(&thread);
    ZEL_STRING_DESCR result = ZelCreateStringDescr(thread, text, static_cast<uint16_t>(strlen(text)));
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

int16_t RegisterPropertyAccessors(LanguageImpl* language, ScriptClassBinding* binding, Attribute* attribute,
                                  int16_t position) {
    if (!language || !language->Basic() || !language->Cache() || !binding || !attribute || position < 0) return 0;
    int16_t declarable = 0, readOnly = 0;
    int32_t code = -1;
    attribute->IsFlag20(&declarable);
    attribute->IsFlag80(&readOnly);
    attribute->GetType(&code);
    ZEL_DT type = ScalarCodeToScriptDataType(code);
    Accessors accessors = AccessorsOf(code);
    const char* name = nullptr;
    attribute->GetName(&name, 0);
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
