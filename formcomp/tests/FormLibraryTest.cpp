// The form library as the loader sees it: its export, its class descriptions, its
// window classes, the Clipboard component and the component-name rule.
#include "FormTestSupport.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"
#include "../src/ComponentName.h"

namespace {
using Entry = KvFactory* (*)(const char*);

struct FormLibrary : FormEnvironmentTest {
    HMODULE module = nullptr;
    Entry entry = nullptr;

    void SetUp() override {
        FormEnvironmentTest::SetUp();   // the project's forms made the loader load the library
        // Only looks up a library that is already loaded and takes no reference to it. If it is
        // not loaded, module and entry stay null, which the tests that use them assert first.
        module = GetModuleHandleA("KvForm.dll");
        entry = module ? reinterpret_cast<Entry>(GetProcAddress(module, "GetDllFactory")) : nullptr;
    }

    // Returns null both when the class has no factory and when its factory has no description.
    CompDesc* ClassDescription(const char* className) {
        KvFactory* factory = nullptr;
        CompDesc* description = nullptr;
        if (environment.cache->GetFactory(className, &factory) != 0) return nullptr;
        if (factory->GetClassDescription(&description) != 0) return nullptr;
        return Hold(description);
    }
    // Takes over the caller's reference. The name is copied before Release, since it may not
    // outlive the member, and the member must not be used afterwards.
    static std::string MemberName(KvComponent* member) {
        const char* name = nullptr;
        member->GetName(&name, 0);
        std::string text = name ? name : "";
        member->Release();
        return text;
    }
};
}  // namespace

