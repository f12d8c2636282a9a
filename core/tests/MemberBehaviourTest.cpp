// How descriptions and their members take, replace, append and mark.
#include "DescriptionFixture.h"

namespace {
// Returns -1 if TestFlag leaves the variable untouched, so an expected 0 means the flag was really
// answered as off.
int16_t Modified(KvComponent* c) { int16_t on = -1; c->TestFlag(FlagModified, &on); return on; }
}

TEST_F(DescriptionTest, AddingDescriptionsMarksTheOwnerChainAddingAttributesDoesNot) {
    auto* top = Make<CompDesc>("CompDesc", "Top");
    auto* middle = Make<CompDesc>("CompDesc", "Middle");
    top->AddComponent(middle);
    // Adding `middle` is itself a change that marks, so both flags are cleared here; otherwise the
    // zeros checked below could not be told from leftovers.
    top->SetFlag(FlagModified, 0);
    middle->SetFlag(FlagModified, 0);
    middle->AddAttribute(Make<Attribute>("Attribute", "A"));
    EXPECT_EQ(Modified(middle), 0);
    EXPECT_EQ(Modified(top), 0);
    // The mark has to climb: `middle` is changed directly, and `top` only because it owns
    // `middle`.
    middle->AddComponent(Make<CompDesc>("CompDesc", "Bottom"));
    EXPECT_EQ(Modified(middle), 1);
    EXPECT_EQ(Modified(top), 1);
    KvComponent* owner = nullptr;
    KvComponent* attribute = nullptr;
    // GetAttribute and GetOwner each hand out a reference, so both results are released at the
    // end.
    middle->GetAttribute(0, &attribute, 0);
    ASSERT_EQ(attribute->GetOwner(&owner), 0);
    EXPECT_EQ(owner, middle);
    owner->Release();
    attribute->Release();
}

