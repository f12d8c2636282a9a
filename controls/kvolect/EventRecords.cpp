// The records through which the engine learns an OLE control's events: the control's
// type name and event count, and each event with its parameters.
#include <cstring>
#include "EventSink.h"

namespace {

// The long event record is the short one followed by the parameter table: 96 + 40 * 68 = 2816. A
// change to the parameter limit or to either record size must change the total with it.
enum : UINT { kTypeRecordSize = 44, kEventRecordSize = 96, kEventWithParametersSize = 2816,
              kParameterRecordSize = 68, kMaxParameters = 40 };

// Writes the low byte first, so 0x12345678 is stored as 78 56 34 12. Going byte by byte also lets
// a field start at an unaligned address.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// Fills the whole 32-byte field through a zeroed buffer: a null text clears the field, and the
// forced last byte ends a text that was too long.
void PutText(uint8_t* at, const wchar_t* text) {
    char buffer[32] = {};
    if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, 31, nullptr, nullptr);
    buffer[31] = 0;
    memcpy(at, buffer, 32);
}

// At most 31 characters are copied after the field is cleared, so the last byte remains zero and
// ends the name.
void PutName(uint8_t* at, const char* text) {
    memset(at, 0, 32);
    strncpy(reinterpret_cast<char*>(at), text, 31);
}

// A parameter's type code and name as the engine lists them.
void DescribeParameterType(uint8_t* record, ITypeInfo* info, const TYPEDESC& description, bool array) {
    // Code 3 (VT_I4) is what remains for a type the loop does not recognise, and for an
    // enumeration, which arrives as a user-defined type.
    uint32_t code = 3;
    const TYPEDESC* type = &description;
    // Unwraps pointers and arrays down to the element type; a pointer to a BSTR yields VT_BSTR on
    // the second pass. The limit of eight levels ends the walk on a very deep description.
    for (int depth = 0; depth < 8; ++depth) {
        VARTYPE vt = type->vt;
        if (vt == VT_PTR && type->lptdesc) {
            type = type->lptdesc;
            continue;
        }
        if (vt == VT_SAFEARRAY && type->lptdesc) {
            // The array mark outlives the step to the element type and is added at the end: a safe
            // array of VT_I2 gives 2 | 0x2000 = 0x2002, named after the element.
            array = true;
            type = type->lptdesc;
            continue;
        }
        if (vt == VT_I2 || vt == VT_I4 || vt == VT_R4 || vt == VT_R8 || vt == VT_BSTR || vt == VT_DISPATCH ||
            vt == VT_VARIANT || vt == VT_BOOL) {
            code = vt;
            break;
        }
        if (vt == VT_USERDEFINED) {
            ITypeInfo* referenced = nullptr;
            TYPEATTR* attributes = nullptr;
            // The record's type fields are left as they were on this path; GetEventRecord has
            // already zeroed them.
            if (FAILED(info->GetRefTypeInfo(type->hreftype, &referenced))) return;
            bool alias = false;
            TYPEDESC aliased = {};
            if (SUCCEEDED(referenced->GetTypeAttr(&attributes))) {
                if (attributes->typekind == TKIND_DISPATCH || attributes->typekind == TKIND_COCLASS) code = 9;
                // An alias is resolved when it stands directly for a simple type. One for a
                // pointer, an array or another user-defined type falls through to the default
                // code.
                if (attributes->typekind == TKIND_ALIAS && attributes->tdescAlias.vt != VT_PTR &&
                    attributes->tdescAlias.vt != VT_USERDEFINED && attributes->tdescAlias.vt != VT_SAFEARRAY) {
                    alias = true;
                    // Copied out because ReleaseTypeAttr frees the structure that holds it, while
                    // the recursive call below comes after that release.
                    aliased = attributes->tdescAlias;
                }
                referenced->ReleaseTypeAttr(attributes);
            }
            referenced->Release();
            if (alias) DescribeParameterType(record, info, aliased, array);
            if (alias) return;
        }
        break;
    }
    PutU32(record + 32, code | (array ? VT_ARRAY : 0));
    PutName(record + 36, VarTypeName(code));
}

