// Forms whose controls have Basic event procedures: the generated module, the run that
// compiles and loads it, events a user causes reaching their procedures with their
// arguments by reference, and run-time and compile errors reported on their lines.
#include <algorithm>
#include <cstring>
#include <functional>
#include "FileLayer.h"
#include "PictureFixtures.h"
#include "ScriptFormFixture.h"
#include <oleauto.h>
#include "kvvb.h"
#include "kvclipboard.h"

extern "C" {
int IDSGNGenerateCode(void* form);
int MACROSetInitCode(void* macro, const char* text);
int MACROSetInitVar(void* macro, const char* text);
const char* MACROGetSource(void* macro, UINT* length);
UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line);
ZEL_INSTANCE TRGetNativeMacroHandle(UINT instance);
uint16_t VBX_GetVariantType(const ZEL_VARIANT* variant);
int VBX_CoerceVariant(const ZEL_VARIANT* variant, uint16_t type, void* data);
int VBX_GetVariantValue(const ZEL_VARIANT* variant, void* value);
int VBX_SetVariantValue(ZEL_VARIANT* variant, uint16_t type, const void* data);
int APIFireEvent(void* macro, HCTL object, const char* objectName, const EVENTINFO* event, void** parameters,
                 BOOL debuggable);
int MACROAddMemberName(void* record, const char* name);
HCTL ObjMemberGet(HCTL object, int16_t member);
int APIMsgBoxOptParam(ZEL_VARIANT* message, ZEL_VARIANT* second, ZEL_VARIANT* third);
UINT VBX_Format(uint16_t type, const void* value, const char* format, char* buffer, UINT size);
LONG VBX_ArrayBounds(const ZEL_ARRAY_DESCR* array, int16_t dimension);
uint16_t VBX_ArrayIndexCount(const ZEL_ARRAY_DESCR* array);
int IOBJMarkLine(HCTL object, const char* eventName, int line, UINT bits, int mode);
int APIEnumVariables(void* macro, HWND list, LPARAM unused);
int APISetVariable(void* macro, const char* name, const char* text, char* shown, UINT size);
LPARAM APIHostRequest(void* macro, int code, LPARAM a, LPARAM b, LPARAM c, LPARAM d);
}

namespace {

// A control of the test's own with a key event and an event whose parameters are a
// Double and a Variant; its host event callback sees the values after the script ran.
const uint16_t kChangedTypes[] = {4, 8};
const EVENTINFO kChanged = {"Changed", 2, 4, kChangedTypes, "Amount As Double, Value As Variant", 0};
const TRLISTENTRY kProperties[] = {TR_STDENTRY(0), TR_STDENTRY(10), 0};
const TRLISTENTRY kEvents[] = {TR_STDENTRY(0), TR_STDENTRY(6), reinterpret_cast<TRLISTENTRY>(&kChanged), 0};

LRESULT CALLBACK KeyControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return TRDefControlProc(object, window, message, wParam, lParam);
}

const MODEL kKeyModel = {0x300, MODEL_FOCUS, KeyControlProc, 0, WS_TABSTOP, 0, 9, "keys", "ScriptKeys", nullptr,
                         kProperties, kEvents, 0, 0, 0, 1};

int g_keyAfterScript = -1;

LRESULT CALLBACK SeeKeyAfterScript(HCTL, UINT eventIndex, void** parameters) {
    if (eventIndex == 1 && parameters) g_keyAfterScript = int(*static_cast<int16_t*>(parameters[0]));
    return 0;
}

// An automation object that counts its references.
struct CountedObject : IDispatch {
    LONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

class ScriptedForm : public ScriptFormFixture {
protected:
    void Script(HCTL object, const char* event, const char* text) {
        ASSERT_EQ(IOBJSetScript(object, event, text, FALSE), 0) << event;
    }
    void Declarations(const char* text) { Script(TRGetFormControl(instance, form), "Common", text); }
    int Run() { return TRFormAttrSet(instance, form, 3, 43); }
    bool Runs() { return Record(form)->mode == kModeRun; }

    std::string Source() {
        UINT length = 0;
        const char* text = MACROGetSource(Record(form)->scriptModule, &length);
        return std::string(text, length);
    }

