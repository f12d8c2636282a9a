// What the tests of automation objects share: the fixture that runs Basic programs with
// the test process's "Elvane.Recorder" server registered, a type library made in memory
// with the interfaces of that server, and the registry and folder settings the imports
// read.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>
#include "ProgramRunFixture.h"
#include "SecurityRecorder.h"
#include "RecorderServer.h"

namespace oletest {

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "|";
    return out;
}

struct OleAutomation : ProgramRunFixture, SecurityRecorder {
    recorder::Registration* server = nullptr;

    void SetUp() override {
        ProgramRunFixture::SetUp();
        server = new recorder::Registration;
        ASSERT_TRUE(server->Registered());
        ResetSecurity();
    }
    void TearDown() override {
        delete server;
        ProgramRunFixture::TearDown();
    }
    // Runs MAIN of the source: the printed lines, each followed by "|", then, when the
    // program ends with an error, "error N: text" of the error it ends with.
    std::string Outcome(const std::string& source) {
        int code = 0;
        std::string text;
        bool failed = Run(source, &code, &text) != 0;
        return Lines(printed) + (failed ? "error " + std::to_string(code) + ": " + text : std::string());
    }
    // The same with `r` a new Recorder.
    std::string RunWithRecorder(const std::string& body) {
        return Outcome(Main("Dim r As Object\r\nSet r = CreateObject(\"Elvane.Recorder\")\r\n" + body));
    }
    // The security codes asked for automation and files (Print asks for output too).
    static std::vector<int32_t> AskedForObjects() {
        std::vector<int32_t> out;
        for (int32_t code : asked)
            if (code == 9 || code == 2) out.push_back(code);
        return out;
    }
};

// One parameter or the result of a described function: its VARTYPE, behind a pointer
// when `pointer`, with its parameter flags.
struct Slot {
    VARTYPE vt;
    bool pointer = false;
    USHORT flags = 0;
    HREFTYPE reference = 0;   // the type a VT_USERDEFINED names
};

// Adds function `index` with its names (the function's, then its parameters').
inline void AddFunction(ICreateTypeInfo* created, UINT index, FUNCKIND kind, MEMBERID id, Slot result,
                        const std::vector<Slot>& params, std::vector<const wchar_t*> names) {
    std::vector<TYPEDESC> pointed(params.size() + 1);
    std::vector<ELEMDESC> elements(params.size());
    auto describe = [](const Slot& slot, TYPEDESC* pointee, TYPEDESC* out) {
        out->vt = slot.pointer ? VARTYPE(VT_PTR) : slot.vt;
        TYPEDESC* named = out;
        if (slot.pointer) {
            pointee->vt = slot.vt;
            out->lptdesc = pointee;
            named = pointee;
        }
        if (slot.vt == VT_USERDEFINED) named->hreftype = slot.reference;
    };
    for (size_t i = 0; i < params.size(); ++i) {
        describe(params[i], &pointed[i], &elements[i].tdesc);
        elements[i].paramdesc.wParamFlags = params[i].flags;
    }
    FUNCDESC f{};
    f.memid = id;
    f.funckind = kind;
    f.invkind = INVOKE_FUNC;
    f.callconv = CC_STDCALL;
    f.cParams = static_cast<SHORT>(params.size());
    f.lprgelemdescParam = elements.data();
    describe(result, &pointed.back(), &f.elemdescFunc.tdesc);
    created->AddFuncDesc(index, &f);
    created->SetFuncAndParamNames(index, const_cast<LPOLESTR*>(names.data()), static_cast<UINT>(names.size()));
}

// Adds a dispatch property; a read-only one has no put.
inline void AddProperty(ICreateTypeInfo* created, UINT index, MEMBERID id, VARTYPE vt, const wchar_t* name, bool readOnly) {
    VARDESC d{};
    d.memid = id;
    d.elemdescVar.tdesc.vt = vt;
    d.varkind = VAR_DISPATCH;
    d.wVarFlags = readOnly ? VARFLAG_FREADONLY : 0;
    created->AddVarDesc(index, &d);
    created->SetVarName(index, const_cast<LPOLESTR>(name));
}

