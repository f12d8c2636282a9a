// Registration of classes, methods, DLL procedures, constants, variables and callbacks,
// name lookup with the host's resolvers, and taking registrations away.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "NameLookup.h"
#include "Variant.h"
#include "VariantHelpers.h"

namespace {

// Each test gets a fresh instance, registers things through the public Zel calls and then looks
// behind them through Core(), where LookupSymbol, ClassOfType and the records of a member show
// what was stored. Class and Method fill in defaults, so a test spells out just what it is about.
// Refusals come back as a status, wrapped in ZEL_TYPE_FAILED where the call returns a type number.
// The callbacks report through globals that outlive a test (g_decRefs, g_removed, g_asked), so a
// test resets the one it uses before measuring.
struct Registry : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    void SetUp() override { ASSERT_EQ(ZelInitiateEx(&instance, nullptr, 0), 0); }
    void TearDown() override { EXPECT_EQ(ZelTerminate(instance), 0); }
    zelInstanceCore* Core() { return CoreOf(instance); }
    // Returns the type number: the kind 0x2008 in the low word and the class index in the high
    // word, or ZEL_TYPE_FAILED with the reason. A parent of 0 means no base class, as the base
    // count passed is then 0 and &parent is not counted. The 77 is the value ZelGetClassAppl gives
    // back. A caller that does not pass methodStatus or failed never sees them.
    uint32_t Class(const char* name, const ZEL_METHOD_DESC* methods = nullptr, uint16_t count = 0, uint32_t parent = 0,
                   uint16_t flags = 0, int16_t* methodStatus = nullptr, uint16_t* failed = nullptr) {
        int16_t status = 0;
        uint16_t index = 0;
        return ZelRegisterClass(instance, name, 1, 77, parent ? 1 : 0, &parent, count, methods, nullptr, nullptr, flags,
                                failed ? failed : &index, methodStatus ? methodStatus : &status);
    }
};

void Function() {}
// Builds a descriptor without parameters or result; fields not set here stay zero. The name is
// kept as a pointer, so it must live as long as the descriptor is used; the tests pass literals.
ZEL_METHOD_DESC Method(const char* name, uint32_t binding = 2, uint32_t convention = 0) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.convention = convention;
    d.invokeKind = ZELINVOKE_FUNC;
    d.resultType = ZEL_DATATYPE_VOID;
    d.binding = binding;
    d.address = reinterpret_cast<void*>(&Function);
    return d;
}

int g_decRefs = 0;
void CountDecRef(void*) { ++g_decRefs; }

std::vector<std::string> g_removed;
// Flattens each report to "isType:name:member", with a null turned into nothing, so that a whole
// clean-up can be compared as one list. A variable, which has no member, gives "0:Instance:".
void Removed(ZEL_INSTANCE, int isType, const char* name, const char* member) {
    g_removed.push_back(std::to_string(isType) + ":" + (name ? name : "") + ":" + (member ? member : ""));
}

int g_asked = 0;
// The answer steers LookupSymbol: 1 says the name has just been registered and can now be found, 2
// refuses it, and 0 says it is not known. Every call is counted, whatever the answer, so the tests
// can tell a fresh question from a remembered one.
int16_t Resolver(void* name, int32_t what, ZEL_CONTEXT context) {
    ++g_asked;
    const char* text = static_cast<const char*>(name);
    if (strcmp(text, "Refused") == 0) return 2;
    if (strcmp(text, "Lazy") == 0 && what == 2) {
        ZEL_INSTANCE instance = nullptr;
        // The callback is handed no instance, so it fetches the current one; the constant has to
        // land in the instance whose lookup is waiting for it.
        ZelGetCurrentInstance(&instance);
        int16_t one = 1;
        ZelRegisterConst(instance, "Lazy", 0x80, 2, &one);
        return 1;
    }
    return 0;
}

}  // namespace

