// The test control's type library, built in memory: a dispatch interface with its
// properties, an event interface and the class that names both.
#include <olectl.h>
#include <string>
#include "TypeLibrary.h"

namespace {

// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0010} .. 0012
const GUID kLibrary = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x10}};
const GUID kInterface = {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, 0x11}};

ControlTypes g_types[2];

void AddProperty(ICreateTypeInfo* info, UINT index, MEMBERID id, const wchar_t* name, VARTYPE type, WORD flags,
                 HREFTYPE userType = 0) {
    VARDESC variable = {};
    variable.memid = id;
    variable.varkind = VAR_DISPATCH;
    variable.elemdescVar.tdesc.vt = type;
    if (type == VT_USERDEFINED) variable.elemdescVar.tdesc.hreftype = userType;
    variable.wVarFlags = flags;
    info->AddVarDesc(index, &variable);
    info->SetVarName(index, const_cast<LPOLESTR>(name));
}

// A property typed as a pointer to the given type.
void AddPointerProperty(ICreateTypeInfo* info, UINT index, MEMBERID id, const wchar_t* name, ITypeInfo* type) {
    HREFTYPE reference = 0;
    if (!type || FAILED(info->AddRefTypeInfo(type, &reference))) return;
    TYPEDESC pointee = {};
    pointee.vt = VT_USERDEFINED;
    pointee.hreftype = reference;
    VARDESC variable = {};
    variable.memid = id;
    variable.varkind = VAR_DISPATCH;
    variable.elemdescVar.tdesc.vt = VT_PTR;
    variable.elemdescVar.tdesc.lptdesc = &pointee;
    info->AddVarDesc(index, &variable);
    info->SetVarName(index, const_cast<LPOLESTR>(name));
}

// A property holding a font object, declared as controls declare it: a pointer to the type
// named IFontDisp. A type library built in memory does not resolve a reference to the
// standard OLE library's alias of that name (it answers that library's first type), so the
// library names an alias of its own, which only its name makes a font.
void AddFontProperty(ICreateTypeLib2* library, ICreateTypeInfo* info, UINT index, MEMBERID id, const wchar_t* name) {
    ICreateTypeInfo* alias = nullptr;
    if (FAILED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"IFontDisp"), TKIND_ALIAS, &alias))) return;
    TYPEDESC dispatch = {};
    dispatch.vt = VT_DISPATCH;
    alias->SetTypeDescAlias(&dispatch);
    alias->LayOut();
    ITypeInfo* font = nullptr;
    if (SUCCEEDED(alias->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&font)))) {
        AddPointerProperty(info, index, id, name, font);
        font->Release();
    }
    alias->Release();
}

// A property typed as a pointer to one of the standard OLE library's own dispinterfaces
// ("Font", "Picture"), found by its interface identifier.
void AddStandardProperty(ICreateTypeInfo* info, UINT index, MEMBERID id, const wchar_t* name, REFIID type) {
    ITypeLib* standard = nullptr;
    ITypeInfo* typeInfo = nullptr;
    if (SUCCEEDED(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, &standard)) &&
        SUCCEEDED(standard->GetTypeInfoOfGuid(type, &typeInfo)))
        AddPointerProperty(info, index, id, name, typeInfo);
    if (typeInfo) typeInfo->Release();
    if (standard) standard->Release();
}

