#include "OleInvoke.h"
#include <string>
#include <vector>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "MemberIdCache.h"
#include "ArrayValues.h"
#include "OleArrays.h"
#include "OleErrors.h"
#include "OleLibrary.h"
#include "OleRetry.h"
#include "OleText.h"
#include "OleValues.h"
#include "Variant.h"

namespace ole {

namespace {

constexpr uint32_t kAnswerDone = 1, kAnswerFailed = 2, kAnswerNotApplied = 4;
constexpr uint32_t kRequestCall = 1, kRequestGet = 3, kRequestLet = 8, kRequestSet = 24;
constexpr size_t kNameLimit = 100;   // names of at most 99 characters
constexpr uint16_t kVtArrayFlag = 0x2000;   // a whole Basic array, by reference to its descriptor

// A Basic variable passed by reference: the OLE call gets a reference to `holder`,
// which is converted back into the variable after the call.
struct ByReference {
    uint16_t type = 0;          // the variable's variant type
    uint8_t* place = nullptr;   // the variable's storage
    VARIANT holder;
};

// The variable's value as a Basic value that the caller does not own.
bool ReadVariable(const ByReference& r, ZEL_VARIANT* view, const ZEL_STRING_DESCR** text) {
    *view = ZEL_VARIANT{};
    view->type = r.type;
    switch (r.type) {
    case kVtVariant: *view = *reinterpret_cast<const ZEL_VARIANT*>(r.place); return !(view->type & kVtByRef);
    case kVtString: *text = reinterpret_cast<const ZEL_STRING_DESCR*>(r.place); return true;
    case kVtInteger: memcpy(&view->value.i2, r.place, 2); return true;
    case kVtLong: case kVtSingle: memcpy(&view->value.i4, r.place, 4); return true;
    case kVtDouble: case kVtCurrency: case kVtDate: memcpy(&view->value.cy, r.place, 8); return true;
    case kVtObject:
        memcpy(&view->value.ref, r.place, 4);
        memcpy(&view->classIndex, r.place + 4, 2);
        return true;
    default: return false;
    }
}

// A Basic array variable: the holder is a SAFEARRAY of its elements, passed by reference
// (VT_BYREF | VT_ARRAY | element type), which the member may fill or replace.
bool PassArray(zelContext* context, ByReference* r, VARIANT* out) {
    VARTYPE vt = ArrayElementType(r->type & ~kVtArrayFlag);
    SAFEARRAY* converted = nullptr;
    if (vt == VT_EMPTY || !BasicArrayToSafeArray(context, reinterpret_cast<ZEL_ARRAY_DESCR*>(r->place), vt, &converted))
        return false;
    r->holder.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    r->holder.parray = converted;
    VariantInit(out);
    out->vt = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | vt);
    out->pparray = &r->holder.parray;
    return true;
}

// Makes the holder and the argument that refers to it; false for a variable OLE cannot take.
bool PassByReference(zelContext* context, const ZEL_VARIANT& argument, ByReference* r, VARIANT* out) {
    VariantInit(&r->holder);
    r->type = static_cast<uint16_t>(argument.type & ~kVtByRef);
    r->place = static_cast<uint8_t*>(engine::PointerAt(argument.value.ref));
    if (!r->place) return false;
    if (r->type & kVtArrayFlag) return PassArray(context, r, out);
    ZEL_VARIANT view;
    const ZEL_STRING_DESCR* text = nullptr;
    if (!r->place || !ReadVariable(*r, &view, &text)) return false;
    if (text) {
        r->holder.bstrVal = BstrFromAnsi(std::string_view(text->length ? ZelDescrText(*text) : "", text->length));
        if (!r->holder.bstrVal) return false;
        r->holder.vt = VT_BSTR;
    } else if (!BasicToOle(context, view, &r->holder)) {
        return false;
    }
    VariantInit(out);
    if (r->type == kVtVariant) {
        out->vt = VT_BYREF | VT_VARIANT;
        out->pvarVal = &r->holder;
    } else {
        out->vt = static_cast<VARTYPE>(VT_BYREF | r->holder.vt);
        out->byref = &r->holder.lVal;   // the start of the value union
    }
    return true;
}

// Puts what the server left in the holder back into the Basic variable; false when an
// array cannot take what came back.
bool WriteBack(zelContext* context, const OleState& state, ByReference* r) {
    zelErrorSink* sink = SinkOf(context);
    if (r->type & kVtArrayFlag)
        return SafeArrayToBasicArray(context, state, r->holder.parray, static_cast<VARTYPE>(r->holder.vt & VT_TYPEMASK),
                                     reinterpret_cast<ZEL_ARRAY_DESCR*>(r->place));
    ZEL_VARIANT value;
    if (!OleToBasic(context, state, r->holder, &value)) return true;
    switch (r->type) {
    case kVtVariant: {
        auto* variable = reinterpret_cast<ZEL_VARIANT*>(r->place);
        ClearVariant(sink, variable);
        *variable = value;
        return true;
    }
    case kVtString: {
        ZEL_VARIANT text{};
        if (ChangeVariantType(sink, &text, &value, 0, kVtString) == 0) {
            std::string_view t = BstrText(text.value.bstr);
            if (t.size() > kDescrMaxLength) StoreErrorText(context, kErrOutOfStringSpace, nullptr);
            else AssignStringDescr(HeapOf(context), sink, reinterpret_cast<ZEL_STRING_DESCR*>(r->place), t.data(),
                                   static_cast<uint16_t>(t.size()));
        }
        ClearVariant(sink, &text);
        break;
    }
    case kVtObject: {
        if (value.type != kVtObject) break;
        uint32_t old = 0;
        uint16_t oldClass = 0;
        memcpy(&old, r->place, 4);
        memcpy(&oldClass, r->place + 4, 2);
        memcpy(r->place, &value.value.ref, 4);
        memcpy(r->place + 4, &value.classIndex, 2);
        value = ZEL_VARIANT{};   // the variable owns the reference now
        if (old) ClassDecRef(sink, old, oldClass);
        break;
    }
    default: {
        ZEL_VARIANT number{};
        if (ChangeVariantType(sink, &number, &value, 0, r->type) == 0)
            memcpy(r->place, &number.value, r->type == kVtInteger ? 2 : (r->type == kVtLong || r->type == kVtSingle) ? 4 : 8);
        else StoreErrorText(context, kErrArgumentMismatch, nullptr);
        break;
    }
    }
    ClearVariant(sink, &value);
    return true;
}

// The ids of the member and of the named arguments; false when the object does not
// know one of the names. No error is stored then: the late-bound walk tries the object's
// default member next and raises 438 itself when nothing takes the name.
bool MemberIds(zelContext* context, IDispatch* object, const char* name, uint32_t namedCount, const char** names,
               std::vector<DISPID>* ids) {
    ids->assign(namedCount + 1, DISPID_VALUE);
    if (!name && namedCount == 0) return true;
    if (name && namedCount == 0 && ole::MemberIds().Lookup(object, name, &(*ids)[0])) return true;
    std::vector<std::wstring> wide(namedCount + 1);
    bool converted = name && WideName(name, kNameLimit, &wide[0]);
    for (uint32_t k = 0; converted && k < namedCount; ++k) converted = WideName(names[k], kNameLimit, &wide[k + 1]);
    std::vector<LPOLESTR> pointers;
    for (std::wstring& w : wide) pointers.push_back(w.data());
    HRESULT hr = converted ? RetryWhileRejected([&] {
        return object->GetIDsOfNames(IID_NULL, pointers.data(), namedCount + 1, LOCALE_SYSTEM_DEFAULT, ids->data());
    }) : DISP_E_UNKNOWNNAME;
    if (FAILED(hr)) return false;
    if (namedCount == 0) ole::MemberIds().Add(object, name, (*ids)[0]);
    return true;
}

bool IsArrayReference(const ZEL_VARIANT* v) {
    return v && (v->type & (kVtByRef | kVtArrayFlag)) == (kVtByRef | kVtArrayFlag);
}

// a = obj.Member: the member's SAFEARRAY result copied into the Basic array the assignment
// names; false when it is no array of the array's element type or does not fit.
bool CopyArrayResult(zelContext* context, const OleState& state, const VARIANT& result, const ZEL_VARIANT& target) {
    VARTYPE vt = ArrayElementType(target.type & ~(kVtByRef | kVtArrayFlag));
    auto* array = static_cast<ZEL_ARRAY_DESCR*>(engine::PointerAt(target.value.ref));
    if (!array || vt == VT_EMPTY || !(result.vt & VT_ARRAY) || (result.vt & VT_TYPEMASK) != vt) return false;
    SAFEARRAY* source = (result.vt & VT_BYREF) ? *result.pparray : result.parray;
    return SafeArrayToBasicArray(context, state, source, vt, array);
}

// o.Items(1) where Items takes no arguments: the arguments index the array it gives.
// False (nothing raised) when it gives no array; an index's error is raised.
bool IndexArrayMember(zelContext* context, const OleState& state, IDispatch* object, DISPID member,
                      const ZEL_VARIANT* indexes, uint32_t count, ZEL_VARIANT* value) {
    VARIANT whole;
    VariantInit(&whole);
    DISPPARAMS none{};
    HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                &whole, nullptr, nullptr);
    ZEL_VARIANT array{};
    bool isArray = SUCCEEDED(hr) && (whole.vt & VT_ARRAY) &&
                   SafeArrayToArrayValue(context, state, (whole.vt & VT_BYREF) ? *whole.pparray : whole.parray, &array);
    VariantClear(&whole);
    if (!isArray) return false;
    std::vector<const ZEL_VARIANT*> at;
    for (uint32_t k = 0; k < count; ++k) at.push_back(&indexes[k]);
    ZEL_VARIANT element{};
    int16_t status = ArrayValueElement(SinkOf(context), array, at, &element);
    ClearVariant(SinkOf(context), &array);
    if (status != 0) {
        StoreErrorText(context, status, nullptr);
        return true;
    }
    *value = element;
    return true;
}