TEST_F(Registry, ClassesAreTypesWithMembers) {
    ZEL_METHOD_DESC value = Method("Value");
    value.flags = 4;   // also the default member
    uint32_t type = Class("Widget", &value, 1);
    ASSERT_EQ(type & 0xFFFF, 0x2008u);
    EXPECT_EQ(ZelGetClass(instance, "widget"), type);
    // Names are compared without regard to case, so this is a duplicate of Widget.
    EXPECT_EQ(Class("WIDGET"), ZEL_TYPE_FAILED(-2123));
    zelClassTypeSymbol* cls = ClassOfType(Core(), type);
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(cls->FindMember("value", true), nullptr);
    // A null name asks for the default member, which is Value because of the flag set above.
    ASSERT_NE(cls->FindMember(nullptr, true), nullptr);
    EXPECT_EQ(cls->FindMember(nullptr, true)->records->classType, type);
    EXPECT_EQ(cls->FindMember("Value", true)->records->types[0], 0x10Bu) << "the object is a hidden first parameter";
    uint32_t appl = 0;
    EXPECT_EQ(ZelGetClassAppl(instance, type, &appl), 0);
    EXPECT_EQ(appl, 77u);
    EXPECT_EQ(ZelGetClass(instance, "Nothing"), ZEL_TYPE_FAILED(-1075));
    uint32_t located = 0;
    EXPECT_EQ(ZelLocateType(instance, "Widget", &located), 0);
    EXPECT_EQ(located, type);
    EXPECT_EQ(ZelLocateType(instance, "Widget", nullptr), 1);
}

TEST_F(Registry, MethodDescriptorsAreChecked) {
    // One parameter list per rule: two parameters marked ZEL_DATATYPE_RHS in a property put, one
    // so marked in a method of invoke kind 1, a named parameter beside an unnamed one, and two
    // names that differ only in case.
    ZEL_PARAM_DESC two[2] = {{"a", ZEL_DATATYPE_RHS | 0x81, {}}, {"b", ZEL_DATATYPE_RHS | 0x81, {}}};
    ZEL_PARAM_DESC rhs[1] = {{"a", ZEL_DATATYPE_RHS | 0x81, {}}};
    ZEL_PARAM_DESC mixed[2] = {{"a", 0x81, {}}, {nullptr, 0x81, {}}};
    ZEL_PARAM_DESC dup[2] = {{"a", 0x81, {}}, {"A", 0x81, {}}};
    auto with = [](ZEL_METHOD_DESC d, uint32_t kind, const ZEL_PARAM_DESC* p, uint16_t n) {
        d.invokeKind = kind; d.params = p; d.paramCount = n; return d;
    };
    // _addRef is the one accepted entry. It has the same binding and convention as _NEW, which is
    // refused, so the check depends on which reserved name is being registered.
    struct Case { ZEL_METHOD_DESC d; int16_t status; } cases[] = {
        {Method("_bogus", 2, 26), -2443}, {Method("_NEW", 0, 26), -2446}, {Method("_addRef", 0, 26), 0},
        {Method("_decRef", 2, 5), -2445}, {Method("_typeOf", 1, 26), -2446},
        {with(Method("Put"), ZELINVOKE_PROPERTYPUT, two, 2), -2490}, {with(Method("Get"), 1, rhs, 1), -2491},
        {with(Method("Mixed"), 1, mixed, 2), -2516}, {with(Method("Dup"), 1, dup, 2), -120},
        {Method("Dll", 0xFF), -2485}};
    uint32_t type = Class("Checked");
    for (Case& c : cases) {
        // Starts at 9 so that the 0 expected after a refusal proves the call wrote the index of
        // the failing descriptor.
        uint16_t failed = 9;
        EXPECT_EQ(ZelRegisterMethod(instance, type, 1, &c.d, &failed), c.status) << c.d.name;
        if (c.status) EXPECT_EQ(failed, 0);
    }
    ZEL_METHOD_DESC global = Method("Global", 0);
    EXPECT_EQ(ZelRegisterMethod(instance, ZEL_DT_NOT_A_CLASS, 1, &global, nullptr), -2549);
    // The low word 0x2000 marks a record type, not a class (0x2008), so it cannot take methods.
    EXPECT_EQ(ZelRegisterMethod(instance, 0x00052000, 1, &global, nullptr), -2438);
    ZEL_METHOD_DESC ok = Method("First"), bad = Method("_x", 2, 26);
    ZEL_METHOD_DESC pair[] = {ok, bad};
    uint16_t failed = 0;
    // Descriptors are registered in order: First goes in at index 0, then _x fails at index 1.
    // Nothing is rolled back, so a caller that gets an error must expect a partly extended class.
    EXPECT_EQ(ZelRegisterMethod(instance, type, 2, pair, &failed), -2443);
    EXPECT_EQ(failed, 1);
    EXPECT_NE(ClassOfType(Core(), type)->FindMember("First", true), nullptr) << "entries before the failure stay";
}

