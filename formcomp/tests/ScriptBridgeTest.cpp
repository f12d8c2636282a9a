// A form's Basic procedures as methods of its component: the form is built with its
// script, saved with its source and opened again running, as a viewer runs a project's
// form; its procedures are then called through Invoke with component values, halted
// while they run, and the run's stop is refused while one of them runs.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include "BoxPresser.h"
#include "FormTestSupport.h"
#include "kv/ArrayValue.h"
#include "kv/HaltRequest.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Variant.h"
#include "ScriptHaltRequest.h"
#include "ScriptTypes.h"

namespace {

// The module's general procedures, kept in the form object's "Common" script.
constexpr const char* kProcedures =
    "Function Twice (n As Integer) As Integer\r\n"
    "    Twice = n * 2\r\n"
    "    n = n + 1\r\n"
    "End Function\r\n"
    "\r\n"
    "Function Sum (a As Long, b As Long) As Long\r\n"
    "    Sum = a + b\r\n"
    "    b = 0\r\n"
    "End Function\r\n"
    "\r\n"
    "Function Half (x As Double) As Double\r\n"
    "    Half = x / 2\r\n"
    "End Function\r\n"
    "\r\n"
    "Function Greet (who As String) As String\r\n"
    "    Greet = \"Hello \" + who\r\n"
    "    who = UCase$(who)\r\n"
    "End Function\r\n"
    "\r\n"
    "Function Echo (v As Variant) As Variant\r\n"
    "    Echo = v\r\n"
    "    v = \"was \" + v\r\n"
    "End Function\r\n"
    "\r\n"
    "Function Total (values() As Long) As Long\r\n"
    "    Dim i As Integer\r\n"
    "    For i = LBound(values) To UBound(values)\r\n"
    "        Total = Total + values(i)\r\n"
    "        values(i) = -values(i)\r\n"
    "    Next i\r\n"
    "End Function\r\n"
    "\r\n"
    "Sub Grow (grid() As Integer)\r\n"
    "    ReDim Preserve grid(LBound(grid, 1) To UBound(grid, 1), LBound(grid, 2) To UBound(grid, 2) + 2)\r\n"
    "    grid(UBound(grid, 1), UBound(grid, 2)) = 99\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Fill (values() As Long)\r\n"
    "    ReDim values(1 To 3)\r\n"
    "    values(3) = 7\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Reshape (grid() As Integer)\r\n"
    "    ReDim grid(0 To 5, 0 To 1)\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Mixed (items() As Variant, n As Integer)\r\n"
    "    n = 1\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Fails (who As String)\r\n"
    "    Dim d As Integer\r\n"
    "    who = \"changed\"\r\n"
    "    d = 1 / d\r\n"
    "End Sub\r\n"
    "\r\n"
    "Sub Spin ()\r\n"
    "    Do\r\n"
    "        DoEvents\r\n"
    "    Loop\r\n"
    "End Sub\r\n";

// A halt request of the test's own, registered outside a procedure call: it records the
// halts that travel outward to it.
class RecordingHalt : public HaltRequest {
public:
    KvStatus Halt() override {
        ++halts;
        return KvOk;
    }
    int halts = 0;
};

// Runs a step from the message loop of a running procedure (its DoEvents): a one-shot
// timer, so a nested loop inside the step does not run it again.
class LoopStep {
public:
    explicit LoopStep(std::function<void()> step) : step_(std::move(step)) {
        id_ = SetTimer(nullptr, 0, 10, &LoopStep::Fire);
        Armed()[id_] = this;
    }
    ~LoopStep() {
        if (!id_) return;
        KillTimer(nullptr, id_);
        Armed().erase(id_);
    }
    bool Ran() const { return ran_; }

private:
    static std::map<UINT_PTR, LoopStep*>& Armed() {
        static std::map<UINT_PTR, LoopStep*> armed;
        return armed;
    }
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        auto found = Armed().find(id);
        if (found == Armed().end()) return;
        LoopStep* step = found->second;
        Armed().erase(found);
        step->id_ = 0;
        step->ran_ = true;
        step->step_();
    }
    std::function<void()> step_;
    UINT_PTR id_ = 0;
    bool ran_ = false;
};