WORD DispatchFlags(uint32_t request) {
    switch (request) {
    case kRequestCall: return DISPATCH_METHOD;
    case kRequestLet: return DISPATCH_PROPERTYPUT;
    case kRequestSet: return DISPATCH_PROPERTYPUTREF;
    default: return DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    }
}

}  // namespace

HRESULT InvokeConverted(zelContext* context, const OleState& state, IDispatch* object, DISPID member, WORD flags,
                        WORD retryFlags, const std::vector<const ZEL_VARIANT*>& order, const std::vector<DISPID>& namedIds,
                        VARIANT* result, EXCEPINFO* exception) {
    std::vector<VARIANT> converted(order.size());
    std::vector<ByReference> references(order.size());
    size_t made = 0, referenceCount = 0;
    bool convertible = true;
    for (; made < order.size() && convertible; ++made) {
        const ZEL_VARIANT* v = order[made];
        if (v && (v->type & kVtByRef)) convertible = PassByReference(context, *v, &references[referenceCount++], &converted[made]);
        else if (v) convertible = BasicToOle(context, *v, &converted[made]);
        else { VariantInit(&converted[made]); converted[made].vt = VT_ERROR; converted[made].scode = DISP_E_PARAMNOTFOUND; }
        if (!convertible) VariantInit(&converted[made]);
    }
    DISPPARAMS parameters{converted.data(), namedIds.empty() ? nullptr : const_cast<DISPID*>(namedIds.data()),
                          static_cast<UINT>(converted.size()), static_cast<UINT>(namedIds.size())};
    UINT argumentError = 0;
    HRESULT hr = DISP_E_TYPEMISMATCH;
    if (convertible) {
        auto invoke = [&] {
            return object->Invoke(member, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &parameters, result, exception,
                                  &argumentError);
        };
        hr = RetryWhileRejected(invoke);
        if (hr == DISP_E_MEMBERNOTFOUND && retryFlags) {
            flags = retryFlags;
            hr = RetryWhileRejected(invoke);
        }
    }
    if (SUCCEEDED(hr))
        for (size_t k = 0; k < referenceCount; ++k)
            if (!WriteBack(context, state, &references[k])) hr = DISP_E_TYPEMISMATCH;
    for (size_t k = 0; k < referenceCount; ++k) VariantClear(&references[k].holder);
    for (size_t k = 0; k < made; ++k)
        if (!(converted[k].vt & VT_BYREF)) VariantClear(&converted[k]);
    return hr;
}

