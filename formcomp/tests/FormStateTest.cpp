// Property changes of a form's own object, as the engine reports them through the
// property callback its class carries: kept in the description in design, shown by the
// frame while running.
#include "BoxPresser.h"
#include "FormTestSupport.h"

namespace {
struct FormState : FormEnvironmentTest {
    Form* form = nullptr;
    CompDesc* description = nullptr;
    HCTL formObject = nullptr;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        UINT engine = 0, handle = 0;
        form = OpenForm(description, &engine, &handle);
        ASSERT_NE(form, nullptr);
        formObject = TRGetFormControl(engine, handle);
        ASSERT_NE(formObject, nullptr);
    }
    // What the engine's property path does before it sets a property: ask the class's
    // host callback, which answers non-zero to refuse.
    LRESULT Change(const char* property, LPARAM value) {
        int index = -1;
        EXPECT_NE(IOBJFindPropertyByName(formObject, property, &index), nullptr) << property;
        TRClass* cls = TRGetControlModel32(formObject);
        return cls->propertyCallback(formObject, 0, WPARAM(index), value);
    }
    std::string DescriptionName() {
        const char* name = nullptr;
        description->GetName(&name, 0);
        return name ? name : "";
    }
    int16_t Flag(uint32_t flag) {
        int16_t set = 0;
        description->TestFlag(flag, &set);
        return set;
    }
    uint32_t StoredLength() {
        Stream* stream = nullptr;
        uint32_t length = 0;
        if (description->GetStream(&stream) == 0 && stream) {
            stream->GetLength(&length);
            stream->Release();
        }
        return length;
    }
    HWND Frame() {
        HWND frame = nullptr;
        form->GetFrameWindow(&frame);
        return frame;
    }
};
}  // namespace

TEST_F(FormState, DesignChangesReachTheDescriptionAndTheFrame) {
    EXPECT_EQ(Change("Caption", reinterpret_cast<LPARAM>("Order entry")), 0);
    EXPECT_EQ(Text(description, "Caption"), "Order entry");
    char text[64] = "";
    GetWindowTextA(Frame(), text, sizeof text);
    EXPECT_STREQ(text, "Order entry");

    EXPECT_EQ(Change("Width", 321), 0);
    EXPECT_EQ(Number(description, "Width"), 321);
    RECT rect = {};
    GetWindowRect(Frame(), &rect);
    EXPECT_EQ(rect.right - rect.left, 321);
}

TEST_F(FormState, ChangesWhileRunningMoveTheFrameButAreNotStored) {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_EQ(form->ShowIn(host), 0);
    const int stored = Number(description, "Width");
    EXPECT_EQ(Change("Width", 222), 0);
    EXPECT_EQ(Number(description, "Width"), stored);
    RECT rect = {};
    GetWindowRect(Frame(), &rect);
    EXPECT_EQ(rect.right - rect.left, 222);
    form->Close();
    DestroyWindow(host);
}

// Renaming the form object is refused, with the box that says why and the name kept,
// for a form without its source, a name another component has and a name the rules
// refuse; a good name renames description and component and marks the script for
// compiling again.
TEST_F(FormState, RenamingTheFormObjectIsRefusedUnlessTheNameIsNewAndValid) {
    constexpr uint32_t kHasSource = 0x8000, kCompiledMatches = 0x10000;
    struct Case {
        int16_t withSource;
        const char* name;
        const char* box;   // the text of the box shown, or null for none
    } refused[] = {
        {0, "Orders", "This form's name cannot be changed."},
        {1, "Second", "Error: Duplicate component name."},
        {1, "9lives", nullptr},
        {1, "", nullptr},
    };
    for (const Case& c : refused) {
        ASSERT_EQ(description->SetFlag(kHasSource, c.withSource), 0);
        BoxPresser user(IDOK);
        EXPECT_NE(Change("Name", reinterpret_cast<LPARAM>(c.name)), 0) << c.name;
        EXPECT_EQ(DescriptionName(), "Main") << c.name;
        EXPECT_EQ(user.seen.shown, c.box != nullptr) << c.name;
        if (c.box) {
            EXPECT_EQ(user.seen.caption, "Form Error!");
            EXPECT_EQ(user.seen.text, c.box);
        }
    }
    const char* name = nullptr;
    form->GetName(&name, 0);
    EXPECT_STREQ(name, "Main");

    ASSERT_EQ(description->SetFlag(kCompiledMatches, 1), 0);
    EXPECT_EQ(Change("Name", reinterpret_cast<LPARAM>("Orders")), 0);
    EXPECT_EQ(DescriptionName(), "Orders");
    form->GetName(&name, 0);
    EXPECT_STREQ(name, "Orders");
    EXPECT_EQ(Flag(kCompiledMatches), 0);
}

