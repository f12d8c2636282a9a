/*
 * Turns the functions and variables of an imported interface into ZEL_METHOD_DESC records and
 * registers them, either all of them or those matching one name. RegisterTypeMembers walks the
 * type information and hands each match to a Registrar, which maps types through MapTypeDesc; that
 * may import further interfaces on the way, but not their members. A dispatch member id is
 * replaced by its index in the entry's `dispatchIds`, which DispatchNumber writes and DispatchIdOf
 * reads under the same lock. A member that cannot be mapped is passed over and the walk goes on.
 */
#include "TypeMembers.h"
#include <cstring>
#include <string>
#include <vector>
#include "Context.h"
#include "DataTypes.h"
#include "ImportLog.h"
#include "ImportSupport.h"
#include "Instance.h"
#include "OleClassEntries.h"
#include "OleLibrary.h"
#include "ResString.h"
#include "TypeInfoImport.h"

namespace ole {

namespace {

constexpr size_t kMaxMethodParameters = 20;
constexpr uint32_t kBindingVirtual = 0, kBindingDispatch = 1;
constexpr uint32_t kPropertyConvention = 10;
constexpr uint16_t kMethodIsDefault = 4;
constexpr uint32_t kTextRegisterMethodFailed = 311;
// A parameter of this user-defined type receives the calling thread's context.
const GUID kContextParameterType = {0x984B30C4, 0xA928, 0x4489, {0xA5, 0xBB, 0x38, 0x4F, 0xB8, 0x85, 0x75, 0xC6}};

// Where the mapping of one type description looks things up.
struct TypeScope {
    zelInstance* instance;
    ITypeInfo* info;
};

uint32_t MapTypeDesc(const TypeScope& scope, const TYPEDESC& t, int depth = 0);

// A user-defined type: the context marker, an enumeration (a Long), an alias (its type),
// or an interface, imported as a class of its own (or taken when it exists already).
uint32_t MapReferencedType(const TypeScope& scope, HREFTYPE reference, int depth) {
    ITypeInfo* referenced = nullptr;
    if (FAILED(scope.info->GetRefTypeInfo(reference, &referenced))) return kDtNone;
    uint32_t type = kDtNone;
    if (TypeAttributes attributes(referenced); attributes) {
        if (IsEqualGUID(attributes->guid, kContextParameterType)) {
            type = kDtContext;
        } else if (attributes->typekind == TKIND_ENUM) {
            type = kDtLong | kDtByValue;
        } else if (attributes->typekind == TKIND_ALIAS) {
            // The alias is resolved against its own type info, because a type reference inside it
            // is valid only there. The depth is carried on so that the limit in MapTypeDesc still
            // holds.
            type = MapTypeDesc(TypeScope{scope.instance, referenced}, attributes->tdescAlias, depth + 1);
        } else if (attributes->typekind == TKIND_INTERFACE || attributes->typekind == TKIND_DISPATCH) {
            uint32_t classType = 0;
            // Without kImportAllMembers the referenced class gets no members yet, so two
            // interfaces that name each other do not import each other endlessly.
            if (ImportInterface(scope.instance, referenced, kImportUseExisting, &classType) == 0)
                type = classType | kDtByValue;
        }
    }
    referenced->Release();
    return type;
}

// The engine data type of a type description, with 0x100 for a value passed by value;
// kDtNone when Basic has no such type.
uint32_t MapTypeDesc(const TypeScope& scope, const TYPEDESC& t, int depth) {
    // Each pointer and each alias adds one level. Depths 0 to 8 are followed and depth 9 gives
    // kDtNone, which bounds a chain that leads back to itself.
    if (depth > 8) return kDtNone;
    // `instance->ole` must be set: the VT_DISPATCH and VT_UNKNOWN cases read it without a test.
    // RegisterTypeMembers checks it before any mapping starts.
    OleState* state = scope.instance->ole;
    switch (t.vt) {
    case VT_EMPTY: case VT_NULL: case VT_VOID: return kDtVoid;
    case VT_I2: case VT_BOOL: case VT_UI2: return kDtInteger | kDtByValue;
    // int and unsigned int are 32 bits wide: as Integers a reference to them would be
    // written past the variable.
    case VT_I4: case VT_UI4: case VT_HRESULT: case VT_INT: case VT_UINT: return kDtLong | kDtByValue;
    case VT_R4: return kDtSingle | kDtByValue;
    case VT_R8: return kDtDouble | kDtByValue;
    case VT_CY: return kDtCurrency | kDtByValue;
    case VT_DATE: return kDtDate | kDtByValue;
    case VT_BSTR: case VT_LPSTR: return kDtString | kDtByValue;
    case VT_VARIANT: return kDtVariant | kDtByValue;
    case VT_DISPATCH: return MakeType(state->objectClass, kDtClass) | kDtByValue;
    case VT_UNKNOWN: return MakeType(state->unknownClass, kDtClass) | kDtByValue;
    case VT_PTR: {
        if (!t.lptdesc) return kDtNone;
        uint32_t inner = MapTypeDesc(scope, *t.lptdesc, depth + 1);
        // A class type already stands for an object pointer, so a pointer to an interface keeps
        // its type and kDtByValue. For other types the pointer means by reference: VT_PTR to VT_I4
        // gives kDtLong without the flag.
        if (inner == kDtNone || (inner & kDtClass) == kDtClass) return inner;
        return inner & ~kDtByValue;
    }
    case VT_USERDEFINED: return MapReferencedType(scope, t.hreftype, depth);
    default: return kDtNone;
    }
}

// MapInvokeKind with the dispatch flag: the convention code of an imported method.
bool MethodConvention(CALLCONV callconv, uint32_t* convention) {
    // Code 22 is among those listed for IsOleStringConvention, so the Strings of a stdcall method
    // travel as BSTRs; 10 and 11 are not.
    switch (callconv) {
    case CC_CDECL: *convention = 10; return true;
    case CC_PASCAL: *convention = 11; return true;
    case CC_STDCALL: *convention = 22; return true;
    default: return false;
    }
}

uint16_t DispatchNumber(OleClassEntry& entry, DISPID id) {
    // Member ids are 32 bits wide and can be negative, while a method's slot has 16 bits, so the
    // slot holds an index instead. A known id gets its old index: with 5 and -4 stored, -4 gives
    // 1. The list may only grow at its end, since removing or reordering ids would redirect
    // methods already registered.
    std::lock_guard<std::mutex> hold(entry.idsLock);
    for (size_t i = 0; i < entry.dispatchIds.size(); ++i)
        if (entry.dispatchIds[i] == id) return static_cast<uint16_t>(i);
    entry.dispatchIds.push_back(id);
    return static_cast<uint16_t>(entry.dispatchIds.size() - 1);
}

struct Registrar {
    zelInstance* instance;
    uint32_t classType;
    OleClassEntry& entry;
    std::string className;