    void Click(HCTL object) {
        POINT inside = {5, 5};
        ClientToScreen(object->window, &inside);
        SetCursorPos(inside.x, inside.y);
        SendMessageA(object->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(object->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    std::vector<std::string> Errors() {
        uint16_t count = 0;
        TRFormGetMacroErrorCount(instance, form, &count);
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            char text[256] = "";
            uint16_t number = 0;
            TRFormGetMacroErrorInfo(instance, form, i, &number, text, sizeof text);
            texts.push_back(text);
        }
        return texts;
    }

    // The host adds declarations and init code while the module is generated (message 74).
    void HostGenerates(const char* declarations, const char* initCode) {
        host.answer = [this, declarations, initCode](const HostMessage& m) -> LPARAM {
            if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
            if (m.id == 74 && declarations) MACROSetInitVar(Record(form)->scriptModule, declarations);
            if (m.id == 74 && initCode) MACROSetInitCode(Record(form)->scriptModule, initCode);
            return 0;
        };
    }

    HCTL KeyControl() {
        if (!TRGetModel(instance, "ScriptKeys")) {
            EXPECT_EQ(TRRegisterModel32(instance, &kKeyModel), 1);
            TRCommitNewObjectClass(instance);
        }
        TRSetEventCallback(TRGetModel(instance, "ScriptKeys"), SeeKeyAfterScript);
        HCTL keys = Add(form, "ScriptKeys");
        Place(keys, 10, 10, 60, 20);
        return keys;
    }

};

}  // namespace

TEST_F(ScriptedForm, AFormWithoutScriptsGeneratesOnlyTheInitProcedure) {
    Script(button, "MouseUp", " \r\n  \r\n");   // white space only: removed, no procedure
    ASSERT_EQ(IDSGNGenerateCode(Record(form)), 0);
    EXPECT_EQ(Source(), "\r\nsub init\r\nend sub\r\nREM End OF FILE\r\n");
    EXPECT_STREQ(IOBJGetScript(button, "MouseUp"), "");
}

TEST_F(ScriptedForm, ScriptedEventsBecomeProceduresNamedAfterObjectAndEvent) {
    Declarations("Dim clicks As Integer");
    Script(button, "Click", "clicks = clicks + 1");
    Script(button, "MouseDown", "Print X");
    ASSERT_EQ(IDSGNGenerateCode(Record(form)), 0);
    std::string name = IOBJGetName(button);
    EXPECT_EQ(Source(), "Dim clicks As Integer\r\n"
                        "sub [" + name + "_Click]()\r\nclicks = clicks + 1\r\nend sub\r\n"
                        "sub [" + name + "_MouseDown](" + IOBJGetEventParms(button, UINT(IOBJGetEventNumber(button, "MouseDown"))) + ")\r\nPrint X\r\nend sub\r\n"
                        "sub init\r\nend sub\r\nREM End OF FILE\r\n");
}

TEST_F(ScriptedForm, AClickRunsItsProcedureWhichKeepsModuleStateAndTalksToTheHost) {
    Declarations("Dim clicks As Integer");
    Script(button, "Click", "clicks = clicks + 1\r\nPrint \"clicked\" & Str(clicks)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"clicked 1", "clicked 2"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptedForm, AKeyPressArgumentIsTheControlsOwnVariable) {
    HCTL keys = KeyControl();
    Script(keys, "KeyPress", "Print Str(KeyCode)\r\nKeyCode = KeyCode + 1");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    g_keyAfterScript = -1;
    SendMessageA(keys->window, WM_CHAR, 'a', 0);
    EXPECT_EQ(shown, (std::vector<std::string>{" 97"}));
    EXPECT_EQ(g_keyAfterScript, 'b');
}

TEST_F(ScriptedForm, DoubleAndVariantArgumentsReachTheProcedureAndComeBack) {
    HCTL keys = KeyControl();
    Script(keys, "Changed", "Print Str(Amount)\r\nAmount = Amount * 2\r\nValue = Value & \"!\"");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    double amount = 1.5;
    VARIANT text;
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(L"abc");
    VARIANT reference;
    V_VT(&reference) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&reference) = &text;
    void* block[2] = {&reference, &amount};   // the last parameter's address first
    TRFireEvent(keys, 2, block);
    EXPECT_EQ(shown, (std::vector<std::string>{" 1.5"}));
    EXPECT_EQ(amount, 3.0);
    ASSERT_EQ(V_VT(&text), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&text), L"abc!");
    VariantClear(&text);
}

TEST_F(ScriptedForm, AnObjectArgumentIsHeldWithAReferenceOfItsOwn) {
    HCTL keys = KeyControl();
    Script(keys, "Changed", "Amount = 2");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs());
    CountedObject object;
    VARIANT held;
    V_VT(&held) = VT_DISPATCH;
    V_DISPATCH(&held) = &object;
    object.AddRef();   // held's own reference
    VARIANT reference;
    V_VT(&reference) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&reference) = &held;
    double amount = 0;
    void* block[2] = {&reference, &amount};
    TRFireEvent(keys, 2, block);
    EXPECT_EQ(amount, 2.0);
    ASSERT_EQ(V_VT(&held), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(&held), &object);
    EXPECT_EQ(object.references, 2);   // ours and the caller's VARIANT's: nothing freed, nothing leaked
    VariantClear(&held);
    EXPECT_EQ(object.references, 1);
}

TEST_F(ScriptedForm, AnErrorTheProcedureHandlesIsNoReport) {
    Script(button, "Click", "Dim d As Integer\r\nOn Error GoTo failed\r\nPrint Str(1 \\ d)\r\ndone:\r\nExit Sub\r\n"
                            "failed:\r\nPrint \"handled\"\r\nResume done");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"handled"}));
    EXPECT_TRUE(Errors().empty());
}

// With the forms engine alone, no host has said what scripts may do: every action that
// reaches outside the forms is refused with "Permission denied"-style error 70.
TEST_F(ScriptedForm, WithoutAHostsSecurityCallbackProtectedActionsAreRefused) {
    Script(button, "Click",
           "Dim o As Object\r\nOn Error Resume Next\r\n"
           "Set o = CreateObject(\"Elvane.NoSuchClass\")\r\nPrint \"create\" & Str(Err)\r\nErr = 0\r\n"
           "Set o = GetObject(\"\", \"Elvane.NoSuchClass\")\r\nPrint \"get\" & Str(Err)\r\nErr = 0\r\n"
           "c = SQLOpen(\"DSN=ElvaneNoSuchSource\")\r\nPrint \"sql\" & Str(Err)\r\nErr = 0\r\n"
           "c = DDEInitiate(\"ElvaneNoSuchApp\", \"none\")\r\nPrint \"dde\" & Str(Err)\r\nErr = 0\r\n"
           "x = Shell(\"elvane_no_such_program.exe\")\r\nPrint \"shell\" & Str(Err)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"create 70", "get 70", "sql 70", "dde 70", "shell 70"}));
    EXPECT_TRUE(Errors().empty());
}

// The Basic engine's Clipboard object serves a form's scripts under the forms engine alone:
// the text goes onto the Windows clipboard, where another program reads it, and back.
TEST_F(ScriptedForm, ClipboardTextGoesThroughTheWindowsClipboard) {
    Script(button, "Click",
           "Clipboard.SetText \"from a form\"\r\nPrint Clipboard.GetText()\r\nPrint Str(Clipboard.GetFormat(1))");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_EQ(shown, (std::vector<std::string>{"from a form", " 1"}));
    std::string onClipboard;
    ASSERT_TRUE(KvOpenClipboard(nullptr));
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        onClipboard = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(onClipboard, "from a form");
}

// A Declare'd library is bound when the form's module loads: refused, the form does not run.
TEST_F(ScriptedForm, WithoutAHostsSecurityCallbackDeclaredLibrariesAreNotLoaded) {
    Declarations("Declare Function GetTickCount Lib \"kernel32\" () As Long");
    Script(button, "Click", "Print Str(GetTickCount())");
    EXPECT_NE(Run(), 0) << "the switch to run reports that the module did not load";
    EXPECT_FALSE(Runs());
}

TEST_F(ScriptedForm, AnUnhandledErrorIsReportedOnItsLineAndFreesItsThread) {
    Script(button, "Click", "Dim d As Integer\r\nPrint \"before\"\r\nPrint Str(1 \\ d)\r\nPrint \"after\"");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs());
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"before"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Division by zero");
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 2) & 8, 8u);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 8, 0u);
    // Back to design and run again: the error list is cleared and events run as before.
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    ASSERT_EQ(Run(), 0);
    shown.clear();
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"before"}));
}