TEST_F(Registry, DerivedClassesAndTheirQueries) {
    // The tree is A over B over C, with D directly under A. So C is two steps from A, and C and D
    // first meet at A.
    uint32_t a = Class("A");
    uint32_t b = Class("B", nullptr, 0, a);
    uint32_t c = Class("C", nullptr, 0, b, ZEL_CLASS_NOSUBCLASSES);
    uint32_t depth = 9;
    EXPECT_EQ(IsDerivedClass(Core(), c, c, &depth), 1);
    EXPECT_EQ(depth, 0u);
    EXPECT_EQ(IsDerivedClass(Core(), c, a, &depth), 1);
    EXPECT_EQ(depth, 2u);
    EXPECT_EQ(IsDerivedClass(Core(), a, c, &depth), 0);
    EXPECT_EQ(CommonBaseClass(Core(), c, b), b);
    uint32_t d = Class("D", nullptr, 0, a);
    EXPECT_EQ(CommonBaseClass(Core(), c, d), a);
    // C was registered with ZEL_CLASS_NOSUBCLASSES and so cannot be a parent; the next line fails
    // for another reason, as its parent number has the record kind 0x2000.
    EXPECT_EQ(Class("E", nullptr, 0, c), ZEL_TYPE_FAILED(-2466));
    EXPECT_EQ(Class("F", nullptr, 0, 0x00012000), ZEL_TYPE_FAILED(-2437));
    EXPECT_EQ(ClassHasFlag(Core(), c, ZEL_CLASS_NOSUBCLASSES), 1);
}

TEST_F(Registry, ClearingAnObjectVariantCallsDecRef) {
    ZEL_METHOD_DESC decRef = Method("_decRef", 2, 27);
    decRef.address = reinterpret_cast<void*>(&CountDecRef);
    uint32_t type = Class("Counted", &decRef, 1);
    // Any address will do as the object, since CountDecRef never looks at it.
    int object = 0;
    ZEL_VARIANT v{};
    v.type = kVtObject;
    // The Variant carries the class index, the high word of the type number; clearing needs it to
    // find the class whose _decRef is to be called.
    v.classIndex = static_cast<uint16_t>(type >> 16);
    v.value.ref = engine::AddressOf(&object);
    g_decRefs = 0;
    EXPECT_EQ(ZelVariantClearEx(instance, &v), 0);
    EXPECT_EQ(g_decRefs, 1);
    EXPECT_EQ(v.type, kVtEmpty);
}

