// A form's Basic procedures as methods of its component: published after the form's
// seven own methods when it runs, called through Invoke on a Basic thread of their own,
// and stopped by a halt request that the environment hands to whoever asks for a halt.
#include "FormTestSupport.h"
#include "kv/ArrayInfo.h"
#include "kv/HaltRequest.h"
#include "kv/KvValue.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"

namespace {
constexpr const char* kScript =
    "Function Twice(n As Integer) As Integer\r\n"
    "    Twice = n * 2\r\n"
    "End Function\r\n"
    "Sub Greet(who As String)\r\n"
    "    who = \"Hello \" & who\r\n"
    "End Sub\r\n"
    "Sub Takes(values() As Integer)\r\n"
    "End Sub\r\n"
    "Sub Spin()\r\n"
    "    Do\r\n"
    "        DoEvents\r\n"
    "    Loop\r\n"
    "End Sub\r\n";

struct ScriptBridge : FormEnvironmentTest {
    Form* form = nullptr;
    CompDesc* description = nullptr;
    UINT engine = 0, handle = 0;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        form = OpenForm(description, &engine, &handle);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(IOBJSetScript(TRGetFormControl(engine, handle), "Common", kScript, FALSE), 0);
        ASSERT_EQ(Manager()->RunForm(form), 0);
        LPARAM mode = 0;
        ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
        ASSERT_NE(mode, 2) << "the form with its script must run";
    }
    void TearDown() override {
        if (form) Manager()->EndRun();
        FormEnvironmentTest::TearDown();
    }
    FormManager* Manager() {
        LPARAM value = 0;
        TRAttrGet(engine, 112, &value);
        return reinterpret_cast<FormManager*>(value);
    }
    int16_t MethodIndex(const char* name) {
        int16_t index = -1;
        description->IndexOfMethod(name, &index);
        return index;
    }
    Method* MethodNamed(const char* name) {
        KvComponent* member = nullptr;
        if (description->GetMethodByName(name, &member, 0) != 0) return nullptr;
        return Hold(static_cast<Method*>(member));
    }
    const TypeDesc* ParameterType(Method* method, int16_t index, std::string* name = nullptr) {
        KvComponent* parameter = nullptr;
        if (method->GetParameter(index, &parameter) != 0) return nullptr;
        const TypeDesc* type = nullptr;
        static_cast<Parameter*>(parameter)->GetType(&type);
        const char* text = nullptr;
        parameter->GetName(&text, 0);
        if (name) *name = text ? text : "";
        parameter->Release();
        return type;
    }
    int16_t Registered() {
        int16_t count = -1;
        KvComponent* last = nullptr;
        environment.cache->GetLastRegistered(&count, &last);
        if (last) last->Release();
        return count;
    }
};

// Timers that act inside a running procedure's DoEvents, as the environment's user would.
ScriptBridge* g_test = nullptr;
std::vector<int16_t> g_seen;        // registered requests, as each timer saw them
int16_t g_innerStatus = 99;

void CALLBACK HaltFromTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_seen.push_back(g_test->Registered());
    int16_t count = 0;
    KvComponent* last = nullptr;
    if (g_test->environment.cache->GetLastRegistered(&count, &last) != 0 || !last) return;
    static_cast<HaltRequest*>(last)->Halt();
    last->Release();
}

std::vector<int16_t> g_endRuns;

void CALLBACK EndRunFromTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_endRuns.push_back(g_test->Manager()->EndRun());
    HaltFromTimer(nullptr, 0, 0, 0);
}

void CALLBACK CallInnerFromTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_seen.push_back(g_test->Registered());
    SetTimer(nullptr, 0, 20, HaltFromTimer);
    KvPtrList none;
    g_innerStatus = g_test->form->Invoke(g_test->MethodIndex("Spin"), 0, &none, nullptr);
    g_seen.push_back(g_test->Registered());
}
}  // namespace

TEST_F(ScriptBridge, ProceduresArePublishedAfterTheFormsOwnMethods) {
    int16_t count = 0;
    description->GetMethodCount(&count);
    EXPECT_GE(MethodIndex("Twice"), FormFirstScriptMethod);
    Method* twice = MethodNamed("Twice");
    ASSERT_NE(twice, nullptr);
    std::string name;
    const TypeDesc* type = ParameterType(twice, 0, &name);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(type->kind, KvKindScalar);
    EXPECT_EQ(type->value, KvTypeShort);
    const TypeDesc* result = nullptr;
    twice->GetReturnType(&result);
    EXPECT_EQ(result->value, KvTypeShort);
    int16_t flagged = 0;
    twice->TestFlag(0x4000, &flagged);
    EXPECT_EQ(flagged, 1);
    type = ParameterType(MethodNamed("Greet"), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->value, KvTypeString);

    // A second enumeration replaces the script methods, it does not add to them.
    ASSERT_EQ(Manager()->EndRun(), 0);
    ASSERT_EQ(Manager()->RunForm(form), 0);
    int16_t again = 0;
    description->GetMethodCount(&again);
    EXPECT_EQ(again, count);
}