// The base controls, and the value components an array argument crosses through.
std::vector<std::string> BridgeLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.insert(libraries.end(), {"KVCNTRL.KVX", "kvzelvar.dll", "kvolevar.dll"});
    return libraries;
}

struct ScriptBridge : FormEnvironmentTest {
    ScriptBridge() : FormEnvironmentTest(BridgeLibraries()) {}
    HWND host = nullptr;
    Instance* instance = nullptr;
    Form* form = nullptr;
    CompDesc* description = nullptr;
    UINT engine = 0, handle = 0;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        ASSERT_NE(description, nullptr);
        BuildForm(description, {{{"KVPushButton", "button1", "Go"}},
                                {},
                                {{"button1", "Click", "\r\n    Dim k As Integer\r\n    k = Twice(3)\r\n"},
                                 {"", "Common", kProcedures}}});
        ASSERT_FALSE(HasFatalFailure());
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host, nullptr);
        // The form runs from its stored file, as a viewer opens it: a form whose scripts
        // were just edited in place would run, the first time, the module compiled
        // before the edit.
        instance = NewInstance(description);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
        ASSERT_EQ(instance->SetParentWindow(host), 0);   // runs in place
        form = FormOf(instance);
        ASSERT_NE(form, nullptr);
        EngineHandles(form, &engine, &handle);
        LPARAM mode = 0;
        ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
        ASSERT_EQ(mode, 43) << "the form runs";
    }
    void TearDown() override {
        if (instance) instance->Deactivate();
        FormEnvironmentTest::TearDown();
        if (host) DestroyWindow(host);
    }

    FormManager* Manager() {
        LPARAM value = 0;
        TRAttrGet(engine, 112, &value);
        return reinterpret_cast<FormManager*>(value);
    }
    ProjectCache* Environment() { return environment.cache; }
    // The last registered halt request, with a reference; null when none is.
    HaltRequest* LastRegistered() {
        int16_t count = 0;
        KvComponent* last = nullptr;
        if (Environment()->GetLastRegistered(&count, &last) != 0) return nullptr;
        return static_cast<HaltRequest*>(last);
    }
    void HaltInnermost() {
        HaltRequest* last = LastRegistered();
        ASSERT_NE(last, nullptr);
        last->Halt();
        last->Release();
    }
    int16_t MethodIndex(const char* name) {
        int16_t index = -1;
        description->IndexOfMethod(name, &index);
        return index;
    }
    KvStatus Call(const char* procedure, std::vector<void*> arguments, void* result) {
        KvPtrList list;
        for (void* argument : arguments) list.Add(argument);
        return form->Invoke(MethodIndex(procedure), 0, &list, result);
    }
    StringValue* NewText(const char* text) {
        KvObject* object = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("String", &object), 0);
        auto* value = Hold(static_cast<StringValue*>(object));
        if (value) value->SetText(text);
        return value;
    }
    static std::string TextOf(StringValue* value) {
        char* text = nullptr;
        value->GetText(&text);
        return text ? text : "";
    }
    // An Instance whose implementation is a component of the class, as a script or
    // host hands a variant or an array to a component.
    Instance* NewValueInstance(const char* className) {
        KvObject* made = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("CompDesc", &made), 0);
        auto* valueDescription = Hold(static_cast<CompDesc*>(made));
        valueDescription->SetName("value", 0);
        valueDescription->SetClassText(className);
        return NewInstance(valueDescription);
    }
    // An Instance of an array class with elements of the type and the bounds given per
    // dimension (lower, upper, ...), its elements numbered 1, 2, ... in linear order.
    Instance* NewArray(int32_t elementType, std::vector<int32_t> bounds, const char* className = "Array") {
        Instance* value = NewValueInstance(className);
        auto* array = ImplementationOf<KvArrayBase>(value);
        if (!array) return nullptr;
        const TypeDesc type{KvKindScalar, elementType};
        uint16_t dims = uint16_t(bounds.size() / 2);
        if (std::string(className) == "Array") {
            EXPECT_EQ(static_cast<ArrayValue*>(array)->Initialize(dims, &type), 0);   // its shape's description
        } else {
            EXPECT_EQ(array->SetElementType(&type), 0);
            EXPECT_EQ(array->SetDimensionCount(dims), 0);
        }
        for (uint16_t dim = 1; dim <= dims; ++dim)
            EXPECT_EQ(array->SetBounds(dim, bounds[2 * (dim - 1)], bounds[2 * (dim - 1) + 1]), 0);
        if (dims > 0) {
            EXPECT_EQ(array->Allocate(), 0);
        }
        std::vector<int32_t> subscripts(dims);
        for (int64_t i = 0; i < array->ElementCount(); ++i) {
            array->SubscriptsOf(i, subscripts.data());
            const int32_t number = int32_t(i + 1);
            const int16_t shortNumber = int16_t(number);
            const double realNumber = number;
            const void* cell = elementType == KvTypeLong ? static_cast<const void*>(&number)
                               : elementType == KvTypeDouble ? static_cast<const void*>(&realNumber)
                                                             : static_cast<const void*>(&shortNumber);
            EXPECT_EQ(array->PutElement(dims, subscripts.data(), cell), 0);
        }
        return value;
    }
    // The array's bounds, dimension by dimension, and its elements in linear order.
    static std::vector<int32_t> Bounds(Instance* value) {
        auto* array = ImplementationOf<KvArrayBase>(value);
        std::vector<int32_t> bounds;
        for (uint16_t dim = 1; dim <= uint16_t(array->GetDimensionCount()); ++dim) {
            int32_t lower = -999, upper = -999;
            array->GetLBound(dim, &lower);
            array->GetUBound(dim, &upper);
            bounds.insert(bounds.end(), {lower, upper});
        }
        return bounds;
    }
    // Each element's bytes, whatever its type.
    static std::vector<uint64_t> RawElements(Instance* value) {
        auto* array = ImplementationOf<KvArrayBase>(value);
        std::vector<uint64_t> elements;
        std::vector<int32_t> subscripts(array->GetDimensionCount());
        for (int64_t i = 0; i < array->ElementCount(); ++i) {
            uint64_t cell = 0;
            array->SubscriptsOf(i, subscripts.data());
            array->GetElement(uint16_t(subscripts.size()), subscripts.data(), &cell);
            elements.push_back(cell);
        }
        return elements;
    }
    template <class Cell> static std::vector<int32_t> Elements(Instance* value) {
        auto* array = ImplementationOf<KvArrayBase>(value);
        std::vector<int32_t> elements;
        std::vector<int32_t> subscripts(array->GetDimensionCount());
        for (int64_t i = 0; i < array->ElementCount(); ++i) {
            Cell cell{};
            array->SubscriptsOf(i, subscripts.data());
            array->GetElement(uint16_t(subscripts.size()), subscripts.data(), &cell);
            elements.push_back(int32_t(cell));
        }
        return elements;
    }
    template <class T> static T* ImplementationOf(Instance* value) {
        KvComponent* implementation = nullptr;
        if (!value || value->GetImplementation(&implementation) != 0 || !implementation) return nullptr;
        implementation->Release();
        return static_cast<T*>(implementation);
    }
};

}  // namespace

