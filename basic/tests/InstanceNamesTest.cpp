// Names a host gives a Basic instance, used from compiled programs: registered constants
// and variables, members of the default object written without it (some declared only
// when a script first names them), type names that a name resolver registers on demand,
// late-bound members, and members whose hidden parameters the engine fills.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "ObjectTestHost.h"
#include "OverloadScores.h"
#include "ProgramRunFixture.h"

namespace {

// A late-bound object: every member goes through its `_dynamicInvoke`.
struct Widget {
    std::string caption;
    std::vector<std::string> items;
    std::vector<std::string> calls;
};

// The default object: registered members, and a widget member per name that the class's
// resolver declares when a script names it.
struct Host {
    std::vector<std::string> notes;
    std::vector<int32_t> hiddenSeen;
    std::vector<std::string> membersAsked;
    std::vector<std::pair<int32_t, std::string>> namesAsked;   // (what, name) of the name resolver
    Widget widgets[3];
};

Host* g_host = nullptr;
ZEL_INSTANCE g_instance = nullptr;
uint32_t g_hostType = 0, g_widgetType = 0;

std::string VariantText(const ZEL_VARIANT& v) {
    ZEL_VARIANT text{};
    if (ZelVariantChangeType(&text, &v, 0, 8) != 0) return "?";
    const char* p = static_cast<const char*>(ZelEngineAddressToPointer(text.value.bstr));
    std::string result = p ? p : "";
    ZelVariantClear(&text);
    return result;
}

void SetText(ZEL_VARIANT* out, const std::string& text) {
    out->type = 8;
    out->value.bstr = ZelPointerToEngineAddress(ZelAllocString(text.c_str()));
}

uint32_t WidgetInvoke(Widget* w, uint32_t, const char* name, uint32_t count, ZEL_VARIANT* args, uint32_t,
                      const char**, uint32_t request, ZEL_VARIANT* value, uint32_t, ZEL_CONTEXT) {
    std::string member = name ? name : "";
    w->calls.push_back(member + "/" + std::to_string(count - 1) + "/" + std::to_string(request));
    if (member.empty() && count == 2 && request == 3) {
        // The default member with an index: that item.
        ZEL_VARIANT index{};
        if (ZelVariantChangeType(&index, &args[1], 0, 3) != 0 || index.value.i4 < 0 ||
            static_cast<size_t>(index.value.i4) >= w->items.size())
            return 4;
        SetText(value, w->items[index.value.i4]);
        return 1;
    }
    if (member.empty() || member == "caption") {
        if (request == 8 && count == 1) {
            w->caption = VariantText(*value);
            return 1;
        }
        if (request == 3 && count == 1) {
            SetText(value, w->caption);
            return 1;
        }
        return 4;
    }
    if (member == "additem" && count == 2) {
        w->items.push_back(VariantText(args[1]));
        return 1;
    }
    if (member == "count" && request == 3) {
        value->type = 3;
        value->value.i4 = static_cast<int32_t>(w->items.size());
        return 1;
    }
    if (member == "show" && count == 1) return 1;
    return 4;
}

int32_t HostTwice(Host*, int32_t n) { return 2 * n; }
void HostNote(Host* h, ZEL_STRING_DESCR* text) { h->notes.emplace_back(ZelDescrText(*text), text->length); }
int32_t HostTagged(Host* h, int32_t hidden, int32_t n) {
    h->hiddenSeen.push_back(hidden);
    return hidden * 1000 + n;
}
// A widget member: the widget's number arrives as the hidden constant of its registration.
Widget* HostWidget(Host* h, int32_t which) {
    h->hiddenSeen.push_back(which);
    return which >= 0 && which < 3 ? &h->widgets[which] : nullptr;
}
int32_t PickInteger(Host*, int16_t) { return 1; }
int32_t PickDouble(Host*, double) { return 2; }

Widget* HostFetch(Host* h, ZEL_STRING_DESCR* name) {
    std::string n(ZelDescrText(*name), name->length);
    return n == "first" ? &h->widgets[0] : n == "second" ? &h->widgets[1] : nullptr;
}

ZEL_METHOD_DESC Member(const char* name, void* address, uint32_t invokeKind, ZEL_DT result,
                       const ZEL_PARAM_DESC* params = nullptr, uint16_t count = 0) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.params = params;
    d.paramCount = count;
    d.invokeKind = invokeKind;
    d.resultType = result;
    d.binding = 2;
    d.address = address;
    return d;
}

