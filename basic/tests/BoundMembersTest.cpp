// Members of registered classes bound when a module is compiled: programs that use the
// host's classes run with the expected output with and without -O, their listing calls
// the members directly, wrong calls are compile errors with code, text and line, and a
// module compiled against one registration is refused by an instance whose members
// differ, while another registration order still runs it.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "ObjectTestHost.h"
#include "PcodeAssembler.h"
#include "ProgramRunFixture.h"

namespace {

// "Meter": overloads of Describe (Long, Double, String) that say which one was taken,
// and "Probe", registered with the late-binding flag: it declares Level, and its
// dispatcher answers every name, Level too (with another value, so a test sees which
// path served a call).
struct Meter { int refs = 1; };
// A new object starts with one reference, held by whoever asked for it. Probe is registered with
// the same three lifetime functions, so its objects are Meter structs too and count in the same
// g_liveObjects.
void* MeterNew(ZEL_CONTEXT) { ++objecthost::g_liveObjects; return new Meter; }
void MeterAddRef(Meter* m) { ++m->refs; }
// The count of live objects falls only when the last reference goes, so a reference kept too long
// shows up as a nonzero g_liveObjects at the end of a run.
void MeterDecRef(Meter* m) {
    if (--m->refs > 0) return;
    --objecthost::g_liveObjects;
    delete m;
}
int32_t DescribeLong(Meter*, int32_t) { return 1; }
int32_t DescribeDouble(Meter*, double) { return 2; }
int32_t DescribeText(Meter*, ZEL_STRING_DESCR*) { return 3; }
// The sum shows that both arguments arrived: Describe(1, 2) gives 43, which no other overload
// returns.
int32_t DescribeTwo(Meter*, int32_t a, int32_t b) { return 40 + a + b; }
// Nothing arrives as a null pointer and gives -1, which differs from the 0 of a fresh Counter. The
// object is only read here; no reference is taken.
int32_t Adopt(Meter*, objecthost::Counter* c) { return c ? c->value : -1; }
// The old content is cleared before the type is overwritten, since a Variant holding a string
// would otherwise lose track of it. The result is a Long, which the caller must convert when the
// variable passed was an Integer, a String or a Double.
void Bump(Meter*, ZEL_VARIANT* v) {
    ZelVariantClear(v);
    v->type = 3;
    v->value.i4 = 77;
}

// Returns 7 where the dispatcher below answers 99 for the same name, so the printed number tells a
// direct call from a late one.
int32_t ProbeLevel(Meter*) { return 7; }
uint32_t ProbeInvoke(Meter*, uint32_t, const char* name, uint32_t, ZEL_VARIANT*, uint32_t, const char**, uint32_t request,
                     ZEL_VARIANT* value, uint32_t, ZEL_CONTEXT) {
    // A missing name or a request other than 3 is turned down with 4; an answered request returns
    // 1 and leaves a Long in value.
    if (!name || request != 3) return 4;
    value->type = 3;
    value->value.i4 = std::string(name) == "Level" || std::string(name) == "level" ? 99 : 42;
    return 1;
}

// Not a constant like the other parameter tables, because Counter's type is known only once an
// instance has registered it. RegisterMeter fills it anew for the instance it is given.
ZEL_PARAM_DESC zelCounterParam[1];
// The instance's type of Counter (registered before Meter), by value: the member gets the
// object's pointer.
uint32_t CounterType(ZEL_INSTANCE instance) { return ZelGetClass(instance, "Counter") | 0x100; }

// Registers Meter (version 1) with Describe's overloads; withText false leaves the String
// one out, textByValue registers it with a by-value parameter instead.
// A version check that takes only modules compiled against version 2 or later.
int16_t NeedsVersion2(uint32_t, uint32_t version, ZEL_CONTEXT) { return version >= 2 ? 1 : 0; }

// Counter must already be registered in the instance, because Adopt's parameter type is looked up
// by that name. The assertions inside leave only this function, so a caller carries on after a
// failure.
void RegisterMeter(ZEL_INSTANCE instance, bool withText = true, bool textByValue = false,
                   ZEL_LOAD_CHECK check = nullptr) {
    // The bit 0x100 makes a parameter by value: the String parameter is 0x4 in kText and 0x104 in
    // kTextByValue. The Variant of Bump lacks the bit, so its changes can reach the caller's
    // variable.
    static const ZEL_PARAM_DESC kLong[] = {{"n", 0x181, {}}};
    static const ZEL_PARAM_DESC kDouble[] = {{"x", 0x183, {}}};
    static const ZEL_PARAM_DESC kText[] = {{"s", 0x4, {}}};
    static const ZEL_PARAM_DESC kTextByValue[] = {{"s", 0x104, {}}};
    static const ZEL_PARAM_DESC kTwo[] = {{"a", 0x181, {}}, {"b", 0x181, {}}};
    static const ZEL_PARAM_DESC kVariant[] = {{"v", 0x7, {}}};
    zelCounterParam[0] = {"c", CounterType(instance), {}};
    using objecthost::Method;
    using objecthost::Reserved;
    // Overloads are separate entries that share a name and differ in their parameter tables.
    std::vector<ZEL_METHOD_DESC> methods = {
        Reserved("_new", reinterpret_cast<void*>(&MeterNew)),
        Reserved("_addRef", reinterpret_cast<void*>(&MeterAddRef)),
        Reserved("_decRef", reinterpret_cast<void*>(&MeterDecRef)),
        Method("Describe", reinterpret_cast<void*>(&DescribeLong), ZELINVOKE_FUNC, 0x81, kLong, 1),
        Method("Describe", reinterpret_cast<void*>(&DescribeDouble), ZELINVOKE_FUNC, 0x81, kDouble, 1),
        Method("Describe", reinterpret_cast<void*>(&DescribeTwo), ZELINVOKE_FUNC, 0x81, kTwo, 2),
        Method("Adopt", reinterpret_cast<void*>(&Adopt), ZELINVOKE_FUNC, 0x81, zelCounterParam, 1),
        Method("Bump", reinterpret_cast<void*>(&Bump), ZELINVOKE_FUNC, 5, kVariant, 1),
    };
    // Without the String overload the table has eight entries instead of nine, and a module that
    // bound Describe to a text no longer finds its member.
    if (withText)
        methods.push_back(Method("Describe", reinterpret_cast<void*>(&DescribeText), ZELINVOKE_FUNC, 0x81,
                                 textByValue ? kTextByValue : kText, 1));
    uint16_t failed = 0;
    int16_t status = 0;
    uint32_t type = ZelRegisterClass(instance, "Meter", 1, 0, 0, nullptr, static_cast<uint16_t>(methods.size()),
                                     methods.data(), nullptr, check, objecthost::kNewFlag, &failed, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(type & 0xFFFF, 0x2008u);
}

// Level is declared and can be bound; any other name goes to ProbeInvoke through the reserved
// _dynamicInvoke entry.
void RegisterProbe(ZEL_INSTANCE instance) {
    using objecthost::Method;
    using objecthost::Reserved;
    ZEL_METHOD_DESC methods[] = {
        Reserved("_new", reinterpret_cast<void*>(&MeterNew)),
        Reserved("_addRef", reinterpret_cast<void*>(&MeterAddRef)),
        Reserved("_decRef", reinterpret_cast<void*>(&MeterDecRef)),
        Reserved("_dynamicInvoke", reinterpret_cast<void*>(&ProbeInvoke)),
        Method("Level", reinterpret_cast<void*>(&ProbeLevel), 2, 0x81),
    };
    uint16_t failed = 0;
    int16_t status = 0;
    // The count 5 is written out and must be changed together with the table above. The flag 0x04,
    // which Meter does not have, comes with the dispatcher.
    uint32_t type = ZelRegisterClass(instance, "Probe", 1, 0, 0, nullptr, 5, methods, nullptr, nullptr,
                                     0x04 | objecthost::kNewFlag, &failed, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(type & 0xFFFF, 0x2008u);
}

// Adds the host classes to the base fixture's instance and thread. Counter has to come before
// Meter, whose Adopt refers to it, and the live count is reset last so that each test starts from
// zero.
struct BoundMembers : ProgramRunFixture {
    void SetUp() override {
        ProgramRunFixture::SetUp();
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        RegisterMeter(instance);
        RegisterProbe(instance);
        objecthost::g_liveObjects = 0;
    }
    // Compiles (with the options), loads and runs MAIN; what it printed, or the error.
    std::vector<std::string> RunWith(const std::string& source, const char* options) {
        // Output is collected across runs, so it is emptied here to return just what this run
        // printed.
        printed.clear();
        EXPECT_EQ(Compile(source, options), 0) << MessagesText();
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        // A failed run becomes one more output line, such as "error 13: Type mismatch", so the
        // tables can expect errors and prints alike. The error is read before the halt, which ends
        // the stopped run so that the module can be unloaded and the thread used again.
        if (ZelCallProc(thread, module, main, nullptr) != 0) {
            ZEL_ERROR_INFO info{};
            ZelGetErrorInfo(thread, &info, sizeof info);
            printed.push_back("error " + std::to_string(info.code) + ": " + (info.text ? info.text : ""));
            ZelThreadHalt(thread);
        }
        EXPECT_EQ(ZelUnload(instance, module), 0);
        // Checked after the unload, because objects may live as long as the module that holds
        // them.
        EXPECT_EQ(objecthost::g_liveObjects, 0) << source;
        return printed;
    }
    std::string DumpText() {
        // Cuts the four characters of the extension, dot included, and looks for the dump beside
        // the module under the same base name.
        std::string base = output.substr(0, output.size() - 4);
        EXPECT_EQ(ZelDumpModule(output.c_str(), instance), 0);
        std::ifstream in(base + ".ZEM", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Ends every line with a bar, so " 4 " and "first!" become " 4 |first!|". Blanks at the end of a
// line stay visible in a failure, and an empty output differs from one empty line.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "|";
    return out;
}

TEST_F(BoundMembers, ProgramsCallTheDeclaredMembersWithAndWithoutTheOptimizer) {
    // Print puts a blank before and after a positive number, so 5, 5 and 50 appear as " 5  5  50
    // ". Counter's Add keeps a running total: 4, then the text "6" gives 10, then 2.6 is rounded
    // to 3 and gives 13. In the first ByRef case n goes from 21 to 42, and the second call, on n +
    // 0, doubles a temporary and leaves n alone.
    const struct { const char* what; std::string body; const char* expected; } cases[] = {
        {"property get, let and the default member",
         "Dim c As Counter\r\nSet c = New Counter\r\nc.Value = 5\r\nPrint c.Value; c; c.Total",
         " 5  5  50 |"},
        {"a method's result in an expression, a String property",
         "Dim c As New Counter\r\nPrint c.Add(3) + 1\r\nc.Name = \"first\"\r\nPrint c.Name & \"!\"",
         " 4 |first!|"},
        {"ByRef: a variable or element of the parameter's type is changed, an expression is not",
         "Dim c As New Counter, n As Long, a(2) As Long\r\nn = 21: a(1) = 3\r\nc.Twice n\r\nc.Twice n + 0\r\n"
         "c.Twice a(1)\r\nPrint n; a(1)",
         " 42  6 |"},
        {"ByRef: a Variant for a typed parameter and a typed variable or element for a Variant one are assigned back",
         "Dim c As New Counter, m As New Meter, v As Variant, i As Integer, s As String, b(2) As Double\r\nv = 5\r\n"
         "c.Twice v\r\nm.Bump i\r\nm.Bump s\r\nm.Bump b(1)\r\nPrint v; i; s; VarType(v); b(1)",
         " 10  77 77 3  77 |"},
        {"optional, omitted and named arguments",
         "Dim c As New Counter\r\nc.Value = 3\r\nPrint c.Scale(2); c.Scale(2, 1); c.Scale(offset:=4, factor:=1); "
         "c.Sum(c:=3, a:=1, b:=2)",
         " 6  7  7  123 |"},
        {"overloads chosen by the argument types",
         "Dim m As New Meter, s As String\r\ns = \"x\"\r\nPrint m.Describe(5); m.Describe(2.5); m.Describe(s); "
         "m.Describe(\"t\"); m.Describe(1, 2)",
         " 1  2  3  3  43 |"},
        {"a member's declared result type chooses the overload",
         "Dim m As New Meter, c As New Counter\r\nPrint m.Describe(c.Value); m.Describe(c.Scale(1)); m.Describe(c.Name)",
         " 1  2  3 |"},
        {"an object for an object parameter",
         "Dim m As New Meter, c As New Counter\r\nc.Value = 8\r\nPrint m.Adopt(c); m.Adopt(Nothing); m.Adopt(c.Child)",
         " 8 -1  0 |"},
        {"arguments converted to the parameter's type",
         "Dim c As New Counter, i As Integer, v As Variant\r\ni = 4: v = \"6\"\r\n"
         "Print c.Add(i); c.Add(v); c.Add(2.6)",
         " 4  10  13 |"},
        {"a Variant holding a text that is no number, converted when the program runs",
         "Dim c As New Counter, v As Variant\r\nv = \"three\"\r\nPrint c.Add(v)",
         "error 13: Type mismatch|"},
        {"chains of members that give objects",
         "Dim c As New Counter\r\nc.Child.Value = 7\r\nc.Child.Add 2\r\nc.Child.Child.Name = \"gc\"\r\n"
         "Print c.Child.Value; c.Child.Child.Name",
         " 9 gc|"},
        {"an object a member gives, used as a value, is its default member's value",
         "Dim c As New Counter\r\nc.Child.Value = 3\r\nPrint c.Child; c.Child + 1",
         " 3  4 |"},
        {"Set takes the object a member gives",
         "Dim c As New Counter, d As Counter\r\nSet d = c.Child\r\nd.Value = 6\r\nPrint c.Child.Value",
         " 6 |"},
        {"a late-binding class: its declared member bound, the rest answered late",
         "Dim p As New Probe\r\nPrint p.Level; p.Anything",
         " 7  42 |"},
        {"a member error reaches On Error",
         "Dim c As New Counter\r\nOn Error GoTo Failed\r\nc.Fail 1234\r\nDone:\r\nExit Sub\r\nFailed:\r\n"
         "Print Err; Error$\r\nResume Done",
         " 1234 counter refused|"},
        {"a member of Nothing",
         "Dim c As Counter\r\nPrint c.Value",
         "error 91: Object value is set to Nothing|"},
    };
    for (const auto& c : cases) {
        // The cast gives both list entries the same type; a bare nullptr beside "-O" would leave
        // the loop's list type undeducible. A null option compiles without the optimizer.
        for (const char* options : {static_cast<const char*>(nullptr), "-O"}) {
            std::vector<std::string> got = RunWith(Main(c.body), options);
            EXPECT_EQ(Lines(got), c.expected) << c.what << (options ? " with -O" : "");
        }
    }
}

TEST_F(BoundMembers, TheListingCallsDeclaredMembersDirectly) {
    ASSERT_EQ(Compile(Main("Dim c As New Counter, p As New Probe, m As New Meter\r\nc.Value = c.Add(1)\r\n"
                           "Print m.Describe(2.5); p.Level; p.Anything")), 0)
        << MessagesText();
    std::string code = Listing("Main");
    // The assignment to c.Value must not fall back to the late form.
    EXPECT_EQ(code.find("DYNBIND_LET"), std::string::npos) << code;
    size_t calls = 0;
    // Direct calls appear under two opcode names, so both are counted into one sum. The four are
    // the let of Value, Add, Describe and Level.
    for (size_t at = code.find("OP_CALL"); at != std::string::npos; at = code.find("OP_CALL", at + 1)) ++calls;
    for (size_t at = code.find("CALL_FS"); at != std::string::npos; at = code.find("CALL_FS", at + 1)) ++calls;
    EXPECT_EQ(calls, 4u) << "Add, the Value let, Describe and Level are called directly\n" << code;
    size_t late = 0;
    // The search text is the common start of the late-binding opcodes, so any form of them counts.
    // The one expected belongs to p.Anything.
    for (size_t at = code.find("DYNBIND"); at != std::string::npos; at = code.find("DYNBIND", at + 1)) ++late;
    EXPECT_EQ(late, 1u) << "only Probe's undeclared member goes late\n" << code;
    std::string dump = DumpText();
    // The list names the members this program uses, once each. The blank line at the end is part
    // of the expected text, so an extra entry after Probe.Level, such as Anything, would fail the
    // check.
    EXPECT_NE(dump.find("--- Bound Members ---\r\nCounter.Add\r\nCounter.Value\r\nMeter.Describe\r\nProbe.Level\r\n\r\n"),
              std::string::npos)
        << dump;
}

TEST_F(BoundMembers, APropertyPassedByReferenceIsWrittenBackThroughItsLetAccessor) {
    // Total has no let accessor: the procedure changes a copy of its value.
    const std::string source =
        "Sub Grow(v As Long)\r\nv = v * 10\r\nEnd Sub\r\n" +
        Main("Dim c As New Counter\r\nc.Value = 4\r\nGrow c.Value\r\nGrow c.Total\r\nc.Child.Value = 2\r\n"
             "Grow c.Child.Value\r\nPrint c.Value; c.Total; c.Child.Value");
    // Value goes from 4 to 40 because the changed value is written back. Total then reads 400 and
    // stays so, as Grow turned only a copy into 4000. The child's Value goes from 2 to 20, which
    // shows that write-back also works through a chain.
    for (const char* options : {static_cast<const char*>(nullptr), "-O"}) {
        EXPECT_EQ(Lines(RunWith(source, options)), " 40  400  20 |") << (options ? "with -O" : "");
        // The listing is of the module compiled last, so it belongs to the options just run.
        std::string code = Listing("Main");
        EXPECT_EQ(code.find("DYNBIND"), std::string::npos) << code;
    }
}

// A member of a typed function's result binds to the class's member like one of a
// variable of the class: called directly, the function called once for each use.
TEST_F(BoundMembers, AMemberOfATypedFunctionsResultIsBoundToItsClass) {
    // The variable calls sits outside the procedures and counts how often Make runs. Each run
    // loads the module afresh, so it starts at zero again.
    const std::string make = "Dim calls As Integer\r\nFunction Make(n As Long) As Counter\r\ncalls = calls + 1\r\n"
                             "Set Make = New Counter\r\nMake.Value = n\r\nEnd Function\r\n";
    // Make(3).Value prints 3, Make(4).Add(2) prints 6, and the child of a new Counter has a Total
    // of 0. Three uses must leave calls at 3; evaluating the function once for the object and
    // again for the member would show more.
    const std::string source = make + Main("Print Make(3).Value; Make(4).Add(2); Make(5).Child.Total; calls");
    for (const char* options : {static_cast<const char*>(nullptr), "-O"}) {
        EXPECT_EQ(Lines(RunWith(source, options)), " 3  6  0  3 |") << (options ? "with -O" : "");
        std::string code = Listing("Main");
        EXPECT_EQ(code.find("DYNBIND"), std::string::npos) << code;
    }
    // The function's declared type is enough to reject an unknown member at compile time instead
    // of leaving it to a late call.
    EXPECT_NE(Compile(make + Main("Print Make(1).Missing")), 0);
    ASSERT_FALSE(collected.empty());
    EXPECT_EQ(collected[0].code, -2478) << MessagesText();
}

TEST_F(BoundMembers, WrongCallsAreCompileErrorsWithTheirLine) {
    // Some rows are the counterpart of a call that works above. A literal "1" for a Long is
    // refused here, while a Variant holding "6" is converted at run time. Twice refuses an Integer
    // variable for its ByRef parameter, yet accepts a Variant and assigns the result back. Total
    // can be read but has no let accessor, so assigning to it is reported as if it were no member.
    const struct { std::string statement; int32_t code; const char* text; } cases[] = {
        {"Print c.Add(1, 2)", -2330, "Too many arguments to member function 'Add'"},
        {"Print c.Sum(1, 2)", -2331, "Too few arguments to member function 'Sum'"},
        {"Print m.Adopt(5)", -2335, "Type mismatch, parameter 1 in member function 'Adopt'"},
        {"Print m.Adopt(m)", -2335, "Type mismatch, parameter 1 in member function 'Adopt'"},
        {"Print c.Add(\"1\")", -2335, "Type mismatch, parameter 1 in member function 'Add'"},
        {"c.Twice i", -2391, "Parameter 1 of member subprogram Twice is of invalid type"},
        {"Print c.Add(m)", -2486, "Class Meter does not have a suitable default member"},
        {"Print c.Sum(a:=1, b:=2, d:=3)", -2514, "Procedure does not have parameter 'd'"},
        {"Set c.Value = c", -2543, "Set is not supported for this class"},
        {"c.Total = 1", -2478, "Total is not a member of the class Counter"},
        {"Print c.Missing", -2478, "Missing is not a member of the class Counter"},
        {"Set m = c.Child", 13, "Type mismatch"},
    };
    for (const auto& c : cases) {
        std::string source = "Sub Main\r\nDim c As New Counter, m As New Meter, i As Integer\r\n" + c.statement + "\r\nEnd Sub\r\n";
        EXPECT_NE(Compile(source), 0) << c.statement;
        // Stops the test before the first message is read from an empty list.
        ASSERT_FALSE(collected.empty()) << c.statement;
        EXPECT_EQ(collected[0].code, c.code) << c.statement << "\n" << MessagesText();
        EXPECT_EQ(collected[0].line, 3u) << c.statement;
        if (*c.text) {
            EXPECT_NE(collected[0].text.find(c.text), std::string::npos) << c.statement << "\n" << MessagesText();
        }
    }
}

TEST_F(BoundMembers, ADamagedCallSiteStopsTheRunWithAnError) {
    ASSERT_EQ(Compile(Main("Dim c As New Counter\r\nPrint c.Add(2)")), 0) << MessagesText();
    const image::ModuleImage good = Image();
    // The checks on the intact image make sure that the damage below hits the one call to Add: a
    // single reference, a single prototype and six bytes of constant data.
    ASSERT_EQ(good.references.size(), 1u);
    ASSERT_EQ(good.prototypes.size(), 1u);
    // Each variant is a copy with one thing changed, so a failure points to that one kind of
    // damage.
    image::ModuleImage noEntry = good;   // the reference names an entry the section lacks
    noEntry.references[0].locator = 1;
    image::ModuleImage cutSite = good;   // the call site (the constant data's only block) runs past its end
    ASSERT_EQ(good.constantData.size(), 6u);
    // Half of the six bytes remain, so the site begins properly and ends too early.
    cutSite.constantData.resize(3);
    image::ModuleImage otherReference = good;   // the site names a reference the table lacks
    otherReference.references.clear();
    const struct { const char* what; const image::ModuleImage* m; } cases[] = {
        {"an entry the binding section lacks", &noEntry},
        {"a site cut short", &cutSite},
        {"a reference the table lacks", &otherReference},
    };
    pasm::ModuleFolder folder;
    for (const auto& c : cases) {
        uint32_t module = 0;
        // Loading must succeed with all three damaged images: the fault is expected when the call
        // is reached, as a run-time error.
        ASSERT_EQ(folder.Load(instance, "damaged.zex", *c.m, &module), 0) << c.what;
        uint16_t main = 0;
        ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0) << c.what;
        EXPECT_NE(ZelCallProc(thread, module, main, nullptr), 0) << c.what;
        ZEL_ERROR_INFO info{};
        ZelGetErrorInfo(thread, &info, sizeof info);
        EXPECT_STREQ(info.text, "Bad module format") << c.what;
        // The cases share one thread, so each stopped run is ended before its module is unloaded
        // and the next one starts.
        ZelThreadHalt(thread);
        EXPECT_EQ(ZelUnload(instance, module), 0) << c.what;
    }
    // The program declares a Counter, and a run stopped in the middle must not leave one behind.
    EXPECT_EQ(objecthost::g_liveObjects, 0);
}

// Compiles in the fixture's own instance as before, then loads the file into a second one, so the
// classes known at compile time and at load time can differ.
struct BoundModuleElsewhere : BoundMembers {
    // Loads the module compiled here into a fresh instance that registers the classes
    // through `registration`; the load's status and the instance's error text.
    int16_t LoadElsewhere(void (*registration)(ZEL_INSTANCE), std::string* error, uint32_t* module, ZEL_INSTANCE* other) {
        // The new instance is handed back through other, and the caller has to terminate it, also
        // when the load was refused.
        EXPECT_EQ(ZelInitiate(other, nullptr), 0);
        registration(*other);
        // The status is kept while the error text is fetched from the same instance; text starts
        // out empty.
        int16_t status = ZelLoad(*other, output.c_str(), module);
        int16_t code = 0;
        char text[256] = "";
        ZelGetInstanceError(*other, &code, text, sizeof text);
        *error = text;
        return status;
    }
};

TEST_F(BoundModuleElsewhere, AnotherRegistrationOfTheMembersRefusesTheModule) {
    // Binds two overloads, the String one and the Long one, so a registration that changes just
    // the String one must already be enough to refuse the module.
    ASSERT_EQ(Compile(Main("Dim m As New Meter\r\nPrint m.Describe(\"t\"); m.Describe(2)")), 0) << MessagesText();
    // The registrations differ from the compile-time one in one respect each. In the last case
    // Meter is still version 1, the version the module was compiled against, and NeedsVersion2
    // answers 0 for it.
    const struct { const char* what; void (*registration)(ZEL_INSTANCE); int16_t status; } cases[] = {
        {"the member's overload is missing",
         [](ZEL_INSTANCE i) { objecthost::RegisterClasses(i); RegisterMeter(i, false); }, -2450},
        {"the member's parameter is by value now",
         [](ZEL_INSTANCE i) { objecthost::RegisterClasses(i); RegisterMeter(i, true, true); }, -2450},
        {"the class is missing", [](ZEL_INSTANCE i) { objecthost::RegisterClasses(i); }, -2448},
        {"the class refuses the version compiled against",
         [](ZEL_INSTANCE i) { objecthost::RegisterClasses(i); RegisterMeter(i, true, false, &NeedsVersion2); }, -2449},
    };
    for (const auto& c : cases) {
        ZEL_INSTANCE other = nullptr;
        uint32_t module = 0;
        std::string error;
        EXPECT_EQ(LoadElsewhere(c.registration, &error, &module, &other), c.status) << c.what;
        // Texts are compared for two of the statuses; for the missing class, -2448, only the
        // status is checked.
        const char* text = c.status == -2450 ? "The module contains a class member not registered in the current instance"
                         : c.status == -2449 ? "Module contains an old, incompatible version of a class" : nullptr;
        if (text) {
            EXPECT_EQ(error, text) << c.what;
        }
        ZelTerminate(other);
    }
}

TEST_F(BoundModuleElsewhere, AnotherRegistrationOrderRunsTheModule) {
    ASSERT_EQ(Compile(Main("Dim m As New Meter, c As New Counter\r\nc.Value = 2\r\nPrint m.Describe(\"t\"); c.Add(5)")), 0)
        << MessagesText();
    // Remembers the fixture's own instance, because UseInstance turns the fixture to the other one
    // for the run.
    ZEL_INSTANCE original = instance, other = nullptr;
    uint32_t module = 0;
    std::string error;
    // Probe first: every class has another index than at compile time.
    auto registration = [](ZEL_INSTANCE i) {
        // Probe can go first because its table refers to no other class, while Meter still has to
        // follow Counter.
        RegisterProbe(i);
        objecthost::RegisterClasses(i);
        RegisterMeter(i);
    };
    ASSERT_EQ(LoadElsewhere(registration, &error, &module, &other), 0) << error;
    UseInstance(other);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(other, module, "MAIN", &main), 0);
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), 0);
    // Describe("t") gives 3 and Add(5) on a Value of 2 gives 7, so both calls reached the right
    // members although the classes have moved.
    EXPECT_EQ(Lines(printed), " 3  7 |");
    EXPECT_EQ(ZelUnload(other, module), 0);
    ZelTerminate(other);
    // The other instance is terminated by now, so the fixture must point at its own again before
    // it is torn down.
    instance = original;
}

}  // namespace
