// Members a script reaches by naming components: the Application class grows a property
// per component name (carried in hidden constants), component classes grow declared
// accessors of their attributes, and the form library's classes (Form, Project, the
// cursor and picture classes, Clipboard) are registered beside them.
#include "ComponentMembers.h"
#include "ControlTypes.h"
#include "DeclaredMembers.h"
#include "FakeComponent.h"
#include "FormLibraryFixture.h"
#include "ScriptTestSupport.h"
#include "ValueConversion.h"
#include "kv/Project.h"

using kvlang::PackedName;

// Each constant holds two characters, the first in the high byte: "Abc" gives 0x4162 for "Ab" and
// 0x6300 for "c" with a zero low byte. The constants after the name count down from 0xFFFF, so
// with two used the sixteenth is 0xFFFF - 13 = 0xFFF2, and with none used it is 0xFFF0. Sixteen
// constants carry at most 32 characters, which is why the name of 33 comes back one shorter.
TEST(ComponentNameConstants, CarryTwoCharactersEachAndCountDownAfterTheName) {
    struct Case {
        std::string name;
        std::vector<uint16_t> head;   // the first constants
        uint16_t last;                // the sixteenth
        std::string carried;
    } cases[] = {
        {"Abc", {0x4162, 0x6300, 0xFFFF, 0xFFFE}, 0xFFF2, "Abc"},
        {"Contacts", {0x436F, 0x6E74, 0x6163, 0x7473, 0xFFFF}, 0xFFF4, "Contacts"},
        {"", {0xFFFF, 0xFFFE}, 0xFFF0, ""},
        {std::string(33, 'x'), {0x7878, 0x7878}, 0x7878, std::string(32, 'x')},
    };
    // The list compares only the leading constants; together with the sixteenth it pins both where
    // the name stops and how far the countdown has gone by the end.
    for (const Case& c : cases) {
        PackedName packed = kvlang::PackName(c.name.c_str());
        for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(packed[i], c.head[i]) << c.name << " constant " << i;
        EXPECT_EQ(packed[15], c.last) << c.name;
        EXPECT_EQ(kvlang::UnpackName(packed), c.carried);
    }
}

namespace {

// A "Customer" component in a loaded project, bound to the Language like a running one.
struct ProjectComponent : LanguageFixture {
    // Mode 2 is the default for these tests; DeclaringLanguage passes 1 to run the same project
    // under the other mode.
    explicit ProjectComponent(int32_t mode = 2) : LanguageFixture("", HostWorkbench, {}, mode) {}
    // The order matters: the base fixture makes the environment, the Language and the Basic
    // instance used below; the project needs its "Objects" component before a description can be
    // added under that name; and the customer is described in the project before the Language is
    // given the running instance.
    void SetUp() override {
        LanguageFixture::SetUp();
        KvObject* object = nullptr;
        ASSERT_EQ(environment_.cache->CreateComponent("Project", &object), 0);
        project = static_cast<Project*>(object);
        project->SetName("Sales", 0);
        ASSERT_EQ(project->NewComponent("Objects"), 0);
        ASSERT_EQ(environment_.cache->AddProject(project), 0);
        customer = AddProjectComponent("Customer");
        ASSERT_TRUE(customer);
        ASSERT_EQ(language->AddComponent(customer, nullptr, 0), 0);
        // Fetched once here because the member callbacks, called directly by the tests, take the
        // context the engine would otherwise hand them.
        context = ZelGetInstanceContext(basic);
    }
    // The base fixture goes down first, so the Language drops its hold on the components before
    // their last references are released here. The cache is still used after that. The project is
    // null when SetUp stopped before making it, hence the test.
    void TearDown() override {
        LanguageFixture::TearDown();
        if (project) {
            environment_.cache->RemoveProject(project);
            project->Release();
        }
        for (FakeCustomer* component : components_) component->Release();
    }
    // A component of the project, described as loaded; the fixture keeps it until the
    // Language has let it go.
    FakeCustomer* AddProjectComponent(const char* name) {
        auto* component = new FakeCustomer(environment_.cache, name);
        component->AddRef();
        // Stored before the steps that can fail, so TearDown releases the component even when this
        // method returns null.
        components_.push_back(component);
        KvComponent* description = nullptr;
        if (component->GetAttached(&description, 0) != 0) return nullptr;
        description->SetFlag(FlagLoaded, 1);
        KvStatus added = project->AddComponentDesc("Objects", static_cast<CompDesc*>(description));
        // GetAttached handed out a reference of its own, which is given back whether or not the
        // project took the description.
        description->Release();
        return added == 0 ? component : nullptr;
    }
    // Works once the class is registered, which adding the component to the Language in SetUp has
    // done for Customer. A failed lookup is reported and yields 0. The id comes back signed, while
    // the member callbacks take it unsigned.
    uint32_t CustomerClass() {
        int32_t type = 0;
        EXPECT_EQ(language->GetClassIdByName(&type, "Customer"), 0);
        return static_cast<uint32_t>(type);
    }
    // Unregistering a member succeeds exactly when it was declared.
    bool Declared(uint32_t classType, const char* member) { return ZelUnregisterMethod(basic, classType, member) == 0; }

