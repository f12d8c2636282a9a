// The machine's object instructions on assembled p-code: their errors (a class without
// creation member, an auto-instancing variable whose creation gives nothing, a slot of
// another class, a module without MAIN), and the loading of modules whose class-use
// list names classes of the instance.
#include <gtest/gtest.h>
#include "DataTypes.h"
#include "ObjectTestHost.h"
#include "PcodeAssembler.h"

namespace {

using pasm::Code;

// Each test here builds a ModuleImage in memory, assembles its procedures with Code and has
// LoadModule save and load it. The outcome is the error code of that load or, through ErrorOfRun,
// of running procedure 0. The fixture registers the host's classes on the instance before a module
// is loaded, and adds "Plain", which has no members, and "Empty", whose creation member is the
// function below. The live object count ties the tests together: it starts at 0 and must be 0
// again once the instance is terminated.
void* MakeNothing(ZEL_CONTEXT) { return nullptr; }

class ObjectInstructions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        ASSERT_EQ(ZelCreateThread(instance_, &thread_), 0);
        // RegisterClasses puts 15 in the low word when a registration fails, so comparing that
        // word with 0x2008 checks all its classes at once.
        ASSERT_EQ(objecthost::RegisterClasses(instance_) & 0xFFFF, 0x2008u);
        // The counter is global to the test program, so it is reset here to keep objects left by
        // one test out of the next one's count.
        objecthost::g_liveObjects = 0;
        uint16_t failed = 0;
        int16_t status = 0;
        ZelRegisterClass(instance_, "Plain", 1, 0, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, &failed, &status);
        ZEL_METHOD_DESC empty[] = {objecthost::Reserved("_new", reinterpret_cast<void*>(&MakeNothing))};
        ZelRegisterClass(instance_, "Empty", 1, 0, 0, nullptr, 1, empty, nullptr, nullptr, 0, &failed, &status);
    }
    void TearDown() override {
        ZelTerminate(instance_);
        // Read after ZelTerminate, so a reference the engine gives up only at termination still
        // counts as released.
        EXPECT_EQ(objecthost::g_liveObjects, 0);
    }
    // A module whose class operand 1 is the class named.
    static image::ModuleImage UsingClass(const char* name) {
        image::ModuleImage m;
        m.hasClassUse = true;
        // Must keep up with the indexes in classUse; a test that appends class 2 raises it to 2.
        m.highestClassIndex = 1;
        m.classUse = {{name, 1, 1}};
        return m;
    }
    int16_t LoadModule(const std::string& file, const image::ModuleImage& m, uint32_t* handle) {
        return ZelLoad(instance_, folder_.Save(file, m).c_str(), handle);
    }
    // Runs procedure 0 of the module; the error code of a failed run, or 0.
    int ErrorOfRun(uint32_t module) {
        // A failed call only signals that there is an error; the code itself comes from
        // ZelGetErrorInfo, read before the thread is halted. The cast keeps the low 16 bits as a
        // signed number, so 0xF660 compares equal to -2464.
        if (ZelCallProc(thread_, module, 0, nullptr) == 0) return 0;
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
        ZelThreadHalt(thread_);
        return static_cast<int16_t>(info.code);
    }
    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
    void* thread_ = nullptr;
};

TEST_F(ObjectInstructions, NewNeedsTheClassCreationMemberAndKeepsNoReference) {
    struct Case { const char* cls; int error; };
    for (const Case& c : {Case{"Counter", 0}, Case{"Plain", -2464}}) {
        image::ModuleImage m = UsingClass(c.cls);
        Code code;
        // NEW's operand 1 is the class index UsingClass gave to the name under test. POP4 drops
        // the new object without storing it, so no variable of the module keeps it alive when the
        // count is checked.
        code.Enter(0, 12, 0, 12).Statement(0).Op(OPC_NEW).W(1).Op(OPC_POP4).Statement(1).Leave();
        pasm::AddProcedure(&m, "Main", code);
        uint32_t module = 0;
        ASSERT_EQ(LoadModule(std::string(c.cls) + ".zex", m, &module), 0);
        EXPECT_EQ(ErrorOfRun(module), c.error) << c.cls;
        EXPECT_EQ(objecthost::g_liveObjects, 0) << "the creation's reference goes at the next statement";
    }
}