TEST_F(ScriptedForm, ACompileErrorMarksItsScriptLineAndKeepsTheFormInDesign) {
    Script(button, "Click", "Print \"fine\"\r\nPrint (");
    Run();
    EXPECT_FALSE(Runs());
    EXPECT_EQ(host.Count(89), 1);   // the host learns the run did not start
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 2, 2u);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 0) & 2, 0u);
    Script(button, "Click", "Print \"fine\"");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Runs());
    EXPECT_TRUE(Errors().empty());
}

// Attribute 57 compiles on request and forgets the errors on 0; attribute 24 clears the
// marks the compile left.
TEST_F(ScriptedForm, TheHostCompilesOnRequestAndClearsTheMarks) {
    Script(button, "Click", "Print \"fine\"\r\nPrint (");
    EXPECT_GT(TRFormAttrSet(instance, form, 57, 0x10000), 0);
    EXPECT_FALSE(Runs());
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 2, 2u);
    EXPECT_EQ(TRFormAttrSet(instance, form, 24, 0), 0);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 2, 0u);
    EXPECT_EQ(TRFormAttrSet(instance, form, 57, 0), 0);
    EXPECT_TRUE(Errors().empty());
    Script(button, "Click", "Print \"fine\"");
    EXPECT_EQ(TRFormAttrSet(instance, form, 57, 0x10000), 0);
}

TEST_F(ScriptedForm, TheInitProcedureRunsWhenTheFormRuns) {
    HostGenerates(nullptr, "Print \"started\"\r\n");
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(Runs());
    EXPECT_EQ(shown, (std::vector<std::string>{"started"}));
}

// An init procedure that fails keeps the form in design and says why.
TEST_F(ScriptedForm, AFailingInitProcedureIsReported) {
    HostGenerates(nullptr, "Dim d As Integer\r\nPrint Str(1 \\ d)\r\n");
    Run();
    EXPECT_FALSE(Runs());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Division by zero");
}

TEST_F(ScriptedForm, ErrorsInEventsNeverUseUpTheThreadStack) {
    Script(button, "Click", "Dim d As Integer\r\nPrint Str(1 \\ d)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs());
    const EVENTINFO* click = IOBJGetEvent(button, UINT(IOBJGetEventNumber(button, "Click")));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(APIFireEvent(Record(form)->scriptModule, button, IOBJGetName(button), click, nullptr, FALSE), 1) << i;
    EXPECT_EQ(Errors().size(), 7u);
}

TEST_F(ScriptedForm, ADeclarationTheCompilerRefusesIsReportedWithItsModuleLine) {
    HostGenerates("dim x as NoSuchClass\r\n", nullptr);
    Run();
    EXPECT_FALSE(Runs());
    std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("[1] ", 0), 0u) << errors[0];
}

TEST_F(ScriptedForm, MemberIndexesNameControlsOfTheObjectsForm) {
    void* record = IDSGNGetMacroHandle(instance);
    EXPECT_EQ(ObjMemberGet(button, 0), nullptr);   // no names yet
    ASSERT_EQ(MACROAddMemberName(record, IOBJGetName(button)), 0);
    ASSERT_EQ(MACROAddMemberName(record, "nothing"), 1);
    EXPECT_EQ(ObjMemberGet(TRGetFormControl(instance, form), 0), button);
    EXPECT_EQ(ObjMemberGet(button, 1), nullptr);
    EXPECT_EQ(ObjMemberGet(button, 2), nullptr);
    EXPECT_EQ(ObjMemberGet(button, -1), nullptr);
}

TEST_F(ScriptedForm, ControlsFormatValuesByBasicsRulesOnceEventsRun) {
    char text[64] = "x";
    int16_t minusOne = -1;
    EXPECT_EQ(VBX_Format(2, &minusOne, "0", text, sizeof text), 0u);   // no event has run: no Basic instance yet
    EXPECT_STREQ(text, "");
    Script(button, "Click", "Print \"clicked\"");
    ASSERT_EQ(Run(), 0);
    Click(button);
    int64_t currency = 12345678;   // 1234.5678
    double half = 1.5;
    struct Case {
        uint16_t type;
        const void* value;
        const char* format;
        const char* expected;
    } cases[] = {
        {2, &minusOne, "0", "-1"},
        {6, &currency, "0.00", "1234.57"},
        {5, &half, "0.0", "1.5"},
        {8, "abc", ">", "ABC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VBX_Format(c.type, c.value, c.format, text, sizeof text), sizeof text) << c.expected;
        EXPECT_STREQ(text, c.expected);
    }
    EXPECT_EQ(VBX_Format(8, "abcdef", "", text, 4), 4u);   // cut to the buffer
    EXPECT_STREQ(text, "abc");
}

// Member access on control objects is compiled by the compiler's object support.
// Halting a form's code from the host ends the running procedure before its next
// statement and answers how many threads ran; the module stays loaded for later events.
TEST_F(ScriptedForm, HaltingTheFormsCodeEndsTheRunningProcedureAndKeepsTheModule) {
    int haltAnswer = -2;
    host.answer = [this, &haltAnswer](const HostMessage& m) -> LPARAM {
        if (m.id != 54) return 0;
        std::string text = reinterpret_cast<const char*>(m.p1);
        shown.push_back(text);
        if (text == "halt me") haltAnswer = TRFormHaltMacroCode(instance, form);
        return 0;
    };
    Declarations("Dim clicks As Integer");
    Script(button, "Click", "clicks = clicks + 1\r\nIf clicks = 1 Then Print \"halt me\"\r\nPrint \"after\" & Str(clicks)");
    EXPECT_EQ(TRFormHaltMacroCode(instance, form), -1);   // in design: nothing runs
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_EQ(TRFormHaltMacroCode(instance, form), 0);    // running, but no procedure busy
    Click(button);
    EXPECT_EQ(haltAnswer, 1);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"halt me", "after 2"}));
    EXPECT_TRUE(Runs());
}