    FakeCustomer* customer = nullptr;
    Project* project = nullptr;
    ZEL_CONTEXT context = nullptr;

private:
    std::vector<FakeCustomer*> components_;
};

// The same project and customer under a Language of mode 1, used where component classes declare
// their own members and the engine calls the accessors or the method callback for them.
struct DeclaringLanguage : ProjectComponent {
    DeclaringLanguage() : ProjectComponent(1) {}
    // Flag 0x20 marks an attribute the Language may declare.
    void MakeCountDeclarable() {
        // GetAttached returns the component's own description, not a copy, so the flag set on its
        // Count attribute is what the Language sees the next time it is asked about that member.
        // Call it before running a script that should find Count declared.
        KvComponent* description = nullptr;
        ASSERT_EQ(customer->GetAttached(&description, 0), 0);
        KvComponent* count = nullptr;
        ASSERT_EQ(static_cast<CompDesc*>(description)->GetAttributeByName("Count", &count, 0), 0);
        static_cast<Attribute*>(count)->SetFlag20(1);
        count->Release();
        description->Release();
    }
};

}  // namespace

// The callback answers 1 when it has declared a property and 0 when it has not. Names of classes
// are refused like unknown ones, and an empty or null name must be tolerated too.
TEST_F(ProjectComponent, TheApplicationGrowsAMemberOnlyForANameThatResolvesToAComponent) {
    uint32_t application = language->ApplicationClass();
    uint32_t self = language->SelfHandle();
    struct Case {
        const char* name;
        int16_t declared;
    } cases[] = {
        {"Customer", 1},
        {"Supplier", 0},   // no such component
        {"Form", 0},       // a component class is a type, never a member
        {"String", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvlang::OnApplicationMember(application, self, c.name, context), c.declared) << (c.name ? c.name : "null");
    // The check itself unregisters the member, so it can succeed once per declaration; asking a
    // second time for Customer would give false.
    EXPECT_TRUE(Declared(application, "Customer"));
    EXPECT_FALSE(Declared(application, "Supplier"));
}

// Plays the engine's part in reading a declared component property: the name goes in as its
// sixteen packed constants and the script object comes back with a reference for the caller.
TEST_F(ProjectComponent, TheMemberYieldsTheBoundScriptObjectAndNothingForAnUnknownName) {
    void* bound = nullptr;
    ASSERT_EQ(language->BindObject("Customer", nullptr, &bound, nullptr), 0);
    auto* object = static_cast<kvlang::ScriptObjectInterface*>(bound);
    // The count is taken after binding, so the later comparison measures only what the member call
    // adds.
    int16_t before = object->References();
    // Spreads the packed name over sixteen separate arguments, the form in which the callback
    // receives the hidden constants.
    auto get = [&](const char* name) {
        PackedName p = kvlang::PackName(name);
        return kvlang::GetComponentMember(language, context, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                                          p[10], p[11], p[12], p[13], p[14], p[15]);
    };
    EXPECT_EQ(get("Customer"), object);
    EXPECT_EQ(object->References(), before + 1) << "the caller's reference";
    object->Release();
    // An unknown name gives null, so there is no reference to give back here.
    EXPECT_EQ(get("Supplier"), nullptr);
}

// Asks about the same member before and after its flag is set, which shows that the answer follows
// the attribute's current state. Methods need no such flag: Greet is accepted at once.
TEST_F(DeclaringLanguage, AComponentClassDeclaresItsMethodsAndItsDeclarableAttributesOnly) {
    uint32_t customerClass = CustomerClass();
    uint32_t self = language->SelfHandle();
    EXPECT_EQ(kvlang::OnComponentMember(customerClass, self, "Count", context), 0) << "no flag 0x20 yet";
    MakeCountDeclarable();
    EXPECT_EQ(kvlang::OnComponentMember(customerClass, self, "Count", context), 1);
    // Unregistering succeeds only for a member the engine really holds, so this checks the
    // registration behind the returned 1, not just the number.
    EXPECT_TRUE(Declared(customerClass, "Count"));
    EXPECT_EQ(kvlang::OnComponentMember(customerClass, self, "Greet", context), 1);
    EXPECT_TRUE(Declared(customerClass, "Greet"));
    // A method taking an array stays with the dynamic path; unknown names and other
    // classes declare nothing.
    EXPECT_EQ(kvlang::OnComponentMember(customerClass, self, "Total", context), 0);
    EXPECT_EQ(kvlang::OnComponentMember(customerClass, self, "Nothing", context), 0);
    // Count is flagged on Customer by now, yet the general component class still refuses it: the
    // class asked about decides, not the name alone.
    EXPECT_EQ(kvlang::OnComponentMember(language->ComponentClass(), self, "Count", context), 0);
}

TEST_F(FormLibraryClasses, AreRegisteredAndTheClipboardComponentReplacesTheEnginesObject) {
    // Only the low 16 bits are compared, so what the class value carries above them does not
    // affect the check.
    for (const char* name : {"Form", "Project", "_KvCursor", "_KvPicture", "Clipboard"})
        EXPECT_EQ(ZelGetClass(basic, name) & 0xFFFF, 0x2008u) << name;
    EXPECT_EQ(language->FormClass(), ZelGetClass(basic, "Form"));
    EXPECT_EQ(language->ClipboardClass(), ZelGetClass(basic, "Clipboard"));
    // Works on the Language's own clipboard object through Call, the late-bound route by member
    // name, instead of through a script.
    kvlang::ScriptObjectInterface* clipboard = language->ClipboardObject();
    ASSERT_NE(clipboard, nullptr);
    ZEL_CONTEXT context = ZelGetInstanceContext(basic);
    ZEL_VARIANT text{};
    // Type 8 marks a counted string. The variant holds an engine address and not a plain pointer,
    // so the allocated string has to be converted before it is stored.
    text.type = 8;
    text.value.bstr = ZelPointerToEngineAddress(ZelAllocString("from a script"));
    const ZEL_VARIANT* args[] = {&text};
    // Call reports success as 1, unlike the status functions around it, where 0 is success.
    ASSERT_EQ(clipboard->Call("SetText", 1, args, nullptr, context), 1);
    ZEL_VARIANT read{};
    ASSERT_EQ(clipboard->Call("GetText", 0, nullptr, &read, context), 1);
    EXPECT_EQ(read.type, 8);
    EXPECT_EQ(kvlang::CountedText(read), "from a script");
    // Both variants hold strings by now, the one given and the one read back, and each is cleared
    // on its own.
    ZelVariantClear(&read);
    ZelVariantClear(&text);
}

// Covers three ways to the same component: through the app argument, by its bare name, and for
// writing as well as reading. The bare WhereAmI shows that members of the Application itself still
// resolve.
TEST_F(ProjectComponent, AScriptNamesAProjectComponentThroughTheApplicationOrAsADefaultObjectMember) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Print app.Customer.Greet(\"Ann\")\r\n"
                        "    Customer.Count = 3\r\n"
                        "    Print Customer.Count + 1; Application.WhereAmI\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    // Print puts a space after a number and a space or minus sign before it, so 3 + 1 and the 0 of
    // WhereAmI run together as " 4  0 ".
    EXPECT_EQ(run.printed, (std::vector<std::string>{"Hello, Ann", " 4  0 "}));
    EXPECT_EQ(customer->count, 3);
}

// Calls the accessors directly, so Count needs no flag here: declaring a member and serving it are
// separate steps.
TEST_F(DeclaringLanguage, TheAccessorsReachTheAttributeByPositionWithAOneValueList) {
    void* bound = nullptr;
    ASSERT_EQ(language->BindObject("Customer", nullptr, &bound, nullptr), 0);
    auto* object = static_cast<kvlang::ScriptObjectInterface*>(bound);
    using Get = int32_t (*)(kvlang::ScriptObjectInterface*, ZEL_CONTEXT, uint32_t);
    using Let = void (*)(kvlang::ScriptObjectInterface*, ZEL_CONTEXT, uint32_t, const int32_t*);
    // The last argument picks the direction, 0 for the get and 1 for the let. The casts must match
    // the real signatures exactly, since nothing checks them: the let takes the address of the
    // value, while the get returns it.
    auto get = reinterpret_cast<Get>(kvlang::SelectPropertyCallback(KvTypeLong, 0, 0));
    auto let = reinterpret_cast<Let>(kvlang::SelectPropertyCallback(KvTypeLong, 0, 1));
    ASSERT_TRUE(get && let);
    int32_t seven = 7;
    // Position 0 is Count, the first and only attribute of the fake description.
    let(object, context, 0, &seven);
    EXPECT_EQ(customer->count, 7);
    // Changed behind the Language's back, so that 12 can only come from asking the component and
    // not from the value the let passed on.
    customer->count = 12;
    EXPECT_EQ(get(object, context, 0), 12);
    // Types the engine cannot declare have no accessor at all.
    for (int32_t code : {int32_t(KvTypeChar), int32_t(KvTypeUChar), int32_t(KvTypeWChar), int32_t(KvTypeByte), int32_t(KvTypeNone), 13})
        EXPECT_EQ(kvlang::SelectPropertyCallback(code, 0, 0), nullptr) << code;
    // Long has a get and a let above, but with a non-zero second argument it has no accessor
    // either.
    EXPECT_EQ(kvlang::SelectPropertyCallback(KvTypeLong, 1, 0), nullptr);
}

TEST_F(DeclaringLanguage, ScriptsReadAndWriteAttributesOfADeclaringClass) {
    // Done before the script runs, because the compiler asks about Count when it meets c.Count on
    // a variable of type Customer.
    MakeCountDeclarable();
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim c As Customer\r\n"
                        "    Set c = app.Bind(\"Customer\")\r\n"
                        "    c.Count = 5\r\n"
                        "    Print c.Count * 2\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, std::vector<std::string>{" 10 "});
    EXPECT_EQ(customer->count, 5);
    // The recorded pairs are member and kind: 0/2 is the assignment of 5, 0/1 the read that prints
    // 5 * 2 = 10. Exactly one call each shows that neither is repeated.
    EXPECT_EQ(customer->calls, (std::vector<std::string>{"0/2", "0/1"})) << "a let and a get of attribute 0";
}

// The parent's description lists the child, and its GetMember hands out the running instance. The
// callback turns that instance into a script object and gives the same one on later reads.
TEST_F(DeclaringLanguage, AFormsControlIsAMemberYieldingOneScriptObjectOfTheControl) {
    auto* form = new FakeCustomer(environment_.cache, "Main");
    auto* button = new FakeCustomer(environment_.cache, "OkButton");
    // These two are made outside AddProjectComponent, so TearDown does not release them and the
    // test holds its own references to the end. AddChild keeps a bare pointer to the button, which
    // makes its reference necessary as well.
    form->AddRef();
    button->AddRef();
    form->AddChild(button);
    ASSERT_EQ(language->AddComponent(form, nullptr, 0), 0);
    int32_t formClass = 0;
    ASSERT_EQ(language->GetClassIdByName(&formClass, "Main"), 0);
    EXPECT_EQ(kvlang::OnComponentMember(formClass, language->SelfHandle(), "OkButton", context), 1);
    void* bound = nullptr;
    ASSERT_EQ(language->BindObject("Main", nullptr, &bound, nullptr), 0);
    auto* formObject = static_cast<kvlang::ScriptObjectInterface*>(bound);
    // A control is reached by the position of its name in the Language's list of member names, not
    // by its index in the form.
    uint16_t position = language->MemberNamePosition("OkButton");
    kvlang::ScriptObjectInterface* first = kvlang::GetControlMember(formObject, context, position);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInstance(), button);
    EXPECT_EQ(kvlang::GetControlMember(formObject, context, position), first) << "read again: the same object";
    EXPECT_EQ(kvlang::GetControlMember(formObject, context, position + 1), nullptr) << "no name at that position";
    EXPECT_TRUE(Declared(static_cast<uint32_t>(formClass), "OkButton"));
    // Two successful reads gave two references to the one object, so it is released twice.
    first->Release();
    first->Release();
    // The Language must let go of the form and the button before their references are dropped
    // below; otherwise it would still hold components that may be gone.
    language->Detach();
    form->Release();
    button->Release();
}

