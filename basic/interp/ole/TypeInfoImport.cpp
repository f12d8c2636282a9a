/*
 * Walks an ITypeInfo and turns what it describes into engine registrations, chosen by the type's
 * kind. Enumerations and modules are registered member by member up to the first failure, and what
 * was registered before it stays. An interface becomes a class, after its base, with an
 * OleClassEntry whose handle travels as the class's application data; creation and member lookup
 * find the entry again through that handle. Its members follow at once or when the engine calls
 * ResolveImportedMember. ImportFailure reports a code and hands it back, so callers return its
 * result directly.
 */
#include "TypeInfoImport.h"
#include <cstring>
#include <string>
#include <vector>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "OleErrors.h"
#include "ImportLog.h"
#include "ImportSupport.h"
#include "OleClassEntries.h"
#include "OleLibrary.h"
#include "OleRetry.h"
#include "OleText.h"
#include "ResString.h"
#include "TypeMembers.h"

namespace ole {

namespace {

constexpr int16_t kErrRedefinition = -2123;
constexpr uint32_t kPrefixText = 262;           // "_ZEL": removed from registration names
constexpr uint16_t kClassFlagsInterface = 16;
constexpr uint16_t kClassFlagsDerivedFromObject = 4;
constexpr uint32_t kConventionContext = 26;
constexpr size_t kMaxDllParameters = 20;

// The engine data type of a constant's OLE value; kDtNone when Basic has no such constant.
uint32_t ConstantType(VARTYPE vt) {
    // ParameterType uses this table too, so a numeric type added here also becomes acceptable in
    // the DLL declarations of a module.
    switch (vt) {
    case VT_I2: case VT_BOOL: case VT_UI2: case VT_UI1: return kDtInteger;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_HRESULT: return kDtLong;
    case VT_R4: return kDtSingle;
    case VT_R8: return kDtDouble;
    case VT_CY: return kDtCurrency;
    case VT_DATE: return kDtDate;
    case VT_BSTR: return kDtString;
    default: return kDtNone;
    }
}

int16_t RegisterConstant(ZEL_INSTANCE instance, const std::string& name, const VARIANT& value) {
    uint32_t type = ConstantType(value.vt);
    if (type == kDtNone) return kErrBadEnumType;
    VARIANT v;
    VariantInit(&v);
    // Brings the value to the width of the engine type: a true VT_BOOL becomes the Integer -1, a
    // VT_UI1 of 200 the Integer 200. A VT_UI2 of 40000 does not fit VT_I2, so the conversion fails
    // and the constant is refused with kErrBadEnumType.
    VARTYPE wanted = type == kDtInteger ? VARTYPE(VT_I2) : type == kDtLong ? VARTYPE(VT_I4) : value.vt;
    if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&value), 0, wanted)))
        return kErrBadEnumType;
    int16_t status;
    if (type == kDtString) {
        std::string text = AnsiFromBstr(v.bstrVal);
        ZEL_BSTR counted = ZelAllocStringLen(text.data(), static_cast<uint16_t>(text.size()));
        ZEL_STRING_DESCR d{0, static_cast<uint16_t>(text.size()), engine::AddressOf(counted)};
        status = counted ? ZelRegisterConst(instance, name.c_str(), type, 1, &d) : 7;
        if (counted) ZelFreeString(counted);
    } else {
        // The value members of a VARIANT share one address, so `&v.iVal` serves a Long, a Double
        // or a Currency just as well; `type` says which one is meant.
        status = ZelRegisterConst(instance, name.c_str(), type, 1, &v.iVal);
    }
    VariantClear(&v);
    return status;
}

// The server of a GUID as the registry names it: a local or an in-process server.
bool HasServer(const GUID& guid) {
    wchar_t text[64];
    StringFromGUID2(guid, text, 64);
    for (const wchar_t* kind : {L"\\LocalServer32", L"\\InprocServer32"}) {
        std::wstring key = std::wstring(L"CLSID\\") + text + kind;
        wchar_t value[MAX_PATH];
        LONG size = sizeof value;
        // `size` counts bytes including the terminating NUL, so 2 means an empty string: a key
        // without a server path does not count as a server.
        if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) == ERROR_SUCCESS && size > 2) return true;
    }
    return false;
}