// A type library made in memory: the enumeration "Colors", the dispatch interface
// "_ZELRecorderItf" (whose GUID is the Recorder's class) with members the Recorder
// answers, the Recorder's interface "RecorderCalc" of plain methods, and a record type.
struct TypeLibrary {
    ICreateTypeLib2* library = nullptr;
    ITypeInfo* colors = nullptr;
    ITypeInfo* recorderItf = nullptr;
    ITypeInfo* calc = nullptr;
    ITypeInfo* record = nullptr;

    static ITypeInfo* Laid(ICreateTypeInfo* created) {
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(created->LayOut())) created->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info));
        created->Release();
        return info;
    }
    static constexpr USHORT kIn = PARAMFLAG_FIN, kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT,
                            kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
    // A reference from `created` to another type of the library (or to itself).
    static HREFTYPE ReferenceTo(ICreateTypeInfo* created, ITypeInfo* type) {
        HREFTYPE reference = 0;
        ITypeInfo* self = nullptr;
        if (!type && SUCCEEDED(created->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&self)))) type = self;
        if (type) created->AddRefTypeInfo(type, &reference);
        if (self) self->Release();
        return reference;
    }
    // Strict's parameter is of the enumeration Colors, Child gives a RecorderItf.
    static void DescribeRecorderItf(ICreateTypeInfo* created, ITypeInfo* colors) {
        using namespace recorder;
        const FUNCKIND d = FUNC_DISPATCH;
        const Slot color{VT_USERDEFINED, false, 0, ReferenceTo(created, colors)};
        const Slot itself{VT_USERDEFINED, true, 0, ReferenceTo(created, nullptr)};
        AddFunction(created, 0, d, kEcho, {VT_VARIANT}, {{VT_VARIANT}, {VT_VARIANT}}, {L"Echo", L"a", L"b"});
        AddFunction(created, 1, d, kStrict, {VT_I4}, {color}, {L"Strict", L"n"});
        AddFunction(created, 2, d, kTwice, {VT_VOID}, {{VT_I4, true, kInOut}}, {L"Twice", L"n"});
        AddFunction(created, 3, d, kAppend, {VT_VOID}, {{VT_BSTR, true, kInOut}}, {L"Append", L"s"});
        AddFunction(created, 4, d, kFail, {VT_VOID}, {}, {L"Fail"});
        AddFunction(created, 5, d, kChild, itself, {}, {L"Child"});
        AddFunction(created, 6, d, kOptional, {VT_BSTR}, {{VT_VARIANT}, {VT_VARIANT, false, kIn | PARAMFLAG_FOPT}},
                    {L"Optional", L"a", L"b"});
        AddFunction(created, 7, d, 500, {VT_VOID}, {{VT_BLOB}}, {L"Blob", L"b"});
        AddFunction(created, 8, d, kTypes, {VT_BSTR}, {itself}, {L"Adopt", L"child"});
        AddProperty(created, 0, kName, VT_BSTR, L"Name", false);
        AddProperty(created, 1, kFlag, VT_BOOL, L"Flag", true);
    }
    static void DescribeCalc(ICreateTypeInfo* created) {
        const FUNCKIND v = FUNC_PUREVIRTUAL;
        AddFunction(created, 0, v, 1, {VT_HRESULT}, {{VT_I4}, {VT_I4}, {VT_I4, true, kRetval}}, {L"Add", L"a", L"b", L"sum"});
        AddFunction(created, 1, v, 2, {VT_HRESULT}, {{VT_BSTR}, {VT_BSTR, true, kRetval}}, {L"Greet", L"name", L"text"});
        AddFunction(created, 2, v, 3, {VT_HRESULT}, {{VT_BSTR, true, kInOut}}, {L"Shout", L"text"});
        AddFunction(created, 3, v, 4, {VT_HRESULT}, {{VT_I4, true, kRetval}}, {L"Fail", L"never"});
        AddFunction(created, 4, v, 5, {VT_HRESULT}, {{VT_VARIANT}, {VT_BSTR, true, kRetval}}, {L"Kind", L"value", L"text"});
        AddFunction(created, 5, v, 6, {VT_HRESULT}, {{VT_VARIANT, true, kInOut}}, {L"Swap", L"value"});
        AddFunction(created, 6, v, 7, {VT_HRESULT}, {{VT_DISPATCH, true, kRetval}}, {L"Self", L"me"});
    }
    // The interface derives from IUnknown of the standard OLE type library.
    static bool DeriveFromIUnknown(ICreateTypeInfo* created) {
        ITypeLib* standard = nullptr;
        ITypeInfo* unknown = nullptr;
        HREFTYPE reference = 0;
        bool done = SUCCEEDED(LoadTypeLib(L"stdole2.tlb", &standard)) &&
                    SUCCEEDED(standard->GetTypeInfoOfGuid(IID_IUnknown, &unknown)) &&
                    SUCCEEDED(created->AddRefTypeInfo(unknown, &reference)) && SUCCEEDED(created->AddImplType(0, reference));
        if (unknown) unknown->Release();
        if (standard) standard->Release();
        return done;
    }
    TypeLibrary(const std::wstring& path) {
        if (FAILED(CreateTypeLib2(SYS_WIN64, path.c_str(), &library))) return;
        library->SetName(const_cast<LPOLESTR>(L"ElvaneTest"));
        ICreateTypeInfo* created = nullptr;
        if (SUCCEEDED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Colors"), TKIND_ENUM, &created))) {
            const struct { const wchar_t* name; VARTYPE vt; LONG value; } kValues[] = {
                {L"Red", VT_I4, 1}, {L"Green", VT_I2, 2}, {L"Blue", VT_I4, 70000}};
            for (UINT i = 0; i < 3; ++i) {
                VARIANT value;
                VariantInit(&value);
                value.vt = kValues[i].vt;
                if (value.vt == VT_I2) value.iVal = static_cast<SHORT>(kValues[i].value);
                else value.lVal = kValues[i].value;
                VARDESC d{};
                d.memid = static_cast<MEMBERID>(i + 1);
                d.lpvarValue = &value;
                d.elemdescVar.tdesc.vt = kValues[i].vt;
                d.varkind = VAR_CONST;
                created->AddVarDesc(i, &d);
                created->SetVarName(i, const_cast<LPOLESTR>(kValues[i].name));
            }
            colors = Laid(created);
        }
        if (SUCCEEDED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"_ZELRecorderItf"), TKIND_DISPATCH, &created))) {
            created->SetGuid(recorder::kClsid);
            DescribeRecorderItf(created, colors);
            recorderItf = Laid(created);
        }
        if (SUCCEEDED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"RecorderCalc"), TKIND_INTERFACE, &created))) {
            created->SetGuid(recorder::kCalcIid);
            if (DeriveFromIUnknown(created)) {
                DescribeCalc(created);
                calc = Laid(created);
            } else {
                created->Release();
            }
        }
        if (SUCCEEDED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Point"), TKIND_RECORD, &created))) record = Laid(created);
    }
    ~TypeLibrary() {
        for (ITypeInfo* info : {colors, recorderItf, calc, record})
            if (info) info->Release();
        if (library) library->Release();
    }
};

// The registry entry that makes the interface's GUID creatable.
struct LocalServerKey {
    std::string key;
    LocalServerKey() {
        wchar_t guid[64];
        StringFromGUID2(recorder::kClsid, guid, 64);
        char text[64];
        WideCharToMultiByte(CP_ACP, 0, guid, -1, text, sizeof text, nullptr, nullptr);
        key = std::string("CLSID\\") + text;
        HKEY h = nullptr;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, (key + "\\LocalServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("elvane-test.exe"), 16);
            RegCloseKey(h);
        }
    }
    ~LocalServerKey() {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\LocalServer32").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    }
};

// The import's log lands in the current directory; the test works in its own folder.
struct CurrentFolder {
    char saved[MAX_PATH] = "";
    explicit CurrentFolder(const std::string& folder) {
        GetCurrentDirectoryA(MAX_PATH, saved);
        SetCurrentDirectoryA(folder.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryA(saved); }
};

}  // namespace oletest
