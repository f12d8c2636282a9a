/*
 * Translates values one at a time between the engine's variants and OLE VARIANTs, switching on the
 * type tag. A result owns what it holds: text is allocated anew and interface pointers carry a
 * reference of their own, so source and result are cleared independently. Towards OLE a failure is
 * only a false return; on the way back it also leaves an error in the context. The way back works
 * on a private copy of the source, which it clears once converted.
 */
#include "OleValues.h"
#include <string>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "OleErrors.h"
#include "OleLibrary.h"
#include "OleText.h"
#include "ResString.h"

namespace ole {

namespace {

void UnsupportedType(zelContext* context, ZEL_VARIANT* out) {
    *out = ZEL_VARIANT{};
    out->type = kVtNull;
    RaiseOleError(context, kErrObjectError, kTextUnsupportedType, S_OK);
}

bool StringToBasic(zelContext* context, BSTR text, ZEL_VARIANT* out) {
    std::string ansi = AnsiFromBstr(text);
    // The length is checked before it is narrowed to 16 bits below. On either failure `out` is not
    // written here and keeps the Empty that OleToBasic put there.
    if (ansi.size() > kBstrMaxLength) {
        StoreErrorText(context, kErrOutOfStringSpace, nullptr);
        return false;
    }
    ZEL_BSTR counted = ZelAllocStringLen(ansi.data(), static_cast<uint16_t>(ansi.size()));
    if (!counted) {
        StoreErrorText(context, kErrOutOfMemory, nullptr);
        return false;
    }
    *out = ZEL_VARIANT{};
    out->type = kVtString;
    out->value.bstr = engine::AddressOf(counted);
    return true;
}

}  // namespace

bool BasicToOle(zelContext* context, const ZEL_VARIANT& value, VARIANT* out) {
    VariantInit(out);
    switch (value.type) {
    case kVtEmpty: return true;
    case kVtNull: out->vt = VT_NULL; return true;
    case kVtInteger: out->vt = VT_I2; out->iVal = value.value.i2; return true;
    case kVtLong: out->vt = VT_I4; out->lVal = value.value.i4; return true;
    case kVtSingle: out->vt = VT_R4; out->fltVal = value.value.r4; return true;
    case kVtDouble: out->vt = VT_R8; out->dblVal = value.value.r8; return true;
    case kVtCurrency: out->vt = VT_CY; out->cyVal.int64 = value.value.cy; return true;
    case kVtDate: out->vt = VT_DATE; out->date = value.value.r8; return true;
    case kVtMissing: out->vt = VT_ERROR; out->scode = DISP_E_PARAMNOTFOUND; return true;
    case kVtString: {
        std::string_view text = BstrText(value.value.bstr);
        out->bstrVal = BstrFromAnsi(text);
        // The tag is set only once the allocation succeeded, so a failure leaves `out` as
        // VT_EMPTY.
        if (!out->bstrVal) return false;
        out->vt = VT_BSTR;
        return true;
    }
    case kVtObject: {
        auto* object = static_cast<IUnknown*>(engine::ObjectAt(value.value.ref, value.classIndex));
        OleState* state = StateOf(context);
        // A nonzero reference that resolves to nothing, or an object whose class is not an OLE
        // one, is refused. A zero reference passes as a null interface pointer.
        if ((value.value.ref && !object) || (object && !IsOleClass(context, value.classIndex))) return false;
        bool unknown = state && value.classIndex == state->unknownClass;
        out->vt = unknown ? VT_UNKNOWN : VT_DISPATCH;
        out->punkVal = object;
        // VariantClear on the result releases this reference, so the Basic variable keeps its own.
        if (object) object->AddRef();
        return true;
    }
    default: return false;
    }
}

bool OleToBasic(zelContext* context, const OleState& state, const VARIANT& source, ZEL_VARIANT* out) {
    VARIANT value;
    VariantInit(&value);
    // VariantCopyInd replaces a VT_BYREF value by what it points at, so the switch below needs
    // only plain types.
    if (FAILED(VariantCopyInd(&value, const_cast<VARIANT*>(&source)))) {
        UnsupportedType(context, out);
        return false;
    }
    bool done = true;
    *out = ZEL_VARIANT{};
    switch (value.vt) {
    case VT_EMPTY: break;
    case VT_NULL: out->type = kVtNull; break;
    case VT_I2: out->type = kVtInteger; out->value.i2 = value.iVal; break;
    case VT_I4: out->type = kVtLong; out->value.i4 = value.lVal; break;
    case VT_R4: out->type = kVtSingle; out->value.r4 = value.fltVal; break;
    case VT_R8: out->type = kVtDouble; out->value.r8 = value.dblVal; break;
    case VT_CY: out->type = kVtCurrency; out->value.cy = value.cyVal.int64; break;
    case VT_DATE: out->type = kVtDate; out->value.r8 = value.date; break;
    // Any nonzero VT_BOOL becomes -1, the value of True in Basic.
    case VT_BOOL: out->type = kVtInteger; out->value.i2 = value.boolVal ? -1 : 0; break;
    case VT_UI1: out->type = kVtInteger; out->value.i2 = value.bVal; break;
    case VT_BSTR: done = StringToBasic(context, value.bstrVal, out); break;
    case VT_DISPATCH:
        // The VariantClear below drops the copy's reference; this one goes to the Basic object.
        if (value.pdispVal) value.pdispVal->AddRef();
        *out = ObjectVariant(state, value.pdispVal);
        break;
    case VT_UNKNOWN: {
        IDispatch* dispatch = nullptr;
        // QueryInterface already returns a counted pointer, so no AddRef follows. A null punkVal
        // skips the query and becomes an object variant with a null pointer.
        if (value.punkVal && FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
            UnsupportedType(context, out);
            done = false;
            break;
        }
        *out = ObjectVariant(state, dispatch);
        break;
    }
    default:
        UnsupportedType(context, out);
        done = false;
        break;
    }
    VariantClear(&value);
    return done;
}

}  // namespace ole
