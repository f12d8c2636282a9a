// A short fuzz run of the description and component records: mutants of a saved
// description (children, attributes, a method with parameters, an event, a relation, a
// link and an embedded stream) and of single attribute and method records are loaded
// into fresh objects. Each must load or fail cleanly, never crash or hang.
#include "DescriptionFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "kv/TypeDesc.h"

namespace {
struct DescriptionFuzzTest : DescriptionTest {
    CompDesc* Sample() {
        auto* form = Make<CompDesc>("CompDesc", "Form1");
        form->SetClassText("Form");
        form->SetModuleText("Sub Button1_Click()\r\nEnd Sub\r\n");
        auto* caption = Make<Attribute>("Attribute", "Caption");
        caption->SetType(KvTypeString);
        caption->SetValue("Hello");
        form->AddAttribute(caption);
        auto* width = Make<Attribute>("Attribute", "Width");
        width->SetType(KvTypeDouble);
        double w = 320.5;
        width->SetValue(&w);
        form->AddAttribute(width);
        auto* show = Make<Method>("Method", "Show");
        auto* modal = Make<Parameter>("Parameter", "Modal");
        int16_t one = 1;
        modal->SetDefaultValue(&one);
        show->AddParameter(modal);
        form->AddMethod(show);
        auto* closed = Make<Event>("Event", "Closed");
        closed->AddParameter(Make<Parameter>("Parameter", "Cancel"));
        form->AddEvent(closed);
        form->AddComponent(Make<CompDesc>("CompDesc", "Button1"));
        form->AddRelation(Make<CompDesc>("CompDesc", "Module1"));
        form->AddLink(Make<CompDesc>("CompDesc", "Form2"));
        Stream* data = nullptr;
        form->GetStream(&data);
        uint8_t embedded[64];
        for (int i = 0; i < 64; ++i) embedded[i] = static_cast<uint8_t>(i * 7);
        uint32_t moved = 0;
        data->Write(embedded, sizeof embedded, &moved);
        data->Release();
        return form;
    }
    // Loads the bytes into a fresh object of the class; the stream's own buffer is read,
    // so what the record claims is checked against what the stream holds.
    KvStatus Load(const char* className, const Bytes& bytes, uint32_t flags) {
        auto* target = Make<KvComponent>(className);
        return target ? target->Load(StreamOf(bytes), flags) : KvFail;
    }
    void Sweep() {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
    }
};
}  // namespace

TEST_F(DescriptionFuzzTest, MutatedRecordsLoadOrFailCleanly) {
    CompDesc* form = Sample();
    KvComponent* attribute = nullptr;
    KvComponent* method = nullptr;
    ASSERT_EQ(form->GetAttribute(0, &attribute, 0), KvOk);
    ASSERT_EQ(form->GetMethod(0, &method, 0), KvOk);
    struct Seed {
        const char* className;
        Bytes bytes;
        uint32_t flags;
    } seeds[] = {
        {"CompDesc", Saved(form, 0xFFFFFFFF), 0xFFFFFFFF},
        {"CompDesc", Saved(form, 0x40), 0x40},
        {"Attribute", Saved(attribute, 0xFFFFFFFF), 0xFFFFFFFF},
        {"Method", Saved(method, 0xFFFFFFFF), 0xFFFFFFFF},
    };
    attribute->Release();
    method->Release();
    Sweep();
    Mutator mutator(0xDE5C);
    int loaded = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(4000); round < rounds; ++round) {
        const Seed& seed = seeds[mutator.Below(4)];
        KvStatus status = Load(seed.className, mutator.Mutate(seed.bytes), seed.flags);
        (status == KvOk ? loaded : refused)++;
        Sweep();
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