// The n-th event of a source interface: its functions that can be described and are not
// restricted (a dispinterface may also count the IDispatch functions it inherits, which
// are no events). Null when there is none; the caller releases what it gets.
FUNCDESC* EventFunction(ITypeInfo* source, UINT n, UINT* count = nullptr) {
    // With `count` given the scan runs to the end and returns null; without it, the scan stops at
    // the n-th match and hands that description over unreleased.
    TYPEATTR* attributes = nullptr;
    if (FAILED(source->GetTypeAttr(&attributes))) return nullptr;
    UINT functions = attributes->cFuncs, seen = 0;
    source->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(source->GetFuncDesc(i, &function))) continue;
        // The test order matters: a restricted function ends the condition before seen++ and so
        // takes no number. With functions R, A, B, where R is restricted, n = 1 passes A as number
        // 0 and returns B.
        if (!(function->wFuncFlags & FUNCFLAG_FRESTRICTED) && seen++ == n && !count) return function;
        source->ReleaseFuncDesc(function);
    }
    if (count) *count = seen;
    return nullptr;
}

UINT EventCount(ITypeInfo* source) {
    UINT count = 0;
    // The index is a placeholder, since passing `count` already keeps EventFunction from returning
    // a description that would need releasing.
    EventFunction(source, UINT(-1), &count);
    return count;
}

}  // namespace

int Tenant::GetControlTypeRecord(void* recordArgument) {
    if (!isControl_) return 0;
    auto* record = static_cast<uint8_t*>(recordArgument);
    // A null record is a plain question whether this tenant is a control; it is answered before
    // the object is looked at.
    if (!record) return 1;
    if (!object_) return 0;
    memset(record, 0, kTypeRecordSize);
    PutU32(record, kTypeRecordSize);
    ITypeInfo* info = nullptr;
    // Stands until the class's own name is found. Both writers fill the full 32 bytes, so nothing
    // of the placeholder shows behind a shorter name.
    PutName(record + 4, "(no name)");
    if (GetClassTypeInfo(object_, &info)) {
        BSTR name = nullptr;
        if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)) && name) PutText(record + 4, name);
        SysFreeString(name);
        info->Release();
    }
    ITypeInfo* source = nullptr;
    if (GetDefaultSourceTypeInfo(object_, &source)) {
        // Uses the same counting as EventFunction, so indexes 0 to count - 1 are the ones
        // GetEventRecord can resolve.
        PutU32(record + 36, EventCount(source));
        source->Release();
    }
    return 1;
}

int Tenant::GetEventRecord(UINT index, void* recordArgument, bool withParameters) {
    auto* record = static_cast<uint8_t*>(recordArgument);
    if (!isControl_ || !record || !object_) return 0;
    // The caller's buffer must hold 2816 bytes when parameters are wanted and 96 otherwise. An
    // index past the last event leaves a record that has just its size filled in.
    memset(record, 0, withParameters ? kEventWithParametersSize : kEventRecordSize);
    PutU32(record, withParameters ? kEventWithParametersSize : kEventRecordSize);
    ITypeInfo* source = nullptr;
    if (!GetDefaultSourceTypeInfo(object_, &source)) return 0;
    if (FUNCDESC* function = EventFunction(source, index)) {
        PutU32(record + 36, uint32_t(function->memid));
        PutU32(record + 40, uint32_t(int32_t(function->cParams)));
        PutU32(record + 44, uint32_t(int32_t(function->cParamsOpt)));
        PutU32(record + 48, function->funckind);
        PutU32(record + 52, function->invkind);
        PutU32(record + 56, function->callconv);
        PutU32(record + 60, function->elemdescFunc.tdesc.vt);
        PutName(record + 64, VarTypeName(function->elemdescFunc.tdesc.vt));
        // GetNames puts the function's own name first and the parameters' names after it, hence
        // one slot more than the parameter limit.
        BSTR names[kMaxParameters + 1] = {};
        UINT got = 0;
        source->GetNames(function->memid, names, kMaxParameters + 1, &got);
        if (got > 0) PutText(record + 4, names[0]);
        if (withParameters) {
            int count = function->cParams < int(kMaxParameters) ? function->cParams : int(kMaxParameters);
            for (int p = 0; p < count; ++p) {
                // Parameter records follow the fixed part without gaps: parameter 2 starts at 96 +
                // 2 * 68 = 232.
                uint8_t* parameter = record + kEventRecordSize + p * kParameterRecordSize;
                // A type library may name fewer parameters than the function has; an unnamed one
                // keeps its zeroed name and still gets its type.
                if (UINT(p + 1) < got) PutText(parameter, names[p + 1]);
                DescribeParameterType(parameter, source, function->lprgelemdescParam[p].tdesc, false);
            }
        }
        // The strings returned by GetNames belong to the caller.
        for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
        source->ReleaseFuncDesc(function);
    }
    source->Release();
    return 0;
}
