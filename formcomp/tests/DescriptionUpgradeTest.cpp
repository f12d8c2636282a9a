// A stored form description attached to a form is brought up to date with the class
// description of "Form": always its attributes, and for a description written before
// format 0x0132 its children, methods, texts and flags as well.
#include <cstring>
#include <vector>
#include "FormTestSupport.h"
#include "kv/KvFactory.h"
#include "kv/Method.h"

namespace {
constexpr uint32_t kHasSource = 0x8000, kCompiledMatches = 0x10000, kUpgraded = 0x20000, kScriptMethod = 0x4000;
constexpr uint32_t kCurrentFormat = 0x020B0017;

struct DescriptionUpgrade : FormEnvironmentTest {
    CompDesc* classDescription = nullptr;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        KvFactory* factory = nullptr;
        ASSERT_EQ(environment.cache->GetFactory("Form", &factory), 0);
        ASSERT_EQ(factory->GetClassDescription(&classDescription), 0);
        Hold(classDescription);
    }

    template <class T> T* Make(const char* className, const char* name) {
        KvObject* made = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent(className, &made), 0);
        made->SetName(name, 0);
        return Hold(static_cast<T*>(made));
    }

    // The description as a project file written with that format word brings it back.
    CompDesc* Reloaded(CompDesc* description, uint32_t format) {
        auto* saved = Make<Stream>("Stream", "");
        EXPECT_EQ(description->Save(saved, 0xFFFFFFFF), 0);
        uint32_t length = 0;
        saved->GetLength(&length);
        std::vector<uint8_t> bytes(saved->Data(), saved->Data() + length);
        const uint8_t current[4] = {uint8_t(kCurrentFormat), uint8_t(kCurrentFormat >> 8), uint8_t(kCurrentFormat >> 16),
                                    uint8_t(kCurrentFormat >> 24)};
        size_t at = 0;
        while (at + 4 <= bytes.size() && memcmp(&bytes[at], current, 4) != 0) ++at;
        EXPECT_LE(at + 4, bytes.size()) << "no format word";
        for (int i = 0; i < 4 && at + 4 <= bytes.size(); ++i) bytes[at + i] = uint8_t(format >> (8 * i));
        auto* written = Make<Stream>("Stream", "");
        uint32_t moved = 0;
        written->Write(bytes.data(), uint32_t(bytes.size()), &moved);
        written->SeekRead(0, 0, &moved);
        auto* loaded = Make<CompDesc>("CompDesc", "");
        EXPECT_EQ(loaded->Load(written, 0xFFFFFFFF), 0);
        return loaded;
    }

    // Gives the description a form file of a few bytes, as a stored form has.
    static void Store(CompDesc* description) {
        Stream* stream = nullptr;
        ASSERT_EQ(description->GetStream(&stream), 0);
        stream->WriteULong(0x4B56);
        stream->Release();
    }

    static int16_t Flag(KvComponent* component, uint32_t flag) {
        int16_t set = 0;
        component->TestFlag(flag, &set);
        return set;
    }
    static int16_t AttributeAt(CompDesc* description, const char* name) {
        int16_t index = -1;
        description->IndexOfAttribute(name, &index);
        return index;
    }
    static int32_t TypeOf(CompDesc* description, const char* name) {
        KvComponent* attribute = nullptr;
        int32_t type = -1;
        if (description->GetAttributeByName(name, &attribute, 0) == 0 && attribute) {
            static_cast<Attribute*>(attribute)->GetType(&type);
            attribute->Release();
        }
        return type;
    }
};
}  // namespace