// Links a description with a Port attribute to Customer, then lets a script read that attribute
// from the object made for the connection. The value 8080 is set here, so printing 8081 proves it
// travelled along with the attribute.
TEST_F(ProjectComponent, AConnectObjectShowsTheConnectionsAttributesAndOnlyAReferenceHasARefConnection) {
    KvComponent* description = nullptr;
    ASSERT_EQ(customer->GetAttached(&description, 0), 0);
    KvObject* object = nullptr;
    ASSERT_EQ(environment_.cache->CreateComponent("CompDesc", &object), 0);
    auto* connection = static_cast<CompDesc*>(object);
    connection->SetName("Connection", 0);
    connection->SetClassText("ConnectInfo");
    ASSERT_EQ(environment_.cache->CreateComponent("Attribute", &object), 0);
    auto* port = static_cast<Attribute*>(object);
    port->SetName("Port", 0);
    port->SetType(KvTypeLong);
    int32_t number = 8080;
    port->SetValue(&number);
    connection->AddAttribute(port);
    // The description keeps the attribute it was given, so the reference from creation is dropped
    // right after adding. The connection is treated alike once it is linked.
    port->Release();
    static_cast<CompDesc*>(description)->AddLink(connection);
    connection->Release();
    description->Release();
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim o As Component, r As Component\r\n"
                        "    Set o = app.CreateConnectObject(\"Customer\")\r\n"
                        "    Set r = app.CreateRefConnectObject(\"Customer\")\r\n"
                        "    Print o.Port + 1; r Is Nothing\r\n"
                        "    Set o = app.CreateConnectObject(\"Supplier\")\r\n"
                        "    Print o Is Nothing\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    // True prints as -1, its minus sign standing where a positive number has a space. The plain
    // link gives Nothing for a reference connection, and an unknown component gives Nothing for a
    // connect object.
    EXPECT_EQ(run.printed, (std::vector<std::string>{" 8081 -1 ", "-1 "}));
}

