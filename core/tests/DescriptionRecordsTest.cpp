// Golden bytes of each description record type.
#include "DescriptionFixture.h"

TEST_F(DescriptionTest, NewDescriptionSavesItsFixedSections) {
    auto* description = Make<CompDesc>("CompDesc", "Form1");
    // The four bytes after 0xF5 are a format word, low byte first: 17 00 0B 02 reads as
    // 0x020B0017.
    Bytes expected = Cat(Record("Form1", 0x1002), B({0xF9}), Text(""), B({0xFA}), Text(""),
                         B({0xF5, 0x17, 0x00, 0x0B, 0x02}), End());
    EXPECT_EQ(Saved(description, 0), expected);
    // Every optional section is absent without its collection or stream, even when asked.
    EXPECT_EQ(Saved(description, 0xFFFFFFFF), expected);
}

TEST_F(DescriptionTest, AttributeRecords) {
    auto* plain = Make<Attribute>("Attribute", "Caption");
    // Starts as a non-null pointer, so the null checked below can only have come from GetValue.
    const void* value = reinterpret_cast<const void*>(1);
    plain->GetValue(&value);
    EXPECT_EQ(value, nullptr);
    // The type 0x0B is there although none was set. Without a value the 0xFE section is left out
    // altogether.
    EXPECT_EQ(Saved(plain, 0), Cat(Record("Caption", 0), B({0xFD, 0x0B, 0x00}), End()));

    auto* count = Make<Attribute>("Attribute", "Count");
    count->SetType(KvTypeLong);
    int32_t seven = 7;
    count->SetValue(&seven);
    count->SetComment("items", 3);
    count->SetFlag20(1);
    // Flag20 shows up as 0x20 in the record's flag word. A long value follows 0xFE as four bare
    // bytes, with no length before it, and the comment's id 3 precedes its text in the closing
    // section.
    EXPECT_EQ(Saved(count, 0), Cat(Record("Count", 0x20), B({0xFD, 0x06, 0x00, 0xFE, 7, 0, 0, 0}), End(3, "items")));

    auto* label = Make<Attribute>("Attribute", "Label");
    label->SetValue("Hi");
    // No SetType here: the default type 0x0B takes a text, which is saved with its length in
    // front.
    EXPECT_EQ(Saved(label, 0), Cat(Record("Label", 0), B({0xFD, 0x0B, 0x00, 0xFE}), Text("Hi"), End()));
}

TEST_F(DescriptionTest, MethodAndEventRecords) {
    auto* method = Make<Method>("Method", "Run");
    TypeDesc longResult{KvKindScalar, KvTypeLong};
    method->SetReturnType(&longResult);   // marks the method modified
    // After 0xFD come the kind (0) and the type (6), each as a short. The flag word still holds
    // the modified mark 0x1, so the save has to write it before clearing the mark.
    EXPECT_EQ(Saved(method, 0), Cat(Record("Run", 0x1), B({0xFD, 0x00, 0x00, 0x06, 0x00}), End()));
    // Preset to the opposite of the expected answer, so a TestFlag that wrote nothing would fail
    // the check.
    int16_t modified = 1;
    method->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 0) << "a method's save clears its modified mark";

    auto* event = Make<Event>("Event", "Click");
    auto* button = Make<Parameter>("Parameter", "Button");
    button->SetUserLong(5);
    event->AddParameter(button);
    event->SetComment("pressed", 0);   // marks the event modified
    // A parameter writes its 0xFC, 0xFD, 0xFE and 0xFA sections even at their defaults; only the
    // user long 5 differs from zero here.
    Bytes parameter = Cat(Record("Button", 0), B({0xFC}), Short(0), Short(0), B({0xFD}), Short(0), B({0xFE}),
                          Short(0), B({0xFA}), Long(5), End());
    // The parameter sits inside the event as a complete record with its own closing section, after
    // a count of 1. The event's comment then closes the whole.
    EXPECT_EQ(Saved(event, 0x1), Cat(Record("Click", 0x1), B({0xFE}), Short(1), parameter, End(0, "pressed")));
    EXPECT_EQ(Saved(event, 0), Cat(Record("Click", 0x1), End(0, "pressed"))) << "parameters only with flag 0x1";
    event->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 1) << "an event's save keeps its modified mark";
}

TEST_F(DescriptionTest, ParameterRecords) {
    auto* text = Make<Parameter>("Parameter", "Name");
    TypeDesc string{KvKindScalar, KvTypeString};
    text->SetType(&string);
    text->SetPassing(1, 0);
    text->SetDefaultValue("hi");
    text->SetComment("c", 7);
    // The two arguments of SetPassing land in order in 0xFD and 0xFE. The 0xFB section exists
    // because a default value was set; the records without one skip it.
    Bytes expected = Cat(Record("Name", 0), B({0xFC}), Short(0), Short(11), B({0xFD}), Short(1), B({0xFE}), Short(0),
                         B({0xFA}), Long(0), B({0xFB}), Text("hi"), End(7, "c"));
    EXPECT_EQ(Saved(text, 0), expected);

    // Kind 2 carries a whole description; the stream section its bytes.
    auto* target = Make<CompDesc>("CompDesc", "T");
    auto* component = Make<Parameter>("Parameter", "Target");
    // For this kind the value field carries the description's address as an integer.
    TypeDesc local{KvKindLocalComponent, reinterpret_cast<intptr_t>(target)};
    component->SetType(&local);
    Stream* data = nullptr;
    ASSERT_EQ(component->GetStream(&data), 0);
    data->WriteUChar(0xAB);
    data->Release();
    // The held description is saved with all flags although the parameter itself is saved with 0.
    // It stands where a scalar type has its type number.
    expected = Cat(Record("Target", 0), B({0xFC}), Short(2), Saved(target, 0xFFFFFFFF), B({0xFD}), Short(0), B({0xFE}),
                   Short(0), B({0xFA}), Long(0), B({0xF9}), Long(1), B({0xAB}), End());
    EXPECT_EQ(Saved(component, 0), expected);

    auto* reloaded = Make<Parameter>("Parameter");
    ASSERT_EQ(LoadFrom(reloaded, expected, 0), 0);
    const TypeDesc* type = nullptr;
    reloaded->GetType(&type);
    ASSERT_EQ(type->kind, KvKindLocalComponent);
    auto* held = reinterpret_cast<CompDesc*>(type->value);
    // Loading has to build a description of its own; the second save below then proves that its
    // content matches.
    EXPECT_NE(held, target);
    const char* name = nullptr;
    held->GetName(&name, 0);
    EXPECT_STREQ(name, "T");
    EXPECT_EQ(Saved(reloaded, 0), expected);
}
