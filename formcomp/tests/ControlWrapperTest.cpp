// The control wrapper components of a form's controls (the base controls of KVCNTRL on a
// real form): attributes by name, the base, list, combo and edit methods, the picture and
// cursor members, and wrappers whose controls have left the form.
#include <atomic>
#include <set>
#include <thread>
#include "FormTestSupport.h"
#include "kv/KvValue.h"
#include "kv/Variant.h"
#include "wrappers/AttributeComponents.h"
#include "wrappers/Control.h"

namespace {

using formcomp::Control;
using formcomp::MemberComponent;

// Copies the shared list before adding the control library, so other fixtures that use
// kFormLibraries still see it unchanged.
std::vector<std::string> WrapperLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.push_back("KVCNTRL.KVX");
    return libraries;
}

// Each case opens a form, adds engine controls with Add and gets their wrappers with WrapperOf.
// Attributes and methods are then driven by name: the helpers look the index up in the wrapper's
// description and pass it to Invoke, where kind 0 calls a method, 1 reads an attribute and 2
// writes one. OpenForm or RunForm must come first, since Add and WrapperOf use the engine,
// engineForm and form that it fills in.
struct ControlWrappers : ::testing::Test {
    RealEnvironment environment{"", WrapperLibraries()};
    Project* project = nullptr;
    Instance* instance = nullptr;
    Form* form = nullptr;
    UINT engine = 0, engineForm = 0;
    // One entry per reference the case owns. An object obtained twice stands here twice and is
    // released twice.
    std::vector<KvObject*> held;

    void SetUp() override { ASSERT_TRUE(environment.Ready()); }
    // Goes from the inside out: held wrappers and values first, newest first, then the form
    // instance, then the project, and the host window last, because the running form was placed in
    // it. The null checks let a case that stopped half way through OpenForm clean up whatever it
    // had made.
    void TearDown() override {
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->Release();
        if (instance) {
            instance->Deactivate();
            instance->Release();
        }
        if (project) {
            environment.cache->RemoveProject(project);
            project->Release();
        }
        if (host) DestroyWindow(host);
    }
    HWND host = nullptr;   // the window a running form is shown in, when a case needs one

    // The form opened by a viewer and placed in a host window: it runs.
    void RunForm() {
        OpenForm(HostViewer);
        // The window is created without WS_VISIBLE, so the form gets a real parent while nothing
        // appears on the screen.
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(instance->SetParentWindow(host), 0);
    }

    // Takes over a reference the caller already has and adds none, so pass only objects that came
    // with one. Null is passed through and not recorded, which lets callers wrap a result without
    // testing it first.
    template <class T> T* Hold(T* object) {
        if (object) held.push_back(object);
        return object;
    }