// Codes 7, 0 and 99 stand for whatever the table lacks: they yield 0x181, the same result as code
// 2, instead of an error.
TEST(ControlTypes, MethodParameterTypesMapByTheTableAndEverythingElseIsALongByValue) {
    struct Case {
        uint16_t from;
        ZEL_DT to;
    } cases[] = {{1, 0x180}, {2, 0x181}, {3, 0x182}, {4, 0x183}, {5, 0x184}, {6, 4},
                 {20, 0x104}, {21, 7}, {22, 0x80}, {7, 0x181}, {0, 0x181}, {99, 0x181}};
    for (const Case& c : cases) EXPECT_EQ(kvlang::PropertyTypeToScriptType(c.from), c.to) << c.from;
}

// Plain types ignore no rule about the class ones: 12 and 0x80 give the picture and cursor
// classes, with 0x100 added when passed by value. The codes 0, 14 and 129 lie just outside the
// mapped ones.
TEST_F(FormLibraryClasses, ControlPropertyTypesMapToBasicTypesOrThePictureAndCursorClasses) {
    struct Case {
        uint32_t type;
        bool byValue;
        ZEL_DT expected;   // 0: not mapped
    } cases[] = {
        {1, false, 4}, {13, false, 4}, {2, false, 128}, {6, false, 128}, {3, false, 129}, {11, false, 129},
        {7, false, 130},
        {12, false, language->PictureClass()}, {12, true, language->PictureClass() + 0x100},
        {0x80, false, language->CursorClass()}, {0x80, true, language->CursorClass() + 0x100},
        {0, false, 0}, {14, false, 0}, {129, false, 0},
    };
    for (const Case& c : cases) {
        // Filled with a value that no mapping yields, so an output that was not written can be
        // told from one set to 0.
        ZEL_DT out = 0xABCD;
        EXPECT_EQ(kvlang::GetScriptClassOfType(language, c.type, &out, c.byValue), c.expected ? 1 : 0) << c.type;
        EXPECT_EQ(out, c.expected ? c.expected : 0xABCDu) << c.type << " leaves the output alone when unmapped";
    }
}