bool Build(ControlTypeKind kind, ControlTypes* types) {
    ICreateTypeLib2* library = nullptr;
    // Never saved, but named per process all the same: the test programs run side by side.
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    lstrcatW(path, (L"elvane_test_control_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                    std::to_wstring(int(kind)) + L".tlb").c_str());
    if (FAILED(CreateTypeLib2(SYS_WIN64, path, &library))) return false;
    library->SetGuid(kLibrary);
    library->SetName(const_cast<LPOLESTR>(L"ElvaneTestLibrary"));
    library->SetLcid(0);

    // TestStyle: constants that are not their positions, and one member without a help
    // string, which a property list leaves out.
    ICreateTypeInfo* style = nullptr;
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"TestStyle"), TKIND_ENUM, &style);
    const struct {
        const wchar_t* name;
        LONG value;
        const wchar_t* help;
    } members[] = {{L"StyleFlat", 0, L"Flat"}, {L"StyleRaised", 1, L"Raised"}, {L"StyleHidden", 2, nullptr},
                   {L"StyleSunken", 4, L"Sunken"}};
    for (UINT i = 0; i < 4; ++i) {
        VARIANT constant;
        V_VT(&constant) = VT_I4;
        V_I4(&constant) = members[i].value;
        VARDESC member = {};
        member.memid = MEMBERID(0x100 + i);
        member.varkind = VAR_CONST;
        member.lpvarValue = &constant;
        member.elemdescVar.tdesc.vt = VT_I4;
        style->AddVarDesc(i, &member);
        style->SetVarName(i, const_cast<LPOLESTR>(members[i].name));
        if (members[i].help) style->SetVarDocString(i, const_cast<LPOLESTR>(members[i].help));
    }
    style->LayOut();
    ITypeInfo* styleInfo = nullptr;
    style->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&styleInfo));

    ICreateTypeInfo* dispatch = nullptr;
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"ITestControl"), TKIND_DISPATCH, &dispatch);
    dispatch->SetGuid(kInterface);
    AddProperty(dispatch, 0, kCaptionId, L"Caption", VT_BSTR, 0);
    AddProperty(dispatch, 1, kCountId, L"Count", VT_I4, 0);
    AddProperty(dispatch, 2, kEnabledId, L"Enabled", VT_BOOL, 0);
    AddProperty(dispatch, 3, kSecretId, L"Secret", VT_I4, VARFLAG_FHIDDEN);
    AddProperty(dispatch, 4, kWhenId, L"When", VT_DATE, 0);
    AddProperty(dispatch, 5, kLockedId, L"Locked", VT_I4, 0);
    HREFTYPE styleReference = 0;
    dispatch->AddRefTypeInfo(styleInfo, &styleReference);
    AddProperty(dispatch, 6, kStyleId, L"Style", VT_USERDEFINED, 0, styleReference);
    styleInfo->Release();
    style->Release();
    if (kind == ControlTypeKind::StandardTypes) {
        AddStandardProperty(dispatch, 7, kFontId, L"Font", IID_IFontDisp);
        AddStandardProperty(dispatch, 8, kPictureId, L"Picture", IID_IPictureDisp);
    } else {
        AddFontProperty(library, dispatch, 7, kFontId, L"Font");
    }

    ICreateTypeInfo* events = nullptr;
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"_TestControlEvents"), TKIND_DISPATCH, &events);
    events->SetGuid(kEventInterface);
    ELEMDESC parameters[2] = {};
    parameters[0].tdesc.vt = VT_I4;
    parameters[1].tdesc.vt = VT_BSTR;
    FUNCDESC clicked = {};
    clicked.memid = kClickedId;
    clicked.funckind = FUNC_DISPATCH;
    clicked.invkind = INVOKE_FUNC;
    clicked.callconv = CC_STDCALL;
    clicked.cParams = 2;
    clicked.lprgelemdescParam = parameters;
    clicked.elemdescFunc.tdesc.vt = VT_EMPTY;
    events->AddFuncDesc(0, &clicked);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Clicked"), const_cast<LPOLESTR>(L"X"), const_cast<LPOLESTR>(L"Text")};
    events->SetFuncAndParamNames(0, names, 3);

    ICreateTypeInfo* coclass = nullptr;
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"TestControl"), TKIND_COCLASS, &coclass);
    coclass->SetGuid(kControlClassId);
    ITypeInfo* dispatchInfo = nullptr;
    ITypeInfo* eventInfo = nullptr;
    dispatch->LayOut();
    events->LayOut();
    dispatch->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&dispatchInfo));
    events->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&eventInfo));
    HREFTYPE dispatchReference = 0, eventReference = 0;
    coclass->AddRefTypeInfo(dispatchInfo, &dispatchReference);
    coclass->AddRefTypeInfo(eventInfo, &eventReference);
    coclass->AddImplType(0, dispatchReference);
    coclass->AddImplType(1, eventReference);
    coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
    coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    coclass->LayOut();
    ITypeInfo* classInfo = nullptr;
    coclass->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&classInfo));
    *types = {classInfo, dispatchInfo, eventInfo};
    dispatch->Release();
    events->Release();
    coclass->Release();
    library->Release();
    return classInfo && dispatchInfo && eventInfo;
}

}  // namespace

const ControlTypes& TestControlTypes(ControlTypeKind kind) {
    ControlTypes& types = g_types[kind == ControlTypeKind::StandardTypes ? 1 : 0];
    if (!types.coclass) Build(kind, &types);
    return types;
}