// A procedure that halted while another procedure of its module still runs (internal
// event 413 with the running count, as event firing raises it after a nested procedure's
// error) takes that one down too; the host hears how many ran.
TEST_F(ScriptedForm, AHaltWhileAProcedureStillRunsEndsThatProcedure) {
    host.answer = [this](const HostMessage& m) -> LPARAM {
        if (m.id != 54) return 0;
        shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (shown.back() == "nested halt") TRInternalCallback(instance, Record(form), 413, 1);
        return 0;
    };
    Script(button, "Click", "Print \"nested halt\"\r\nPrint \"after\"");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{"nested halt"}));
    ASSERT_TRUE(host.Last(33));
    EXPECT_EQ(host.Last(33)->p1, 1);
}

// A command chosen from the form's menu runs the menu object's procedure with its id.
TEST_F(ScriptedForm, AChosenMenuCommandRunsTheMenuObjectsProcedureWithItsId) {
    HCTL menu = nullptr;
    ASSERT_EQ(TRBrowseMenuControl(instance, form, &menu), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 1, "&File", 1), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 2, "&Open", 2), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 3, "&Close", 2), 0);
    Script(menu, "MenuSelect", "Print \"chose\" & Str(MenuId)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    ASSERT_EQ(TRFormAttrSet(instance, form, 31, 3), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 31, 2), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"chose 3", "chose 2"}));
    EXPECT_TRUE(Errors().empty());
}

namespace {

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// A breakpoint marked on a script line stops the event procedure there when the form runs
// in debug mode: the variable window lists the variables the procedure sees, a variable
// changed from it keeps its new value, and the procedure goes on when told to continue.
TEST_F(ScriptedForm, ABreakpointStopsTheProcedureWithItsVariablesListed) {
    Declarations("Dim total As Long\r\nDim money As Currency");
    Script(button, "Click",
           "Dim count As Integer\r\nmoney = -300000.5\r\ncount = -1\r\ntotal = 70000\r\n\r\nPrint \"before\"\r\nPrint \"after\" & Str(count)");
    ASSERT_EQ(IOBJMarkLine(button, "Click", 4, 1, 0), 0);   // the empty line: no statement to stop at
    ASSERT_EQ(IOBJMarkLine(button, "Click", 5, 1, 0), 0);   // Print "before"
    HWND list = CreateWindowA("LISTBOX", "", LBS_USETABSTOPS, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> listed, listedInHex, listedAfterSet, shownAtStop;
    std::string newText, moneyText;
    int stops = 0, setAnswer = -1, moneyAnswer = -1, unknownAnswer = -1;
    // The hex display is a setting of the instance's settings file: the instance gets a file
    // of its own, since TR.INI is one for every test program running at the same time.
    TRInstance* record = TRSystemFromHandle(instance);
    char sharedSettings[sizeof record->iniFile];
    memcpy(sharedSettings, record->iniFile, sizeof sharedSettings);
    const std::string ownSettings = TempPath("kv_script.ini");
    MEMCopyStringN(record->iniFile, ownSettings.c_str(), sizeof record->iniFile);
    char settings[MAX_PATH] = "";
    TRGetIniFileName(instance, settings, sizeof settings);
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id != 1 || !Record(form)->stopped) return 0;
        ++stops;
        shownAtStop = shown;
        void* macro = Record(form)->scriptModule;
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        APIEnumVariables(macro, list, 0);
        listed = ListBoxLines(list);
        WritePrivateProfileStringA("Trellimore", "HexMode", "1", settings);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        APIEnumVariables(macro, list, 0);
        listedInHex = ListBoxLines(list);
        WritePrivateProfileStringA("Trellimore", "HexMode", nullptr, settings);
        char text[32] = "";
        setAnswer = APISetVariable(macro, "count", " 12 ", text, sizeof text);
        newText = text;
        moneyAnswer = APISetVariable(macro, "money", "-250000.25", text, sizeof text);
        moneyText = text;
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        APIEnumVariables(macro, list, 0);
        listedAfterSet = ListBoxLines(list);
        unknownAnswer = APISetVariable(macro, "nothing", "1", text, sizeof text);
        EXPECT_EQ(TRFormAttrSet(instance, form, 19, 16), 0);   // continue
        PostMessageA(Record(form)->surface, WM_NULL, 0, 0);    // wakes the stop's message loop
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);   // run in debug mode
    ASSERT_TRUE(Runs());
    Click(button);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(shownAtStop.empty());   // stopped before the line ran
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "after 12"}));
    EXPECT_EQ(setAnswer, 0);
    EXPECT_EQ(newText, "12");
    EXPECT_EQ(unknownAnswer, 1);
    std::string procedure = "*" + std::string(IOBJGetName(button)) + "_Click";
    auto at = [&](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_TRUE(Holds(listed, "count%\t-1")) << ::testing::PrintToString(listed);
    EXPECT_LT(at(listed, procedure), at(listed, "count%\t-1")) << ::testing::PrintToString(listed);
    EXPECT_LT(at(listed, "*GLOBALS"), at(listed, "total&\t70000")) << ::testing::PrintToString(listed);
    EXPECT_TRUE(Holds(listedInHex, "count%\t&Hffffffff")) << ::testing::PrintToString(listedInHex);
    EXPECT_TRUE(Holds(listedInHex, "total&\t&H11170")) << ::testing::PrintToString(listedInHex);
    // Currency amounts whose scaled value needs all 64 bits are shown and set whole.
    EXPECT_TRUE(Holds(listed, "money$\t-300000.50")) << ::testing::PrintToString(listed);
    EXPECT_EQ(moneyAnswer, 0);
    EXPECT_EQ(moneyText, "-250000.25");
    EXPECT_TRUE(Holds(listedAfterSet, "money$\t-250000.25")) << ::testing::PrintToString(listedAfterSet);
    // The mark on the empty line could not become a breakpoint: a compile error on it.
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "Invalid breakpoint");
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 4) & 2, 2u);
    // Nothing is stopped now: no variable can be set.
    char text[32] = "";
    EXPECT_EQ(APISetVariable(Record(form)->scriptModule, "count", "1", text, sizeof text), 1);
    DestroyWindow(list);
    memcpy(record->iniFile, sharedSettings, sizeof sharedSettings);
    DeleteFileA(ownSettings.c_str());
}