// Clipboard is named without the app argument, as a variable every script sees, and the constants
// are plain names as well. The text prints without padding, so only the numbers 255 and 32 bring
// spaces into the expected line.
TEST_F(FormLibraryClasses, ScriptsUseTheClipboardVariableAndTheNamedConstants) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Clipboard.SetText \"from Basic\"\r\n"
                        "    Print Clipboard.GetText(); CLR_RED; DIR_ARCHIVE\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    EXPECT_EQ(run.printed, std::vector<std::string>{"from Basic 255  32 "});
}

// A Basic array passed to a member that takes an array: the component works on the
// script's own elements, so what it writes is what the script reads afterwards.
TEST_F(ProjectComponent, AnArrayArgumentIsTheScriptsOwnArray) {
    // Total adds 1 + 2 + 5 = 8 and doubles each element in place, so the same Print statement
    // already shows 2, 4 and 10. A copied array would still show 1, 2 and 5. The calls of Fixed
    // then try a matching array, an empty one, a shorter one and a longer one.
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim values() As Long, fixed(1 To 3) As Long, loose() As Long\r\n"
                        "    ReDim values(1 To 3)\r\n"
                        "    values(1) = 1: values(2) = 2: values(3) = 5\r\n"
                        "    Print Customer.Total(values); values(1); values(2); values(3)\r\n"
                        "    Customer.Fixed fixed\r\n"
                        "    Customer.Fixed loose\r\n"
                        "    Print LBound(loose); UBound(loose)\r\n"
                        "    ReDim loose(1 To 2): loose(2) = 9\r\n"
                        "    Customer.Fixed loose\r\n"
                        "    Print UBound(loose); loose(2)\r\n"
                        "    ReDim loose(1 To 5)\r\n"
                        "    Customer.Fixed loose\r\n"
                        "    Print UBound(loose)\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    // A dynamic array grows to a fixed declaration's bounds keeping its elements; a longer
    // one stays as it is.
    EXPECT_EQ(run.printed, (std::vector<std::string>{" 8  2  4  10 ", " 1  3 ", " 3  9 ", " 5 "}));
}

