// What the tests of automation objects share: the fixture that runs Basic programs with
// the in-process server "Elvane.Recorder" (elvane_test_server.dll) registered in the
// Wine prefix as regsvr32 registers it, the server's type library, and the folder the
// imports log to.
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

// The server's records of the calls it received.
inline recorder::Records& Recorded() { return *RecorderRecords(); }

// An entry point of the server DLL that the import library leaves out (COM's own).
template <class Function>
Function* ServerEntry(const char* name) {
    HMODULE server = GetModuleHandleW(L"elvane_test_server.dll");
    return server ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(server, name))) : nullptr;
}

// Registers the server through its own DllRegisterServer, as regsvr32 does. Every test
// registers it again (the same keys each time), so no test depends on another having run,
// and none removes it while tests in other processes may be using it.
inline HRESULT RegisterServer() {
    auto* registerServer = ServerEntry<HRESULT WINAPI()>("DllRegisterServer");
    return registerServer ? registerServer() : E_NOINTERFACE;
}

struct OleAutomation : ProgramRunFixture, SecurityRecorder {
    void SetUp() override {
        ProgramRunFixture::SetUp();
        ASSERT_EQ(RegisterServer(), S_OK);
        RecorderReset();
        ResetSecurity();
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

// The server's type library as registered, and the types the tests import from it.
struct ServerTypes {
    ITypeLib* library = nullptr;
    ITypeInfo* colors = nullptr;       // enum Colors
    ITypeInfo* recorderItf = nullptr;  // dispinterface _ZELRecorderItf, the Recorder's class id
    ITypeInfo* calc = nullptr;         // interface RecorderCalc
    ITypeInfo* record = nullptr;       // struct Point
    ITypeInfo* procedures = nullptr;   // module RecorderProcedures

    ServerTypes() {
        if (FAILED(LoadRegTypeLib(recorder::kLibId, 1, 0, LOCALE_NEUTRAL, &library))) return;
        colors = Named(L"Colors");
        recorderItf = Named(L"_ZELRecorderItf");
        calc = Named(L"RecorderCalc");
        record = Named(L"Point");
        procedures = Named(L"RecorderProcedures");
    }
    ~ServerTypes() {
        for (ITypeInfo* info : {colors, recorderItf, calc, record, procedures})
            if (info) info->Release();
        if (library) library->Release();
    }
    bool Complete() const { return colors && recorderItf && calc && record && procedures; }

private:
    ITypeInfo* Named(const wchar_t* name) {
        for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
            BSTR found = nullptr;
            bool match = SUCCEEDED(library->GetDocumentation(static_cast<INT>(i), &found, nullptr, nullptr, nullptr)) &&
                         found && wcscmp(found, name) == 0;
            SysFreeString(found);
            ITypeInfo* info = nullptr;
            if (match && SUCCEEDED(library->GetTypeInfo(i, &info))) return info;
        }
        return nullptr;
    }
};

// An enumeration "Kinds" of constants of several OLE types, made in memory: widl writes
// every enumeration constant as a 4-byte integer, so the other types need CreateTypeLib2.
struct MixedConstants {
    ICreateTypeLib2* library = nullptr;
    ITypeInfo* kinds = nullptr;

    explicit MixedConstants(const std::wstring& path) {
        ICreateTypeInfo* created = nullptr;
        if (FAILED(CreateTypeLib2(SYS_WIN64, path.c_str(), &library)) ||
            FAILED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Kinds"), TKIND_ENUM, &created)))
            return;
        const wchar_t* const names[] = {L"Small", L"Yes", L"Half", L"Word"};
        VARIANT values[4];
        for (VARIANT& v : values) VariantInit(&v);
        values[0].vt = VT_I2, values[0].iVal = 2;
        values[1].vt = VT_BOOL, values[1].boolVal = VARIANT_TRUE;
        values[2].vt = VT_R8, values[2].dblVal = 0.5;
        values[3].vt = VT_BSTR, values[3].bstrVal = SysAllocString(L"w");
        for (UINT i = 0; i < 4; ++i) {
            VARDESC d{};
            d.memid = static_cast<MEMBERID>(i + 1);
            d.lpvarValue = &values[i];
            d.elemdescVar.tdesc.vt = values[i].vt;
            d.varkind = VAR_CONST;
            created->AddVarDesc(i, &d);
            created->SetVarName(i, const_cast<LPOLESTR>(names[i]));
        }
        VariantClear(&values[3]);
        if (SUCCEEDED(created->LayOut())) created->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&kinds));
        created->Release();
    }
    ~MixedConstants() {
        if (kinds) kinds->Release();
        if (library) library->Release();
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
