// One automation call of the hosted component: arguments become component values (the
// OLE value components stand for strings, variants and arrays, a pointer to the value for
// scalars), the component's generic Invoke runs, and its result comes back into the
// caller's VARIANT. Every value component is made for the call and released after it.
#include <cstring>
#include <vector>
#include "AutoObject.h"
#include "ValueInstance.h"
#include "kv/ArrayInfo.h"
#include "kv/Attribute.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/OleConversion.h"
#include "kv/Method.h"
#include "kv/OleArray.h"
#include "kv/OleString.h"
#include "kv/OleVariant.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
constexpr KvStatus StatusCallRejected = 3;

// What one call made and must release, whatever way it ends.
struct CallResources {
    explicit CallResources(size_t arguments) : converted(arguments) {
        for (VARIANT& v : converted) VariantInit(&v);
    }
    ~CallResources() {
        for (KvObject* object : owned) object->Release();
        for (VARIANT& v : converted) VariantClear(&v);
        if (member) member->Release();
        if (text) text->Release();
        if (variant) variant->Release();
    }
    CallResources(const CallResources&) = delete;
    CallResources& operator=(const CallResources&) = delete;

    std::vector<VARIANT> converted;
    std::vector<KvObject*> owned;   // list items that are components
    KvComponent* member = nullptr;  // the attribute or method called
    KvObject* text = nullptr;       // the "OleString" of a string result
    KvComponent* variant = nullptr; // the "OleVariant" instance of a variant result
};

ProjectCache* Cache(KvObject* environment) { return static_cast<ProjectCache*>(environment); }

// Whether the array in `bound` has as many dimensions as the declared array type names
// (a dynamic declaration leaves the bounds free, never the number of dimensions).
bool HasDeclaredDimensions(VARIANT* bound, const TypeDesc* declared, KvObject* environment) {
    if (!declared) return true;
    ArrayInfo shape(Cache(environment));
    int16_t isArray = 0;
    if (shape.Attach(declared, &isArray) != KvOk || !isArray) return true;
    SAFEARRAY* array = (V_VT(bound) & VT_BYREF) ? (V_ARRAYREF(bound) ? *V_ARRAYREF(bound) : nullptr) : V_ARRAY(bound);
    UINT expected = shape.constrained ? 1u : static_cast<UINT>(shape.dimensionCount);
    return !array || SafeArrayGetDim(array) == expected;
}

struct Declared {
    VARTYPE vt;
    const TypeDesc* type;   // the parameter's type (arrays), or null
    bool byReference;
};

// Converts the caller's argument `given` for a parameter declared `declared` into `into`.
HRESULT ConvertArgument(VARIANT* given, const Declared& declared, UINT position, VARIANT* into, UINT* argError) {
    VARTYPE want = declared.vt;
    VARTYPE base = static_cast<VARTYPE>(want & ~VT_BYREF);
    HRESULT result;
    if (V_VT(given) == want) {
        result = VariantCopy(into, given);
    } else if (want == VT_VARIANT) {
        result = VariantCopyInd(into, given);
    } else if ((want & VT_ARRAY) && !(want & VT_BYREF) && V_VT(given) == (want | VT_BYREF)) {
        result = VariantCopyInd(into, given);
    } else if (want == (VT_BYREF | VT_DISPATCH) && V_VT(given) == VT_DISPATCH) {
        V_VT(into) = VT_BYREF | VT_DISPATCH;
        V_DISPATCHREF(into) = &V_DISPATCH(given);
        result = S_OK;
    } else if ((want & VT_BYREF) && !(base & VT_ARRAY) && V_VT(given) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(given)) {
        // A script variable passed by reference: it takes the declared type, and the
        // component writes through to it.
        VARIANT* variable = V_VARIANTREF(given);
        result = VariantChangeType(variable, variable, 0, base);
        if (SUCCEEDED(result)) {
            V_VT(into) = want;
            V_BYREF(into) = &V_BYREF(variable);
        }
    } else {
        // Coercion of the argument already found to the declared type (DispGetParam would
        // look a named argument up by its parameter index as if it were positional). A
        // by-reference parameter given a value gets a converted copy the call may change.
        result = VariantChangeType(into, given, 0, base);
        if (FAILED(result) && argError) *argError = position;
    }
    if (result == DISP_E_BADVARTYPE && argError) *argError = position;
    return result;
}
}