// Arrays that do not fit the declaration, and values that are no array, never reach the
// component: the call fails with error 440.
TEST_F(ProjectComponent, AnArrayThatDoesNotFitTheParameterIsRefused) {
    // The bounds 1 To 2 are refused here on a fixed array, though the test above passes them in a
    // dynamic one, which can be enlarged. The array from 0 To 1 is dynamic, but starts below the
    // declared lower bound of 1.
    const char* const calls[] = {
        "    Dim a(1 To 3) As Integer\r\n    Customer.Total a\r\n",        // other element type
        "    Dim a(1 To 2, 1 To 2) As Long\r\n    Customer.Total a\r\n",   // two dimensions
        "    Dim a(1 To 2) As Long\r\n    Customer.Fixed a\r\n",           // shorter than declared
        "    Dim a() As Long\r\n    ReDim a(0 To 1)\r\n    Customer.Fixed a\r\n",   // cannot grow, keeping its elements
        "    Dim n As Long\r\n    Customer.Total n\r\n",                   // no array
    };
    for (const char* call : calls) {
        // Cleared for each script, so a call left over from an earlier one cannot hide or fake a
        // result.
        customer->calls.clear();
        ScriptRun run = Run(std::string("Sub Start(app As Application)\r\n") + call + "End Sub\r\n");
        EXPECT_EQ(run.errorCode, 440) << call << g_compileMessages;
        EXPECT_TRUE(customer->calls.empty()) << call;
    }
}