// Data1 is left out of the comparison, so every GUID that agrees in the other fields counts as a
// system interface. BaseClass stops at such a base instead of importing it as a Basic class.
bool IsSystemInterface(const GUID& guid) {
    static const uint8_t kSystemTail[8] = {0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    return memcmp(guid.Data4, kSystemTail, sizeof kSystemTail) == 0 && guid.Data2 == 0 && guid.Data3 == 0;
}

int16_t UnsupportedKind(uint16_t flags, const char* function, int32_t kind, const std::string& typeName) {
    ImportError(flags, kErrUnsupportedKind, function, kind, typeName.c_str());
    return kErrUnsupportedKind;
}

// `_new` of an imported class: the object of the class's GUID, once the host allows
// automation. The class was imported because the registry names an in-process or a local
// server for it, so either may make it.
void* NewImportedObject(ZEL_CONTEXT context) {
    OleState* state = StateOf(context);
    uint32_t classType = 0, data = 0;
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    // The early exits from here to the security callback return null without raising an error;
    // only a failing CoCreateInstance raises one.
    if (!state || !instance || ZelContext(context, 6, &classType) != 0) return nullptr;
    ZelGetClassAppl(reinterpret_cast<ZEL_INSTANCE>(instance), classType, &data);
    // The application data is the handle that RegisterInterface passed to ZelRegisterClass, which
    // leads back to the entry.
    const OleClassEntry* entry = EntryOfHandle(data);
    if (!entry || !entry->creatable) return nullptr;
    if (ZelDoSecurityCallBack(context, 9) == 0) return nullptr;
    StartOle(state);
    IDispatch* object = nullptr;
    HRESULT hr = RetryWhileRejected([&] {
        // The interface's own GUID serves as the class id, the same one that HasServer looked up
        // under CLSID.
        return CoCreateInstance(entry->iid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
    });
    if (FAILED(hr)) RaiseOleError(context, kErrCreationFailed, 0, hr);
    return object;
}

int16_t RegisterInterface(zelInstance* instance, ITypeInfo* info, uint16_t flags, uint32_t* classType);

// The class the interface derives from: its own first base when that is no system
// interface (imported first), else "object" or "IUnknown".
int16_t BaseClass(zelInstance* instance, ITypeInfo* info, bool dispatch, uint32_t* base, bool* fromObject) {
    HREFTYPE reference = 0;
    ITypeInfo* baseInfo = nullptr;
    *fromObject = false;
    if (SUCCEEDED(info->GetRefTypeOfImplType(0, &reference)) && SUCCEEDED(info->GetRefTypeInfo(reference, &baseInfo))) {
        TypeAttributes attributes(baseInfo);
        int16_t status = 0;
        bool own = attributes && !IsSystemInterface(attributes->guid);
        // The base is imported without kImportAllMembers, whatever flags the derived interface
        // came with. If A derives from B and B from C, the classes are registered in the order C,
        // B, A, because ZelRegisterClass needs the type of the base.
        if (own) status = RegisterInterface(instance, baseInfo, kImportUseExisting, base);
        baseInfo->Release();
        if (own) return status;
    }
    // Only this path can set `fromObject`; an interface with an imported base has returned above
    // with it false.
    OleState* state = instance->ole;
    *fromObject = dispatch;
    *base = MakeType(dispatch ? state->objectClass : state->unknownClass, kDtClass);
    return 0;
}

int16_t RegisterInterface(zelInstance* instance, ITypeInfo* info, uint16_t flags, uint32_t* classType) {
    OleState* state = instance->ole;
    TypeAttributes attributes(info);
    if (!attributes || !state) return ImportFailure(flags, kErrInvalidTypeInfo);
    if (int16_t status = RequireOle(instance)) return status;
    std::string name = NameOf(info, MEMBERID_NIL);
    ImportTrace("Processing TypeInfo %s", name.c_str());
    bool dispatch = attributes->typekind == TKIND_DISPATCH;
    if (!dispatch && attributes->typekind != TKIND_INTERFACE)
        return UnsupportedKind(flags, "ZelRegisterInterface", attributes->typekind, name);
    char prefix[16] = "";
    LoadEngineString(kPrefixText, prefix, sizeof prefix);
    size_t cut = strlen(prefix);
    // The prefix is cut without regard to case, and only when something remains: with the prefix
    // `_ZEL`, `_zelFoo` registers as `Foo`, while a type named just `_ZEL` keeps its name.
    if (cut && name.size() > cut && _strnicmp(name.c_str(), prefix, cut) == 0) name.erase(0, cut);
    if (name.empty()) return ImportFailure(flags, kErrInvalidTypeInfo);
    ImportTrace("Registration Name: %s", name.c_str());
    uint32_t base = 0;
    bool fromObject = false;
    if (int16_t status = BaseClass(instance, info, dispatch, &base, &fromObject)) return status;
    uint16_t classFlags = kClassFlagsInterface | (dispatch ? ZEL_OLE2_CLASS : 0) | (fromObject ? kClassFlagsDerivedFromObject : 0);
    ZEL_METHOD_DESC creator{};
    creator.name = "_new";
    creator.invokeKind = ZELINVOKE_FUNC;
    creator.resultType = kDtLong;
    creator.binding = 2;
    creator.address = reinterpret_cast<void*>(&NewImportedObject);
    creator.convention = kConventionContext;
    // Only a dispatch interface whose GUID has a registered server gets `_new`; any other class
    // starts without a method.
    bool creatable = dispatch && HasServer(attributes->guid);
    // The entry must exist before the class, because its handle is an argument of the
    // registration. The failure branch below destroys it again.
    OleClassEntry* entry = NewClassEntry();
    if (!entry) return kErrNoMemory;
    uint16_t failed = 0;
    int16_t memberStatus = 0;
    // The major version goes in the high word: 2.5 gives 0x00020005. ImportedVersionMatches builds
    // its value the same way, so the two must change together.
    uint32_t version = uint32_t(attributes->wMajorVerNum) << 16 | attributes->wMinorVerNum;
    uint32_t type = ZelRegisterClass(reinterpret_cast<ZEL_INSTANCE>(instance), name.c_str(), version, entry->handle, 1,
                                     &base, creatable ? 1 : 0, creatable ? &creator : nullptr, &ResolveImportedMember,
                                     &ImportedVersionMatches,
                                     classFlags, &failed, &memberStatus);
    // Success needs both a low word of kDtClass and a zero `memberStatus`. When the low word is
    // something else, the high word holds the error code.
    if ((type & 0xFFFF) != kDtClass || memberStatus != 0) {
        DestroyClassEntry(entry);
        if (memberStatus != 0 && (type & 0xFFFF) == kDtClass) return ImportFailure(flags, memberStatus);
        int16_t status = static_cast<int16_t>(type >> 16);
        // The name is taken already. With kImportUseExisting the type of the existing class is
        // returned and nothing about that class changes; without it the caller gets the
        // redefinition error. This is also where an interface that mentions itself in its members
        // finds its own class.
        if (status == kErrRedefinition && (flags & kImportUseExisting)) {
            type = ZelGetClass(reinterpret_cast<ZEL_INSTANCE>(instance), name.c_str());
            if ((type & 0xFFFF) != kDtClass) return status;
            if (classType) *classType = type;
            return 0;
        }
        if (status == kErrRedefinition) {
            ImportError(flags, status, name.c_str());
            return status;
        }
        return ImportFailure(flags, status ? status : kErrInvalidTypeInfo);
    }
    // The entry is filled only after the class is accepted. It takes a reference on the type info,
    // since members may be looked up long after the caller has released its own.
    entry->iid = attributes->guid;
    entry->creatable = creatable;
    entry->info = info;
    entry->importFlags = flags;
    info->AddRef();
    state->classEntries.push_back(entry);
    if (classType) *classType = type;
    // This comes last because member registration reads `info` and `importFlags` from the entry,
    // and because a member that mentions this interface must find the class registered.
    if (flags & kImportAllMembers) RegisterTypeMembers(instance, type, *entry, nullptr);
    return 0;
}

// The engine data type of a module function's parameter or result; kDtNone when unsupported.
uint32_t ParameterType(const TYPEDESC& t, bool* byReference) {
    const TYPEDESC* d = &t;
    *byReference = false;
    // One pointer level means by reference. A pointer to a pointer leaves VT_PTR for the switch
    // below and ends as kDtNone.
    if (d->vt == VT_PTR) {
        *byReference = true;
        d = d->lptdesc;
    }
    switch (d->vt) {
    case VT_EMPTY: case VT_NULL: case VT_VOID: return kDtVoid;
    case VT_BSTR: case VT_LPSTR: return kDtString;
    case VT_VARIANT: return kDtVariant;
    default: return ConstantType(d->vt) == kDtString ? kDtNone : ConstantType(d->vt);
    }
}

int16_t RegisterFunction(ZEL_INSTANCE instance, ITypeInfo* info, const FUNCDESC* f, uint16_t flags) {
    // cParamsOpt is -1 for a variable argument list, so the nonzero test refuses those along with
    // counted optional parameters. The second test catches a last parameter that only carries
    // PARAMFLAG_FOPT.
    if (f->cParamsOpt != 0 || (f->cParams > 0 && (f->lprgelemdescParam[f->cParams - 1].paramdesc.wParamFlags & PARAMFLAG_FOPT)))
        return ImportFailure(flags, kErrOptionalOnDll, f->memid);
    if (size_t(f->cParams) > kMaxDllParameters) return ImportFailure(flags, kErrTooManyParameters, f->memid);
    if (f->callconv != CC_STDCALL && f->callconv != CC_CDECL) return ImportFailure(flags, kErrBadCallingConvention, f->callconv);
    std::vector<uint32_t> types;
    bool byReference = false;
    uint32_t result = ParameterType(f->elemdescFunc.tdesc, &byReference);
    if (result == kDtNone || byReference) return ImportFailure(flags, kErrBadReturnType, f->memid);
    // `types[0]` is the result and `types[i + 1]` is parameter i. A function with two parameters
    // gives three entries, and the registration below passes 2 as the count.
    types.push_back(result);
    for (SHORT i = 0; i < f->cParams; ++i) {
        uint32_t type = ParameterType(f->lprgelemdescParam[i].tdesc, &byReference);
        if (type == kDtNone || type == kDtVoid) return ImportFailure(flags, kErrBadParameterType, i + 1);
        types.push_back(byReference ? type : type | kDtByValue);
    }
    BSTR dll = nullptr, entry = nullptr;
    WORD ordinal = 0;
    std::vector<BSTR> names(f->cParams + 1u, nullptr);
    UINT got = 0;
    // The first call may have filled its strings before the second one fails, so everything is
    // freed here; SysFreeString ignores null.
    if (FAILED(info->GetDllEntry(f->memid, f->invkind, &dll, &entry, &ordinal)) ||
        FAILED(info->GetNames(f->memid, names.data(), static_cast<UINT>(names.size()), &got)) || got == 0) {
        SysFreeString(dll);
        SysFreeString(entry);
        for (BSTR n : names) SysFreeString(n);
        return ImportFailure(flags, kErrInvalidTypeInfo);
    }
    std::string declaration = AnsiFromBstr(names[0]);
    // The engine receives the function name and the parameter names as one text separated by line
    // feeds: Add with x and y gives "Add\nx\ny".
    for (UINT i = 1; i < got; ++i) declaration += "\n" + AnsiFromBstr(names[i]);
    std::string library = AnsiFromBstr(dll), alias = AnsiFromBstr(entry);
    // A function exported by ordinal has no entry name, so `entry` stays null and the ordinal goes
    // in place of the address. A named one passes 0 and its name as the alias.
    uintptr_t address = entry ? 0 : ordinal;
    SysFreeString(dll);
    SysFreeString(entry);
    for (BSTR n : names) SysFreeString(n);
    return ZelRegisterDLLProcEx2(instance, 0, declaration.c_str(), static_cast<uint16_t>(types.size() - 1), types.data(),
                                 library.c_str(), address, alias.empty() ? nullptr : alias.c_str());
}

}  // namespace

int16_t ImportFailure(uint16_t flags, int16_t code, int32_t number) {
    // The codes are negative, so the range runs from -2531 up to -2523: -2528, for example, is
    // reported together with `number`. kErrUnsupportedKind lies outside the range; UnsupportedKind
    // reports that one itself with the type's name.
    if (code <= kErrBadCallingConvention && code >= kErrOptionalOnDll) ImportError(flags, code, number);
    else if (code == kErrInvalidTypeInfo) ImportError(flags, code);
    else if (flags & kImportLogErrors) ImportTrace("Error %d", code);
    return code;
}

// Makes the interface import available to the member mapping, which needs a class for each
// interface named in a parameter or result type.
int16_t ImportInterface(zelInstance* instance, ITypeInfo* info, uint16_t flags, uint32_t* classType) {
    return RegisterInterface(instance, info, flags, classType);
}

}  // namespace ole