// A value typed for a variable is taken only when the whole text is a value of the
// variable's type that fits it; anything else is refused and the variable keeps its value.
// A Variant takes any text: a number as a number, anything else as a String.
TEST_F(ScriptedForm, AVariableTakesOnlyAWholeValueThatFitsItsType) {
    Declarations("Dim n As Integer\r\nDim big As Long\r\nDim ratio As Single\r\nDim exact As Double\r\n"
                 "Dim money As Currency\r\nDim word As String");
    // `whatever` is never declared: a Variant, as every undeclared variable is.
    Script(button, "Click", "n = 3\r\nwhatever = 1\r\nPrint \"x\"");
    ASSERT_EQ(IOBJMarkLine(button, "Click", 2, 1, 0), 0);   // Print "x"
    struct Case {
        const char* name;
        const char* text;
        const char* shown;              // null: refused
        const char* listed = nullptr;   // the list's value text, where it differs from the shown one
    };
    const Case cases[] = {
        {"n", "12", "12"},           {"n", " -7 ", "-7"},        {"n", "&Hffffffff", "-1"},
        {"n", "abc", nullptr},       {"n", "12abc", nullptr},    {"n", "32768", nullptr},
        {"n", "-32769", nullptr},    {"n", "", nullptr},         {"n", "1.5", nullptr},
        {"n", "&H1ffffffff", nullptr},
        {"big", "70000", "70000"},   {"big", "2147483648", nullptr}, {"big", "12abc", nullptr},
        {"ratio", "1.5", "1.50", "1.500000"},    {"ratio", "1e39", nullptr}, {"ratio", "abc", nullptr},
        {"ratio", "0x10", nullptr},  {"ratio", "inf", nullptr},
        {"exact", "2.5e3", "2500.000000"}, {"exact", "1e400", nullptr}, {"exact", "nan", nullptr},
        {"exact", "1.2.3", nullptr},
        {"money", "-250000.25", "-250000.25"}, {"money", "1e16", nullptr}, {"money", "12abc", nullptr},
        {"word", "12abc", "12abc"},
        // A Variant takes a number as a number and any other text as a String.
        {"whatever", "12", "12"},         {"whatever", "70000", "70000"},  {"whatever", "2.5", "2.500000"},
        {"whatever", "Hello", "Hello"},   {"whatever", "12abc", "12abc"},  {"whatever", "", ""},
        {"whatever", "-7", "-7"},
    };
    HWND list = CreateWindowA("LISTBOX", "", LBS_USETABSTOPS, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> failures;
    int stops = 0;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id != 1 || !Record(form)->stopped) return 0;
        ++stops;
        void* macro = Record(form)->scriptModule;
        // The variable's listed line: its name, its type mark, a tab and its value.
        auto line = [&](const std::string& name) {
            SendMessageA(list, LB_RESETCONTENT, 0, 0);
            APIEnumVariables(macro, list, 0);
            for (const std::string& listed : ListBoxLines(list))
                if (listed.size() > name.size() + 1 && listed.compare(0, name.size(), name) == 0 &&
                    listed[name.size() + 1] == '\t')
                    return listed;
            return std::string("(not listed)");
        };
        for (const Case& c : cases) {
            std::string before = line(c.name);
            char text[64] = "";
            int answer = APISetVariable(macro, c.name, c.text, text, sizeof text);
            std::string after = line(c.name);
            std::string what = std::string(c.name) + " \"" + c.text + "\": ";
            if (c.shown && (answer != 0 || text != std::string(c.shown) || after.substr(after.find('\t') + 1) != (c.listed ? c.listed : c.shown)))
                failures.push_back(what + "answer " + std::to_string(answer) + ", shown " + text + ", listed " + after);
            if (!c.shown && (answer != 1 || after != before))
                failures.push_back(what + "answer " + std::to_string(answer) + ", listed " + before + " -> " + after);
        }
        Record(form)->resumeCommand = 2;   // continue
        Record(form)->stopped = 0;
        PostMessageA(Record(form)->surface, WM_NULL, 0, 0);   // wakes the stop's message loop
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);   // run in debug mode
    ASSERT_TRUE(Runs());
    Click(button);
    DestroyWindow(list);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// The script editor answers a stop with a command: step into stops again at the next
// statement, inside a called procedure too; step over stops at the next statement of the
// stopped procedure and runs a call whole; end leaves the procedure, and "cannot be
// debugged" ends it with a report. An event that may not be debugged never stops.
TEST_F(ScriptedForm, DebuggerCommandsAtAStopStepEndOrRefuse) {
    Declarations("Sub Helper()\r\nPrint \"h1\"\r\nPrint \"h2\"\r\nEnd Sub");
    Script(button, "Click", "Print \"a\"\r\nHelper\r\nPrint \"c\"");
    ASSERT_EQ(IOBJMarkLine(button, "Click", 0, 1, 0), 0);
    struct Case {
        const char* what;
        std::vector<UINT> commands;   // one per stop; continue once they are used up
        std::vector<std::vector<std::string>> shownAtStops;
        std::vector<std::string> shownAfter;
        const char* error;
    };
    const Case cases[] = {
        {"step into", {4, 4}, {{}, {"a"}, {"a"}}, {"a", "h1", "h2", "c"}, nullptr},
        {"step over", {1}, {{}, {"a"}}, {"a", "h1", "h2", "c"}, nullptr},
        {"step over twice", {1, 1}, {{}, {"a"}, {"a", "h1", "h2"}}, {"a", "h1", "h2", "c"}, nullptr},
        {"end", {3}, {{}}, {}, nullptr},
        {"cannot be debugged", {5}, {{}}, {}, "Cannot break into debugger"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> atStops;
        size_t next = 0;
        shown.clear();
        host.answer = [&](const HostMessage& m) -> LPARAM {
            if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
            if (m.id != 1 || !Record(form)->stopped) return 0;
            atStops.push_back(shown);
            Record(form)->resumeCommand = next < c.commands.size() ? c.commands[next++] : 2;
            Record(form)->stopped = 0;
            PostMessageA(Record(form)->surface, WM_NULL, 0, 0);   // wakes the stop's message loop
            return 0;
        };
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0) << c.what;   // run in debug mode
        ASSERT_TRUE(Runs()) << c.what;
        Click(button);
        EXPECT_EQ(atStops, c.shownAtStops) << c.what;
        EXPECT_EQ(shown, c.shownAfter) << c.what;
        if (c.error) {
            EXPECT_TRUE(Holds(Errors(), c.error)) << c.what << ": " << ::testing::PrintToString(Errors());
        }
        TRFormAttrSet(instance, form, 3, 2);
    }

    int stops = 0;
    shown.clear();
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id == 1 && Record(form)->stopped) ++stops;
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);
    const EVENTINFO* click = IOBJGetEvent(button, UINT(IOBJGetEventNumber(button, "Click")));
    ASSERT_TRUE(click);
    EXPECT_EQ(APIFireEvent(Record(form)->scriptModule, button, IOBJGetName(button), click, nullptr, FALSE), 1);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Holds(Errors(), "Cannot debug event")) << ::testing::PrintToString(Errors());
}