uint32_t DynamicInvoke(void* target, uint32_t, const char* name, uint32_t count, ZEL_VARIANT* arguments,
                       uint32_t namedCount, const char** names, uint32_t request, ZEL_VARIANT* value, uint32_t,
                       ZEL_CONTEXT context) {
    OleState* state = StateOf(context);
    auto* object = static_cast<IDispatch*>(target);
    if (!state || !object || count == 0 || namedCount >= count) return kAnswerNotApplied;
    std::vector<DISPID> ids;
    if (!MemberIds(context, object, name, namedCount, names, &ids)) return kAnswerNotApplied;

    // An assignment to a whole Basic array reads the member and keeps its array.
    bool intoArray = request == kRequestLet && IsArrayReference(value);
    if (intoArray) request = kRequestGet;
    bool put = request == kRequestLet || request == kRequestSet;
    // Invoke's order: the assigned value, the named arguments in the order of their names,
    // then the positional ones last to first.
    uint32_t positional = count - 1 - namedCount;
    std::vector<const ZEL_VARIANT*> order;
    if (put) order.push_back(value);
    for (uint32_t k = 0; k < namedCount; ++k) order.push_back(&arguments[1 + positional + k]);
    for (uint32_t k = positional; k-- > 0;) order.push_back(&arguments[1 + k]);

    std::vector<DISPID> namedIds;
    if (put) namedIds.push_back(DISPID_PROPERTYPUT);
    namedIds.insert(namedIds.end(), ids.begin() + 1, ids.end());
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    // Set on a member that takes only plain assignment assigns the object.
    HRESULT hr = InvokeConverted(context, *state, object, ids[0], DispatchFlags(request),
                                 request == kRequestSet ? DISPATCH_PROPERTYPUT : 0, order, namedIds,
                                 put ? nullptr : &result, &exception);
    if (SUCCEEDED(hr) && intoArray && !CopyArrayResult(context, *state, result, *value)) hr = DISP_E_TYPEMISMATCH;
    if (hr == DISP_E_BADPARAMCOUNT && request == kRequestGet && value && positional > 0 && namedCount == 0 &&
        IndexArrayMember(context, *state, object, ids[0], arguments + 1, positional, value))
        return kAnswerDone;
    if (FAILED(hr)) {
        RaiseInvokeError(context, hr, &exception);
        VariantClear(&result);
        return kAnswerFailed;
    }
    bool wanted = request == kRequestGet && value && !intoArray;
    ZEL_VARIANT basic{};
    // A whole array goes on to the member chain, which indexes it or asks its bounds.
    VARIANT* shown = (result.vt & VT_BYREF) && (result.vt & VT_ARRAY) ? nullptr : &result;
    SAFEARRAY* array = !(result.vt & VT_ARRAY) ? nullptr : shown ? result.parray : *result.pparray;
    if (wanted && array && !SafeArrayToArrayValue(context, *state, array, &basic)) {
        RaiseInvokeError(context, DISP_E_TYPEMISMATCH, nullptr);
        VariantClear(&result);
        return kAnswerFailed;
    }
    if (wanted && !array) OleToBasic(context, *state, result, &basic);
    VariantClear(&result);
    if (wanted) *value = basic;
    return kAnswerDone;
}

}  // namespace ole
