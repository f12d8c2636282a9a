// Basic programs driving automation objects: the tests' in-process server "Elvane.Recorder"
// (elvane_test_server.dll, which records what each call hands it) and the scripting runtime's
// Dictionary and FileSystemObject that Wine ships. Every test ends with every object
// the programs made released.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "MemberIdCache.h"
#include "OleAutomationFixture.h"
#include "TypeInfoImport.h"

namespace {

using namespace oletest;

// The path of the loaded module is the yardstick here: the registered server path and the type
// library path must both name this DLL. The second half then makes an object through COM and
// watches the DLL's own answer to whether it may be unloaded.
TEST_F(OleAutomation, TheServerIsRegisteredInTheWinePrefixAndMadeByComFromItsDll) {
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(GetModuleHandleW(L"elvane_test_server.dll"), path, MAX_PATH), 0u);
    auto text = [](const std::wstring& key, const wchar_t* name) {
        wchar_t value[MAX_PATH];
        // RegGetValueW takes the buffer's capacity in bytes and overwrites it with the size it
        // stored, so the variable is set anew on each call of the lambda.
        DWORD size = sizeof value;
        // A missing key or value gives "(none)", so a failed expectation prints readable text and
        // the unfilled buffer is never read.
        return RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS
                   ? std::wstring(value) : std::wstring(L"(none)");
    };
    const std::wstring clsid = L"{6E0B1D2A-52C4-4F7B-9A41-0C3D5E7F9B21}", classKey = L"CLSID\\" + clsid;
    // A null value name reads the key's default value, which is where COM keeps the server path,
    // the ProgID and the CLSID; ThreadingModel is a named value beside the path.
    EXPECT_EQ(text(classKey + L"\\InprocServer32", nullptr), path);
    EXPECT_EQ(text(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both");
    EXPECT_EQ(text(classKey + L"\\ProgID", nullptr), L"Elvane.Recorder");
    EXPECT_EQ(text(L"Elvane.Recorder\\CLSID", nullptr), clsid);
    BSTR library = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(recorder::kLibId, 1, 0, LOCALE_NEUTRAL, &library), S_OK);
    // Wine records the path in its long form, "\\?\" and the full path.
    std::wstring registered(library, SysStringLen(library));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // "\\?\C:\a.dll" becomes "C:\a.dll", and a path without the prefix stays as it is. The
    // comparison below ignores letter case, as Windows paths do.
    if (registered.rfind(L"\\\\?\\", 0) == 0) registered.erase(0, 4);
    EXPECT_EQ(_wcsicmp(registered.c_str(), path), 0) << "the type library is the DLL's resource";
    SysFreeString(library);

    auto* canUnload = ServerEntry<HRESULT WINAPI()>("DllCanUnloadNow");
    auto* getClassObject = ServerEntry<HRESULT WINAPI(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_TRUE(canUnload && getClassObject);
    // The test makes the object itself, as a host would, so it starts COM on its thread.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(recorder::kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(Recorded().live, 1) << "made by the DLL's class object";
    // The answer depends on the object still being held: S_FALSE while it lives, S_OK once the
    // Release below has dropped the last reference. Moving that Release would break one of the two
    // expectations.
    EXPECT_EQ(canUnload(), S_FALSE);
    object->Release();
    EXPECT_EQ(canUnload(), S_OK);
    void* factory = nullptr;
    // An interface id is passed where a class id belongs, so the DLL is asked for a class it does
    // not offer. It must refuse and leave the out pointer null.
    EXPECT_EQ(getClassObject(recorder::kCalcIid, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    // Balances the CoInitializeEx above, and comes only after the object is released, since no COM
    // object of this thread may be used once its apartment is gone.
    CoUninitialize();
}

// An instance does not start OLE when it is made (a program that makes no object never
// loads it); the program's first CreateObject starts it on the thread that runs it.
TEST_F(OleAutomation, OleStartsOnTheThreadOfTheFirstObjectNotWithTheInstance) {
    // Compiling happens on the test's thread and running on the worker, so whatever the worker's
    // COM state shows comes from loading and running the program alone.
    ASSERT_EQ(Compile(Main("Dim r As Object\r\nSet r = CreateObject(\"Elvane.Recorder\")\r\nDim x\r\nx = r.Small")), 0)
        << MessagesText();
    const std::string image = output;
    // The starting values are the opposite of what is expected below. If the worker returns early
    // or a step of its chain fails, `before` stays S_OK or `ran` stays -1 and the test fails
    // instead of passing by accident.
    HRESULT before = S_OK, after = E_FAIL;
    APTTYPE apartment = APTTYPE_CURRENT;
    int16_t ran = -1;
    // COM is initialised per thread, so a new thread is the way to get one that nothing has
    // started COM on. The lambda captures the locals by reference, which holds because the test
    // joins the thread before it reads them.
    std::thread worker([&] {
        ZEL_INSTANCE own = nullptr;
        void* thread = nullptr;
        uint32_t module = 0;
        uint16_t main = 0;
        APTTYPEQUALIFIER qualifier;
        if (ZelInitiate(&own, nullptr) != 0) return;
        before = CoGetApartmentType(&apartment, &qualifier);
        // Each step needs the one before it: the thread and module belong to the instance, and the
        // procedure is found in the loaded module. The && chain stops at the first failure and
        // leaves `ran` at -1.
        if (ZelCreateThread(own, &thread) == 0 && ZelLoad(own, image.c_str(), &module) == 0 &&
            ZelFindProc(own, module, "MAIN", &main) == 0)
            ran = ZelCallProc(thread, module, main, nullptr);
        // Asked before ZelTerminate, so the answer describes the thread while the instance that
        // ran the program still exists.
        after = CoGetApartmentType(&apartment, &qualifier);
        ZelTerminate(own);
    });
    worker.join();
    EXPECT_EQ(before, CO_E_NOTINITIALIZED);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(after, S_OK);
    // Windows reports the first single-threaded apartment of a process as the main one. Which of
    // the two the worker gets depends on whether another thread made one earlier, so both are
    // accepted.
    EXPECT_TRUE(apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA) << apartment;
    EXPECT_EQ(Recorded().live, 0) << "the program's object went with it";
}

TEST_F(OleAutomation, UnregisteringTheServerRemovesEveryKeyItsRegistrationWrote) {
    auto* unregisterServer = ServerEntry<HRESULT WINAPI()>("DllUnregisterServer");
    ASSERT_NE(unregisterServer, nullptr);   // before the override, which a stop here would leave in place
    // Into a private copy of HKEY_CLASSES_ROOT, so tests in other processes keep the server.
    const std::wstring ownPath = L"Software\\ElvaneTests\\Classes" + std::to_wstring(GetCurrentProcessId());
    // The process id in the key's name keeps test processes running side by side from sharing, and
    // deleting, each other's copy.
    HKEY own = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ownPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &own, nullptr),
              ERROR_SUCCESS);
    // The override affects this process alone and lasts until it is undone below. The checks up to
    // that point are EXPECT, not ASSERT, because an early return would leave every later test of
    // the process looking into the private key.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, own), ERROR_SUCCESS);
    // Gives one digit per key in the order listed, so a failure shows which key is wrong: "1101"
    // would mean that only .elvrec is missing. It opens the keys under `own` directly and so does
    // not rely on the override.
    auto present = [&] {
        std::string found;
        for (const wchar_t* key : {L"CLSID\\{6E0B1D2A-52C4-4F7B-9A41-0C3D5E7F9B21}\\InprocServer32", L"Elvane.Recorder\\CLSID",
                                   L".elvrec", L"TypeLib\\{6E0B1D2C-52C4-4F7B-9A41-0C3D5E7F9B21}"}) {
            HKEY h = nullptr;
            bool there = RegOpenKeyExW(own, key, 0, KEY_READ, &h) == ERROR_SUCCESS;
            if (h) RegCloseKey(h);
            found += there ? "1" : "0";
        }
        return found;
    };
    EXPECT_EQ(RegisterServer(), S_OK);
    EXPECT_EQ(present(), "1111");
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(present(), "0000");
    // A null key restores the normal HKEY_CLASSES_ROOT. This must come before the CLSIDFromProgID
    // check below, which is meant to read the prefix's real registration.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(own);
    RegDeleteTreeW(HKEY_CURRENT_USER, ownPath.c_str());
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(L"Elvane.Recorder", &clsid), S_OK) << "the prefix's registration is untouched";
}

TEST_F(OleAutomation, PropertiesMethodsAndTheDefaultMemberGoThroughIDispatch) {
    // Four statements make five calls: the assignment, the reading of Name, Echo, Child, and then
    // the default member of the object that Child returned, because Print wants a value.
    EXPECT_EQ(RunWithRecorder("r.Name = \"rita\"\r\nPrint r.Name\r\nPrint r.Echo(1, \"two\")\r\nPrint r.Child\r\n"),
              "rita|1,two|value of child|");
    ASSERT_EQ(Recorded().calls.size(), 5u);
    // The assignment: DISPATCH_PROPERTYPUT, the value alone, named DISPID_PROPERTYPUT.
    EXPECT_EQ(Recorded().calls[0].member, recorder::kName);
    EXPECT_EQ(Recorded().calls[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Recorded().calls[0].types, (std::vector<VARTYPE>{VT_BSTR}));
    EXPECT_EQ(Recorded().calls[0].named, (std::vector<DISPID>{DISPID_PROPERTYPUT}));
    // Reading r.Name in Basic looks the same as calling a method without arguments, so both flags
    // are sent and the server picks the one that fits.
    EXPECT_EQ(Recorded().calls[1].flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    // Positional arguments go last to first.
    EXPECT_EQ(Recorded().calls[2].types, (std::vector<VARTYPE>{VT_BSTR, VT_I2}));
    // An object where a value is wanted: its default member, found without GetIDsOfNames.
    EXPECT_EQ(Recorded().calls[4].member, DISPID_VALUE);
    EXPECT_EQ(Recorded().nameLookups, 3);   // Name (cached after its first use), Echo, Child
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, AMemberUsedAgainInOtherLetterCaseIsNotLookedUpAgain) {
    // In the expected texts a number prints with a leading space in place of a plus sign and one
    // space after it, while strings print bare. That is why 1 appears as " 1 ".
    EXPECT_EQ(RunWithRecorder("Print r.Echo(1)\r\nPrint r.ECHO(2)\r\nPrint r.echo(3)\r\n"), " 1 | 2 | 3 |");
    EXPECT_EQ(Recorded().nameLookups, 1);
}

TEST_F(OleAutomation, NamedArgumentsAreLookedUpWithTheMemberAndPassedByTheirIds) {
    EXPECT_EQ(RunWithRecorder("Print r.Join(second:=\"b\", first:=\"a\")\r\nPrint r.Join(\"x\", second:=\"y\")\r\n"),
              "a+b|x+y|");
    // The names expected here are those of the second statement, Join and second. The first
    // statement needs three, since it names both of its arguments.
    ASSERT_EQ(Recorded().lookedUp.size(), 2u);   // the member first, then the argument names
    EXPECT_EQ(_wcsicmp(Recorded().lookedUp[0].c_str(), L"Join"), 0);
    EXPECT_EQ(_wcsicmp(Recorded().lookedUp[1].c_str(), L"second"), 0);
    ASSERT_EQ(Recorded().calls.size(), 2u);
    // The ids follow the order in which the arguments were written, second before first, yet the
    // result is "a+b": the server places a named argument by its id and not by its position.
    EXPECT_EQ(Recorded().calls[0].named, (std::vector<DISPID>{recorder::kSecond, recorder::kFirst}));
    // Only one of the two arguments is named, so there is one id for two values. OLE puts named
    // arguments ahead of positional ones in the array, and the id belongs to "y".
    EXPECT_EQ(Recorded().calls[1].named, (std::vector<DISPID>{recorder::kSecond}));
    EXPECT_EQ(Recorded().calls[1].types, (std::vector<VARTYPE>{VT_BSTR, VT_BSTR}));
}

// The last type, 16396, is VT_BYREF (16384) plus VT_VARIANT (12): the unassigned variable e goes
// as a reference to a Variant, while literals and expressions go by value. Echoed back, e has
// VarType 0, still Empty.
TEST_F(OleAutomation, ValuesCrossAsTheirOleTypesAndComeBackAsBasicTypes) {
    // Integer Long Single Double Currency Date String Null by value, then a variable (a Variant by reference).
    EXPECT_EQ(RunWithRecorder("Dim e\r\nPrint r.Types(1, 70000, CSng(1.5), 2.5, CCur(3), Now, \"s\", Null, e)\r\n"
                              "Print VarType(r.Flag); r.Flag\r\nPrint VarType(r.Small); r.Small\r\n"
                              "Print VarType(r.Echo(CCur(1.25))); r.Echo(CCur(1.25))\r\n"
                              "Print VarType(r.Echo(Now)); VarType(r.Echo(Null)); VarType(r.Echo(\"x\")); VarType(r.Echo(e))\r\n"),
              "2 3 4 5 6 7 8 1 16396| 2 -1 | 2  200 | 6  1.25 | 7  1  8  0 |");
}

TEST_F(OleAutomation, AnUnsupportedResultTypeIsNullWithError440) {
    // VarType 2 is the Integer from v = 1, which shows that the variable was not touched. The
    // second run has no error handler, so the same failure ends the program and its text can be
    // checked.
    EXPECT_EQ(RunWithRecorder("On Error Resume Next\r\nDim v\r\nv = 1\r\nv = r.Tiny\r\nPrint Err; VarType(v)\r\n"),
              " 440  2 |");   // the failed assignment left v as it was
    EXPECT_EQ(RunWithRecorder("Dim v\r\nv = r.Tiny\r\n"), "error 440: Object method returned an unsupported data type");
}

TEST_F(OleAutomation, ByReferenceArgumentsAreWrittenBackAndByValueOnesAreNot) {
    // Traced through: n goes from 21 to 42, i from 4 to 8, v from 5 to 10, and s from "abc" to
    // "abc!". The last Append is given the expression s & "", which is a temporary value, so s
    // prints unchanged afterwards.
    EXPECT_EQ(RunWithRecorder("Dim n As Long, i As Integer, s As String, v\r\nn = 21: i = 4: s = \"abc\": v = 5\r\n"
                              "On Error Resume Next\r\nr.Twice n\r\nPrint Err\r\nr.Twice i\r\nPrint Err\r\nr.Twice v\r\nPrint Err\r\n"
                              "r.Append s\r\nPrint Err\r\nPrint n; i; v; s\r\nr.Append s & \"\"\r\nPrint s\r\n"),
              " 0 | 0 | 0 | 0 | 42  8  10 abc!|abc!|");
    ASSERT_GE(Recorded().calls.size(), 4u);
    // A typed variable is passed as a reference to its own type, with no conversion to a Variant,
    // so the server writes straight into a Long, an Integer or a String. Only the Variant v goes
    // as a reference to VARIANT.
    EXPECT_EQ(Recorded().calls[0].types, (std::vector<VARTYPE>{VT_BYREF | VT_I4}));
    EXPECT_EQ(Recorded().calls[1].types, (std::vector<VARTYPE>{VT_BYREF | VT_I2}));
    EXPECT_EQ(Recorded().calls[2].types, (std::vector<VARTYPE>{VT_BYREF | VT_VARIANT}));
    EXPECT_EQ(Recorded().calls[3].types, (std::vector<VARTYPE>{VT_BYREF | VT_BSTR}));
}

TEST_F(OleAutomation, FailuresBecomeTheirBasicErrorsWithTheServersText) {
    // `expected` is the beginning of the output, not all of it. Cases that end after "error 438: "
    // fix the number and leave the text open. The code 0x80010001 is RPC_E_CALL_REJECTED, the
    // answer of a server that refuses a call.
    struct Case { const char* statement; const char* expected; };
    const Case cases[] = {
        {"r.Fail", "error 440: Recorder: it failed"},
        {"r.Missing 1", "error 438: "},
        {"x = r.Strict(\"text\")", "error 439: "},
        {"x = r.Echo(1, 2, 3)", "error 440: "},
        {"x = r.AlwaysBusy", "error 440: object error (0x80010001)"},
    };
    for (const Case& c : cases) {
        std::string out = RunWithRecorder(std::string("Dim x\r\n") + c.statement + "\r\n");
        EXPECT_EQ(out.substr(0, strlen(c.expected)), c.expected) << c.statement;
        // Checked inside the loop, so an object that outlives a program ended by an error is
        // reported with the statement that caused it.
        EXPECT_EQ(Recorded().live, 0) << c.statement;
    }
}

TEST_F(OleAutomation, ANameTheObjectDoesNotKnowGoesToItsDefaultMemberBefore438) {
    // On Error Resume Next stands only before the last call. If Echo or Name failed, the program
    // would end there and the output would carry an error text instead of passing over it.
    EXPECT_EQ(RunWithRecorder("r.Name = \"wrapper\"\r\nPrint r.Echo(7)\r\nPrint r.Name\r\n"
                              "On Error Resume Next\r\nr.Missing 1\r\nPrint Err\r\n"),
              " 7 |wrapper| 438 |")
        << "Echo reached the wrapper's default member; a name nobody knows is still 438";
    EXPECT_EQ(Recorded().live, 0) << "the default member's object was released";
}

TEST_F(OleAutomation, ARejectedCallIsRetriedUntilTheServerAccepts) {
    // Set after SetUp has reset the server's records and before the program runs. Three rejections
    // and the accepted attempt make the four calls expected below, all from a single Basic
    // statement.
    Recorded().rejections = 3;
    EXPECT_EQ(RunWithRecorder("Print r.Busy\r\n"), "done|");
    EXPECT_EQ(Recorded().calls.size(), 4u);
}

TEST_F(OleAutomation, ObjectsFromResultsAndArgumentsAreReleased) {
    // Covers the different holders of a reference: the variable c, an argument and result in
    // Echo(c), and the unnamed object in r.Child.Name, which no variable ever holds. The server's
    // count of live objects must still return to zero.
    EXPECT_EQ(RunWithRecorder("Dim c As Object\r\nSet c = r.Child\r\nPrint c.Name\r\nPrint r.Echo(c)\r\n"
                              "Print r.Child.Name\r\nSet c = Nothing\r\nPrint r.Name\r\n"),
              "child|value of child|child|recorder|");
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, CreationFailuresAndRefusalsGiveTheirErrors) {
    // With the callback installed, the creations below ask for permission. Nothing is refused yet,
    // so the errors in the table come from the creation itself.
    ZelSetSecurityCallBack(instance, Security);
    std::string longName(100, 'x');
    struct Case { std::string statement; const char* expected; };
    const Case cases[] = {
        {"Set o = CreateObject(\"No.Such.Class\")", "error 429: Object creation failed - bad object class"},
        {"Set o = CreateObject(\"" + longName + "\")", "error 429: Object creation failed - bad object class"},
        {"Set o = GetObject()", "error 429: Object creation failed - bad object class"},
        {"Set o = GetObject(\"" + longName + "\")", "error 429: Object creation failed - illegal file name"},
        {"Set o = GetObject(\"C:\\no\\such\\file.xyz\")", "error 429: Object creation failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(Main("Dim o As Object\r\n" + c.statement)).substr(0, strlen(c.expected)), c.expected)
            << c.statement;
    // A refusal of automation (code 9) stops CreateObject before any object is made.
    refused = 9;
    // The list of asked codes grows with each program run, so it is emptied first and then holds
    // only what the next program asked for.
    asked.clear();
    EXPECT_EQ(Outcome(Main("Dim o As Object\r\nSet o = CreateObject(\"Elvane.Recorder\")\r\n")),
              "error 70: Security violation");
    EXPECT_EQ(AskedForObjects(), (std::vector<int32_t>{9}));
    // GetObject of a file asks for reading files too.
    refused = 2;
    asked.clear();
    EXPECT_EQ(Outcome(Main("Dim o As Object\r\nSet o = GetObject(\"C:\\x.doc\")\r\n")), "error 70: Security violation");
    // The order matters: automation (9) is asked first and allowed, then reading files (2) is
    // asked and refused. The file named need not exist, because the refusal ends the program with
    // error 70.
    EXPECT_EQ(AskedForObjects(), (std::vector<int32_t>{9, 2}));
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, GetObjectFindsTheRunningObjectOfAClass) {
    // The test plays the running application: it makes a Recorder, names it "running" and enters
    // it in the table of active objects. A new Recorder calls itself "recorder", so the printed
    // name tells whether the program got this very object.
    IDispatch* running = nullptr;
    ASSERT_EQ(CoCreateInstance(recorder::kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&running)), S_OK);
    VARIANT name;
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(L"running");
    // A property assignment has one argument, and that argument must be named DISPID_PROPERTYPUT.
    // DISPPARAMS takes pointers, so the id needs a variable of its own.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&name, &put, 1, 1};
    ASSERT_EQ(running->Invoke(recorder::kName, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    // The caller of Invoke keeps ownership of its arguments, so the string is freed here.
    VariantClear(&name);
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(running, recorder::kClsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    // COM has no call for reading a reference count, but Release returns the count that remains,
    // so an AddRef followed by Release reads it and leaves it unchanged.
    auto references = [&] {
        running->AddRef();
        return running->Release();
    };
    // Taken after the registration, because ACTIVEOBJECT_STRONG holds a reference of its own. Any
    // difference after the program has run is then a reference the program took and did not give
    // back.
    ULONG before = references();
    EXPECT_EQ(Outcome(Main("Dim o As Object\r\nSet o = GetObject(\"\", \"Elvane.Recorder\")\r\nPrint o.Name\r\n")),
              "running|");
    EXPECT_EQ(references(), before);
    // The table's strong reference has to be revoked as well as the test's own released; otherwise
    // the object would stay alive and the count below would not be zero.
    RevokeActiveObject(cookie, nullptr);
    running->Release();
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, GetObjectOfAFileLoadsItIntoTheServersObject) {
    const std::string saved = folder + "saved.elvrec";
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // program opens it. The second line must not appear in Name: only "from file" is expected.
    std::ofstream(saved, std::ios::binary) << "from file\r\nsecond line\r\n";
    struct Case { std::string call; const char* expected; };
    const Case cases[] = {
        {"GetObject(\"" + saved + "\", \"Elvane.Recorder\")", "from file|"},
        {"GetObject(\"" + saved + "\")", "from file|"},   // the class found by the file's extension
        // The server cannot read the file: its failure, as error 429.
        {"GetObject(\"" + folder + "missing.elvrec\", \"Elvane.Recorder\")", "error 429: Object creation failed"},
    };
    for (const Case& c : cases) {
        std::string out = Outcome(Main("Dim o As Object\r\nSet o = " + c.call + "\r\nPrint o.Name\r\n"));
        EXPECT_EQ(out.substr(0, strlen(c.expected)), c.expected) << c.call;
        EXPECT_EQ(Recorded().live, 0) << c.call;
    }
}

TEST_F(OleAutomation, ArraysCrossAsSafeArraysWithTheirShapeAndComeBackChanged) {
    // Describe prints the element type, the number of dimensions, the bounds and then the
    // elements: 3 is VT_I4, 8 VT_BSTR and 12 VT_VARIANT. The elements 1 2 3 4 show that the
    // leftmost index runs fastest. Grow replaces a dynamic array, so s changes from -1..0 to 1..3,
    // and the array e, which had no elements, gets an upper bound of 2.
    EXPECT_EQ(RunWithRecorder("Dim a(1 To 2, 0 To 1, 5 To 5) As Long\r\n"
                              "a(1, 0, 5) = 1: a(2, 0, 5) = 2: a(1, 1, 5) = 3: a(2, 1, 5) = 4\r\n"
                              "Print r.Describe(a)\r\nr.DoubleAll a\r\nPrint a(1, 0, 5); a(2, 0, 5); a(1, 1, 5); a(2, 1, 5)\r\n"
                              "Dim s() As String\r\nReDim s(-1 To 0)\r\ns(-1) = \"x\": s(0) = \"y\"\r\n"
                              "Print r.Describe(s)\r\nr.DoubleAll s\r\nPrint s(-1); \",\"; s(0)\r\n"
                              "r.Grow s, 3\r\nPrint LBound(s); UBound(s); s(1); \",\"; s(3)\r\n"
                              "Dim v(1) As Variant\r\nv(0) = 1.5: v(1) = \"b\"\r\nPrint r.Describe(v)\r\n"
                              "Dim e() As Double\r\nPrint r.Describe(e)\r\nr.Grow e, 2\r\nPrint UBound(e); e(2)\r\n"),
              "3 3 1..2 0..1 5..5: 1 2 3 4| 2  4  6  8 |8 1 -1..0: x y|xx,yy| 1  3 10,30|12 1 0..1: 1.5 b|none| 2  20 |");
    ASSERT_GE(Recorded().calls.size(), 2u);
    // The array goes by reference even to Describe, which only reads it; the caller makes no
    // distinction, and this is what lets DoubleAll change the elements in place.
    EXPECT_EQ(Recorded().calls[0].types, (std::vector<VARTYPE>{VT_BYREF | VT_ARRAY | VT_I4}));
    // A fixed-size array cannot take another shape: 439, and it keeps its own.
    EXPECT_EQ(RunWithRecorder("Dim f(1 To 2) As Integer\r\nf(2) = 7\r\nOn Error Resume Next\r\nr.Grow f, 5\r\n"
                              "Print Err; UBound(f); f(2)\r\n"),
              " 439  2  7 |");
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, TheMemberIdCacheForgetsTheLeastRecentlyUsedObject) {
    ole::MemberIdCache cache;
    // Only the addresses serve as keys; the integers are never read or written.
    int objects[22];
    // Twenty objects are all the cache holds, so the next new one has to push one out. Each gets
    // its own index as the id of member "m".
    for (int i = 0; i < 20; ++i) cache.Add(&objects[i], "m", i);
    DISPID id = 0;
    EXPECT_TRUE(cache.Lookup(&objects[0], "M", &id));   // object 0 is used again: object 1 is now the oldest
    EXPECT_EQ(id, 0);
    // A reference to an object not seen before takes an entry too. This is the twenty-first, so
    // object 1 is dropped; object 0 would have been the one without the lookup above.
    cache.AddReference(&objects[20]);
    EXPECT_TRUE(cache.Knows(&objects[0]));
    EXPECT_FALSE(cache.Knows(&objects[1]));
    EXPECT_FALSE(cache.Lookup(&objects[1], "m", &id));
    // Object 20 had a single reference, so dropping it removes the entry. A later object at the
    // same address then cannot inherit ids that are not its own.
    cache.DropReference(&objects[20]);
    EXPECT_FALSE(cache.Knows(&objects[20]));
}

TEST_F(OleAutomation, TheScriptingRuntimesDictionaryAndFileSystemObjectWork) {
    // Exists gives a Boolean, printed as -1 or 0, hence "two-1  0 ". In the programs below, a
    // String array cannot receive the Variants of Keys (439), a second dimension or an index of 2
    // is out of range (9), and UBound of Count, which is no array, is a type mismatch (13).
    EXPECT_EQ(Outcome(Main("Dim d As Object, f As Object\r\nSet d = CreateObject(\"Scripting.Dictionary\")\r\n"
                           "d.Add \"a\", 1\r\nd.Add \"b\", \"two\"\r\n"
                           "Print d.Count; d.Item(\"a\"); d.Item(\"b\"); d.Exists(\"b\"); d.Exists(\"c\")\r\n"
                           "d.Item(\"a\") = 5\r\nPrint d.Item(\"a\")\r\nd.RemoveAll\r\nPrint d.Count\r\n"
                           "Set f = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                           "Print f.BuildPath(\"C:\\dir\", \"name.txt\")\r\nPrint f.FileExists(\"C:\\no\\such.file\")\r\n")),
              " 2  1 two-1  0 | 5 | 0 |C:\\dir\\name.txt| 0 |");
    // Keys and Items give SAFEARRAYs of Variants, which an array variable receives whole.
    EXPECT_EQ(Outcome(Main("Dim d As Object, k() As Variant, i() As Variant, s() As String\r\n"
                           "Set d = CreateObject(\"Scripting.Dictionary\")\r\nd.Add \"a\", 1\r\nd.Add \"b\", \"two\"\r\n"
                           "k = d.Keys\r\ni = d.Items\r\nPrint LBound(k); UBound(k); k(0) & k(1); i(0); i(1)\r\n"
                           "On Error Resume Next\r\ns = d.Keys\r\nPrint Err\r\n")),
              " 0  1 ab 1 two| 439 |");
    // A member's array inside a chain: its bounds, an element by the list after it, and by
    // the member's own list when it takes no arguments.
    EXPECT_EQ(Outcome(Main("Dim d As Object\r\nSet d = CreateObject(\"Scripting.Dictionary\")\r\n"
                           "d.Add \"a\", 1\r\nd.Add \"b\", \"two\"\r\n"
                           "Print LBound(d.Keys); UBound(d.Items, 1); d.Keys()(1); d.Items(1); d.Items(0) + 1\r\n"
                           "On Error Resume Next\r\nPrint UBound(d.Keys, 2)\r\nPrint Err\r\nPrint d.Keys(2)\r\nPrint Err\r\n"
                           "Print UBound(d.Count)\r\nPrint Err\r\n")),
              " 0  1 btwo 2 | 9 | 9 | 13 |");
}

TEST_F(OleAutomation, TypeInformationRegistersConstantsAndCreatableDispatchClasses) {
    // Declared before `types`, so it is destroyed after it, and the former current directory comes
    // back only at the very end of the test.
    CurrentFolder here(folder);
    ServerTypes types;
    ASSERT_TRUE(types.Complete());
    EXPECT_EQ(__ZelRegisterTypeInfo(instance, types.record, 0, nullptr, 0), ole::kErrInvalidTypeInfo);
    // ZelRegisterEnum takes enumerations only, while __ZelRegisterTypeInfo accepts several kinds.
    // The struct is refused by the general call with a different code, so the two errors are not
    // interchangeable.
    EXPECT_EQ(ZelRegisterEnum(instance, types.recorderItf, 0, 0), ole::kErrUnsupportedKind);
    EXPECT_EQ(__ZelRegisterTypeInfo(instance, types.colors, 0, nullptr, 0), 0);
    uint32_t first = 0, second = 0;
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types.recorderItf, 0, &first, 0), 0);
    // Registering the same class twice is an error unless kImportUseExisting is given; then the
    // call succeeds and hands back the id of the first registration.
    EXPECT_EQ(__ZelRegisterTypeInfo(instance, types.recorderItf, 0, &second, 0), -2123);
    EXPECT_EQ(__ZelRegisterTypeInfo(instance, types.recorderItf, ole::kImportUseExisting, &second, 0), 0);
    EXPECT_EQ(first, second);
    ZelSetSecurityCallBack(instance, Security);
    // The class is known to Basic as RecorderItf, without the _ZEL prefix of the library's name.
    // The constants print with VarType 3, Long, even for 2, because the type comes from the 4-byte
    // OLE type and not from the size of the value.
    EXPECT_EQ(Outcome(Main("Dim r As RecorderItf\r\nSet r = New RecorderItf\r\nr.Name = \"typed\"\r\nPrint r.Name\r\n"
                           "Print Red; Green; Blue; VarType(Green); VarType(Blue)\r\n")),
              "typed| 1  2  70000  3  3 |");
    EXPECT_EQ(AskedForObjects(), (std::vector<int32_t>{9}));   // `_new` asks like CreateObject
    // An automation object assigned to the imported class is asked for its interface.
    EXPECT_EQ(Outcome(Main("Dim t As RecorderItf\r\nSet t = CreateObject(\"Elvane.Recorder\")\r\nt.Name = \"asked\"\r\n"
                           "Print t.Name\r\n")),
              "asked|");
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(OleAutomation, EnumerationConstantsTakeTheBasicTypeOfTheirOleType) {
    MixedConstants constants(std::wstring(folder.begin(), folder.end()) + L"kinds.tlb");
    ASSERT_TRUE(constants.kinds);
    ASSERT_EQ(ZelRegisterEnum(instance, constants.kinds, 0, 0), 0);
    // The 2-byte integer and the Boolean both become Integer (VarType 2), with True as -1. The
    // 8-byte real becomes Double (5) and the string String (8).
    EXPECT_EQ(Outcome(Main("Print Small; Yes; Half; Word\r\nPrint VarType(Small); VarType(Yes); VarType(Half); VarType(Word)\r\n")),
              " 2 -1  .5 w| 2  2  5  8 |");
}

TEST_F(OleAutomation, ModuleFunctionsBecomeProceduresOfTheirDll) {
    ServerTypes types;
    ASSERT_TRUE(types.Complete());
    // An enumeration is no module, so the call for modules refuses it. The procedures are then
    // registered through the general call.
    EXPECT_EQ(ZelRegisterModule(instance, types.colors, 0, 0), ole::kErrUnsupportedKind);
    // With t at 4, Scaled(1.5, t) gives 6 and leaves t at 5. Print evaluates its items from left
    // to right, so the last item already shows the counted value.
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types.procedures, 0, nullptr, 0), 0);
    // Scaled's second parameter is a reference: the call counts into the variable.
    EXPECT_EQ(Outcome(Main("Dim t As Long\r\nt = 4\r\nPrint Triple(14); Scaled(1.5, t); t\r\n")), " 42  6  5 |");
}

TEST_F(OleAutomation, ImportsTraceTheirStepsAndWithFlagBit2TheirErrorsToRegmsgDat) {
    ServerTypes types;
    ASSERT_TRUE(types.Complete());
    CurrentFolder here(folder);
    EXPECT_EQ(ZelRegisterEnum(instance, types.recorderItf, 0, 0), ole::kErrUnsupportedKind);   // not logged
    // Bit 2 of the flags has the value 4. The result is the same as without it; only the line in
    // the log is added.
    EXPECT_EQ(ZelRegisterEnum(instance, types.recorderItf, 4, 0), ole::kErrUnsupportedKind);
    EXPECT_EQ(__ZelRegisterTypeInfo(instance, types.recorderItf, 0, nullptr, 0), 0);
    std::ifstream log(folder + "regmsg.dat");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // Three lines for three calls: none from the first, the error from the second, and two steps
    // from the third, whose flags are 0. TKIND 4 is TKIND_DISPATCH, the kind of a dispinterface.
    EXPECT_EQ(lines, (std::vector<std::string>{"ZelRegisterEnum does not support TKIND 4 found in ITypeInfo _ZELRecorderItf",
                                               "Processing TypeInfo _ZELRecorderItf", "Registration Name: RecorderItf"}));
}

// A host class whose application data is an application handle: objects assigned to it
// come through the host's routine.
int g_routineCalls = 0;
// The routine is passed as a plain function pointer and cannot capture the test's locals, so what
// it saw is kept in globals.
uint32_t g_routineData = 0;
void* HostInterface(void* object, uint32_t data, ZEL_CONTEXT) {
    ++g_routineCalls;
    g_routineData = data;
    IDispatch* dispatch = nullptr;
    // QueryInterface adds a reference, which goes to the caller with the returned pointer. An
    // object without IDispatch leaves the pointer null, and null is returned.
    static_cast<IUnknown*>(object)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

TEST_F(OleAutomation, AnApplicationHandleConvertsObjectsThroughTheHostsRoutine) {
    uint32_t handle = 0, data = 0;
    ASSERT_EQ(ZelCreateOleApplHandle(instance, &HostInterface, 77, &handle), 0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ZelConvertHandleFromApplHandle(handle, &data), 0);
    EXPECT_EQ(data, 77u);
    uint32_t base = ZelGetClass(instance, "object");
    uint16_t failed = 0;
    int16_t status = 0;
    // The handle is given in the place of the class's application data. It is what ties Hosted to
    // HostInterface: the program below never mentions the routine.
    uint32_t hosted = ZelRegisterClass(instance, "Hosted", 1, handle, 1, &base, 0, nullptr, nullptr, nullptr, 16 | ZEL_OLE2_CLASS | 4,
                                       &failed, &status);
    ASSERT_EQ(hosted & 0xFFFF, 0x2008u);
    // The counter is global and keeps its value between runs, so it is cleared just before the one
    // assignment that should raise it to 1.
    g_routineCalls = 0;
    EXPECT_EQ(Outcome(Main("Dim h As Hosted\r\nSet h = CreateObject(\"Elvane.Recorder\")\r\nPrint h.Name\r\n")), "recorder|");
    EXPECT_EQ(g_routineCalls, 1);
    // The routine is handed the data given when the handle was made, 77, and not the handle
    // itself.
    EXPECT_EQ(g_routineData, 77u);
    EXPECT_EQ(ZelDestroyOleApplHandle(handle), 0);
    // The call reports 0 for a destroyed handle as well, so its return value cannot tell whether a
    // handle is still good. Only the data does: it was 77 before and must now be 0.
    EXPECT_EQ(ZelConvertHandleFromApplHandle(handle, &data), 0);
    EXPECT_EQ(data, 0u) << "a destroyed handle names nothing";
    EXPECT_EQ(Recorded().live, 0);
}

}  // namespace