TEST_F(ObjectInstructions, AutoInstancingSlotsCreateOnFirstUseAndCheckTheirClass) {
    struct Case { const char* cls; uint16_t op; int error; };
    for (const Case& c : {Case{"Counter", OPC_PUSH4_NONULL_LOC_B, 0}, Case{"Empty", OPC_PUSH4_NEW_LOC_B, 429},
                          Case{"Counter", OPC_CHK_OBJ_BYREF, 0}}) {
        image::ModuleImage m = UsingClass(c.cls);
        // Bag becomes class 2, a second class for the check instruction to compare the slot with.
        m.classUse.push_back({"Bag", 2, 1});
        m.highestClassIndex = 2;
        Code code;
        code.Enter(0, 8, 0, 0).Statement(0);
        if (c.op == OPC_CHK_OBJ_BYREF)   // the slot is of class 1, not 2
            code.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_CHK_OBJ_BYREF).W(2).Op(OPC_POP4);
        else
            code.Op(c.op).SB(0).Op(OPC_POP4);
        code.Leave();
        pasm::AddProcedure(&m, "Main", code);
        m.procedures[0].hasLocals = true;
        // The slot lies at offset 0, the same 0 the instructions above take as their operand.
        m.procedures[0].locals = {{MakeType(0x8001, 0x2008), 0, 0xC1}};
        uint32_t module = 0;
        ASSERT_EQ(LoadModule("auto.zex", m, &module), 0);
        // The check instruction must fail with 5 whatever its table entry holds; the other two
        // cases take their code from the table, 429 for "Empty" because its creation member
        // returns null.
        EXPECT_EQ(ErrorOfRun(module), c.op == OPC_CHK_OBJ_BYREF ? 5 : c.error) << c.cls;
        // All cases save to the same file name, so each module is unloaded before the next one is
        // loaded.
        ZelUnload(instance_, module);
    }
}

TEST_F(ObjectInstructions, ModulesNamingUnknownClassesAreRefused) {
    image::ModuleImage m = UsingClass("NoSuchClass");
    Code code;
    code.Enter(0, 0, 0, 0).Statement(0).Leave();
    pasm::AddProcedure(&m, "Main", code);
    uint32_t module = 0;
    // The refusal comes from the load itself, so no procedure is run.
    EXPECT_EQ(LoadModule("unknown.zex", m, &module), -2448);
}

TEST_F(ObjectInstructions, ImplicitRunsCallMainOfTheNamedModule) {
    auto library = [](const char* procedure) {
        image::ModuleImage m;
        Code code;
        code.Enter(0, 0, 0, 0).Statement(0).Leave();
        pasm::AddProcedure(&m, procedure, code);
        return m;
    };
    uint32_t withMain = 0, withoutMain = 0;
    ASSERT_EQ(LoadModule("withmain.zex", library("Main"), &withMain), 0);
    // A module without MAIN loads normally; the error 908 appears only when something runs it.
    ASSERT_EQ(LoadModule("nomain.zex", library("Other"), &withoutMain), 0);
    for (const char* target : {"WITHMAIN", "NOMAIN"}) {
        image::ModuleImage m;
        Code code;
        // The operand 0 of RUN_IMPLICIT picks the first entry of externalModuleNames, set below to
        // the target.
        code.Enter(0, 0, 0, 0).Statement(0).Op(OPC_NULL_STRING).Op(OPC_RUN_IMPLICIT).W(0).Op(OPC_RESTORE_CMD).Statement(1).Leave();
        pasm::AddProcedure(&m, "Main", code);
        m.externalModuleNames = {target};
        uint32_t module = 0;
        ASSERT_EQ(LoadModule(std::string("run") + target + ".zex", m, &module), 0);
        EXPECT_EQ(ErrorOfRun(module), std::string(target) == "NOMAIN" ? 908 : 0) << target;
    }
    uint32_t found = 0;
    EXPECT_EQ(ZelFindModule(instance_, "WITHMAIN", &found), 0) << "a module loaded before the run stays";
    EXPECT_EQ(found, withMain);

    // A module the run loads on demand is unloaded once its MAIN has returned, and
    // loaded again by the next run.
    std::string onDemand = folder_.Save("ondemand.zex", library("Main"));
    image::ModuleImage m;
    Code code;
    code.Enter(0, 0, 0, 0).Statement(0);
    // Two runs in one procedure: the second succeeds only if the module can be loaded again after
    // the first.
    for (int i = 0; i < 2; ++i) code.Op(OPC_NULL_STRING).Op(OPC_RUN_IMPLICIT).W(0).Op(OPC_RESTORE_CMD);
    code.Statement(1).Leave();
    pasm::AddProcedure(&m, "Main", code);
    m.externalModuleNames = {"ONDEMAND"};
    uint32_t module = 0;
    ASSERT_EQ(LoadModule("runondemand.zex", m, &module), 0);
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    // The module is named without a path, so its folder is made the current directory for the run
    // to find it.
    ASSERT_TRUE(SetCurrentDirectoryA(onDemand.substr(0, onDemand.rfind('\\')).c_str()));
    EXPECT_EQ(ErrorOfRun(module), 0);
    // The current directory belongs to the whole process. The run above is checked with EXPECT, so
    // a failure there still reaches this line.
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(ZelFindModule(instance_, "ONDEMAND", &found), -1016);
}

}  // namespace