// Switching a form stopped at a breakpoint to design ends the stopped procedure: the
// switch answers at once, and the design objects come back once the procedure has left.
TEST_F(ScriptedForm, ASwitchToDesignAtABreakpointEndsTheProcedure) {
    Script(button, "Click", "Print \"before\"\r\nPrint \"after\"");
    ASSERT_EQ(IOBJMarkLine(button, "Click", 1, 1, 0), 0);   // Print "after"
    int switchAnswer = -2;
    UINT modeAtSwitch = 0;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id != 1 || !Record(form)->stopped) return 0;
        switchAnswer = TRFormAttrSet(instance, form, 3, 2);
        modeAtSwitch = Record(form)->mode;
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);
    ASSERT_TRUE(Runs());
    Click(button);
    EXPECT_EQ(switchAnswer, 0);
    EXPECT_EQ(modeAtSwitch, UINT(kModeRun));
    EXPECT_EQ(Record(form)->resumeCommand, 3u);
    EXPECT_FALSE(Record(form)->stopped);
    Pump();
    EXPECT_EQ(Record(form)->mode, UINT(kModeDesign));
    EXPECT_EQ(shown, (std::vector<std::string>{"before"}));
    ASSERT_NE(IOBJGetScript(button, "Click"), nullptr);   // the design object kept its script
    EXPECT_EQ(std::string(IOBJGetScript(button, "Click")).substr(0, 14), "Print \"before\"");
}

TEST(ScriptValues, VariantServicesConvertReadAndWriteValues) {
    UINT engine = 0;
    ASSERT_EQ(TRCreate(&engine, nullptr, EngineModuleHandle(), TRF_EVENTS | TRF_DESIGN | TRF_RUN), 0);
    ZEL_INSTANCE basic = TRGetNativeMacroHandle(engine);
    ASSERT_NE(basic, nullptr);
    ZEL_VARIANT text{};
    text.type = 8;
    text.value.bstr = ZelPointerToEngineAddress(ZelAllocString("12"));
    EXPECT_EQ(VBX_GetVariantType(&text), 8);
    int16_t number = 0;
    EXPECT_EQ(VBX_CoerceVariant(&text, 2, &number), 0);
    EXPECT_EQ(number, 12);
    int32_t wide = 0;
    EXPECT_EQ(VBX_GetVariantValue(&text, &wide), 13);   // a string has no plain value
    int32_t seven = 7;
    EXPECT_EQ(VBX_SetVariantValue(&text, 3, &seven), 0);
    EXPECT_EQ(VBX_GetVariantValue(&text, &wide), 0);
    EXPECT_EQ(wide, 7);
    EXPECT_EQ(VBX_CoerceVariant(&text, 8, &wide), 13);
    ZEL_ARRAY_DESCR* array = nullptr;
    ASSERT_EQ(ZelAllocDynArrayParameter(basic, 0x80, &array), 0);
    int16_t bounds[2] = {1, 10};
    ASSERT_EQ(ZelRedim(basic, array, bounds, 1, 0), 0);
    EXPECT_EQ(VBX_ArrayBounds(array, 0), 0x000A0001);
    EXPECT_EQ(VBX_ArrayBounds(array, 1), 0);
    EXPECT_EQ(VBX_ArrayIndexCount(array), 1);
    ZelFreeDynArrayParameter(basic, array);
    EXPECT_EQ(TRDestroy(engine), 0);
}