    // A form component of a new project, opened running (a viewer) or in design.
    void OpenForm(int32_t mode) {
        // The result is void because the ASSERT macros leave the function with a plain return.
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("Project", &object), 0);
        project = static_cast<Project*>(object);
        project->SetName("Book", 0);
        project->NewComponent("Forms");
        KvFactory* factory = nullptr;
        CompDesc* classDescription = nullptr;
        KvComponent* copy = nullptr;
        ASSERT_EQ(environment.cache->GetFactory("Form", &factory), 0);
        ASSERT_EQ(factory->GetClassDescription(&classDescription), 0);
        // The form is built from a clone of the factory's class description, so naming it and
        // adding it to the project leave the class's own description alone.
        ASSERT_EQ(classDescription->Clone(&copy), 0);
        classDescription->Release();
        // This is the name under which the property cases address the form's own object.
        copy->SetName("Main", 0);
        project->AddComponentDesc("Forms", static_cast<CompDesc*>(copy));
        environment.cache->AddProject(project);
        KvComponent* made = nullptr;
        ASSERT_EQ(environment.cache->CreateInstance(static_cast<CompDesc*>(copy), &made, nullptr), 0);
        // From here on only the instance is used, so the local reference to the description is
        // given back.
        copy->Release();
        instance = static_cast<Instance*>(made);
        KvComponent* implementation = nullptr;
        ASSERT_EQ(instance->GetImplementation(&implementation), 0);
        // The reference is dropped at once but the pointer is kept in form. It is therefore
        // borrowed: use it only while instance is held, and never release it.
        implementation->Release();
        form = static_cast<Form*>(implementation);
        // In design the implementation is loaded directly, while any other mode goes through the
        // instance's activation.
        if (mode == HostWorkbench) ASSERT_EQ(form->Load(nullptr, HostWorkbench), 0);
        else ASSERT_EQ(instance->Activate(mode, 0), 0);
        // Both Ref calls hand back a pointer to the handle, not the handle itself, so one variable
        // serves for both and each value is copied out before the next call.
        UINT* handle = nullptr;
        form->GetEngineInstanceRef(&handle);
        engine = *handle;
        form->GetFormHandleRef(&handle);
        engineForm = *handle;
    }

    // A failed add is reported with the class name and the case goes on. WrapperOf accepts the
    // null control that may come back.
    HCTL Add(const char* className) {
        HCTL control = nullptr;
        EXPECT_EQ(TRFormAddControl(engine, engineForm, className, nullptr, &control), 0) << className;
        return control;
    }

    // Finds the wrapper the way a form's user would, by asking the form for a member with the
    // control's name. Each successful call yields a reference that Hold keeps until TearDown, so
    // calling it repeatedly for one control is fine. Null means there is no control or the form
    // has no such member.
    Control* WrapperOf(HCTL control) {
        void* member = nullptr;
        if (!control || form->GetMember(IOBJGetName(control), &member) != 0) return nullptr;
        return Hold(static_cast<Control*>(member));
    }

    StringValue* NewText(const char* text = "") {
        KvObject* object = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("String", &object), 0);
        auto* value = Hold(static_cast<StringValue*>(object));
        value->SetText(text);
        return value;
    }

    // An Instance of the "Variant" class, as variant parameters and results travel.
    Instance* NewVariant() {
        // A variant is made in two steps: a description whose class text is "Variant", then an
        // instance of that description. The instance is what travels in parameter lists; VariantIn
        // reaches the value inside it.
        KvObject* made = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("CompDesc", &made), 0);
        auto* description = Hold(static_cast<CompDesc*>(made));
        description->SetName("value", 0);
        description->SetClassText("Variant");
        KvComponent* value = nullptr;
        EXPECT_EQ(environment.cache->CreateInstance(description, &value, nullptr), 0);
        return Hold(static_cast<Instance*>(value));
    }
    // The returned pointer is borrowed from the instance, as form is in OpenForm, so the instance
    // has to outlive its use.
    static KvVariantBase* VariantIn(Instance* value) {
        KvComponent* implementation = nullptr;
        if (!value || value->GetImplementation(&implementation) != 0) return nullptr;
        implementation->Release();
        return static_cast<KvVariantBase*>(implementation);
    }
    // Form member 5 into a new variant, read as text; "<refused>" when it fails.
    std::string GetPropertyText(const char* control, const char* property) {
        // The order counts: the control's name first, then the property's.
        KvPtrList names;
        names.Add(NewText(control));
        names.Add(NewText(property));
        Instance* value = NewVariant();
        if (form->Invoke(FormGetProperty, 0, &names, value) != 0) return "<refused>";
        // Asking for the value as a string lets one helper compare properties of any type. A Left
        // of 37 arrives here as "37".
        const TypeDesc text{KvKindScalar, KvTypeString};
        void* chars = nullptr;
        if (VariantIn(value)->GetValueAs(&text, &chars) != 0 || !chars) return "<unreadable>";
        // The characters are copied into the returned string, so the result does not depend on the
        // variant's life.
        return static_cast<const char*>(chars);
    }
    // Form member 6 with a variant holding `value` of scalar type `type`.
    int16_t SetProperty(const char* control, const char* property, int32_t type, const void* value) {
        // The variant takes the type the caller names, not the property's type, so a case can hand
        // over text for a numeric property. The status is returned unchecked because some cases
        // expect -1.
        Instance* holder = NewVariant();
        const TypeDesc described{KvKindScalar, type};
        EXPECT_EQ(VariantIn(holder)->SetValue(&described, value), 0);
        KvPtrList list;
        list.Add(NewText(control));
        list.Add(NewText(property));
        list.Add(holder);
        return form->Invoke(FormSetProperty, 0, &list, nullptr);
    }

    // Gives -1 both when the wrapper has no description and when the name is not found, since
    // index starts at -1. The description comes with a reference, which is released before
    // returning.
    static int16_t AttributeIndex(Control* wrapper, const char* name) {
        CompDesc* description = nullptr;
        int16_t index = -1;
        if (wrapper->GetDescription(&description, 0) != 0) return -1;
        description->IndexOfAttribute(name, &index);
        description->Release();
        return index;
    }
    // Same lookup as AttributeIndex, but among the methods. The two index ranges are separate, so
    // a result from here belongs with Invoke kind 0 only.
    static int16_t MethodIndex(Control* wrapper, const char* name) {
        CompDesc* description = nullptr;
        int16_t index = -1;
        if (wrapper->GetDescription(&description, 0) != 0) return -1;
        description->IndexOfMethod(name, &index);
        description->Release();
        return index;
    }

    // Sets a text attribute and reads it back.
    std::string SetAndGetText(Control* wrapper, const char* attribute, const char* text) {
        KvPtrList params;
        params.Add(NewText(text));
        int16_t index = AttributeIndex(wrapper, attribute);
        if (wrapper->Invoke(index, 2, &params, nullptr) != 0) return "<set refused>";
        // The holder starts as "?" so that a read which reports success without writing anything
        // cannot pass for the expected text.
        StringValue* result = NewText("?");
        if (wrapper->Invoke(index, 1, nullptr, result) != 0) return "<get refused>";
        char* chars = nullptr;
        result->GetText(&chars);
        return chars ? chars : "";
    }
    // Sets a 16-bit attribute and reads it back.
    int SetAndGetShort(Control* wrapper, const char* attribute, int16_t value) {
        KvPtrList params;
        // The parameter list carries the address of the 16-bit value, not the value itself, so the
        // variable has to live until Invoke returns.
        params.Add(&value);
        int16_t index = AttributeIndex(wrapper, attribute);
        if (wrapper->Invoke(index, 2, &params, nullptr) != 0) return -10000;
        // Three odd numbers keep the outcomes apart: -10000 for a refused write, -20000 for a
        // refused read, and -9999 for a read that succeeded but stored nothing.
        int16_t read = -9999;
        if (wrapper->Invoke(index, 1, nullptr, &read) != 0) return -20000;
        return read;
    }

    // Calls a method by name with 32-bit, 16-bit or text arguments (as the description
    // types them, the caller passes matching holders).
    KvStatus Call(Control* wrapper, const char* method, std::vector<void*> arguments = {}, void* result = nullptr) {
        // The arguments are untyped pointers, so nothing here checks them. Each must point to a
        // holder of exactly the width the method's description gives; a 16-bit variable where 32
        // bits are expected would be read past its end.
        KvPtrList params;
        for (void* argument : arguments) params.Add(argument);
        return wrapper->Invoke(MethodIndex(wrapper, method), 0, &params, result);
    }
    int32_t CallLong(Control* wrapper, const char* method, std::vector<void*> arguments = {}) {
        // The start value shows up in the failure message when a method succeeds without storing a
        // result.
        int32_t result = -12345;
        EXPECT_EQ(Call(wrapper, method, arguments, &result), 0) << method;
        return result;
    }
    std::string ItemText(Control* wrapper, int32_t index, KvStatus* status) {
        // The status goes out separately and the holder starts as "unchanged", so a case can check
        // both that a bad index is refused and that the caller's text was left alone.
        StringValue* result = NewText("unchanged");
        *status = Call(wrapper, "GetText", {&index}, result);
        char* chars = nullptr;
        result->GetText(&chars);
        return chars ? chars : "";
    }
};

}  // namespace