constexpr uint32_t HiddenConstant(uint16_t n) { return (uint32_t(n) << 16) | 0x101; }

// Declares "Panel" and "Status" when a script names them; every other name stays unknown.
int16_t HostMembers(uint32_t, uint32_t, const char* name, ZEL_CONTEXT) {
    std::string member = name ? name : "";
    g_host->membersAsked.push_back(member);
    uint16_t which = _stricmp(member.c_str(), "Panel") == 0 ? 1 : _stricmp(member.c_str(), "Status") == 0 ? 2 : 0;
    if (which == 0) return 0;
    static const ZEL_PARAM_DESC kWhich[][1] = {{{"which", HiddenConstant(0), {}}},
                                               {{"which", HiddenConstant(1), {}}},
                                               {{"which", HiddenConstant(2), {}}}};
    ZEL_METHOD_DESC d = Member(member.c_str(), reinterpret_cast<void*>(&HostWidget), 2, g_widgetType, kWhich[which], 1);
    uint16_t failed = 0;
    return ZelRegisterMethod(g_instance, g_hostType, 1, &d, &failed) == 0 ? 1 : 0;
}

// The name resolver: the class "Gadget" and the constant "LATE_ANSWER" exist once asked for.
int16_t ResolveName(void* name, int32_t what, ZEL_CONTEXT) {
    std::string text = static_cast<const char*>(name);
    g_host->namesAsked.emplace_back(what, text);
    if (what == 1 && _stricmp(text.c_str(), "Gadget") == 0) {
        ZEL_METHOD_DESC invoke = Member("_dynamicInvoke", reinterpret_cast<void*>(&WidgetInvoke), 1, 5);
        invoke.convention = 27;
        uint16_t failed = 0;
        int16_t status = 0;
        uint32_t type = ZelRegisterClass(g_instance, "Gadget", 1, 0, 0, nullptr, 1, &invoke, nullptr, nullptr, 0x04,
                                         &failed, &status);
        return (type & 0xFFFF) == 0x2008 ? 1 : 0;
    }
    if (what == 2 && _stricmp(text.c_str(), "LATE_ANSWER") == 0) {
        int32_t answer = 42;
        return ZelRegisterConst(g_instance, "LATE_ANSWER", 0x81, 2, &answer) == 0 ? 1 : 0;
    }
    return 0;
}

struct InstanceNames : ProgramRunFixture {
    Host host;