    uint16_t Flags() const { return entry.importFlags; }

    // ZelRegisterMethod; a refusal is only logged.
    bool Register(const ZEL_METHOD_DESC& method) {
        uint16_t failed = 0;
        int16_t status = ZelRegisterMethod(reinterpret_cast<ZEL_INSTANCE>(instance), classType, 1, &method, &failed);
        if (status == 0) return true;
        if (Flags() & kImportLogErrors) {
            char format[64] = "";
            LoadEngineString(kTextRegisterMethodFailed, format, sizeof format);
            ImportTrace(format, status);
        }
        return false;
    }

    int16_t Function(ITypeInfo* info, const FUNCDESC& f, bool* registered);
    int16_t Property(ITypeInfo* info, const VARDESC& v, bool* registered);
};

int16_t Registrar::Function(ITypeInfo* info, const FUNCDESC& f, bool* registered) {
    *registered = false;
    bool put = f.invkind == INVOKE_PROPERTYPUT || f.invkind == INVOKE_PROPERTYPUTREF;
    if (f.invkind != INVOKE_FUNC && f.invkind != INVOKE_PROPERTYGET && !put)
        return ImportFailure(Flags(), kErrBadInvokeKind, f.invkind);
    std::vector<BSTR> names(size_t(f.cParams) + 1, nullptr);
    UINT got = 0;
    HRESULT hr = info->GetNames(f.memid, names.data(), static_cast<UINT>(names.size()), &got);
    std::vector<std::string> texts;
    // The names are copied and every BSTR is freed before the result of GetNames is examined, so
    // the error return below leaks nothing.
    for (UINT i = 0; i < got; ++i) texts.push_back(AnsiFromBstr(names[i]));
    for (BSTR n : names) SysFreeString(n);
    if (FAILED(hr) || got == 0) return ImportFailure(Flags(), kErrInvalidTypeInfo);
    const std::string& name = texts[0];
    ImportTrace("Registering method %s in class %s", name.c_str(), className.c_str());
    bool instanceData = _stricmp(name.c_str(), "_getinstancedata") == 0 || _stricmp(name.c_str(), "_putinstancedata") == 0;
    // These two names are registered without parameters, whatever the type information lists for
    // them.
    SHORT count = instanceData ? 0 : f.cParams;
    if (size_t(count) > kMaxMethodParameters) return ImportFailure(Flags(), kErrTooManyParameters, f.memid);
    TypeScope scope{instance, info};
    std::vector<ZEL_PARAM_DESC> params(count);
    std::vector<std::string> paramNames(count);
    // `texts[0]` is the member itself, so parameter i takes its name from `texts[i + 1]`. GetNames
    // may return fewer names than there are parameters; a missing third one becomes "param3".
    for (SHORT i = 0; i < count; ++i) {
        const ELEMDESC& e = f.lprgelemdescParam[i];
        uint32_t type = MapTypeDesc(scope, e.tdesc);
        // One parameter without a Basic type refuses the whole member. The reported position
        // counts from 1.
        if (type == kDtNone || type == kDtVoid) return ImportFailure(Flags(), kErrBadParameterType, i + 1);
        // The last parameter of a property put is the value being assigned.
        if (put && i == count - 1) type |= ZEL_DATATYPE_RHS;
        // Besides those flagged PARAMFLAG_FOPT, the last cParamsOpt parameters are optional: with
        // 5 parameters and cParamsOpt 2, those at index 3 and 4. With -1 the bound lies past the
        // end, so only the flag counts. A return value parameter is not marked optional.
        if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) type |= ZEL_DATATYPE_RETVAL;
        else if ((e.paramdesc.wParamFlags & PARAMFLAG_FOPT) || i >= count - f.cParamsOpt) type |= kDtOptional;
        // Every visible parameter needs a name when one has it.
        paramNames[i] = size_t(i) + 1 < texts.size() && !texts[i + 1].empty() ? texts[i + 1] : "param" + std::to_string(i + 1);
        // `name` points into `paramNames`, which has its full size before the loop, so the strings
        // do not move. Both vectors must last until Register returns.
        params[i].name = paramNames[i].c_str();
        params[i].type = type;
    }
    uint32_t convention = 0;
    if (!MethodConvention(f.callconv, &convention)) return ImportFailure(Flags(), kErrBadCallingConvention, f.callconv);
    uint32_t result = MapTypeDesc(scope, f.elemdescFunc.tdesc);
    if (result == kDtNone) return ImportFailure(Flags(), kErrBadReturnType, f.memid);
    ZEL_METHOD_DESC method{};
    switch (f.funckind) {
    case FUNC_VIRTUAL: case FUNC_PUREVIRTUAL:
        method.binding = kBindingVirtual;
        // oVft is a byte offset into the method table: with 8-byte pointers, 24 is slot 3.
        method.slot = static_cast<uint16_t>(f.oVft / sizeof(void*));
        break;
    case FUNC_DISPATCH:
        method.binding = kBindingDispatch;
        method.slot = DispatchNumber(entry, f.memid);
        break;
    default: return ImportFailure(Flags(), kErrBadFunctionKind, f.funckind);
    }
    method.name = name.c_str();
    method.params = params.data();
    method.paramCount = static_cast<uint16_t>(count);
    method.convention = convention;
    method.invokeKind = static_cast<uint32_t>(f.invkind);
    method.resultType = result & ~kDtByValue;
    // The member id of the value makes the member the class's default one.
    method.flags = f.memid == DISPID_VALUE ? kMethodIsDefault : 0;
    *registered = Register(method);
    // A refusal by the engine still returns 0; only `registered` shows it.
    return 0;
}

int16_t Registrar::Property(ITypeInfo* info, const VARDESC& v, bool* registered) {
    *registered = false;
    if (v.varkind != VAR_DISPATCH) return ImportFailure(Flags(), kErrBadVarKind, v.varkind);
    uint32_t type = MapTypeDesc(TypeScope{instance, info}, v.elemdescVar.tdesc);
    if (type == kDtNone || type == kDtVoid) return ImportFailure(Flags(), kErrBadReturnType, v.memid);
    std::string name = NameOf(info, v.memid);
    if (name.empty()) return ImportFailure(Flags(), kErrInvalidTypeInfo);
    ZEL_METHOD_DESC get{};
    get.name = name.c_str();
    get.binding = kBindingDispatch;
    get.slot = DispatchNumber(entry, v.memid);
    get.convention = kPropertyConvention;
    get.invokeKind = INVOKE_PROPERTYGET;
    get.resultType = type & ~kDtByValue;
    get.flags = v.memid == DISPID_VALUE ? kMethodIsDefault : 0;
    *registered = Register(get);
    // A read-only variable is finished with its getter; the others get a second method for
    // assignment.
    if (v.wVarFlags & VARFLAG_FREADONLY) return 0;
    // The new value goes by value even where the variable's type description is a pointer.
    ZEL_PARAM_DESC value{"value", (type & ~kDtByValue) | ZEL_DATATYPE_RHS | kDtByValue, {}};
    ZEL_METHOD_DESC let = get;
    // Starting from a copy of `get` keeps the name, the slot and the default flag, so reading and
    // assigning reach the same member id.
    let.invokeKind = INVOKE_PROPERTYPUT;
    let.resultType = kDtVoid;
    let.params = &value;
    let.paramCount = 1;
    if (Register(let)) *registered = true;
    return 0;
}

bool NameMatches(ITypeInfo* info, MEMBERID member, const char* name) {
    return !name || _stricmp(NameOf(info, member).c_str(), name) == 0;
}

zelInstance* InstanceOfContext(ZEL_CONTEXT context) {
    return context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
}

}  // namespace