TEST_F(ControlWrappers, AttributesReachTheControlsPropertiesByName) {
    OpenForm(HostViewer);
    HCTL button = Add("KVPushButton"), edit = Add("KVEdit"), check = Add("KVCheckBox"), scroll = Add("KVHScroll");
    HCTL label = Add("KVLabel");
    Control* pushWrapper = WrapperOf(button);
    ASSERT_NE(pushWrapper, nullptr);
    EXPECT_EQ(SetAndGetText(pushWrapper, "Caption", "OK"), "OK");
    char text[32] = "";
    // Asks the window itself, so the caption is shown to have reached the screen control and not
    // just a value kept by the wrapper.
    GetWindowTextA(TRGetControlHwnd(button), text, sizeof text);
    EXPECT_STREQ(text, "OK");
    EXPECT_EQ(SetAndGetText(WrapperOf(edit), "Text", "typed"), "typed");
    EXPECT_EQ(SetAndGetText(WrapperOf(label), "Caption", "3 entries"), "3 entries");
    EXPECT_EQ(SetAndGetShort(WrapperOf(check), "Value", 1), 1);
    EXPECT_EQ(SetAndGetShort(WrapperOf(scroll), "Max", 50), 50);
    EXPECT_EQ(SetAndGetShort(WrapperOf(scroll), "Value", 30), 30);
    EXPECT_EQ(SetAndGetShort(WrapperOf(scroll), "Value", 80), 50);   // the control holds it to Max
    // Hwnd matches the engine's standard property "hwnd".
    int32_t window = 0;
    ASSERT_EQ(pushWrapper->Invoke(AttributeIndex(pushWrapper, "Hwnd"), 1, nullptr, &window), 0);
    // The attribute is 32 bits wide, so the window handle is cut to the same width before
    // comparing.
    EXPECT_EQ(window, int32_t(reinterpret_cast<intptr_t>(TRGetControlHwnd(button))));
    // The wrapper is named after its control and carries its kind's description.
    const char* name = nullptr;
    pushWrapper->GetName(&name, 0);
    EXPECT_STREQ(name, IOBJGetName(button));
    CompDesc* description = nullptr;
    ASSERT_EQ(pushWrapper->GetDescription(&description, 0), 0);
    const char* classText = nullptr;
    const char* moduleText = nullptr;
    description->GetClassText(&classText);
    description->GetModuleText(&moduleText);
    EXPECT_STREQ(classText, "PushButton");
    EXPECT_STREQ(moduleText, "Control");
    int16_t attributes = 0, methods = 0, components = 0;
    description->GetAttributeCount(&attributes);
    description->GetMethodCount(&methods);
    description->GetComponentCount(&components);
    EXPECT_EQ(attributes, 10 + 16);
    EXPECT_EQ(methods, 8);
    EXPECT_EQ(components, 3);
    description->Release();
}

