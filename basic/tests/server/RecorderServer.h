// What the tests' automation server "Elvane.Recorder" (elvane_test_server.dll) and the
// tests share: its class, interface and library ids, its interface of plain methods, its
// member ids, and the records of every call it received, which the DLL exports so the
// tests can check the engine's calls, conversions and releases exactly.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

namespace recorder {

// {6E0B1D2A-52C4-4F7B-9A41-0C3D5E7F9B21}: the class, and the id of its dispatch interface.
inline const CLSID kClsid = {0x6e0b1d2a, 0x52c4, 0x4f7b, {0x9a, 0x41, 0x0c, 0x3d, 0x5e, 0x7f, 0x9b, 0x21}};
inline const wchar_t* const kProgId = L"Elvane.Recorder";
inline const wchar_t* const kFileExtension = L".elvrec";   // files a Recorder loads
// {6E0B1D2B-52C4-4F7B-9A41-0C3D5E7F9B21}: the Recorder's interface of plain methods.
inline const IID kCalcIid = {0x6e0b1d2b, 0x52c4, 0x4f7b, {0x9a, 0x41, 0x0c, 0x3d, 0x5e, 0x7f, 0x9b, 0x21}};
// {6E0B1D2C-52C4-4F7B-9A41-0C3D5E7F9B21}: the type library, version 1.0.
inline const GUID kLibId = {0x6e0b1d2c, 0x52c4, 0x4f7b, {0x9a, 0x41, 0x0c, 0x3d, 0x5e, 0x7f, 0x9b, 0x21}};

// Methods called through the method table, each answering an HRESULT.
struct ICalc : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;             // sum = a + b
    virtual HRESULT STDMETHODCALLTYPE Greet(BSTR name, BSTR* text) = 0;               // "hello " & name
    virtual HRESULT STDMETHODCALLTYPE Shout(BSTR* text) = 0;                          // text = UCase(text) & "!!!"
    virtual HRESULT STDMETHODCALLTYPE Fail(LONG* never) = 0;                            // E_FAIL with error information
    virtual HRESULT STDMETHODCALLTYPE Kind(VARIANT value, BSTR* text) = 0;           // "vt:text"
    virtual HRESULT STDMETHODCALLTYPE Swap(VARIANT* value) = 0;                        // value = "swapped " & value
    virtual HRESULT STDMETHODCALLTYPE Self(IDispatch** me) = 0;                        // the Recorder itself
};


enum Member : DISPID {
    kEcho = 1, kTwice, kAppend, kFail, kFlag, kSmall, kTiny, kBusy, kChild, kName, kJoin, kTypes, kStrict,
    kAlwaysBusy, kOptional, kDescribe, kDouble, kGrow,
    kFirst = 100, kSecond = 101,
};

struct Call {
    DISPID member = 0;
    WORD flags = 0;
    std::vector<VARTYPE> types;   // in DISPPARAMS order
    std::vector<DISPID> named;
};

struct Records {
    int live = 0;                        // objects alive
    int nameLookups = 0;                 // GetIDsOfNames calls
    std::vector<std::wstring> lookedUp;  // the names of the last lookup
    std::vector<Call> calls;             // every Invoke
    int rejections = 0;                  // Busy: how many calls still to reject
    int badBstrs = 0;                    // texts the ICalc methods received that were no BSTRs
};

}  // namespace recorder

// Exported by the server DLL: its records, and their clearing.
extern "C" recorder::Records* RecorderRecords();
extern "C" void RecorderReset();