// A parameter object is a new component of the type a parameter takes, passed back to
// the member as that argument; names that lead to no component type give Nothing.
TEST_F(ProjectComponent, AParameterObjectIsAComponentOfTheParametersType) {
    // The description is a clone that can fail to be made and is then null. Checking it first
    // keeps that apart from a failure of the script below.
    ASSERT_NE(customer->AddressDescription(), nullptr);
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim who As Object\r\n"
                        "    Set who = app.CreateParameterObject(\"Customer\", \"Owner\", \"who\")\r\n"
                        "    Print Customer.Owner(who)\r\n"
                        "    Print app.CreateParameterObject(\"Customer\", \"Owner\", \"nobody\") Is Nothing; "
                        "app.CreateParameterObject(\"Customer\", \"Twice\", \"n\") Is Nothing; "
                        "app.CreateParameterObject(\"Supplier\", \"Owner\", \"who\") Is Nothing\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    // Owner answers with the name of its argument's description, so "Address" shows that the new
    // component carries the parameter's type. The three Nothings come from an unknown parameter, a
    // parameter of type Long and an unknown component.
    EXPECT_EQ(run.printed, (std::vector<std::string>{"Address", "-1 -1 -1 "}));
    // A value that is no object of this Language's is refused before the component is asked.
    customer->calls.clear();
    ScriptRun refused = Run("Sub Start(app As Application)\r\n"
                            "    Print Customer.Owner(5)\r\n"
                            "End Sub\r\n");
    EXPECT_EQ(refused.errorCode, 440);
    EXPECT_TRUE(customer->calls.empty());
}

// A String variable passed to a component member of a declaring Language arrives by
// reference: the member reads its text, and what comes back leaves the variable intact.
TEST_F(DeclaringLanguage, AStringVariableReachesTheMemberAndStaysIntact) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim c As Customer, who As String\r\n"
                        "    Set c = app.Bind(\"Customer\")\r\n"
                        "    who = \"Ann\"\r\n"
                        "    Print c.Greet(who); Len(who); who\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    // The length 3 and the text are printed after the call, so they show the variable as the
    // member left it.
    EXPECT_EQ(run.printed, std::vector<std::string>{"Hello, Ann 3 Ann"});
}