TEST_F(ControlWrappers, UnknownKindsAndMembersAnswerMinusOne) {
    OpenForm(HostViewer);
    // The foreign control class comes from a module of its own, which must be registered with the
    // engine before Add can create it.
    ASSERT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
    HCTL foreign = Add("KVTestButton");
    EXPECT_EQ(WrapperOf(foreign), nullptr);   // a class of no wrapper kind gets none
    Control* list = WrapperOf(Add("KVListBox"));
    Control* label = WrapperOf(Add("KVLabel"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(label, nullptr);
    int16_t value = 1;
    KvPtrList params;
    params.Add(&value);
    // Type names no property of a list box.
    EXPECT_EQ(list->Invoke(AttributeIndex(list, "Type"), 2, &params, nullptr), -1);
    // Index 400 lies beyond the list's members, and it is refused both as an attribute and as a
    // method.
    EXPECT_EQ(list->Invoke(400, 1, nullptr, &value), -1);
    EXPECT_EQ(list->Invoke(400, 0, nullptr, nullptr), -1);
    EXPECT_EQ(list->Invoke(AttributeIndex(list, "CurSel"), 1, nullptr, nullptr), -1);   // no result holder
    // AddItem is a list's method, not a label's.
    EXPECT_EQ(Call(label, "AddItem", {NewText("x")}), -1);
    // The same call succeeds on the list, so the label's refusal comes from its kind and not from
    // the argument.
    EXPECT_EQ(Call(list, "AddItem", {NewText("x")}), 0);
    EXPECT_EQ(CallLong(list, "GetCount"), 1);
    void* member = nullptr;
    EXPECT_EQ(label->GetMember("Nothing", &member), -1);
    EXPECT_EQ(member, nullptr);
    // Unregistering takes the module's name without the file extension that registering used.
    TRUnRegisterModelFile(engine, "TESTCTL");
}

TEST_F(ControlWrappers, BaseMethodsMoveRefreshAndFocusTheControl) {
    OpenForm(HostViewer);
    HCTL edit = Add("KVEdit");
    HCTL button = Add("KVPushButton");
    Control* wrapper = WrapperOf(button);
    ASSERT_NE(wrapper, nullptr);
    int32_t x = 12, y = 20, cx = 90, cy = 30;
    ASSERT_EQ(Call(wrapper, "Move", {&x, &y, &cx, &cy}), 0);
    RECT where = {};
    GetWindowRect(TRGetControlHwnd(button), &where);
    // GetWindowRect answers in screen coordinates while Move works relative to the parent. Mapping
    // the rectangle as two points converts both corners, so left is 12 and right is 12 + 90 = 102.
    MapWindowPoints(nullptr, GetParent(TRGetControlHwnd(button)), reinterpret_cast<POINT*>(&where), 2);
    EXPECT_EQ(where.left, 12);
    EXPECT_EQ(where.top, 20);
    EXPECT_EQ(where.right - where.left, 90);
    EXPECT_EQ(where.bottom - where.top, 30);
    EXPECT_EQ(Call(wrapper, "Refresh"), 0);
    // Focus is sent to the edit, the control that was not moved, and GetFocus then confirms it by
    // window handle.
    EXPECT_EQ(Call(WrapperOf(edit), "SetFocus"), 0);
    EXPECT_EQ(GetFocus(), TRGetControlHwnd(edit));
}

TEST_F(ControlWrappers, ListAndComboMethodsTalkToTheirWindows) {
    OpenForm(HostViewer);
    Control* list = WrapperOf(Add("KVListBox"));
    Control* combo = WrapperOf(Add("KVComboBox"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char* item : {"apple", "banana", "cherry"}) {
        EXPECT_EQ(Call(list, "AddString", {NewText(item)}), 0);
        EXPECT_EQ(Call(combo, "AddString", {NewText(item)}), 0);
    }
    EXPECT_EQ(CallLong(list, "GetCount"), 3);
    EXPECT_EQ(CallLong(combo, "GetCount"), 3);
    KvStatus status = 0;
    EXPECT_EQ(ItemText(list, 1, &status), "banana");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ItemText(combo, 2, &status), "cherry");
    // With three items the valid indexes are 0 to 2, so 7 must fail and leave the holder as it
    // was.
    EXPECT_EQ(ItemText(combo, 7, &status), "unchanged");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(ItemText(list, 7, &status), "unchanged");
    EXPECT_EQ(status, -1);
    // A start of -1 makes the search begin at the first item. The answer is a zero-based index, so
    // "banana" is 1.
    int32_t from = -1;
    EXPECT_EQ(CallLong(combo, "FindStringExact", {&from, NewText("banana")}), 1);

    // A single-selection list counts 0 or 1 selected items.
    EXPECT_EQ(CallLong(list, "GetSelCount"), 0);
    int32_t start = -1;
    EXPECT_EQ(Call(list, "SelectString", {&start, NewText("cherry")}), 0);
    // Windows answers LB_GETSELCOUNT with an error on a single-selection list, so the count of 1
    // cannot simply be that message's result.
    EXPECT_EQ(CallLong(list, "GetSelCount"), 1);
    EXPECT_EQ(CallLong(list, "GetCurSel"), 2);
}

// The form's own attributes through Invoke kinds 1 and 2 reach the engine's form object.
TEST_F(ControlWrappers, TheFormsAttributesAreReadAndWrittenThroughInvoke) {
    OpenForm(HostViewer);
    CompDesc* description = nullptr;
    ASSERT_EQ(form->GetComponentDesc(&description), 0);
    int16_t caption = -1;
    description->IndexOfAttribute("Caption", &caption);
    description->Release();
    // Stops here if the form has no Caption, because the calls below would otherwise be made with
    // index -1.
    ASSERT_GE(caption, 0);
    KvPtrList params;
    params.Add(NewText("Address Book"));
    ASSERT_EQ(form->Invoke(caption, 2, &params, nullptr), 0);
    // Reads the text from the engine's form object, past the wrapper layer, to show that the write
    // arrived there.
    EXPECT_STREQ(IOBJGetText(TRGetFormControl(engine, engineForm)), "Address Book");
    StringValue* read = NewText("?");
    ASSERT_EQ(form->Invoke(caption, 1, nullptr, read), 0);
    char* chars = nullptr;
    read->GetText(&chars);
    EXPECT_STREQ(chars, "Address Book");
    EXPECT_EQ(form->Invoke(30000, 2, &params, nullptr), -1);   // no such attribute
}

// Members 5 and 6: any control's property by control and property name, through a variant
// and converted to the property's type; the form's own object is one of the controls.
TEST_F(ControlWrappers, GetPropertyAndSetPropertyReachControlsByName) {
    RunForm();
    HCTL edit = Add("KVEdit");
    // Keeps a copy of the name, because it is passed to the helpers again and again through the
    // rest of the case.
    std::string editName = IOBJGetName(edit);
    ASSERT_EQ(SetProperty(editName.c_str(), "Text", KvTypeString, "typed"), 0);
    EXPECT_STREQ(IOBJGetText(edit), "typed");
    EXPECT_EQ(GetPropertyText(editName.c_str(), "Text"), "typed");
    // A number given as text becomes the property's Short; it reads back as text again.
    ASSERT_EQ(SetProperty(editName.c_str(), "Left", KvTypeString, "37"), 0);
    EXPECT_EQ(GetPropertyText(editName.c_str(), "Left"), "37");
    ASSERT_EQ(SetProperty("Main", "Caption", KvTypeString, "Address Book"), 0);
    EXPECT_STREQ(IOBJGetText(TRGetFormControl(engine, engineForm)), "Address Book");
    EXPECT_EQ(GetPropertyText("main", "Caption"), "Address Book");   // names without regard to case

    const struct {
        const char* control;
        // The three ways to miss: an unknown control, an unknown property of a real control, and
        // an unknown property of the form's own object.
        const char* property;
    } refused[] = {{"NoSuchControl", "Text"}, {editName.c_str(), "NoSuchProperty"}, {"Main", "NoSuchProperty"}};
    for (const auto& bad : refused) {
        SCOPED_TRACE(std::string(bad.control) + "." + bad.property);
        EXPECT_EQ(GetPropertyText(bad.control, bad.property), "<refused>");
        EXPECT_EQ(SetProperty(bad.control, bad.property, KvTypeString, "x"), -1);
    }
    // The refused writes carried "x", so the old text shows that none of them landed on the edit.
    EXPECT_STREQ(IOBJGetText(edit), "typed");
}

// Host message 51: the engine made a control anew and moves its client data over; the
// wrapper held there stands for the new control from then on.
TEST_F(ControlWrappers, AWrapperFollowsItsClientDataToTheNewControl) {
    OpenForm(HostViewer);
    HCTL old = Add("KVEdit");
    HCTL made = Add("KVEdit");
    Control* wrapper = WrapperOf(old);
    ASSERT_NE(wrapper, nullptr);
    // The two controls get different texts so that every later read tells which one the wrapper is
    // talking to.
    IOBJSetText(old, "old");
    IOBJSetText(made, "made");
    ASSERT_EQ(SetAndGetText(wrapper, "Text", "old"), "old");
    // The first parameter is the old control and the second the new one, and the message is sent
    // to the old one.
    EXPECT_EQ(TRSendClientMsg(old, 51, reinterpret_cast<LPARAM>(old), reinterpret_cast<LPARAM>(made), 0), 0);
    // The client data of the new control is the wrapper's own address, so the same object has
    // moved over and no second wrapper was made.
    EXPECT_EQ(TRControlGetClientData(made), reinterpret_cast<LPARAM>(wrapper));
    EXPECT_EQ(SetAndGetText(wrapper, "Text", "through the wrapper"), "through the wrapper");
    EXPECT_STREQ(IOBJGetText(made), "through the wrapper");
    // The old control still exists and keeps its text, which proves that the write went to the new
    // control alone.
    EXPECT_STREQ(IOBJGetText(old), "old");
}

// LB_SELECTSTRING is not meant for multiple-selection list boxes, so this case pins down what
// SelectString does there: it adds the found item to the selection.
TEST_F(ControlWrappers, SelectStringOnAMultipleSelectionListKeepsTheOtherSelections) {
    OpenForm(HostWorkbench);
    HCTL control = Add("KVListBox");
    Control* list = WrapperOf(control);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SetAndGetShort(list, "MultiSelect", 1), 1);
    // Checks the style of the live window, since the rest of the case means nothing if the list is
    // still single-selection.
    ASSERT_NE(GetWindowLongA(TRGetControlHwnd(control), GWL_STYLE) & LBS_MULTIPLESEL, 0);
    for (const char* item : {"one", "two", "three"}) Call(list, "AddString", {NewText(item)});
    int32_t start = -1;
    Call(list, "SelectString", {&start, NewText("one")});
    Call(list, "SelectString", {&start, NewText("three")});
    EXPECT_EQ(CallLong(list, "GetSelCount"), 2);
    int16_t item = 0;
    // Item 0 is "one", chosen first. It must still be selected after "three" was, which a bare
    // count of 2 would not say.
    EXPECT_EQ(CallLong(list, "GetSel", {&item}), 1);
}

TEST_F(ControlWrappers, FontsCalledTwiceAddsEachFaceOnce) {
    OpenForm(HostViewer);
    for (const char* className : {"KVListBox", "KVComboBox"}) {
        HCTL control = Add(className);
        Control* wrapper = WrapperOf(control);
        ASSERT_NE(wrapper, nullptr);
        ASSERT_EQ(Call(wrapper, "Fonts"), 0);
        // The number of fonts depends on the machine, so the first call's count serves as the
        // measure for the second.
        int32_t once = CallLong(wrapper, "GetCount");
        EXPECT_GT(once, 0) << className;
        ASSERT_EQ(Call(wrapper, "Fonts"), 0);
        EXPECT_EQ(CallLong(wrapper, "GetCount"), once) << className;
        // A set drops equal names, so its size matches the item count only if no face was listed
        // twice within a single pass either.
        std::set<std::string> names;
        for (int32_t i = 0; i < once; ++i) {
            KvStatus status = 0;
            names.insert(ItemText(wrapper, i, &status));
        }
        EXPECT_EQ(int32_t(names.size()), once) << className;
    }
}

TEST_F(ControlWrappers, EditMethodsReportTheSelectionAndScrollTheRightAxis) {
    OpenForm(HostWorkbench);
    HCTL control = Add("KVEdit");
    Control* edit = WrapperOf(control);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(SetAndGetShort(edit, "MultiLine", -1), 0);
    // A height of 40 shows only a few of the lines, which leaves the text room to scroll.
    int32_t x = 0, y = 0, cx = 120, cy = 40;
    Call(edit, "Move", {&x, &y, &cx, &cy});
    HWND window = TRGetControlHwnd(control);
    std::string lines;
    // Every line ends with a line break, so the edit also counts the empty line after the last
    // one: 30 + 1 = 31.
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(window, lines.c_str());
    int16_t from = 3, to = 9, scroll = 0;
    ASSERT_EQ(Call(edit, "SetSelection", {&from, &to, &scroll}), 0);
    int32_t start = -1, end = -1;
    ASSERT_EQ(Call(edit, "GetSelection", {&start, &end}), 0);
    EXPECT_EQ(start, 3);
    // The end is the position after the last selected character, so 3 to 9 covers six characters.
    EXPECT_EQ(end, 9);
    // ScrollText(Vertical, Horizontal): lines down, characters across.
    int16_t vertical = 4, horizontal = 0;
    ASSERT_EQ(Call(edit, "ScrollText", {&vertical, &horizontal}), 0);
    EXPECT_EQ(SendMessageA(window, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    EXPECT_EQ(CallLong(edit, "GetVisibleLine"), 4);
    EXPECT_EQ(CallLong(edit, "GetLineCount"), 31);
    int32_t line = 2;
    EXPECT_EQ(CallLong(edit, "GetCharFromLine", {&line}), int32_t(SendMessageA(window, EM_LINEINDEX, 2, 0)));
    EXPECT_EQ(Call(edit, "AddItem", {NewText("x")}), -1);
}

// A control's wrapper and the form itself answer their Picture, Cursor and DragCursor by
// name with a component that stands for that property of the control or form object.
TEST_F(ControlWrappers, PictureAndCursorMembersStandForThatProperty) {
    OpenForm(HostViewer);
    HCTL control = Add("KVPushButton");
    Control* wrapper = WrapperOf(control);
    ASSERT_NE(wrapper, nullptr);
    struct Case { const char* member; const char* classText; } cases[] = {
        {"Picture", "_KvPicture"}, {"Cursor", "_KvCursor"}, {"DragCursor", "_KvCursor"}};
    // The component's type is left open because the same checks run on a control's wrapper and on
    // the form.
    auto check = [&](const char* holder, auto* component) {
        for (const Case& c : cases) {
            void* out = nullptr;
            ASSERT_EQ(component->GetMember(c.member, &out), 0) << holder << " " << c.member;
            auto* member = Hold(static_cast<MemberComponent*>(out));
            CompDesc* description = nullptr;
            ASSERT_EQ(member->GetDescription(&description, 0), 0);
            const char* name = nullptr;
            const char* classText = nullptr;
            description->GetName(&name, 0);
            description->GetClassText(&classText);
            EXPECT_STREQ(name, c.member) << holder;
            EXPECT_STREQ(classText, c.classText) << holder;
            description->Release();
            // Starts at 7 so that the check for 0 shows a failing GetValue clears the result.
            LPARAM value = 7;
            EXPECT_EQ(member->GetValue(&value), -1) << holder << " " << c.member;   // no picture, no cursor
            EXPECT_EQ(value, 0);
            EXPECT_EQ(member->Invoke(0, 1, nullptr, nullptr), -1);   // reading is only through GetValue
            EXPECT_EQ(member->Connect(0, wrapper, 0), -1);
        }
    };
    check("control", wrapper);
    check("form", form);
    void* out = nullptr;
    EXPECT_EQ(form->GetMember("Nothing", &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ControlWrappers, AWrapperHeldAfterItsControlWentAnswersMinusOne) {
    OpenForm(HostWorkbench);
    HCTL button = Add("KVPushButton");
    // The name is copied while the control exists, because it is looked up again after the control
    // has been deleted.
    std::string name = IOBJGetName(button);
    Control* wrapper = WrapperOf(button);
    ASSERT_NE(wrapper, nullptr);
    void* out = nullptr;
    // The picture member is fetched before the deletion, to see later how a member that outlived
    // its control answers.
    ASSERT_EQ(wrapper->GetMember("Picture", &out), 0);
    auto* picture = Hold(static_cast<MemberComponent*>(out));
    RecordingSink sink;
    // The sink is a local variable, so the case keeps a reference of its own for as long as the
    // sink is connected.
    sink.AddRef();
    ASSERT_EQ(wrapper->Connect(formcomp::EventControlRemoved, &sink, formcomp::EventControlRemoved), 0);

    ASSERT_EQ(TRFormDeleteControl(button), 0);
    ASSERT_EQ(sink.Count(formcomp::EventControlRemoved), 1);
    // The event passes the wrapper first and the form second, so a listener can tell which control
    // left which form.
    EXPECT_EQ(sink.calls[0].params, (std::vector<void*>{wrapper, form}));
    EXPECT_EQ(form->GetMember(name.c_str(), &out), -1);
    StringValue* text = NewText("kept");
    EXPECT_EQ(wrapper->Invoke(AttributeIndex(wrapper, "Caption"), 1, nullptr, text), -1);
    KvPtrList params;
    params.Add(text);
    EXPECT_EQ(wrapper->Invoke(AttributeIndex(wrapper, "Caption"), 2, &params, nullptr), -1);
    // One variable serves all four arguments, as the call is refused whatever the numbers are.
    int32_t x = 1;
    EXPECT_EQ(Call(wrapper, "Move", {&x, &x, &x, &x}), -1);
    EXPECT_EQ(Call(wrapper, "Refresh"), -1);
    EXPECT_EQ(wrapper->GetMember("Picture", &out), -1);
    LPARAM value = 0;
    EXPECT_EQ(picture->GetValue(&value), -1);
    // The wrapper stays in held until TearDown, after this local sink is gone, so the connection
    // has to be ended here.
    wrapper->Disconnect(formcomp::EventControlRemoved, &sink, formcomp::EventControlRemoved);
}

TEST_F(ControlWrappers, ARenamedControlIsFoundByItsNewName) {
    OpenForm(HostWorkbench);
    HCTL button = Add("KVPushButton");
    Control* wrapper = WrapperOf(button);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(SetAndGetText(wrapper, "Name", "AddButton"), "AddButton");
    void* out = nullptr;
    ASSERT_EQ(form->GetMember("AddButton", &out), 0);
    // The form answers with the same wrapper object, so renaming did not replace it.
    EXPECT_EQ(out, wrapper);
    // GetMember gave a further reference to a wrapper that held already covers once, so this one
    // is released on the spot.
    static_cast<KvComponent*>(out)->Release();
}