using namespace ole;

extern "C" {

int16_t ZelRegisterEnum(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint16_t) {
    if (!instance || !info) return ImportFailure(flags, kErrInvalidTypeInfo);
    TypeAttributes attributes(info);
    if (!attributes) return ImportFailure(flags, kErrInvalidTypeInfo);
    if (attributes->typekind != TKIND_ENUM)
        return UnsupportedKind(flags, "ZelRegisterEnum", attributes->typekind, NameOf(info, MEMBERID_NIL));
    for (WORD i = 0; i < attributes->cVars; ++i) {
        VARDESC* v = nullptr;
        if (FAILED(info->GetVarDesc(i, &v))) return ImportFailure(flags, kErrInvalidTypeInfo);
        int16_t status = 0;
        std::string name = NameOf(info, v->memid);
        // The kind is tested first because lpvarValue shares a union with an instance offset and
        // is a pointer only for VAR_CONST.
        if (v->varkind != VAR_CONST || !v->lpvarValue) status = ImportFailure(flags, kErrBadVarKind, v->varkind);
        else if (name.empty()) status = ImportFailure(flags, kErrInvalidTypeInfo);
        else if ((status = RegisterConstant(instance, name, *v->lpvarValue)) == kErrBadEnumType) ImportFailure(flags, status, v->memid);
        // Released before the status is examined, so leaving the loop early does not keep the
        // description.
        info->ReleaseVarDesc(v);
        if (status != 0) return status;
    }
    return 0;
}

int16_t ZelRegisterModule(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint16_t) {
    if (!instance || !info) return ImportFailure(flags, kErrInvalidTypeInfo);
    TypeAttributes attributes(info);
    if (!attributes) return ImportFailure(flags, kErrInvalidTypeInfo);
    if (attributes->typekind != TKIND_MODULE)
        return UnsupportedKind(flags, "ZelRegisterModule", attributes->typekind, NameOf(info, MEMBERID_NIL));
    for (WORD i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f))) return ImportFailure(flags, kErrInvalidTypeInfo);
        int16_t status = RegisterFunction(instance, info, f, flags);
        info->ReleaseFuncDesc(f);
        if (status != 0) return status;
    }
    return 0;
}

int16_t __ZelRegisterTypeInfo(ZEL_INSTANCE instance, ITypeInfo* info, uint16_t flags, uint32_t* classType,
                              uint16_t wide) {
    if (!instance || !info) return ImportFailure(flags, kErrInvalidTypeInfo);
    // The inner block ends the life of these attributes before the chosen function fetches its
    // own.
    TYPEKIND kind;
    {
        TypeAttributes attributes(info);
        if (!attributes) return ImportFailure(flags, kErrInvalidTypeInfo);
        kind = attributes->typekind;
    }
    // Only the interface route writes `classType`; after an enumeration or a module the caller
    // finds it unchanged.
    switch (kind) {
    case TKIND_ENUM: return ZelRegisterEnum(instance, info, flags, wide);
    case TKIND_MODULE: return ZelRegisterModule(instance, info, flags, wide);
    case TKIND_INTERFACE: case TKIND_DISPATCH: case TKIND_COCLASS:
        return RegisterInterface(InstanceOf(instance), info, flags, classType);
    default: return ImportFailure(flags, kErrInvalidTypeInfo);
    }
}

}  // extern "C"