// The callback of declared methods: the method named by its position, its arguments
// where they lie (a Long by reference sees the component's change), a Variant result;
// a failing method is the script's error 440.
TEST_F(DeclaringLanguage, ADeclaredMethodRunsAsTheDynamicPathDoes) {
    // The methods are declared before their positions are asked for. The callback finds a method
    // by the position of its name, and the component then receives the method's own index.
    uint32_t customerClass = CustomerClass();
    for (const char* name : {"Greet", "Twice", "Fail"})
        ASSERT_EQ(kvlang::OnComponentMember(customerClass, language->SelfHandle(), name, context), 1) << name;
    void* bound = nullptr;
    ASSERT_EQ(language->BindObject("Customer", nullptr, &bound, nullptr), 0);
    auto* object = static_cast<kvlang::ScriptObjectInterface*>(bound);
    ZEL_VARIANT result{};
    int32_t n = 21;
    // The argument is passed by its address and the unused places are null. Twice doubles the Long
    // where it lies, so n goes from 21 to 42 without any copying back.
    kvlang::DeclaredMethodCall(object, &result, context, language->MemberNamePosition("Twice"), &n, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(result.type, 1) << "a method without a value gives Null";
    // A string argument travels as a descriptor, and creating one takes a thread of the Basic
    // instance. The descriptor is freed before that thread is killed.
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(basic, &thread), 0);
    ZEL_STRING_DESCR who = ZelCreateStringDescr(thread, "Ann", 3);
    kvlang::DeclaredMethodCall(object, &result, context, language->MemberNamePosition("Greet"), &who, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kvlang::CountedText(result), "Hello, Ann");
    ZelVariantClear(&result);
    ZelFreeDescr(&who);
    ZelKillThread(thread);
    // Kind 0 is a method call: Twice is method 1 and Greet method 0 in the order the fake adds
    // them.
    EXPECT_EQ(customer->calls, (std::vector<std::string>{"1/0", "0/0"}));
}

// A type named after a project's component that no script has met yet: the compiler asks the
// Language, which registers the component's class, so the module loads and runs; once the
// component runs, scripts bind it into variables of that type.
TEST_F(ProjectComponent, ATypeNamedAfterAComponentRegistersItsClassWhenTheCompilerMeetsIt) {
    // Added to the project but not to the Language, so the component is described without running.
    // That is why the class lookup below must fail at first.
    FakeCustomer* supplier = AddProjectComponent("Supplier");
    ASSERT_TRUE(supplier);
    int32_t type = 0;
    ASSERT_NE(language->GetClassIdByName(&type, "Supplier"), 0) << "no class before the compiler asks";

    // Declaring the variable is enough to register the class; with nothing bound to it, the
    // variable is Nothing and prints -1.
    ScriptRun unbound = Run("Sub Start(app As Application)\r\n"
                            "    Dim s As Supplier\r\n"
                            "    Print s Is Nothing\r\n"
                            "End Sub\r\n");
    ASSERT_EQ(unbound.status, 0) << unbound.errorCode << " " << unbound.errorText << g_compileMessages;
    EXPECT_EQ(unbound.printed, std::vector<std::string>{"-1 "});
    ASSERT_EQ(language->GetClassIdByName(&type, "Supplier"), 0);

    // Only now does the Language get the running instance, which Bind in the next script needs.
    // The class registered during the first run serves the typed variable.
    ASSERT_EQ(language->AddComponent(supplier, nullptr, 0), 0);
    ScriptRun bound = Run("Sub Start(app As Application)\r\n"
                          "    Dim s As Supplier\r\n"
                          "    Set s = app.Bind(\"Supplier\")\r\n"
                          "    Print s.Greet(\"Bo\")\r\n"
                          "    s.Count = 4\r\n"
                          "    Print s.Count\r\n"
                          "End Sub\r\n");
    ASSERT_EQ(bound.status, 0) << bound.errorCode << " " << bound.errorText << g_compileMessages;
    EXPECT_EQ(bound.printed, (std::vector<std::string>{"Hello, Bo", " 4 "}));
    EXPECT_EQ(supplier->count, 4);
}