HRESULT AutoObject::DynamicInvoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argError) {
    ClearException();
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (flags & ~0xF) return E_INVALIDARG;
    if (!typeInfo_ || !instance || !environment) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const UINT count = params->cArgs, named = params->cNamedArgs;
    if (named > count) return E_INVALIDARG;

    CallResources call(count);
    // What the call is: the component's member, the kind, the parameters' declared types
    // (none for a component that resolves names itself: it takes the arguments as given)
    // and the result's type.
    int16_t member = 0, kind = 0;
    const METHODDATA* record = nullptr;
    const DispidMapEntry* entry = nullptr;
    UINT listSize = count;
    VARTYPE resultType = VT_VARIANT;
    if (dii_) {
        // Its own DISPIDs go back to it as the member word, so they must fit one.
        if (dispid < FirstMemberDispid || dispid > INT16_MAX) return DISP_E_MEMBERNOTFOUND;
        member = static_cast<int16_t>(dispid);
        kind = put ? 2 : (flags & DISPATCH_METHOD) ? 0 : 1;
    } else {
        entry = typeInfo_->Entry(static_cast<DISPID>(dispid & 0xFFFF));
        if (!entry) return E_INVALIDARG;
        int32_t recordIndex = entry->firstRecord;
        if (entry->kind == DispidMapEntry::Attribute) {
            if (typeInfo_->Description()->GetAttribute(static_cast<int16_t>(entry->memberIndex), &call.member, 0) !=
                    KvOk ||
                !call.member)
                return E_FAIL;
            int16_t readOnly = 0;
            static_cast<Attribute*>(call.member)->IsFlag80(&readOnly);
            if (put && readOnly) return E_INVALIDARG;
            if (!put && !readOnly) ++recordIndex;   // the get record follows the put record
        } else {
            if (put) return DISP_E_MEMBERNOTFOUND;
            if (typeInfo_->Description()->GetMethod(static_cast<int16_t>(entry->memberIndex), &call.member, 0) != KvOk ||
                !call.member)
                return E_FAIL;
        }
        record = &typeInfo_->Record(recordIndex);
        if (count > record->cArgs) return DISP_E_BADPARAMCOUNT;
        listSize = record->cArgs;
        resultType = record->vtReturn;
        member = static_cast<int16_t>(entry->memberIndex);
        kind = entry->kind == DispidMapEntry::Method ? 0 : (put ? 2 : 1);
    }

    KvPtrList list(static_cast<int16_t>(listSize ? listSize : 1));
    for (UINT i = 0; i < listSize; ++i) list.Add(nullptr);
    KvComponent* variantImpl = nullptr;
    if (Cache(environment)->CreateComponent("OleString", &call.text) != KvOk || !call.text) return E_OUTOFMEMORY;
    if (resultType == VT_VARIANT && result) {
        HRESULT made = NewValueInstance(environment, "OleVariant", &call.variant, &variantImpl);
        if (FAILED(made)) return made;
    }

    auto* method = entry && entry->kind == DispidMapEntry::Method ? static_cast<Method*>(call.member) : nullptr;
    for (UINT i = 0; i < count; ++i) {
        const UINT position = count - 1 - i;
        VARIANT* given = &params->rgvarg[position];
        UINT parameter = i;
        if (i >= count - named) {
            DISPID target = params->rgdispidNamedArgs[position];
            if (target == DISPID_PROPERTYPUT && put) {
                parameter = 0;
            } else if (target < 0) {
                return DISP_E_PARAMNOTFOUND;
            } else {
                parameter = static_cast<UINT>(target);
            }
        }
        if (parameter >= listSize) return DISP_E_PARAMNOTFOUND;
        VARIANT* into = &call.converted[i];
        Declared declared{VT_VARIANT, nullptr, false};
        if (record) {
            declared = {record->ppdata[parameter].vt, nullptr, (record->ppdata[parameter].vt & VT_BYREF) != 0};
            KvComponent* described = nullptr;
            if (method && method->GetParameter(static_cast<int16_t>(parameter), &described) == KvOk && described) {
                static_cast<Parameter*>(described)->GetType(&declared.type);
                call.owned.push_back(described);   // keeps the type alive through the call
            }
            HRESULT converted = ConvertArgument(given, declared, position, into, argError);
            if (FAILED(converted)) return converted;
        } else {
            // Taken as given: arrays and objects keep their own type, anything else is a variant.
            HRESULT copied = VariantCopy(into, given);
            if (copied == DISP_E_BADVARTYPE && argError) *argError = position;
            if (FAILED(copied)) return copied;
            const VARTYPE own = static_cast<VARTYPE>(V_VT(into) & ~VT_BYREF);
            declared.byReference = (V_VT(into) & VT_BYREF) != 0;
            if ((own & VT_ARRAY) || own == VT_DISPATCH) declared.vt = own;
        }

        VARTYPE effective = static_cast<VARTYPE>(declared.vt & ~VT_BYREF);
        void* item = nullptr;
        if (effective & VT_ARRAY) {
            KvComponent* array = nullptr;
            KvComponent* impl = nullptr;
            HRESULT made = NewValueInstance(environment, "OleArray", &array, &impl);
            if (array) call.owned.push_back(array);
            if (FAILED(made)) return made;
            if (static_cast<OleArray*>(impl)->AttachVariant(into, effective, declared.type) != KvOk ||
                !HasDeclaredDimensions(into, declared.type, environment)) {
                if (argError) *argError = position;
                return DISP_E_TYPEMISMATCH;
            }
            item = array;
        } else if (effective == VT_DISPATCH) {
            IDispatch* object = (V_VT(into) & VT_BYREF) ? (V_DISPATCHREF(into) ? *V_DISPATCHREF(into) : nullptr)
                                                        : V_DISPATCH(into);
            AutoObject* ours = FromUnknown(object);
            KvObject* hosted = ours ? ours->GetHostedInstance() : nullptr;
            if (!hosted && !declared.byReference) {
                if (argError) *argError = position;
                return DISP_E_TYPEMISMATCH;
            }
            if (hosted) call.owned.push_back(hosted);
            item = hosted;
        } else if (effective == VT_VARIANT) {
            KvComponent* holder = nullptr;
            KvComponent* impl = nullptr;
            HRESULT made = NewValueInstance(environment, "OleVariant", &holder, &impl);
            if (holder) call.owned.push_back(holder);
            if (FAILED(made)) return made;
            if (static_cast<OleVariant*>(impl)->AttachVariant(into) != KvOk) {
                if (argError) *argError = position;
                return DISP_E_TYPEMISMATCH;
            }
            item = holder;
        } else if (effective == VT_BSTR) {
            KvObject* text = nullptr;
            if (Cache(environment)->CreateComponent("OleString", &text) != KvOk || !text) return E_OUTOFMEMORY;
            call.owned.push_back(text);
            if (static_cast<OleString*>(text)->AttachVariant(into) != KvOk) return DISP_E_TYPEMISMATCH;
            item = text;
        } else {
            item = (V_VT(into) & VT_BYREF) ? V_BYREF(into) : VariantPayload(into);
        }
        *list.ElementAt(static_cast<int16_t>(parameter)) = item;
    }

    uint64_t buffer = 0;
    void* holder = nullptr;
    if (result && (!put || dii_)) {
        VariantClear(result);
        if (resultType != VT_VARIANT) V_VT(result) = resultType;
        if (resultType == VT_VARIANT) {
            if (static_cast<OleVariant*>(variantImpl)->AttachVariant(result) != KvOk) return DISP_E_TYPEMISMATCH;
            holder = call.variant;
        } else if (resultType == VT_BSTR) {
            V_BSTR(result) = nullptr;
            if (static_cast<OleString*>(call.text)->AttachVariant(result) != KvOk) return E_OUTOFMEMORY;
            holder = call.text;
        } else if ((resultType & VT_ARRAY) || resultType == VT_DISPATCH) {
            // No holder is defined for component or array results: the caller gets Empty.
            V_VT(result) = VT_EMPTY;
        } else {
            holder = &buffer;
        }
    }

    KvStatus status = static_cast<KvComponent*>(instance)->Invoke(member, kind, &list, holder);
    if (status != KvOk) {
        if (result) VariantClear(result);
        HRESULT failed = status == StatusCallRejected ? RPC_E_CALL_REJECTED : DISP_E_BADCALLEE;
        FillExceptionInfo(1);
        return ReportFailure(failed, exception);
    }
    if (result && !put && holder == &buffer) {
        void* payload = VariantPayload(result);
        switch (entry->typeCode) {
        case KvTypeShort: case KvTypeUShort: std::memcpy(payload, &buffer, 2); break;
        case KvTypeChar: case KvTypeUChar: case KvTypeByte: std::memcpy(payload, &buffer, 1); break;
        case KvTypeBoolean: {
            int16_t flag = 0;
            std::memcpy(&flag, &buffer, 2);
            V_BOOL(result) = flag ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
        case KvTypeLong: case KvTypeULong: case KvTypeSingle: std::memcpy(payload, &buffer, 4); break;
        case KvTypeDouble: std::memcpy(payload, &buffer, 8); break;
        default: break;
        }
    }
    return S_OK;
}

}