namespace {

// Waits on a thread of its own for the dialog captioned so to show and acts on it as a
// user would. The limit only ends a watcher whose box never comes; under load a box can
// take long to show, and a watcher that gave up early would leave the test in the box's
// modal loop.
struct DialogUser {
    std::string caption;
    std::function<void(HWND)> act;
    HANDLE thread = nullptr;
    DialogUser(const char* title, std::function<void(HWND)> action) : caption(title), act(std::move(action)) {
        thread = CreateThread(nullptr, 0, [](void* self) -> DWORD {
            auto* user = static_cast<DialogUser*>(self);
            for (DWORD started = GetTickCount(); GetTickCount() - started < 60000;) {
                // A box is complete once it shows: its children and text exist by then.
                HWND box = FindWindowA("#32770", user->caption.c_str());
                if (box && IsWindowVisible(box)) {
                    user->act(box);
                    return 0;
                }
                Sleep(10);
            }
            return 1;
        }, this, 0, nullptr);
    }
    ~DialogUser() {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
};

std::string ItemText(HWND box, int item) {
    char buffer[300] = "";
    GetDlgItemTextA(box, item, buffer, sizeof buffer);
    return buffer;
}

// Presses OK on the message box captioned so and keeps its text.
struct MessageBoxWatcher : DialogUser {
    std::string text;
    explicit MessageBoxWatcher(const char* title)
        : DialogUser(title, [this](HWND box) {
              text = ItemText(box, 0xFFFF);
              PostMessageA(box, WM_COMMAND, IDOK, 0);
          }) {}
};

ZEL_VARIANT StringVariant(const char* text) {
    ZEL_VARIANT v{};
    v.type = 8;
    v.value.bstr = ZelPointerToEngineAddress(ZelAllocString(text));
    return v;
}

}  // namespace

TEST(ScriptMessageBox, TheMessageIsCaptionedWithAStringSecondArgumentOrTheEnginesTitle) {
    struct Case {
        ZEL_VARIANT message, second, third;
        const char* caption;
        const char* text;
    };
    ZEL_VARIANT number{}, style{};
    number.type = 2;
    number.value.i2 = 12;
    style.type = 2;
    Case cases[] = {
        {StringVariant("hello"), StringVariant("Title"), StringVariant("ignored"), "Title", "hello"},
        {number, style, ZEL_VARIANT{}, "KV Message", "12"},
    };
    for (Case& c : cases) {
        int pressed = 0;
        {
            MessageBoxWatcher watcher(c.caption);
            pressed = APIMsgBoxOptParam(&c.message, &c.second, &c.third);
            WaitForSingleObject(watcher.thread, INFINITE);
            EXPECT_EQ(watcher.text, c.text);
        }
        EXPECT_EQ(pressed, IDOK) << c.caption;
        ZelVariantClear(&c.message);
        ZelVariantClear(&c.second);
        ZelVariantClear(&c.third);
    }
}

namespace {

// Answers the InputBox captioned so: types the answer (or cancels) and keeps what the
// dialog showed and where.
struct InputBoxUser : DialogUser {
    std::string prompt, offered;
    RECT place{};
    InputBoxUser(const char* title, std::string typed, bool cancel)
        : DialogUser(title, [this, typed, cancel](HWND box) {
              prompt = ItemText(box, 1024);
              offered = ItemText(box, 1023);
              GetWindowRect(box, &place);
              SendDlgItemMessageA(box, 1023, WM_SETTEXT, 0, LPARAM(typed.c_str()));
              PostMessageA(box, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
          }) {}
};

}  // namespace

TEST_F(ScriptedForm, InputBoxInAClickProcedureAsksTheUserAndReturnsTheTypedText) {
    Script(button, "Click",
           "s = InputBox(\"Your name?\", \"Ask 1\", \"nobody\")\r\nPrint \"[\" & s & \"]\" & Str(VarType(s))\r\n"
           "s = InputBox(\"Again?\", \"Ask 2\", \"kept\")\r\nPrint \"[\" & s & \"]\" & Str(VarType(s))\r\n"
           "s = InputBox(12, \"Ask 3\")\r\nPrint \"[\" & s & \"]\" & Str(VarType(s))");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    InputBoxUser typed("Ask 1", "Ada", false), cancelled("Ask 2", "typed", true), number("Ask 3", "", false);
    Click(button);
    for (InputBoxUser* user : {&typed, &cancelled, &number}) WaitForSingleObject(user->thread, INFINITE);
    EXPECT_EQ(typed.prompt, "Your name?");
    EXPECT_EQ(typed.offered, "nobody");
    EXPECT_EQ(cancelled.offered, "kept");
    EXPECT_EQ(number.prompt, "12") << "a number is asked as its text";
    // A cancelled box answers an empty String (type 8), not Empty.
    EXPECT_EQ(shown, (std::vector<std::string>{"[Ada] 8", "[] 8", "[] 8"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptedForm, InputBoxIsPlacedAtIntegerOrLongPositionsAndCentredOtherwise) {
    Script(button, "Click", "x = InputBox(\"a\", \"Here\", \"\", 20, 16&)\r\nx = InputBox(\"b\", \"Centre\", \"\", 20.5, 16.5)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    RECT here{}, centre{};
    {
        InputBoxUser first("Here", "", false);
        InputBoxUser second("Centre", "", false);
        Click(button);
        WaitForSingleObject(first.thread, INFINITE);
        WaitForSingleObject(second.thread, INFINITE);
        here = first.place;
        centre = second.place;
    }
    EXPECT_EQ(here.left, 20);
    EXPECT_EQ(here.top, 16);
    int width = centre.right - centre.left, height = centre.bottom - centre.top;
    EXPECT_EQ(centre.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(centre.top, GetSystemMetrics(SM_CYSCREEN) / 3 - height / 3);
}

// Scripts reach the engine's procedures by ordinal: every number of the range is either
// the procedure meant for it or no export at all, never some other function.
TEST(ScriptOrdinals, EveryNumberOfTheScriptRangeIsItsProcedureOrNothing) {
    HMODULE kv = GetModuleHandleA("KV.dll");
    ASSERT_NE(kv, nullptr);
    const std::pair<int, const char*> pinned[] = {
        {10001, "ObjMemberGet"},          {10002, "meClassMemberGet"},        {10003, "APIGetInstanceData"},
        {10004, "APIPutInstanceData"},    {10009, "BindObject"},              {10010, "APIPropertySetHLSTRArray"},
        {10011, "APIPropertyGetHLSTRArray"}, {10012, "APIPropertySetHLSTR"},  {10013, "APIPropertyGetHLSTR"},
        {10015, "APIPropertyGetHSZArray"}, {10017, "APIPropertyGetHSZ"},      {10039, "APIClipboardTextGet"},
        {10045, "BASEMethodAdditem"},     {10046, "BASEMethodClear"},         {10047, "BASEMethodDrag"},
        {10048, "BASEMethodLinkSend"},    {10049, "BASEMethodMove"},          {10050, "BASEMethodRefresh"},
        {10051, "BASEMethodRemoveItem"},  {10052, "BASEMethodSetFocus"},      {10053, "BASEMethodZorder"},
        {10056, "APIMsgBox"},             {10057, "APIMsgBoxOptParam"},       {10059, "APIInputBoxOptParam"},
        {10060, "LoadFormByName"},
    };
    for (int ordinal = 10000; ordinal < 10100; ++ordinal) {
        FARPROC found = GetProcAddress(kv, MAKEINTRESOURCEA(ordinal));
        const char* meant = nullptr;
        for (const auto& p : pinned)
            if (p.first == ordinal) meant = p.second;
        if (!meant) {
            EXPECT_EQ(found, nullptr) << "ordinal " << ordinal << " is taken";
            continue;
        }
        FARPROC named = GetProcAddress(kv, meant);
        ASSERT_NE(named, nullptr) << meant;
        EXPECT_EQ(found, named) << "ordinal " << ordinal << " is not " << meant;
    }
}

// A module's classes leave the Basic engine with the module: scripts compiled later must
// not find a class whose control procedure is gone.
TEST_F(ScriptedForm, UnloadingAControlModuleDropsItsScriptClasses) {
    TRObjectSetFlags(instance, TRF_DECLAREOBJECTS, TRF_DECLAREOBJECTS);
    Script(button, "Click", "Print 1");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs());
    ZEL_INSTANCE basic = TRGetNativeMacroHandle(instance);
    ASSERT_NE(basic, nullptr);
    const std::string name = TRGetModel(instance, "KVTestButton")->scriptClassName;
    auto known = [&] { return (ZelGetClass(basic, name.c_str()) & 0xFFFF) != 15u; };
    EXPECT_TRUE(known()) << name;
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    TRDeleteForm(instance, form);
    form = 0;
    ASSERT_EQ(TRUnRegisterModelFile(instance, "TESTCTL.KVX"), 0);
    EXPECT_FALSE(known()) << name;
}

// The bridge's file requests 5 and 6 move bytes through the engine's file layer and
// answer the count moved, -1 for a file that is none.
TEST_F(ScriptedForm, FileRequestsOfTheBridgeReadAndWriteEngineFiles) {
    ASSERT_EQ(IDSGNGenerateCode(Record(form)), 0);
    void* macro = Record(form)->scriptModule;
    ASSERT_NE(macro, nullptr);
    std::string path = TempPath("bridge-requests.bin");
    TRFile* file = TRFileCreate(0, 0, path.c_str());
    ASSERT_FALSE(TRFileFailed(file));
    const char written[] = "twelve bytes";
    EXPECT_EQ(APIHostRequest(macro, 6, LPARAM(file), LPARAM(written), 12, 0), 12);
    EXPECT_EQ(TRFileSeek(file, 0, FILE_BEGIN), 0);
    char read[32] = "";
    EXPECT_EQ(APIHostRequest(macro, 5, LPARAM(file), LPARAM(read), 12, 0), 12);
    EXPECT_EQ(std::string(read, 12), written);
    EXPECT_EQ(APIHostRequest(macro, 5, LPARAM(file), LPARAM(read), 1, 0), -1) << "nothing is left to read";
    EXPECT_EQ(TRFileClose(file), 0);
    EXPECT_EQ(Bytes(ReadAll(path.c_str())).size(), 12u);
    EXPECT_EQ(APIHostRequest(macro, 5, 0, LPARAM(read), sizeof read, 0), -1);
    EXPECT_EQ(APIHostRequest(macro, 6, 0, LPARAM(written), 12, 0), -1);
    DeleteFileA(path.c_str());
}

// LoadFormByName, as a script reaches it by ordinal: the host loads the form, and the
// loaded form remembers the form whose script loaded it.
TEST_F(ScriptedForm, AFormLoadedByNameRemembersTheFormThatLoadedIt) {
    UINT second = NewForm();
    IObject* secondObject = Record(second)->objects[0];
    std::vector<std::string> asked;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id == 94) {
            asked.push_back(reinterpret_cast<const char*>(m.p1));
            if (asked.back() == "Second") *reinterpret_cast<IObject**>(m.p3) = secondObject;
        }
        return 0;
    };
    ZEL_INSTANCE basic = TRGetNativeMacroHandle(instance);
    const uint32_t types[] = {7, 9, 0x104};  // Variant result, the calling context, the name's text
    ZelRegisterDLLProcEx2(basic, 11, "LoadForm", 2, types, "kv.dll", 10060, nullptr);
    Declarations("Dim f As Object\r\nDim g As Object");
    Script(button, "Click",
           "Set f = LoadForm(\"Second\")\r\nIf Not f Is Nothing Then Print \"loaded\"\r\n"
           "Set g = LoadForm(\"Missing\")\r\nIf g Is Nothing Then Print \"none\"");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_EQ(asked, (std::vector<std::string>{"Second", "Missing"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"loaded", "none"}));
    EXPECT_EQ(Record(second)->loadedBy, Record(form));
    host.answer = nullptr;  // it refers to this test's locals
    TRDeleteForm(instance, second);
}

namespace {

// A host's script class for forms whose module variables live with the form's object:
// the engine hands the variables' block to the object and takes it back.
struct FormSheet {
    uint32_t block = 0;
    int puts = 0;
};
void SheetAddRef(FormSheet*) {}
void SheetDecRef(FormSheet*) {}
uint32_t SheetGetData(FormSheet* sheet, ZEL_CONTEXT) { return sheet->block; }
void SheetPutData(FormSheet* sheet, uint32_t block, ZEL_CONTEXT) {
    sheet->block = block;
    ++sheet->puts;
}

ZEL_METHOD_DESC ReservedMember(const char* name, void* address) {
    ZEL_METHOD_DESC member{};
    member.name = name;
    member.invokeKind = ZELINVOKE_FUNC;
    member.resultType = 5;
    member.binding = 2;
    member.convention = 27;  // the object alone
    member.address = address;
    return member;
}

}  // namespace

// Stopping a form unloads its module and frees the variables its object kept: the next
// run starts them afresh.
TEST_F(ScriptedForm, StoppingTheFormFreesTheModuleVariablesItsObjectKept) {
    ZEL_INSTANCE basic = TRGetNativeMacroHandle(instance);
    ZEL_METHOD_DESC members[] = {
        ReservedMember("_addRef", reinterpret_cast<void*>(&SheetAddRef)),
        ReservedMember("_decRef", reinterpret_cast<void*>(&SheetDecRef)),
        ReservedMember("_getInstanceData", reinterpret_cast<void*>(&SheetGetData)),
        ReservedMember("_putInstanceData", reinterpret_cast<void*>(&SheetPutData)),
    };
    uint16_t failed = 0;
    int16_t status = 0;
    uint32_t type = ZelRegisterClass(basic, "FormSheet", 1, 0, 0, nullptr, 4, members, nullptr, nullptr, 0, &failed,
                                     &status);
    ASSERT_EQ(status, 0);
    FormSheet sheet;
    std::string formName = IOBJGetName(Record(form)->objects[0]);
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id == 98) *reinterpret_cast<UINT_PTR*>(m.p1) = type;  // the module's class
        if (m.id == 97 && formName == reinterpret_cast<const char*>(m.p1)) {
            *reinterpret_cast<void**>(m.p2) = &sheet;
            *reinterpret_cast<UINT_PTR*>(m.p3) = type;
            return 0;
        }
        return m.id == 97 ? 1 : 0;
    };
    Declarations("Dim clicks As Integer");
    Script(button, "Click", "clicks = clicks + 1\r\nPrint Str(clicks)");
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(Runs()) << (Errors().empty() ? "" : Errors()[0]);
    Click(button);
    Click(button);
    EXPECT_NE(sheet.block, 0u);
    EXPECT_EQ(sheet.puts, 1);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(sheet.block, 0u) << "the variables went with the module";
    EXPECT_EQ(sheet.puts, 2);
    ASSERT_EQ(Run(), 0);
    Click(button);
    EXPECT_EQ(shown, (std::vector<std::string>{" 1", " 2", " 1"}));
    TRFormAttrSet(instance, form, 3, 2);
    host.answer = nullptr;  // it refers to this test's locals
}
