// Modules compiled against registered members: the loader binds each entry of the
// module's binding section to the instance's procedure record of the same signature (a
// class's types compared through the module's class map) and refuses the module when a
// member or a global procedure is missing or changed.
#include <gtest/gtest.h>
#include "Instance.h"
#include "MemberBinding.h"
#include "NameLookup.h"
#include "ObjectTestHost.h"
#include "PcodeAssembler.h"
#include "TypeSymbols.h"

namespace {

constexpr uint32_t kVoid = 5;
constexpr uint32_t kOwnClass = 0x00012008;   // the module's class index 1: Counter

int32_t Tone(int32_t pitch) { return pitch; }

class MemberBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        ASSERT_EQ(objecthost::RegisterClasses(instance_) & 0xFFFF, 0x2008u);
        const uint32_t types[] = {0x81, 0x181};
        ASSERT_EQ(ZelRegisterDLLProc(instance_, "Tone", 1, types, "basic_tests.exe", reinterpret_cast<uintptr_t>(&Tone)), 0);
    }
    void TearDown() override { ZelTerminate(instance_); }

    zelInstance* Instance() { return InstanceOf(instance_); }
    // The records of a member of Counter, or of a global procedure.
    const ZelProcRecord* CounterMember(const char* name) {
        zelClassTypeSymbol* cls = ClassOfType(Instance(), GetSymbolType(LookupType("Counter", Instance(), 0)));
        zelMethodSymbol* member = cls ? cls->FindMember(name, true) : nullptr;
        return member ? member->records : nullptr;
    }
    const ZelProcRecord* Global(const char* name) {
        return static_cast<zelBuiltinSymbol*>(LookupSymbol(name, Instance(), 0))->records;
    }
    // A module with one empty procedure that uses Counter as its class 1.
    static image::ModuleImage UsingCounter(std::vector<image::Prototype> entries) {
        image::ModuleImage m;
        pasm::Code empty;
        empty.Enter(0, 0, 0, 0).Statement(0).Leave();
        pasm::AddProcedure(&m, "Main", empty, {kVoid});
        m.hasClassUse = true;
        m.highestClassIndex = 1;
        m.classUse = {{"Counter", 1, 3}};
        m.prototypes = std::move(entries);
        return m;
    }
    int16_t Load(const image::ModuleImage& m, uint32_t* handle) { return folder_.Load(instance_, "bound.zex", m, handle); }
    std::string InstanceError() { return pasm::InstanceErrorText(instance_); }
    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
};

TEST_F(MemberBindingTest, EntriesBindToTheRecordsOfTheirSignature) {
    // Value has a get and a let record; the entries name the let first, then the get.
    const ZelProcRecord* valueGet = CounterMember("Value");
    ASSERT_NE(valueGet, nullptr);
    const ZelProcRecord* valueLet = valueGet->next;
    ASSERT_NE(valueLet, nullptr);
    if (valueGet->invokeKind == ZELINVOKE_PROPERTYPUT) std::swap(valueGet, valueLet);
    // Child gives a Counter: the module names it by its own class index.
    const ZelProcRecord* child = CounterMember("Child");
    std::vector<uint8_t> childSignature = modules::ProcedureSignature(*child);
    ASSERT_EQ(child->resultType & 0xFFFF, 0x2008u);
    childSignature[12] = 1, childSignature[13] = 0;   // result type: the module's class 1

    uint32_t module = 0;
    ASSERT_EQ(Load(UsingCounter({{"VALUE", 1, modules::ProcedureSignature(*valueLet)},
                                 {"Value", 1, modules::ProcedureSignature(*valueGet)},
                                 {"Child", 1, childSignature},
                                 {"tone", 0, modules::ProcedureSignature(*Global("Tone"))}}),
                   &module), 0) << InstanceError();
    const LoadedModule* loaded = modules::ByHandle(Instance(), module);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->memberBindings,
              (std::vector<const ZelProcRecord*>{valueLet, valueGet, child, Global("Tone")}));
}

TEST_F(MemberBindingTest, MissingOrChangedMembersRefuseTheModule) {
    const ZelProcRecord* add = CounterMember("Add");
    ASSERT_NE(add, nullptr);
    std::vector<uint8_t> otherParameter = modules::ProcedureSignature(*add);
    otherParameter[40 + 4 * (add->paramCount - 1)] ^= 1;   // the last parameter's type
    std::vector<uint8_t> moreParameters = modules::ProcedureSignature(*add);
    moreParameters[18] += 1;
    moreParameters.resize(moreParameters.size() + 4, 0);
    std::vector<uint8_t> otherResult = modules::ProcedureSignature(*add);
    otherResult[10] ^= 2;
    std::vector<uint8_t> otherClassIndex = modules::ProcedureSignature(*CounterMember("Child"));
    otherClassIndex[12] = 2, otherClassIndex[13] = 0;   // a class index the module's map has not bound
    std::vector<uint8_t> toneChanged = modules::ProcedureSignature(*Global("Tone"));
    toneChanged[40] ^= 1;
    std::vector<uint8_t> shortened = modules::ProcedureSignature(*add);
    shortened.resize(shortened.size() - 1);
    struct Case { const char* what; image::Prototype entry; int16_t status; const char* text; };
    const char* member = "The module contains a class member not registered in the current instance";
    const char* function = "The application does not support a function used to compile this module";
    const Case cases[] = {
        {"a member the class does not have", {"Remove", 1, modules::ProcedureSignature(*add)}, -2450, member},
        {"another parameter type", {"Add", 1, otherParameter}, -2450, member},
        {"more parameters", {"Add", 1, moreParameters}, -2450, member},
        {"another result type", {"Add", 1, otherResult}, -2450, member},
        {"a class that maps elsewhere", {"Child", 1, otherClassIndex}, -2450, member},
        {"a global procedure nobody registered", {"Chime", 0, modules::ProcedureSignature(*add)}, -2551, function},
        {"a global procedure with another parameter", {"Tone", 0, toneChanged}, -2551, function},
        {"a signature cut short", {"Add", 1, shortened}, -1013, ""},
    };
    for (const Case& c : cases) {
        uint32_t module = 0, found = 0;
        EXPECT_EQ(Load(UsingCounter({{"Add", 1, modules::ProcedureSignature(*add)}, c.entry}), &module), c.status)
            << c.what;
        if (*c.text) EXPECT_EQ(InstanceError(), c.text) << c.what;
        EXPECT_EQ(ZelFindModule(instance_, "bound", &found), -1016) << c.what << ": no slot stays taken";
    }
    zelClassTypeSymbol* counter = ClassOfType(Instance(), GetSymbolType(LookupType("Counter", Instance(), 0)));
    EXPECT_EQ(counter->useCount, 0) << "no refused module keeps a use of its classes";
}

}  // namespace