int RegisterTypeMembers(zelInstance* instance, uint32_t classType, OleClassEntry& entry, const char* name) {
    ITypeInfo* info = entry.info;
    if (!info || !instance || !instance->ole) return 0;
    ImportTrace("Registering %s", name ? name : "<All>");
    TypeAttributes attributes(info);
    if (!attributes) return 0;
    Registrar registrar{instance, classType, entry, NameOf(info, MEMBERID_NIL)};
    int registered = 0;
    // The walk does not stop at the first match: the get and the put of a property are separate
    // functions under one name, and both have to be registered.
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f))) continue;
        bool done = false;
        // The returned code is dropped on purpose of the count: `done` alone tells whether the
        // member was registered, and a failing member does not keep the rest from being tried.
        if (NameMatches(info, f->memid, name)) registrar.Function(info, *f, &done);
        info->ReleaseFuncDesc(f);
        registered += done;
    }
    for (UINT i = 0; i < attributes->cVars; ++i) {
        VARDESC* v = nullptr;
        if (FAILED(info->GetVarDesc(i, &v))) continue;
        bool done = false;
        if (NameMatches(info, v->memid, name)) registrar.Property(info, *v, &done);
        info->ReleaseVarDesc(v);
        registered += done;
    }
    return registered;
}

int16_t ResolveImportedMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context) {
    OleClassEntry* entry = EntryOfHandle(applData);
    zelInstance* instance = InstanceOfContext(context);
    if (!entry || !instance) return 0;
    // The engine learns only whether anything was registered, so a property whose get and put make
    // the count 2 still answers 1.
    return RegisterTypeMembers(instance, classType, *entry, name) > 0 ? 1 : 0;
}

int16_t ImportedVersionMatches(uint32_t classType, uint32_t version, ZEL_CONTEXT context) {
    zelInstance* instance = InstanceOfContext(context);
    uint32_t data = 0;
    if (!instance || ZelGetClassAppl(reinterpret_cast<ZEL_INSTANCE>(instance), classType, &data) != 0) return 0;
    OleClassEntry* entry = EntryOfHandle(data);
    // Without type information there is nothing to compare and the version counts as matching,
    // whereas attributes that cannot be read count as a mismatch.
    if (!entry || !entry->info) return 1;
    TypeAttributes attributes(entry->info);
    return attributes && (uint32_t(attributes->wMajorVerNum) << 16 | attributes->wMinorVerNum) == version ? 1 : 0;
}

bool DispatchIdOf(OleClassEntry& entry, uintptr_t number, DISPID* id) {
    std::lock_guard<std::mutex> hold(entry.idsLock);
    // `number` is the slot that DispatchNumber handed out. The id is copied while the lock is
    // held, because an append on another thread may move the vector's storage.
    if (number >= entry.dispatchIds.size()) return false;
    *id = entry.dispatchIds[number];
    return true;
}

}  // namespace ole