// Save keeps the source only when asked to and the form carries it: Save without the
// flag drops the description's mark, and both write the form file into the stream.
TEST_F(FormState, SaveKeepsTheSourceOnlyWhenAskedTo) {
    constexpr uint32_t kHasSource = 0x8000;
    struct Case {
        int16_t carries;
        uint32_t flags;
        int16_t carriesAfter;
    } cases[] = {{1, FormSaveSource, 1}, {1, 0, 0}, {0, FormSaveSource, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(description->SetFlag(kHasSource, c.carries), 0);
        ASSERT_EQ(description->SetStream(nullptr), 0);
        EXPECT_EQ(form->Save(c.flags), 0);
        EXPECT_EQ(Flag(kHasSource), c.carriesAfter) << c.carries << " " << c.flags;
        EXPECT_GT(StoredLength(), 0u) << c.carries << " " << c.flags;
    }
}

namespace {
struct FormSync : FormEnvironmentTest {
    static void SetNumber(CompDesc* description, const char* name, int16_t value) {
        KvComponent* member = nullptr;
        ASSERT_EQ(description->GetAttributeByName(name, &member, 0), 0) << name;
        static_cast<Attribute*>(member)->SetValue(&value);
        member->Release();
    }
    static LPARAM Property(HCTL object, const char* name) {
        int index = -1;
        LPARAM value = 0;
        EXPECT_NE(IOBJFindPropertyByName(object, name, &index), nullptr) << name;
        EXPECT_EQ(TRGetControlProperty(object, UINT(index), &value), 0) << name;
        return value;
    }
};
}  // namespace

// Opening a form copies the description into the form object and, outside the
// workbench, works out the surface's size from the frame size the description holds.
TEST_F(FormSync, OpeningCopiesTheDescriptionIntoTheFormObject) {
    CompDesc* description = Member(project, "Main");
    ASSERT_EQ(description->SetComment("Orders of the day", 0), 0);
    SetNumber(description, "SuppressMessages", 1);
    SetNumber(description, "Height", 300);
    SetNumber(description, "Width", 420);
    UINT engine = 0, handle = 0;
    Form* form = OpenForm(description, &engine, &handle);
    ASSERT_NE(form, nullptr);
    HCTL formObject = TRGetFormControl(engine, handle);
    ASSERT_NE(formObject, nullptr);

    LPARAM comment = Property(formObject, "ComponentDescription");
    EXPECT_STREQ(TRDerefHsz(TRHSZ(comment)), "Orders of the day");
    TRDestroyHsz(TRHSZ(comment));
    EXPECT_EQ(Property(formObject, "SuppressMessages"), 1);
    EXPECT_EQ(Number(description, "FormHeight"),
              300 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(Number(description, "FormWidth"), 420 - 2 * GetSystemMetrics(SM_CXFRAME));
}

// Save keeps only the three children of the class (Cursor, DragCursor, Picture).
TEST_F(FormSync, SaveDropsChildrenBeyondTheClasses) {
    CompDesc* description = Member(project, "Main");
    for (const char* name : {"Extra1", "Extra2"}) {
        KvObject* child = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("CompDesc", &child), 0);
        static_cast<CompDesc*>(child)->SetName(name, 0);
        ASSERT_EQ(description->AddComponent(static_cast<CompDesc*>(child)), 0);
        child->Release();
    }
    UINT engine = 0, handle = 0;
    Form* form = OpenForm(description, &engine, &handle);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Save(0), 0);
    int16_t count = 0;
    description->GetComponentCount(&count);
    ASSERT_EQ(count, 3);
    std::string names;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* child = nullptr;
        const char* name = nullptr;
        ASSERT_EQ(description->GetComponent(i, &child, 0), 0);
        child->GetName(&name, 0);
        names += std::string(name ? name : "?") + " ";
        child->Release();
    }
    EXPECT_EQ(names, "Cursor DragCursor Picture ");
}