TEST_F(Registry, DllProceduresKeepEverySignature) {
    uint32_t types[] = {0x81, 0x181};
    EXPECT_EQ(ZelRegisterDLLProcEx(instance, 2, "Bad", 1, types, "user32", 5), -1055);
    // The text after the newline names the parameter and comes back below as paramNames.
    EXPECT_EQ(ZelRegisterDLLProc(instance, "Beep\nfrequency", 1, types, "kernel32", 7), 0);
    EXPECT_EQ(ZelRegisterDLLProcEx2(instance, 256, "Beep", 1, types, "kernel32", 0, nullptr), 0);
    auto* beep = static_cast<zelBuiltinSymbol*>(LookupSymbol("beep", Core(), 1));
    ASSERT_NE(beep, nullptr);
    // The list runs from the newest registration to the oldest: the head is the one made with 256,
    // and next is the one bound to ordinal 7.
    const ZelProcRecord* newest = beep->records;
    ASSERT_NE(newest, nullptr);
    ASSERT_NE(newest->next, nullptr) << "two signatures";
    const char *library, *entry;
    uint16_t ordinal;
    GetProcRecordDllEntry(newest, &library, &entry, &ordinal);
    EXPECT_STREQ(library, "kernel32");
    EXPECT_STREQ(entry, "Beep") << "256 without an alias binds the procedure's own name";
    EXPECT_EQ(newest->convention, 14u);
    GetProcRecordDllEntry(newest->next, &library, &entry, &ordinal);
    EXPECT_EQ(entry, nullptr) << "an ordinal binding has no entry name";
    EXPECT_EQ(ordinal, 7);
    EXPECT_STREQ(newest->next->paramNames, "frequency");
    EXPECT_EQ(GetProcRecordSize(newest->next), 40u + 4u + 8u);
    int16_t one = 1;
    ASSERT_EQ(ZelRegisterConst(instance, "Taken", 0x80, 2, &one), 0);
    // A second procedure could join Beep as another signature, but a name held by a constant
    // cannot take a procedure.
    EXPECT_EQ(ZelRegisterDLLProc(instance, "Taken", 1, types, "kernel32", 7), -2408);
}

TEST_F(Registry, ConstantsAndVariables) {
    int16_t one = 1;
    EXPECT_EQ(ZelRegisterConst(instance, "One", 0x80, 3, &one), -2477);
    EXPECT_EQ(ZelRegisterConst(instance, "One", 0x00032080, 2, &one), -2476);
    // The two refusals above left nothing behind, so the name is still free.
    EXPECT_EQ(ZelRegisterConst(instance, "One", 0x80, 2, &one), 0);
    EXPECT_EQ(ZelRegisterConst(instance, "ONE", 0x80, 2, &one), -2110);
    char text[] = "hello";
    ZEL_STRING_DESCR d{0, 5, engine::AddressOf(text)};
    ASSERT_EQ(ZelRegisterConst(instance, "Greeting", 4, 2, &d), 0);
    // Changing the caller's buffer after registration shows whether the constant copied the text
    // or still points at it.
    text[0] = 'j';
    auto* greeting = static_cast<zelConstantSymbol*>(LookupSymbol("Greeting", Core(), 1));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(TextOf(greeting->value), "hello") << "the constant keeps its own text";
    engine::ReleaseHandle(d.text);
    EXPECT_EQ(ZelRegisterVar(instance, "Counter", 0x81, 4), -2477);
    EXPECT_EQ(ZelRegisterVar(instance, "Counter", 0x81, 2), 0);
    EXPECT_EQ(ZelRegisterVar(instance, "Counter", 0x81, 2), -2110);
    EXPECT_EQ(ZelSetDefaultVariable(instance, "Missing"), -1045);
    // The default variable must hold an object: Counter has the plain type 0x81 and is refused,
    // while Application, whose type is a class, is accepted below.
    EXPECT_EQ(ZelSetDefaultVariable(instance, "Counter"), -2505);
    uint32_t type = Class("App");
    ASSERT_EQ(ZelRegisterVar(instance, "Application", type, 2), 0);
    EXPECT_EQ(ZelSetDefaultVariable(instance, "Application"), 0);
    EXPECT_NE(Core()->defaultVariable, nullptr);
    EXPECT_EQ(ZelSetDefaultVariable(instance, ""), 0);
    EXPECT_EQ(Core()->defaultVariable, nullptr);
    EXPECT_EQ(ZelUnregisterVarFunc(instance, "Counter"), 0);
    EXPECT_EQ(LookupSymbol("Counter", Core(), 1), nullptr);
    EXPECT_EQ(ZelUnregisterVarFunc(instance, "Counter"), -1045);
}