// A viewer opens the form (tried and back in design) and then shows it running: its
// scripts are compiled once for both, and a stop and a new run with nothing changed load
// the same module again. Form attribute 57 read counts the compiles.
TEST_F(ScriptBridge, OpeningAndShowingTheFormCompilesItsScriptsOnce) {
    LPARAM compiles = 0;
    ASSERT_EQ(TRFormAttrGet(engine, handle, 57, &compiles), 0);
    EXPECT_EQ(compiles, 1);

    Form* running = FormOf(instance);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->StopRun(0), 0);
    ASSERT_EQ(running->Run(1, host), 0);
    ASSERT_EQ(TRFormAttrGet(engine, handle, 57, &compiles), 0);
    EXPECT_EQ(compiles, 1);
    int16_t n = 4, twice = 0;
    EXPECT_EQ(Call("Twice", {&n}, &twice), 0);
    EXPECT_EQ(twice, 8);
}

// Entering the run published the script's procedures behind the seven built-in methods,
// with their parameters and result types.
TEST_F(ScriptBridge, TheRunPublishesTheScriptsProceduresAsMethods) {
    int16_t count = 0;
    ASSERT_EQ(description->GetMethodCount(&count), 0);
    std::vector<std::string> names;
    for (int16_t i = FormFirstScriptMethod; i < count; ++i) {
        KvComponent* member = nullptr;
        ASSERT_EQ(description->GetMethod(i, &member, 0), 0);
        const char* name = nullptr;
        member->GetName(&name, 0);
        names.push_back(name ? name : "");
        member->Release();
    }
    std::string listed;
    for (const std::string& name : names) listed += name + " ";
    for (const char* expected : {"Twice", "Sum", "Half", "Greet", "Echo", "Total", "Grow", "Spin", "button1_Click"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " in " << listed;

    KvComponent* member = nullptr;
    ASSERT_EQ(description->GetMethod(MethodIndex("Sum"), &member, 0), 0);
    auto* sum = static_cast<Method*>(member);
    const TypeDesc* type = nullptr;
    ASSERT_EQ(sum->GetReturnType(&type), 0);
    EXPECT_EQ(type->kind, KvKindScalar);
    EXPECT_EQ(type->value, KvTypeLong);
    KvComponent* parameter = nullptr;
    ASSERT_EQ(sum->GetParameter(1, &parameter), 0);
    const char* parameterName = nullptr;
    parameter->GetName(&parameterName, 0);
    EXPECT_STREQ(parameterName, "b");
    parameter->Release();
    EXPECT_NE(sum->GetParameter(2, &parameter), 0);
    member->Release();

    // An array parameter is a local component described by its shape.
    ASSERT_EQ(description->GetMethod(MethodIndex("Grow"), &member, 0), 0);
    ASSERT_EQ(static_cast<Method*>(member)->GetParameter(0, &parameter), 0);
    const TypeDesc* arrayType = nullptr;
    ASSERT_EQ(static_cast<Parameter*>(parameter)->GetType(&arrayType), 0);
    ASSERT_EQ(arrayType->kind, KvKindLocalComponent);
    auto* shape = reinterpret_cast<CompDesc*>(arrayType->value);
    ASSERT_NE(shape, nullptr);
    const char* classText = nullptr;
    shape->GetClassText(&classText);
    EXPECT_STREQ(classText, "Array");
    EXPECT_EQ(Number(shape, "basetype"), KvTypeShort);
    EXPECT_EQ(Number(shape, "nDims"), 0);
    KvComponent* mark = nullptr;
    const bool marked = shape->GetAttributeByName("fixed", &mark, 0) == 0 ||
                        shape->GetAttributeByName("dynamic", &mark, 0) == 0;
    EXPECT_TRUE(marked);
    if (mark) mark->Release();
    parameter->Release();
    member->Release();

    // A second enumeration replaces the script methods instead of adding to them.
    ASSERT_EQ(form->Invoke(MethodIndex("Twice"), 0, nullptr, nullptr), -1);   // too few arguments
    int16_t again = 0;
    ASSERT_EQ(Manager()->EndRun(), 0);
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    description->GetMethodCount(&again);
    EXPECT_EQ(again, count);
}

// The engine marks an array type with 0x4000, 0x400 or both: each is an array parameter,
// fixed only with 0x4000 alone; the element type is what is left.
TEST_F(ScriptBridge, EitherArrayMarkMakesAnArrayParameter) {
    KvFactory* factory = nullptr;
    ASSERT_EQ(Environment()->GetFactory("Form", &factory), 0);
    struct Case {
        uint32_t type;
        const char* mark;
    } cases[] = {{0x4080, "fixed"}, {0x4480, "dynamic"}, {0x0480, "dynamic"}, {0x0481, "dynamic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TypeDesc type{};
        ASSERT_EQ(formcomp::ScriptTypeToTypeDesc(c.type, factory, &type), 0);
        ASSERT_EQ(type.kind, KvKindLocalComponent);
        auto* shape = reinterpret_cast<CompDesc*>(type.value);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(Number(shape, "basetype"), (c.type & 0xFF) == 0x80 ? KvTypeShort : KvTypeLong);
        KvComponent* mark = nullptr;
        EXPECT_EQ(shape->GetAttributeByName(c.mark, &mark, 0), 0);
        if (mark) mark->Release();
        formcomp::FreeScriptTypeDesc(&type);
    }
    TypeDesc scalar{};
    ASSERT_EQ(formcomp::ScriptTypeToTypeDesc(0x80, factory, &scalar), 0);
    EXPECT_EQ(scalar.kind, KvKindScalar);
    EXPECT_EQ(scalar.value, KvTypeShort);
}

// Each argument kind reaches the procedure and what it assigns comes back: scalars
// through the caller's own storage, texts and variants copied back into their components.
TEST_F(ScriptBridge, CallsPassArgumentsAndTakeBackResultsAndByReferenceValues) {
    int16_t n = 21, twice = 0;
    EXPECT_EQ(Call("Twice", {&n}, &twice), 0);
    EXPECT_EQ(twice, 42);
    EXPECT_EQ(n, 22);

    int32_t a = 100000, b = 23456, sum = 0;
    EXPECT_EQ(Call("Sum", {&a, &b}, &sum), 0);
    EXPECT_EQ(sum, 123456);
    EXPECT_EQ(b, 0);

    double x = 5.0, half = 0;
    EXPECT_EQ(Call("Half", {&x}, &half), 0);
    EXPECT_DOUBLE_EQ(half, 2.5);

    StringValue* who = NewText("world");
    StringValue* greeting = NewText("");
    EXPECT_EQ(Call("Greet", {who}, greeting), 0);
    EXPECT_EQ(TextOf(greeting), "Hello world");
    EXPECT_EQ(TextOf(who), "WORLD");

    Instance* given = NewValueInstance("Variant");
    Instance* echoed = NewValueInstance("Variant");
    ASSERT_NE(given, nullptr);
    ASSERT_NE(echoed, nullptr);
    const TypeDesc text{KvKindScalar, KvTypeString};
    ASSERT_EQ(ImplementationOf<Variant>(given)->SetValue(&text, "red"), 0);
    EXPECT_EQ(Call("Echo", {given}, echoed), 0);
    for (auto [value, expected] : {std::pair{echoed, "red"}, std::pair{given, "was red"}}) {
        TypeDesc* type = nullptr;
        void* address = nullptr;
        ASSERT_EQ(ImplementationOf<Variant>(value)->GetValue(&type, &address), 0);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->value, KvTypeString);
        EXPECT_STREQ(static_cast<const char*>(address), expected);
    }

    // More arguments than parameters: the extra one is neither passed nor touched.
    int16_t extra = 7;
    n = 1;
    EXPECT_EQ(Call("Twice", {&n, &extra}, &twice), 0);
    EXPECT_EQ(twice, 2);
    EXPECT_EQ(extra, 7);
}

// An array component crosses as a Basic array of the procedure's own: its elements and
// bounds go in, and what the procedure assigned or redimensioned comes back.
TEST_F(ScriptBridge, ArrayArgumentsGoInAndComeBackChanged) {
    for (const char* className : {"Array", "OleArray"}) {
        SCOPED_TRACE(className);
        Instance* values = NewArray(KvTypeLong, {2, 5}, className);
        ASSERT_NE(values, nullptr);
        int32_t total = 0;
        EXPECT_EQ(Call("Total", {values}, &total), 0);
        EXPECT_EQ(total, 1 + 2 + 3 + 4);
        EXPECT_EQ(Bounds(values), (std::vector<int32_t>{2, 5}));
        EXPECT_EQ(Elements<int32_t>(values), (std::vector<int32_t>{-1, -2, -3, -4}));
    }

    // An array without elements crosses empty and takes what the procedure gave it.
    for (const char* className : {"Array", "OleArray"}) {
        SCOPED_TRACE(className);
        Instance* empty = NewArray(KvTypeLong, {}, className);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(Call("Fill", {empty}, nullptr), 0);
        EXPECT_EQ(Bounds(empty), (std::vector<int32_t>{1, 3}));
        EXPECT_EQ(Elements<int32_t>(empty), (std::vector<int32_t>{0, 0, 7}));
    }

    // The last dimension takes the procedure's new bounds; the first keeps its own.
    Instance* grid = NewArray(KvTypeShort, {1, 2, 0, 1});
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Call("Grow", {grid}, nullptr), 0);
    EXPECT_EQ(Bounds(grid), (std::vector<int32_t>{1, 2, 0, 3}));
    EXPECT_EQ(Elements<int16_t>(grid), (std::vector<int32_t>{1, 2, 3, 4, 0, 0, 0, 99}));
}

// Shapes that cannot cross are refused and leave the caller's array as it was: elements
// of another type than the parameter's, bounds beyond a Basic array's, and a procedure
// that changed more than the last dimension.
TEST_F(ScriptBridge, ArraysOfAnotherTypeOrShapeAreRefusedAndKeptAsTheyWere) {
    struct Case {
        const char* what;
        const char* procedure;
        int32_t elementType;
        std::vector<int32_t> bounds;
    };
    const Case cases[] = {
        {"Double elements for a Long parameter", "Total", KvTypeDouble, {0, 2}},
        {"Integer elements for a Long parameter", "Total", KvTypeShort, {0, 2}},
        {"an upper bound beyond 16 bits", "Total", KvTypeLong, {40000, 40002}},
        {"outer dimension redimensioned", "Reshape", KvTypeShort, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance* value = NewArray(c.elementType, c.bounds);
        ASSERT_NE(value, nullptr);
        const std::vector<uint64_t> before = RawElements(value);
        int32_t total = -7;
        EXPECT_EQ(Call(c.procedure, {value}, &total), -1);
        EXPECT_EQ(Bounds(value), c.bounds);
        EXPECT_EQ(RawElements(value), before);
        if (c.procedure == std::string("Total")) {
            EXPECT_EQ(total, -7) << "not called";
        }
    }
    // An Instance without an array cannot stand for one.
    Instance* notAnArray = NewValueInstance("Variant");
    int32_t total = -7;
    EXPECT_EQ(Call("Total", {notAnArray}, &total), -1);
    EXPECT_EQ(total, -7);
}

// Refused calls: too few arguments, a method the script has no procedure for, a
// scalar result without a holder, and any call once the form is back in design.
TEST_F(ScriptBridge, RefusedCallsRunNothing) {
    int16_t n = 5, twice = -1;
    EXPECT_EQ(Call("Sum", {&n}, &twice), -1);
    EXPECT_EQ(Call("Twice", {&n}, nullptr), -1) << "the engine would write the result through nothing";
    EXPECT_EQ(n, 5);

    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Method", &made), 0);
    made->SetName("NotInTheScript", 0);
    ASSERT_EQ(description->AddMethod(static_cast<KvComponent*>(made)), 0);
    made->Release();
    EXPECT_EQ(Call("NotInTheScript", {}, nullptr), -1);
    // A parameter that could not be published (an array of variants) leaves the method's
    // parameters out of line with the procedure's: nothing is passed at all.
    EXPECT_EQ(Call("Mixed", {&n, &n}, nullptr), -1);
    EXPECT_EQ(form->Invoke(999, 0, nullptr, nullptr), -1);

    ASSERT_EQ(Manager()->EndRun(), 0);
    EXPECT_EQ(Call("Twice", {&n}, &twice), 0) << "design: nothing is called";
    EXPECT_EQ(twice, -1);
    EXPECT_EQ(n, 5);
}

// A procedure that fails at run time: the call fails, the viewer's user is told, the
// form's error list holds the error, and by-reference values keep what it assigned.
TEST_F(ScriptBridge, AProcedureFailingAtRunTimeIsReportedAndListed) {
    auto ErrorCount = [&] {
        int count = 0;
        uint16_t number = 0;
        char text[256];
        while (TRFormGetMacroErrorInfo(engine, handle, count, &number, text, sizeof text) == 0) ++count;
        return count;
    };
    const int before = ErrorCount();
    BoxPresser presser(IDOK);
    StringValue* who = NewText("given");
    EXPECT_EQ(Call("Fails", {who}, nullptr), -1);
    EXPECT_EQ(TextOf(who), "changed") << "what the procedure assigned before failing stays";
    EXPECT_TRUE(presser.seen.shown);
    EXPECT_EQ(presser.seen.caption, "Form Run Error!");
    EXPECT_NE(presser.seen.text.find("Main"), std::string::npos) << presser.seen.text;
    ASSERT_EQ(ErrorCount(), before + 1);
    uint16_t number = 0;
    char text[256] = "";
    ASSERT_EQ(TRFormGetMacroErrorInfo(engine, handle, before, &number, text, sizeof text), 0);
    EXPECT_STRNE(text, "");
}

// A halt reaches the innermost running procedure through the registered requests; the
// stopped call fails, and the halt travels outward to the request registered before it.
TEST_F(ScriptBridge, AHaltStopsTheRunningProcedureAndTravelsOutward) {
    auto* outer = new RecordingHalt;
    outer->AddRef();
    Environment()->RegisterObject(1, outer);

    KvStatus second = 0;
    LoopStep halt([&] {
        HaltRequest* running = LastRegistered();
        ASSERT_NE(running, nullptr);
        EXPECT_NE(running, outer) << "the running procedure registered its own request";
        running->Halt();
        second = running->Halt();
        running->Release();
    });
    EXPECT_EQ(Call("Spin", {}, nullptr), -1);
    EXPECT_TRUE(halt.Ran());
    EXPECT_EQ(second, -1) << "a request halts once";
    EXPECT_EQ(outer->halts, 1);

    // The procedure's request left with it: the test's is the last again, and a call
    // that was not halted passes nothing on.
    HaltRequest* last = LastRegistered();
    EXPECT_EQ(last, outer);
    if (last) last->Release();
    int16_t n = 1, twice = 0;
    EXPECT_EQ(Call("Twice", {&n}, &twice), 0);
    EXPECT_EQ(outer->halts, 1);

    Environment()->RegisterObject(0, outer);
    outer->Release();
}

// A procedure called while another runs (as a script calling a form's method does) runs
// on its own thread; halting it stops it, and on its return the halt reaches the caller.
TEST_F(ScriptBridge, AHaltOfANestedCallStopsTheCallerToo) {
    KvStatus inner = 1;
    bool callerHalted = false;
    std::unique_ptr<LoopStep> haltInner;
    LoopStep startInner([&] {
        haltInner = std::make_unique<LoopStep>([&] { HaltInnermost(); });
        inner = Call("Spin", {}, nullptr);
        // Back in the caller's loop: its own request is the innermost again and must
        // have been halted by the inner call's return; otherwise it is halted here so
        // the caller ends all the same.
        auto* caller = static_cast<formcomp::ScriptHaltRequest*>(LastRegistered());
        ASSERT_NE(caller, nullptr);
        callerHalted = caller->Halted();
        if (!callerHalted) caller->Halt();
        caller->Release();
    });
    EXPECT_EQ(Call("Spin", {}, nullptr), -1);
    EXPECT_TRUE(startInner.Ran());
    EXPECT_EQ(inner, -1);
    EXPECT_TRUE(callerHalted);
}

// The run cannot end under a running procedure: the stop is refused while it runs and
// succeeds when asked again after it returned.
TEST_F(ScriptBridge, AStopRefusedWhileAProcedureRunsSucceedsWhenRetried) {
    KvStatus stop = 0;
    LoopStep step([&] {
        stop = Manager()->EndRun();
        HaltInnermost();
    });
    EXPECT_EQ(Call("Spin", {}, nullptr), -1);
    ASSERT_TRUE(step.Ran());
    EXPECT_EQ(stop, -1);
    LPARAM mode = 0;
    ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
    EXPECT_EQ(mode, 43) << "still running";

    EXPECT_EQ(Manager()->EndRun(), 0);
    ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
    EXPECT_EQ(mode, 2);
}