    void SetUp() override {
        ProgramRunFixture::SetUp();
        g_host = &host;
        g_instance = instance;
        uint16_t failed = 0;
        int16_t status = 0;
        ZEL_METHOD_DESC widget = Member("_dynamicInvoke", reinterpret_cast<void*>(&WidgetInvoke), 1, 5);
        widget.convention = 27;
        g_widgetType = ZelRegisterClass(instance, "Widget", 1, 0, 0, nullptr, 1, &widget, nullptr, nullptr, 0x04,
                                        &failed, &status);
        ASSERT_EQ(g_widgetType & 0xFFFF, 0x2008u);
        static const ZEL_PARAM_DESC kLong[] = {{"n", 0x181, {}}};
        static const ZEL_PARAM_DESC kText[] = {{"text", 0x4, {}}};
        static const ZEL_PARAM_DESC kTagged[] = {{"tag", HiddenConstant(7), {}}, {"n", 0x181, {}}};
        static const ZEL_PARAM_DESC kInteger[] = {{"n", 0x180, {}}};
        static const ZEL_PARAM_DESC kDouble[] = {{"n", 0x183, {}}};
        ZEL_METHOD_DESC members[] = {
            Member("Twice", reinterpret_cast<void*>(&HostTwice), 1, 0x81, kLong, 1),
            Member("Note", reinterpret_cast<void*>(&HostNote), 1, 5, kText, 1),
            Member("Tagged", reinterpret_cast<void*>(&HostTagged), 1, 0x81, kTagged, 2),
            Member("Fetch", reinterpret_cast<void*>(&HostFetch), 1, g_widgetType, kText, 1),
            // Two records of one name; the later registration is the earlier in the list.
            Member("Pick", reinterpret_cast<void*>(&PickInteger), 1, 0x81, kInteger, 1),
            Member("Pick", reinterpret_cast<void*>(&PickDouble), 1, 0x81, kDouble, 1),
        };
        g_hostType = ZelRegisterClass(instance, "Host", 1, 0, 0, nullptr, sizeof members / sizeof members[0], members, &HostMembers, nullptr, 0,
                                      &failed, &status);
        ASSERT_EQ(g_hostType & 0xFFFF, 0x2008u) << status;
        ASSERT_EQ(ZelRegisterVar(instance, "App", g_hostType, 1), 0);
        uint32_t self = ZelPointerToEngineAddress(&host);
        ASSERT_EQ(ZelCreateGlobal(instance, "App", g_hostType, &self, 0), 0);
        ASSERT_EQ(ZelSetDefaultVariable(instance, "App"), 0);
        int32_t red = 255;
        ASSERT_EQ(ZelRegisterConst(instance, "CLR_RED", 0x81, 2, &red), 0);
        ZEL_STRING_DESCR greeting = ZelCreateStringDescr(thread, "hello", 5);
        ASSERT_EQ(ZelRegisterConst(instance, "GREETING", 4, 2, &greeting), 0);
        ZelFreeDescr(&greeting);
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        objecthost::g_liveObjects = 0;
        ZEL_CALLBACK_PAIR resolver{0, &ResolveName};
        ASSERT_EQ(ZelRegisterCallbacks(instance, 1, &resolver), 0);
    }
    // Runs the program; the error that stopped it, 0 when it ran to its end.
    int RunCode(const std::string& source) {
        int code = 0;
        return Run(source, &code) == 0 ? 0 : code;
    }
    void TearDown() override {
        ProgramRunFixture::TearDown();
        g_host = nullptr;
        g_instance = nullptr;
    }
    // The compile's messages as "code text" lines.
    std::vector<std::string> Errors(const std::string& source) {
        EXPECT_NE(Compile(source), 0);
        std::vector<std::string> lines;
        for (const auto& m : collected) lines.push_back(std::to_string(m.code) + " " + m.text);
        return lines;
    }
    bool Asked(int32_t what, const std::string& name) const {
        for (const auto& asked : host.namesAsked)
            if (asked.first == what && _stricmp(asked.second.c_str(), name.c_str()) == 0) return true;
        return false;
    }
};