TEST_F(Registry, UnregisteredClassesAreCleanedUpAtTheNextRegistration) {
    ZEL_METHOD_DESC takes = Method("Take");
    ZEL_PARAM_DESC param[1] = {{nullptr, 0, {}}};
    uint32_t gone = Class("Gone");
    uint32_t keeper = Class("Keeper");
    // Filled in only now because the type number is not known before Gone is registered.
    // Keeper.Take and the variable Instance then both depend on Gone; Other does not and has to
    // survive.
    param[0].type = gone | kDtByValue;
    takes.params = param;
    takes.paramCount = 1;
    ASSERT_EQ(ZelRegisterMethod(instance, keeper, 1, &takes, nullptr), 0);
    ASSERT_EQ(ZelRegisterVar(instance, "Instance", gone, 2), 0);
    ASSERT_EQ(ZelRegisterVar(instance, "Other", 0x81, 2), 0);
    EXPECT_EQ(ZelUnregisterType(instance, "Nope"), -2286);
    // From here the class can no longer be found by name, while the things that refer to it are
    // removed and reported by ZelUnregisterClean below.
    ASSERT_EQ(ZelUnregisterType(instance, "Gone"), 0);
    EXPECT_EQ(ZelGetClassEx(instance, "Gone", 1), ZEL_TYPE_FAILED(-1075));
    g_removed.clear();
    EXPECT_EQ(ZelUnregisterClean(instance, Removed), 0);
    // The method is reported before the variable. Both start with 0, as neither is a type.
    std::vector<std::string> expected = {"0:Keeper:Take", "0:Instance:"};
    EXPECT_EQ(g_removed, expected);
    EXPECT_EQ(LookupSymbol("Instance", Core(), 1), nullptr);
    EXPECT_NE(LookupSymbol("Other", Core(), 1), nullptr);
    EXPECT_EQ(ClassOfType(Core(), keeper)->FindMember("Take", true), nullptr);
    g_removed.clear();
    EXPECT_EQ(ZelUnregisterClean(instance, Removed), 0);
    EXPECT_TRUE(g_removed.empty()) << "nothing is pending any more";
}

TEST_F(Registry, MethodsCanBeUnregistered) {
    ZEL_METHOD_DESC m = Method("Drop");
    uint32_t type = Class("Holder", &m, 1);
    EXPECT_EQ(ZelUnregisterMethod(instance, type, "Drop"), 0);
    // The first call removed the method, so the same call now finds nothing to remove.
    EXPECT_EQ(ZelUnregisterMethod(instance, type, "Drop"), -2478);
    EXPECT_EQ(ZelUnregisterMethod(instance, 0x12, "Drop"), -2438);
}

TEST_F(Registry, ResolversAreAskedForUnknownNames) {
    ZEL_CALLBACK_PAIR pairs[] = {{0, Resolver}, {9, Resolver}};
    // Kind 9 is refused, but the pair before it is already in place, and the lookups below rely on
    // that resolver.
    EXPECT_EQ(ZelRegisterCallbacks(instance, 2, pairs), -2488);
    ASSERT_NE(Core()->callbacks[0], nullptr) << "pairs before the bad kind stay";
    g_asked = 0;
    zelSymbol* lazy = LookupSymbol("Lazy", Core(), 0);
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->kind, kSymbolConstant);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(LookupSymbol("Refused", Core(), 0), nullptr);
    // The running count is 1 after Lazy and 3 after asking twice for Refused. Unknown then adds
    // one for its two lookups, giving 4, and one more after ResetCompileState has dropped the
    // remembered miss, giving 5.
    EXPECT_EQ(LookupSymbol("Refused", Core(), 0), nullptr);
    EXPECT_EQ(g_asked, 3) << "a refused name is asked again";
    EXPECT_EQ(LookupSymbol("Unknown", Core(), 0), nullptr);
    EXPECT_EQ(LookupSymbol("Unknown", Core(), 0), nullptr);
    EXPECT_EQ(g_asked, 4) << "a name nobody knows is remembered until the compile ends";
    ResetCompileState(Core());
    EXPECT_EQ(LookupSymbol("Unknown", Core(), 0), nullptr);
    EXPECT_EQ(g_asked, 5);
    // A name not used before, so a remembered miss cannot be what keeps the resolver from being
    // called.
    EXPECT_EQ(LookupSymbol("Unknown2", Core(), 1), nullptr);
    EXPECT_EQ(g_asked, 5) << "noResolve keeps the host out";
}