// Attributes the class no longer has go, types follow the class (the old value goes with
// its type), and an attribute the class gained comes at its class position; nothing else
// of a description of the current format changes.
TEST_F(DescriptionUpgrade, AStoredDescriptionTakesTheClassesAttributesAndTheirTypes) {
    CompDesc* description = Hold(NewFormDescription("Orders"));
    auto* stale = Make<Attribute>("Attribute", "Obsolete");
    stale->SetType(KvTypeLong);
    ASSERT_EQ(description->AddAttribute(stale), 0);
    KvComponent* caption = nullptr;
    ASSERT_EQ(description->GetAttributeByName("Caption", &caption, 0), 0);
    static_cast<Attribute*>(caption)->SetType(KvTypeLong);
    caption->Release();
    ASSERT_EQ(description->RemoveAttribute("SysMenu"), 0);
    // A new form's description carries the class's marks (its source, brought up to date);
    // cleared here, they show whether the older layout's upgrade ran.
    ASSERT_EQ(description->SetFlag(kHasSource | kUpgraded, 0), 0);
    description = Reloaded(description, kCurrentFormat);
    Store(description);

    ASSERT_NE(NewInstance(description), nullptr);
    EXPECT_EQ(AttributeAt(description, "Obsolete"), -1);
    EXPECT_EQ(TypeOf(description, "Caption"), TypeOf(classDescription, "Caption"));
    EXPECT_NE(AttributeAt(description, "SysMenu"), -1);
    EXPECT_EQ(AttributeAt(description, "SysMenu"), AttributeAt(classDescription, "SysMenu"));
    int16_t count = 0, classCount = 0;
    description->GetAttributeCount(&count);
    classDescription->GetAttributeCount(&classCount);
    EXPECT_EQ(count, classCount);
    EXPECT_EQ(Flag(description, kUpgraded), 0);
    EXPECT_EQ(Flag(description, kHasSource), 0);
    // The class description's own attributes were copied, not shared.
    EXPECT_EQ(AttributeAt(classDescription, "Obsolete"), -1);
}

// A description written before format 0x0132 also carries its source and is compiled
// again; its stored children become relations, the class's children and methods come in
// (script methods stay). 0x0132 itself is current.
TEST_F(DescriptionUpgrade, AnOlderFormatAlsoTakesTheClassesLayout) {
    for (uint32_t format : {0x01310005u, 0x012A0001u, 0x01320000u}) {
        const bool older = (format >> 16) < 0x0132;
        CompDesc* original = Hold(NewFormDescription("Orders"));
        auto* oldMethod = Make<Method>("Method", "OldMethod");
        auto* script = Make<Method>("Method", "DoIt");
        script->SetFlag(kScriptMethod, 1);
        ASSERT_EQ(original->AddMethod(oldMethod), 0);
        ASSERT_EQ(original->AddMethod(script), 0);
        auto* savedChild = Make<CompDesc>("CompDesc", "Saved");
        Store(savedChild);
        ASSERT_EQ(original->InsertComponent(0, savedChild), 0);
        ASSERT_EQ(original->AddRelation(Make<CompDesc>("CompDesc", "Old")), 0);
        ASSERT_EQ(original->SetFlag(kHasSource | kUpgraded, 0), 0);
        ASSERT_EQ(original->SetFlag(kCompiledMatches, 1), 0);

        CompDesc* description = Reloaded(original, format);
        uint32_t word = 0;
        description->GetFormatWord(&word);
        ASSERT_EQ(word, format);
        Store(description);
        ASSERT_NE(NewInstance(description), nullptr);

        auto at = [&](KvStatus (CompDesc::*indexOf)(const char*, int16_t*), const char* name) {
            int16_t index = -1;
            return (description->*indexOf)(name, &index) == 0 && index >= 0;
        };
        EXPECT_EQ(Flag(description, kHasSource), older) << std::hex << format;
        EXPECT_EQ(Flag(description, kCompiledMatches), !older) << std::hex << format;
        EXPECT_EQ(Flag(description, kUpgraded), older) << std::hex << format;
        EXPECT_EQ(at(&CompDesc::IndexOfMethod, "OldMethod"), !older) << std::hex << format;
        EXPECT_TRUE(at(&CompDesc::IndexOfMethod, "DoIt")) << std::hex << format;
        EXPECT_EQ(at(&CompDesc::IndexOfRelation, "Old"), !older) << std::hex << format;
        EXPECT_EQ(at(&CompDesc::IndexOfRelation, "Saved"), older) << std::hex << format;
        EXPECT_EQ(at(&CompDesc::IndexOfComponent, "Saved"), !older) << std::hex << format;
        if (older) {
            for (int16_t i = 0; i < 3; ++i) {
                KvComponent* child = nullptr;
                KvComponent* classChild = nullptr;
                ASSERT_EQ(description->GetComponent(i, &child, 0), 0);
                ASSERT_EQ(classDescription->GetComponent(i, &classChild, 0), 0);
                const char* name = nullptr;
                const char* className = nullptr;
                child->GetName(&name, 0);
                classChild->GetName(&className, 0);
                EXPECT_STREQ(name, className);
                EXPECT_NE(child, classChild);
                child->Release();
                classChild->Release();
            }
        }
    }
}
