// Component libraries loaded by a host: classes found by name in any letter case, a
// class description built from a library's static table, and descriptions saved,
// reloaded and cloned byte for byte across libraries.
#include <cstring>
#include <vector>
#include "HostFixture.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Stream.h"

namespace {
// Copies the stream's whole content out, so that one EXPECT_EQ compares two streams by length and
// by every byte.
std::vector<uint8_t> Bytes(Stream* stream) {
    uint32_t length = 0;
    stream->GetLength(&length);
    return std::vector<uint8_t>(stream->Data(), stream->Data() + length);
}

// The getter is passed as a member pointer, so one helper looks up attributes and methods alike.
// The getter's status is dropped: a failed lookup shows as null if the getter leaves member alone.
// The cast is unchecked, so T must be the class the getter hands out, and the caller releases the
// result.
template <class T> T* Member(KvStatus (CompDesc::*get)(const char*, KvComponent**, int32_t), CompDesc* d, const char* name) {
    KvComponent* member = nullptr;
    (d->*get)(name, &member, 0);
    return static_cast<T*>(member);
}
}

TEST_F(LibrariesTest, GetDllFactoryFindsClassesWithoutRegardToCase) {
    KvFactory* compDesc = core("CompDesc");
    ASSERT_NE(compDesc, nullptr);
    EXPECT_EQ(core("compdesc"), compDesc);
    EXPECT_EQ(core("COMPDESC"), compDesc);
    EXPECT_EQ(core("Form"), nullptr);
    EXPECT_EQ(core(""), nullptr);
    EXPECT_EQ(core(nullptr), nullptr);
    EXPECT_NE(resources("picturehandle"), nullptr);
    // Part of a class name is no match: only the full "PictureHandle" is served.
    EXPECT_EQ(resources("Picture"), nullptr);
    // A library of one class ignores the name.
    EXPECT_EQ(lamp("anything"), lamp(nullptr));
    EXPECT_NE(lamp("Lamp"), nullptr);

    KvObject* object = nullptr;
    ASSERT_EQ(compDesc->CreateInstance(nullptr, &object), 0);
    // A new object starts with the single reference its creator owns, so the one Release below
    // must bring the count to 0.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->GetFactory(), compDesc);
    EXPECT_EQ(object->Release(), 0);
}

TEST_F(LibrariesTest, ClassDescriptionIsBuiltFromTheStaticTable) {
    KvFactory* factory = host.Serve(lamp, "Lamp");
    CompDesc* description = nullptr;
    // Serve only registers the factory and gives it the cache. Until Initialize has run there is
    // no description to hand out, and the call answers -1.
    EXPECT_EQ(factory->GetClassDescription(&description), -1);
    ASSERT_EQ(host.Initialize(factory), 0);
    ASSERT_EQ(factory->GetClassDescription(&description), 0);

    const char* text = nullptr;
    description->GetName(&text, 0);
    EXPECT_STREQ(text, "Lamp");
    description->GetModuleText(&text);
    EXPECT_STREQ(text, "KvLamp");
    // Both bits of the mask must be set; other flags may be set too. Brightness below is stricter
    // and compares its whole flag word.
    EXPECT_EQ(description->Flags() & 0x108u, 0x108u);

    const void* value = nullptr;
    Attribute* brightness = Member<Attribute>(&CompDesc::GetAttributeByName, description, "Brightness");
    ASSERT_NE(brightness, nullptr);
    brightness->GetValue(&value);
    EXPECT_EQ(*static_cast<const int16_t*>(value), 12);
    EXPECT_EQ(brightness->Flags(), 0x38u);
    brightness->Release();
    // The attribute's own type decides how the untyped value pointer is read. 2.5 and 100000 are
    // exact in float, double and int32_t where each is used, so comparing them as doubles with
    // EXPECT_EQ needs no tolerance.
    struct Case { const char* name; double expected; } numbers[] = {{"Ratio", 2.5}, {"Scale", 2.5}, {"Watts", 100000}};
    for (const Case& c : numbers) {
        Attribute* attribute = Member<Attribute>(&CompDesc::GetAttributeByName, description, c.name);
        ASSERT_NE(attribute, nullptr) << c.name;
        int32_t type = -1;
        attribute->GetType(&type);
        attribute->GetValue(&value);
        double actual = type == KvTypeDouble ? *static_cast<const double*>(value)
                      : type == KvTypeSingle ? *static_cast<const float*>(value)
                                             : *static_cast<const int32_t*>(value);
        EXPECT_EQ(actual, c.expected) << c.name;
        attribute->Release();
    }
    Attribute* initial = Member<Attribute>(&CompDesc::GetAttributeByName, description, "Initial");
    initial->GetValue(&value);
    // A single character is compared, not a string, so nothing is assumed about a terminator after
    // it.
    EXPECT_EQ(*static_cast<const char*>(value), 'Y');
    initial->Release();
    Attribute* label = Member<Attribute>(&CompDesc::GetAttributeByName, description, "Label");
    label->GetValue(&value);
    EXPECT_STREQ(static_cast<const char*>(value), "Desk");
    label->Release();

    // The second method's two parameters are grid entries 4 and 5.
    Method* dim = Member<Method>(&CompDesc::GetMethodByName, description, "Dim");
    ASSERT_NE(dim, nullptr);
    const TypeDesc* returnType = nullptr;
    dim->GetReturnType(&returnType);
    EXPECT_EQ(returnType->kind, KvKindString);
    // For a type of kind KvKindString the value field carries a pointer to the type's name, hence
    // the cast before comparing text.
    EXPECT_STREQ(reinterpret_cast<const char*>(returnType->value), "Level");
    int16_t count = 0;
    dim->GetParameterCount(&count);
    ASSERT_EQ(count, 2);
    KvComponent* second = nullptr;
    // Parameters are counted from 0, so index 1 is the second one, "To".
    ASSERT_EQ(dim->GetParameter(1, &second), 0);
    second->GetName(&text, 0);
    EXPECT_STREQ(text, "To");
    const TypeDesc* type = nullptr;
    static_cast<Parameter*>(second)->GetType(&type);
    EXPECT_EQ(type->kind, KvKindString);
    EXPECT_STREQ(reinterpret_cast<const char*>(type->value), "Percent");
    // Both start at 0, so a 1 below can only have come from GetPassing.
    int16_t in = 0, byReference = 0;
    static_cast<Parameter*>(second)->GetPassing(&in, &byReference);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(byReference, 1);
    EXPECT_EQ(second->Flags() & FlagStatic, FlagStatic);
    second->Release();
    dim->Release();
    description->Release();
}