TEST_F(InstanceNames, RegisteredConstantsCompileAsTheirValues) {
    ASSERT_EQ(Run(Main("Print CLR_RED + 1\r\nPrint GREETING & \"!\"\r\nConst Shade = CLR_RED \\ 5\r\nPrint Shade\r\n"
                       "Print LATE_ANSWER")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 256 ", "hello!", " 51 ", " 42 "}));
    EXPECT_TRUE(Asked(2, "LATE_ANSWER"));
}

TEST_F(InstanceNames, RegisteredVariableIsTheHostsGlobal) {
    // App is the host's object: its registered members are reached through the global.
    ASSERT_EQ(Run(Main("Print App.Twice(4)\r\nApp.Note \"through App\"")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 8 "}));
    EXPECT_EQ(host.notes, (std::vector<std::string>{"through App"}));
}

TEST_F(InstanceNames, DefaultObjectMembersNeedNoObject) {
    // Function calls, statement calls with and without parentheses, and a member declared
    // by the class's resolver on first use, whose hidden constant picks the widget.
    ASSERT_EQ(Run(Main("Print Twice(21)\r\nNote \"plain\"\r\nNote(\"parenthesised\")\r\n"
                       "Panel.Caption = \"Ready\"\r\nPrint Panel.Caption\r\nPanel.AddItem \"a\" & \"b\"\r\n"
                       "Print Panel.Count")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 42 ", "Ready", " 1 "}));
    EXPECT_EQ(host.notes, (std::vector<std::string>{"plain", "parenthesised"}));
    EXPECT_EQ(host.widgets[1].caption, "Ready");
    EXPECT_EQ(host.widgets[1].items, (std::vector<std::string>{"ab"}));
    for (int32_t which : host.hiddenSeen) EXPECT_EQ(which, 1);
    EXPECT_FALSE(host.hiddenSeen.empty());
}

TEST_F(InstanceNames, ModuleNamesComeBeforeTheDefaultObject) {
    // The module's own Twice and variable Note hide the default object's members; an
    // unknown name the class does not declare stays an implicit variable.
    ASSERT_EQ(Run("Function Twice(n)\r\nTwice = n * 3\r\nEnd Function\r\n" +
                  Main("Dim Note As Integer\r\nNote = 5\r\nPrint Twice(2)\r\nPrint Note\r\nunknown = 7\r\nPrint unknown")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 6 ", " 5 ", " 7 "}));
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(InstanceNames, MemberNamesThatAreAlsoWordsOfTheLanguage) {
    // Names after a period are members, even where they spell a statement or a built-in;
    // a late-bound member read passes as a registered member's argument.
    ASSERT_EQ(RunCode(Main("Panel.AddItem \"x\"\r\nPanel.Caption = \"c\"\r\nIf Panel.Count = 1 Then Note Panel.Caption\r\n"
                           "On Error Resume Next\r\nPanel.Name = Panel.Text\r\nPrint Err")),
              0);
    EXPECT_EQ(host.notes, (std::vector<std::string>{"c"}));
    EXPECT_EQ(printed, (std::vector<std::string>{" 438 "}));
    EXPECT_EQ(Compile(Main("Do While Not Panel.EOF\r\nPanel.MoveNext\r\nLoop")), 0) << MessagesText();
}

TEST_F(InstanceNames, HiddenConstantsReachTheMember) {
    ASSERT_EQ(Run(Main("Print Tagged(5)\r\nPrint App.Tagged(6)")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 7005 ", " 7006 "}));
    EXPECT_EQ(host.hiddenSeen, (std::vector<int32_t>{7, 7}));
}

TEST_F(InstanceNames, ObjectsFromTheDefaultObjectAreKeptBySet) {
    ASSERT_EQ(Run(Main("Dim w As Widget\r\nSet w = Fetch(\"second\")\r\nw.Caption = \"kept\"\r\n"
                       "Set w = Status\r\nw.Show\r\nPrint w.Caption")),
              0);
    EXPECT_EQ(host.widgets[1].caption, "kept");
    EXPECT_EQ(host.widgets[2].calls.size(), 2u);   // Show, then Caption, on the Status widget
    EXPECT_EQ(printed, (std::vector<std::string>{""}));
}

TEST_F(InstanceNames, TypeNamesComeFromTheResolver) {
    ASSERT_EQ(Run("Dim [Gadget1] As Gadget\r\n" + Main("Print [Gadget1] Is Nothing")), 0);
    EXPECT_TRUE(Asked(1, "Gadget"));
    EXPECT_EQ(printed, (std::vector<std::string>{"-1 "}));
}

TEST_F(InstanceNames, ObjectValueIsItsDefaultMember) {
    // Counter's default member is Value: an operand, a conversion, a Print item and a Let
    // into a Variant take it; Set and Is keep the object.
    ASSERT_EQ(RunCode(Main("Dim c As New Counter, s As String, v As Variant, n As Long\r\nc.Value = 5\r\n"
                       "Print c + 1\r\ns = c\r\nPrint s & \"!\"\r\nv = c\r\nPrint v * 2\r\nPrint c\r\n"
                       "Set v = c\r\nPrint v Is c\r\nn = c\r\nPrint n")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 6 ", "5!", " 10 ", " 5 ", "-1 ", " 5 "}));
}

TEST_F(InstanceNames, AClassWithoutImplicitDefaultKeepsItsObjects) {
    // Flag 0x100: the class's default member is never added, so its object is no number.
    ZEL_METHOD_DESC value = Member("Value", reinterpret_cast<void*>(&HostTwice), 2, 0x81);
    value.flags = 4;   // the default member
    uint16_t failed = 0;
    int16_t status = 0;
    ASSERT_EQ(ZelRegisterClass(instance, "Plain", 1, 0, 0, nullptr, 1, &value, nullptr, nullptr, 0x100, &failed,
                               &status) & 0xFFFF,
              0x2008u);
    EXPECT_EQ(Errors(Main("Dim p As Plain\r\nPrint p + 1")), (std::vector<std::string>{"-2040 Type mismatch"}));
    EXPECT_EQ(Compile(Main("Dim p As Plain\r\nPrint p.Value + 1")), 0) << MessagesText();
}

TEST_F(InstanceNames, PropertiesWithoutAnAssignmentAccessor) {
    // Child has a get only: Set of it is refused; a class flagged 0x800 takes no Set at all.
    EXPECT_EQ(Errors(Main("Dim c As New Counter, d As New Counter\r\nSet c.Child = d")),
              (std::vector<std::string>{"-2543 Set is not supported for this class"}));
    ZEL_METHOD_DESC value = Member("Value", reinterpret_cast<void*>(&HostTwice), 2, 0x81);
    uint16_t failed = 0;
    int16_t status = 0;
    ASSERT_EQ(ZelRegisterClass(instance, "Fixed", 1, 0, 0, nullptr, 1, &value, nullptr, nullptr, 0x800, &failed,
                               &status) & 0xFFFF,
              0x2008u);
    EXPECT_EQ(Errors(Main("Dim f As Fixed, g As Fixed\r\nSet f = g")),
              (std::vector<std::string>{"-2543 Set is not supported for this class"}));
    // By reference, Value (which has a let accessor) takes the callee's change back; the
    // read-only Total passes its value and is left alone.
    ASSERT_EQ(RunCode("Sub Bump(n As Long)\r\nn = n + 1\r\nEnd Sub\r\n" +
                      Main("Dim c As New Counter\r\nc.Value = 4\r\nBump c.Value\r\nBump c.Total\r\nPrint c.Value; c.Total")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 5  50 "}));
}

TEST_F(InstanceNames, AClassModuleRunsWithItsObjectAsMe) {
    uint32_t counterType = ZelGetClass(instance, "Counter");
    auto compileClass = [&](const std::string& text) {
        collected.clear();
        std::string source = Write("c.bas", text);
        output = folder + "c.zex";
        return ZelCompileClass(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&Collect), nullptr,
                               nullptr, nullptr, counterType);
    };
    // Members of the class are reached through Me or by their names alone.
    ASSERT_EQ(compileClass(Main("Me.Value = 5\r\nAdd 3\r\nPrint Me.Value; Value; Total; Sum(1, 2, 3)\r\n"
                                "Print Me Is Me; Me + 1")),
              0)
        << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    objecthost::Counter* counter = objecthost::NewCounter();
    printed.clear();
    EXPECT_EQ(ZelCallProcObject(thread, module, main, nullptr, counter), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 8  8  80  123 ", "-1  9 "}));
    EXPECT_EQ(counter->value, 8);
    EXPECT_EQ(ZelUnload(instance, module), 0);
    objecthost::CounterDecRef(counter);
    EXPECT_EQ(objecthost::g_liveObjects, 0);
    // Me cannot be assigned; outside a class module it names no object.
    EXPECT_NE(compileClass(Main("Dim c As New Counter\r\nSet Me = c")), 0);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].code, -2460);
    EXPECT_EQ(collected[0].text, "The variable 'me' can not be written");
    EXPECT_EQ(Errors(Main("Print Me.Value")), (std::vector<std::string>{"-2459 Invalid object reference"}));
}

TEST_F(InstanceNames, ArgumentsOnAnObjectGoToItsDefaultMember) {
    ASSERT_EQ(Run(Main("Dim w As Widget\r\nSet w = Fetch(\"first\")\r\nw.AddItem \"zero\"\r\nw.AddItem \"one\"\r\n"
                       "Print w(1); w(0)\r\nPanel.AddItem \"p\"\r\nPanel.Caption = \"cap\"\r\nPrint Panel(0); Panel")),
              0);
    // Panel(0): Panel takes no arguments, so its object's default member takes the 0; the
    // plain Panel as a value is its default member, the caption.
    EXPECT_EQ(printed, (std::vector<std::string>{"onezero", "pcap"}));
}

TEST_F(InstanceNames, MembersAClassCannotAnswerAreReported) {
    EXPECT_EQ(Errors(Main("Dim c As Counter\r\nc.Nope = 1")),
              (std::vector<std::string>{"-2478 Nope is not a member of the class Counter"}));
    EXPECT_EQ(Errors(Main("Dim v As Variant\r\nPrint v.Name")),
              (std::vector<std::string>{"-2125 'Name' is not a record type"}));
    // A type character that contradicts the declaration, by the kind of name.
    EXPECT_EQ(Errors(Main("Dim n As Integer\r\nn$ = \"x\"")),
              (std::vector<std::string>{"-2109 Variable 'n' type conflict"}));
    EXPECT_EQ(Errors("Function F() As Integer\r\nF$ = \"x\"\r\nEnd Function\r\n"),
              (std::vector<std::string>{"-2127 Function 'F' type conflict"}));
    EXPECT_EQ(Errors("Function F() As Integer\r\nEnd Function\r\n" + Main("Print F$()")),
              (std::vector<std::string>{"-2336 Invalid return type for function 'F'"}));
    EXPECT_EQ(Compile(Main("Dim a(2) As String, f As String * 4\r\na$(1) = \"x\"\r\nf$ = a$(1)")), 0) << MessagesText();
    // A late-bound class takes any name.
    EXPECT_EQ(Compile(Main("Dim w As Widget\r\nw.Anything = 1")), 0) << MessagesText();
}

TEST_F(InstanceNames, OverloadsAreChosenByTheirScores) {
    // A Long suits the Double parameter (70) better than the Integer one (40); a Variant
    // scores 5 for both, so the earlier record of the list wins.
    ASSERT_EQ(Run(Main("Dim n As Long, v As Variant, i As Integer\r\nn = 3\r\nv = 3\r\n"
                       "Print Pick(n); Pick(v); Pick(i); Pick(2.5)")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 2  2  1  2 "}));
}

TEST(OverloadScores, ArgumentScoresFollowTheTable) {
    struct Case {
        uint32_t argument, parameter;
        int score;
    } cases[] = {
        {0x80, 0x80, 100}, {0x80, 0x81, 80}, {0x81, 0x80, 40}, {0x81, 0x83, 70}, {0x82, 0x83, 80},
        {0x83, 0x82, 50}, {0x84, 0x83, 60}, {7, 0x80, 5}, {7, 4, 20}, {4, 7, 90}, {4, 0x80, 0},
        {6, 4, 90}, {0x80, 0x181, 80}, {0x8000, 0x8080, 100}, {0x8000, 0x80, 0},
        {0x4081, 0x4081, 100}, {0x4081, 0x4080, 0}, {0x2003, 0x12008, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overload::ArgumentScore(nullptr, c.argument, c.parameter), c.score)
            << std::hex << c.argument << " -> " << c.parameter;
}

TEST_F(InstanceNames, ObjectVariablesBindLate) {
    ASSERT_EQ(RunCode(Main("Dim o As Object\r\nSet o = Fetch(\"first\")\r\no.Caption = \"late\"\r\nPrint o.Caption\r\n"
                       "Set o = New Counter\r\no.Value = 4\r\no.Add 3\r\nPrint o.Value; o Is Nothing")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{"late", " 7  0 "}));
    int code = 0;
    EXPECT_NE(Run(Main("Dim o As Object\r\no.Caption = 1"), &code), 0);
    EXPECT_EQ(code, 91);
}

// An object of a registered class given to a procedure's As Object or Variant parameter
// reaches it as the same object (the module did not compile: "Can not convert from object
// to variant"); the callee's changes are the caller's object's.
TEST_F(InstanceNames, ClassObjectsPassToObjectAndVariantParameters) {
    const std::string procedures = "Sub Grow(o As Object, n As Integer)\r\n    o.Value = o.Value + n\r\nEnd Sub\r\n"
                                   "Function CaptionOf(v As Variant) As String\r\n    Dim o As Object\r\n    Set o = v\r\n"
                                   "    CaptionOf = o.Caption\r\nEnd Function\r\n";
    ASSERT_EQ(RunCode(procedures + Main("Dim c As New Counter, w As Widget\r\nc.Value = 4\r\nGrow c, 3\r\n"
                                        "Set w = Fetch(\"second\")\r\nw.Caption = \"kept\"\r\n"
                                        "Print c.Value; CaptionOf(w); CaptionOf(Fetch(\"second\"))")),
              0)
        << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{" 7 keptkept"}));
}

TEST_F(InstanceNames, NamedArgumentsReachRegisteredMembers) {
    // Scale(factor, Optional offset): names in any order, or the optional one left out.
    ASSERT_EQ(RunCode(Main("Dim c As New Counter\r\nc.Value = 10\r\nPrint c.Scale(offset:=1, factor:=2); "
                       "c.Scale(factor:=3)")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 21  30 "}));
    EXPECT_EQ(Errors(Main("Dim c As New Counter\r\nPrint c.Scale(factor:=1, shift:=2)")),
              (std::vector<std::string>{"-2514 Procedure does not have parameter 'shift'"}));
}

}  // namespace