TEST_F(FormLibrary, ServesItsSixClassesByNameWithoutRegardToCase) {
    ASSERT_NE(entry, nullptr);
    for (const char* name : {"Form", "PropertySheet", "ScriptEditor", "FormManager", "FormEditor", "Clipboard"}) {
        KvFactory* factory = entry(name);
        ASSERT_NE(factory, nullptr) << name;
        std::string lower(name), upper(name);
        for (auto& c : lower) c = char(tolower(c));
        for (auto& c : upper) c = char(toupper(c));
        // Comparing addresses shows that the spelling does not matter and also that asking again
        // gives the same factory, not a new one.
        EXPECT_EQ(entry(lower.c_str()), factory);
        EXPECT_EQ(entry(upper.c_str()), factory);
    }
    EXPECT_EQ(entry("Control"), nullptr);
    EXPECT_EQ(entry("PushButton"), nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
}

TEST_F(FormLibrary, FormDescriptionListsItsAttributesMethodsAndSubObjects) {
    CompDesc* form = ClassDescription("Form");
    ASSERT_NE(form, nullptr);
    int16_t attributes = 0, methods = 0, events = 0, children = 0;
    form->GetAttributeCount(&attributes);
    form->GetMethodCount(&methods);
    form->GetEventCount(&events);
    form->GetComponentCount(&children);
    EXPECT_EQ(attributes, 29);
    EXPECT_EQ(methods, 7);
    EXPECT_EQ(events, 0);
    ASSERT_EQ(children, 3);
    KvComponent* member = nullptr;
    // Indexes start at 0, so 28 is the last of the 29 attributes.
    ASSERT_EQ(form->GetAttribute(28, &member, 0), 0);
    EXPECT_EQ(MemberName(member), "Hwnd");
    ASSERT_EQ(form->GetMethod(5, &member, 0), 0);
    EXPECT_EQ(MemberName(member), "GetProperty");
    const char* expected[][2] = {{"Cursor", "_KvCursor"}, {"DragCursor", "_KvCursor"}, {"Picture", "_KvPicture"}};
    for (int16_t i = 0; i < 3; ++i) {
        ASSERT_EQ(form->GetComponent(i, &member, 0), 0);
        const char* classText = nullptr;
        static_cast<CompDesc*>(member)->GetClassText(&classText);
        // The class text is compared before MemberName releases the member that it came from.
        EXPECT_EQ(std::string(classText), expected[i][1]);
        EXPECT_EQ(MemberName(member), expected[i][0]);
    }
    // These are the default values in the class description; no form has been made here.
    EXPECT_EQ(Text(form, "Caption"), "Form1");
    EXPECT_EQ(Number(form, "BorderStyle"), 2);
    EXPECT_EQ(Number(form, "FormHeight"), 600);
}

TEST_F(FormLibrary, OnlyFormFormEditorAndClipboardHaveDescriptions) {
    CompDesc* clipboard = ClassDescription("Clipboard");
    ASSERT_NE(clipboard, nullptr);
    int16_t methods = 0;
    clipboard->GetMethodCount(&methods);
    // Six methods means the indexes 0 to 5, which is why the Clipboard test expects Invoke(6) to
    // fail.
    EXPECT_EQ(methods, 6);
    EXPECT_NE(ClassDescription("FormEditor"), nullptr);
    for (const char* name : {"PropertySheet", "ScriptEditor", "FormManager"}) EXPECT_EQ(ClassDescription(name), nullptr) << name;
}

TEST_F(FormLibrary, RegistersItsWindowClassesWhileLoaded) {
    ASSERT_NE(module, nullptr);
    for (const char* name : {"KvFormFrame", "KvFormDialogFrame", "RunModeFrame", "KvWaitWindow"}) {
        // The classes are looked up under the library's own module handle, since that is the
        // instance they are registered for.
        WNDCLASSA info = {};
        EXPECT_TRUE(GetClassInfoA(module, name, &info)) << name;
        EXPECT_NE(info.hIcon, nullptr) << name;
    }
    WNDCLASSA dialog = {};
    GetClassInfoA(module, "KvFormDialogFrame", &dialog);
    // The style must be exactly CS_OWNDC; any further style bit would fail the comparison.
    EXPECT_EQ(dialog.style, UINT(CS_OWNDC));
}

TEST_F(FormLibrary, ClipboardCarriesTextAndAnswersFormats) {
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Clipboard", &object), 0);
    auto* clipboard = Hold(static_cast<KvComponent*>(object));
    KvObject* text = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("String", &text), 0);
    auto* value = Hold(static_cast<StringValue*>(text));
    KvPtrList params;
    params.Add(value);
    int32_t textFormat = CF_TEXT;
    KvPtrList formatParams;
    // The list holds the address of textFormat, not its value, so the variable has to live as long
    // as the list is used.
    formatParams.Add(&textFormat);
    int16_t available = -1;

    // The empty string is included because it must still count as text on the clipboard: the
    // format query answers 1 for it too.
    for (const char* sample : {"Hello, clipboard", ""}) {
        value->SetText(sample);
        ASSERT_EQ(clipboard->Invoke(2, 0, &params, nullptr), 0);
        // The same object is written from and read into. Overwriting it in between proves that the
        // text came back from the clipboard.
        value->SetText("overwritten");
        ASSERT_EQ(clipboard->Invoke(1, 0, nullptr, value), 0);
        char* back = nullptr;
        value->GetText(&back);
        EXPECT_EQ(std::string(back ? back : ""), sample);
        EXPECT_EQ(clipboard->Invoke(5, 0, &formatParams, &available), 0);
        EXPECT_EQ(available, 1);
    }
    // Method 0 empties the clipboard, so the query that answered 1 in the loop must now answer 0.
    ASSERT_EQ(clipboard->Invoke(0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(clipboard->Invoke(5, 0, &formatParams, &available), 0);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(clipboard->Invoke(1, 1, nullptr, value), -1);   // no properties
    EXPECT_EQ(clipboard->Invoke(3, 0, &formatParams, &available), -1);
    EXPECT_EQ(clipboard->Invoke(6, 0, nullptr, nullptr), -1);
}

TEST_F(FormLibrary, ComponentNamesFollowTheNameRule) {
    KvObject* loader = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceLoader, &loader), 0);
    Hold(loader);
    // The longest name allowed has 31 characters: 31 gives 0 and 32 gives 106. Both strings are
    // named variables because the table keeps only pointers to their text.
    const std::string letters31(31, 'a');
    const std::string letters32(32, 'a');
    const struct {
        const char* name;
        int16_t code;
    } cases[] = {
        {"", 100}, {"Two words", 101}, {"A|B", 102}, {"Form.A", 103}, {"A{", 104}, {"A}", 105},
        {"_Private", 107}, {"1st", 107}, {"Ab-c", 107}, {letters31.c_str(), 0}, {letters32.c_str(), 106},
        {"Main_2", 0}, {"Form", -1}, {"clipboard", -1},
    };
    // With a loader, the name of a known class is refused with -1, whatever its case, as
    // "clipboard" shows. The other codes come from the text of the name alone.
    for (const auto& c : cases)
        EXPECT_EQ(formcomp::ValidateComponentName(c.name, static_cast<Loader*>(loader)), c.code) << c.name;
    // Without a loader there are no classes to compare with, so "Form" passes. A null name gets
    // the same code as an empty one.
    EXPECT_EQ(formcomp::ValidateComponentName("Form", nullptr), 0);
    EXPECT_EQ(formcomp::ValidateComponentName(nullptr, nullptr), 100);
}