TEST_F(ScriptBridge, AnArrayParameterIsPublishedWithItsShape) {
    const TypeDesc* type = ParameterType(MethodNamed("Takes"), 0);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->kind, KvKindLocalComponent);
    auto* shape = reinterpret_cast<CompDesc*>(type->value);
    ASSERT_NE(shape, nullptr);
    const char* classText = nullptr;
    shape->GetClassText(&classText);
    EXPECT_STREQ(classText, "Array");
    EXPECT_EQ(Number(shape, "basetype"), 0);
    EXPECT_EQ(Number(shape, "nDims"), 0);
    ArrayInfo read(environment.cache);
    ASSERT_EQ(read.ReadFromDesc(shape), 0);
    EXPECT_EQ(read.elementType, KvTypeShort);
    EXPECT_EQ(read.dimensionCount, 0);
    // What the reader took back writes the same description again.
    KvObject* copy = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("CompDesc", &copy), 0);
    auto* rewritten = Hold(static_cast<CompDesc*>(copy));
    ASSERT_EQ(read.WriteToDesc(rewritten), 0);
    int16_t before = 0, after = 0;
    shape->GetAttributeCount(&before);
    rewritten->GetAttributeCount(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Number(rewritten, "fixed") != -99999, Number(shape, "fixed") != -99999);
}

TEST_F(ScriptBridge, AProcedureRunsThroughInvokeWithItsArgumentsAndResult) {
    int16_t n = 21, twice = 0;
    KvPtrList arguments;
    arguments.Add(&n);
    ASSERT_EQ(form->Invoke(MethodIndex("Twice"), 0, &arguments, &twice), 0);
    EXPECT_EQ(twice, 42);

    KvObject* text = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("String", &text), 0);
    auto* who = Hold(static_cast<KvStringBase*>(text));
    who->SetText("World");
    KvPtrList byReference;
    byReference.Add(who);
    byReference.Add(&n);   // one more than the procedure takes: ignored
    ASSERT_EQ(form->Invoke(MethodIndex("Greet"), 0, &byReference, nullptr), 0);
    char* greeting = nullptr;
    who->GetText(&greeting);
    EXPECT_STREQ(greeting, "Hello World");

    KvPtrList none;
    EXPECT_EQ(form->Invoke(MethodIndex("Twice"), 0, &none, &twice), -1);   // too few arguments
    EXPECT_EQ(Registered(), 0);
}

TEST_F(ScriptBridge, AHaltStopsARunningProcedureAndTheFormStaysUsable) {
    g_test = this;
    g_seen.clear();
    SetTimer(nullptr, 0, 20, HaltFromTimer);
    KvPtrList none;
    EXPECT_EQ(form->Invoke(MethodIndex("Spin"), 0, &none, nullptr), -1);
    EXPECT_EQ(g_seen, std::vector<int16_t>{1});   // the running call was registered
    EXPECT_EQ(Registered(), 0);
    uint16_t errors = 0;
    TRFormGetMacroErrorCount(engine, handle, &errors);
    EXPECT_EQ(errors, 0) << "a halt is not a run-time error";

    int16_t n = 5, twice = 0;
    KvPtrList arguments;
    arguments.Add(&n);
    EXPECT_EQ(form->Invoke(MethodIndex("Twice"), 0, &arguments, &twice), 0);
    EXPECT_EQ(twice, 10);
    g_test = nullptr;
}

TEST_F(ScriptBridge, NestedCallsAreHaltedInnermostFirstAndTheHaltTravelsOutward) {
    g_test = this;
    g_seen.clear();
    g_innerStatus = 99;
    SetTimer(nullptr, 0, 20, CallInnerFromTimer);
    KvPtrList none;
    EXPECT_EQ(form->Invoke(MethodIndex("Spin"), 0, &none, nullptr), -1);
    EXPECT_EQ(g_innerStatus, -1);
    // Outer running; both running when the halt came; the outer still registered after
    // the inner returned.
    EXPECT_EQ(g_seen, (std::vector<int16_t>{1, 2, 1}));
    EXPECT_EQ(Registered(), 0);
    g_test = nullptr;
}

TEST_F(ScriptBridge, ACallOutsideARunIsRefused) {
    ASSERT_EQ(Manager()->EndRun(), 0);
    int16_t n = 1, twice = 0;
    KvPtrList arguments;
    arguments.Add(&n);
    EXPECT_EQ(form->Invoke(MethodIndex("Twice"), 0, &arguments, &twice), 0);   // design: nothing is called
    EXPECT_EQ(twice, 0);
}

TEST_F(ScriptBridge, AStopRefusedWhileAProcedureRunsCanBeRetried) {
    g_test = this;
    g_seen.clear();
    g_endRuns.clear();
    SetTimer(nullptr, 0, 20, EndRunFromTimer);
    KvPtrList none;
    EXPECT_EQ(form->Invoke(MethodIndex("Spin"), 0, &none, nullptr), -1);
    EXPECT_EQ(g_endRuns, std::vector<int16_t>{-1});   // the form would not leave its running procedure
    EXPECT_EQ(Manager()->EndRun(), 0);                 // the same request once it has returned
    LPARAM mode = 0;
    ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
    EXPECT_EQ(mode, 2);
    g_test = nullptr;
}