TEST_F(DescriptionTest, EmptyCollectionsAnswerCountsButNoIndex) {
    auto* description = Make<CompDesc>("CompDesc");
    // Starts at 5 so that the 0 and the -1 below must both have been written by the calls, the
    // second one even though that call fails.
    int16_t value = 5;
    EXPECT_EQ(description->GetEventCount(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(description->IndexOfEvent("Click", &value), -1);
    EXPECT_EQ(value, -1);
    KvComponent* member = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(description->GetMethod(0, &member, 0), -1);
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(description->RemoveAttribute("x"), -1);
}

TEST_F(DescriptionTest, LoadFlagsSelectSectionsAndUntaggedStreamsGetTheOldFormatWord) {
    auto* source = Make<CompDesc>("CompDesc", "S");
    source->AddAttribute(Make<Attribute>("Attribute", "A"));
    source->SetComment("kept", 2);
    Bytes saved = Saved(source, 0xFFFFFFFF);
    auto* target = Make<CompDesc>("CompDesc");
    target->AddAttribute(Make<Attribute>("Attribute", "Old"));
    // The mask is all ones except bit 0x1, the bit that selects attributes in a description.
    ASSERT_EQ(LoadFrom(target, saved, 0xFFFFFFFE), 0);   // everything but attributes
    int16_t count = -1;
    target->GetAttributeCount(&count);
    EXPECT_EQ(count, 0) << "the section replaced the old attributes and dropped its own";
    const char* comment = nullptr;
    target->GetComment(&comment);
    EXPECT_STREQ(comment, "kept");

    auto* untagged = Make<CompDesc>("CompDesc");
    // The record holds a name and an end and nothing else, so the format word read below is
    // supplied by the load itself.
    ASSERT_EQ(LoadFrom(untagged, Cat(Record("U", 0), End()), 0), 0);
    uint32_t format = 0;
    untagged->GetFormatWord(&format);
    EXPECT_EQ(format, 0x012A0001u);
}

TEST_F(DescriptionTest, MethodLoadReplacesParametersEventLoadAppendsThem) {
    // Builds an owner record with one parameter record nested inside it; the inner End() closes
    // the parameter and the outer one the owner. The method and the event are fed the same layout,
    // so the different counts come from their Load and not from the data.
    auto record = [](const char* owner, uint8_t extra, const char* parameter) {
        Bytes p = Cat(Record(parameter, 0), B({0xFC}), Short(0), Short(0), End());
        return Cat(Record(owner, 0), B({0xFE}), Short(1), p, B({extra}), End());
    };
    auto* method = Make<Method>("Method");
    ASSERT_EQ(LoadFrom(method, record("M", 0xEE, "a"), 0x1), 0);
    ASSERT_EQ(LoadFrom(method, record("M", 0xEE, "b"), 0x1), 0);
    int16_t count = 0;
    method->GetParameterCount(&count);
    EXPECT_EQ(count, 1);
    KvComponent* parameter = nullptr;
    ASSERT_EQ(method->GetParameterByName("b", &parameter), 0);
    KvComponent* owner = nullptr;
    EXPECT_EQ(parameter->GetOwner(&owner), -1) << "a loaded parameter has no owner";
    parameter->Release();
    // Without the flag the load still empties the list: "b" from the previous load is gone and "c"
    // is not taken in, which leaves 0.
    ASSERT_EQ(LoadFrom(method, record("M", 0xEE, "c"), 0), 0);
    method->GetParameterCount(&count);
    EXPECT_EQ(count, 0) << "read and dropped without flag 0x1";
    EXPECT_EQ(method->IndexOfParameter("c", &count), -1);

    auto* event = Make<Event>("Event");
    // The same two loads that left the method with one parameter leave the event with two.
    ASSERT_EQ(LoadFrom(event, record("E", 0xEE, "a"), 0x1), 0);
    ASSERT_EQ(LoadFrom(event, record("E", 0xEE, "b"), 0x1), 0);
    event->GetParameterCount(&count);
    EXPECT_EQ(count, 2);
}

TEST_F(DescriptionTest, AttributeAndParameterRefusals) {
    auto* attribute = Make<Attribute>("Attribute");
    attribute->SetValue("text");
    attribute->SetType(KvTypeUChar);
    const void* value = reinterpret_cast<const void*>(1);
    attribute->GetValue(&value);
    EXPECT_EQ(value, nullptr) << "a new type discards the value";
    attribute->SetType(42);
    int16_t one = 1;
    EXPECT_EQ(attribute->SetValue(&one), -1) << "an unknown type has no layout";

    auto* parameter = Make<Parameter>("Parameter");
    // The arguments are the in and by-reference words, and at least one of them must be set here.
    // The refused (0, 0) changes nothing, as `in` still reads 1 afterwards, while (0, 1) is
    // accepted.
    ASSERT_EQ(parameter->SetPassing(1, 0), 0);
    EXPECT_EQ(parameter->SetPassing(0, 0), -1);
    int16_t in = 0, byReference = 0;
    parameter->GetPassing(&in, &byReference);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(parameter->SetPassing(0, 1), 0);
    // The second field depends on the kind: a text pointer for KvKindString, a type number for
    // KvKindScalar as with `string` below.
    TypeDesc text{KvKindString, reinterpret_cast<intptr_t>("t")};
    parameter->SetType(&text);
    EXPECT_EQ(parameter->SetDefaultValue(&one), -1);
    // A default value while the kind is a text kind is a corrupt record.
    Bytes record = Cat(Record("P", 0), B({0xFC}), Short(1), Text("t"), B({0xFB}), Short(1), End());
    EXPECT_EQ(LoadFrom(Make<Parameter>("Parameter"), record, 0), -1);

    // A fresh parameter (passing words 0, 0) clones; a type-11 default clones as text.
    auto* fresh = Make<Parameter>("Parameter", "Fresh");
    TypeDesc string{KvKindScalar, KvTypeString};
    fresh->SetType(&string);
    fresh->SetDefaultValue("dflt");
    KvComponent* copy = nullptr;
    ASSERT_EQ(fresh->Clone(&copy), 0);
    // Clone hands its reference to the caller, so the copy joins `owned` to be released with the
    // rest. The default is then read from the copy, not from `fresh`.
    owned.push_back(copy);
    static_cast<Parameter*>(copy)->GetDefaultValue(&value);
    EXPECT_STREQ(static_cast<const char*>(value), "dflt");
}