TEST_F(LibrariesTest, DescriptionOfAnObjectMadeByNameSavesReloadsAndClonesByteForByte) {
    KvFactory* factory = host.Serve(lamp, "Lamp");
    ASSERT_EQ(host.Initialize(factory), 0);
    // Serve stored the factory under "LAMP"; a creation by the mixed-case name must still reach
    // it.
    auto* lampObject = Create<KvComponent>("lAMP");
    ASSERT_NE(lampObject, nullptr);
    CompDesc* description = nullptr;
    ASSERT_EQ(lampObject->GetDescription(&description), 0);
    ASSERT_NE(description, nullptr);

    auto* first = Create<Stream>("Stream");
    auto* second = Create<Stream>("Stream");
    auto* third = Create<Stream>("Stream");
    auto* fourth = Create<Stream>("Stream");
    // A method's save clears its modified mark after writing it, so the built methods
    // reach their steady flag word with their first save.
    ASSERT_EQ(description->Save(fourth, 0xFFFFFFFF), 0);
    ASSERT_EQ(description->Save(first, 0xFFFFFFFF), 0);
    auto* reloaded = Create<CompDesc>("compdesc");
    ASSERT_EQ(reloaded->Load(first, 0xFFFFFFFF), 0);
    ASSERT_EQ(reloaded->Save(second, 0xFFFFFFFF), 0);
    // Saving, loading and saving again must give the same bytes, so nothing in the description is
    // lost or altered on the way, flag words included.
    EXPECT_EQ(Bytes(first), Bytes(second));
    int16_t count = 0;
    reloaded->GetAttributeCount(&count);
    // The six are Brightness, Ratio, Scale, Watts, Initial and Label, the attributes whose values
    // the test above reads.
    EXPECT_EQ(count, 6);

    // A clone and every member in it are marked modified; a clone of the clone carries
    // the same marks, so the two save alike.
    KvComponent* copy = nullptr;
    KvComponent* copyOfCopy = nullptr;
    ASSERT_EQ(description->Clone(&copy), 0);
    ASSERT_EQ(copy->Clone(&copyOfCopy), 0);
    auto* fifth = Create<Stream>("Stream");
    ASSERT_EQ(copy->Save(third, 0xFFFFFFFF), 0);
    ASSERT_EQ(copyOfCopy->Save(fifth, 0xFFFFFFFF), 0);
    EXPECT_EQ(Bytes(third), Bytes(fifth));
    // Against the original only the size is compared: the modified marks change bits within the
    // saved flags, not the length of the data.
    EXPECT_EQ(Bytes(third).size(), Bytes(first).size());

    // Release returns the count that is left, so 0 for each object shows that saving, loading and
    // cloning kept no extra reference to it.
    for (KvObject* object : std::initializer_list<KvObject*>{copyOfCopy, copy, reloaded, first, second, third, fourth, fifth})
        EXPECT_EQ(object->Release(), 0);
    // This gives back the reference from GetDescription. Its remaining count is not checked; only
    // the lamp object must reach 0.
    description->Release();
    EXPECT_EQ(lampObject->Release(), 0);
}
