// Records holding objects: each record releases its objects when it goes away — a local
// record when its procedure ends, a module's record when the module unloads, a global's
// record when the globals are freed. Every case runs twice: with the engine's own
// classes registered before the host's, and with another class between them; the module
// numbers its classes from 1 either way, so a module-local class number taken for the
// instance's would reach the wrong class's reference members.
#include <gtest/gtest.h>
#include "CompileFixture.h"
#include "ObjectTestHost.h"

namespace {

int g_decoyCalls = 0;
void DecoyReference(void*) { ++g_decoyCalls; }

// A class registered before the host's own, whose reference members must never be asked
// about a Counter.
void RegisterDecoy(ZEL_INSTANCE instance) {
    ZEL_METHOD_DESC members[] = {
        objecthost::Reserved("_addRef", reinterpret_cast<void*>(&DecoyReference)),
        objecthost::Reserved("_decRef", reinterpret_cast<void*>(&DecoyReference)),
    };
    uint16_t failed = 0;
    int16_t status = 0;
    ZelRegisterClass(instance, "Decoy", 1, 0, 0, nullptr, 2, members, nullptr, nullptr, 0, &failed, &status);
    ASSERT_EQ(status, 0);
}

struct RecordObjects : CompileFixture, ::testing::WithParamInterface<bool> {
    void* thread = nullptr;
    uint32_t module = 0;

    void SetUp() override {
        CompileFixture::SetUp();
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        if (GetParam()) RegisterDecoy(instance);
        g_decoyCalls = 0;
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        objecthost::g_liveObjects = 0;
        ASSERT_EQ(Compile("Type Holder\r\n    Tag As String\r\n    Item As Counter\r\nEnd Type\r\n"
                          "Dim kept As Holder\r\nGlobal Common As Holder\r\n"
                          "Sub Scoped\r\n    Dim inner As Holder, copy As Holder, list(1) As Holder\r\n"
                          "    Set inner.Item = New Counter\r\n    copy = inner\r\n"
                          "    Set list(0).Item = New Counter\r\n    list(1) = list(0)\r\n"
                          "End Sub\r\n"
                          "Sub Keep\r\n    Set kept.Item = New Counter\r\n    Set Common.Item = New Counter\r\nEnd Sub\r\n"),
                  0)
            << MessagesText();
        ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    }

    void Call(const char* name) {
        uint16_t number = 0;
        ASSERT_EQ(ZelFindProc(instance, module, name, &number), 0);
        ASSERT_EQ(ZelCallProc(thread, module, number, nullptr), 0);
    }
};

TEST_P(RecordObjects, LocalRecordsRecordArraysAndTheirCopiesReleaseTheirObjectsAtTheProcedureEnd) {
    Call("SCOPED");
    EXPECT_EQ(objecthost::g_liveObjects, 0);
    EXPECT_EQ(g_decoyCalls, 0);
}

TEST_P(RecordObjects, ModuleAndGlobalRecordsKeepTheirObjectsUntilTheyGoAway) {
    Call("KEEP");
    EXPECT_EQ(objecthost::g_liveObjects, 2);
    EXPECT_EQ(ZelUnload(instance, module), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 1) << "the global's record outlives the module";
    EXPECT_EQ(ZelFreeAllGlobals(instance), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 0);
    EXPECT_EQ(g_decoyCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(ClassNumbering, RecordObjects, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("AnotherClassFirst") : std::string("EngineClassesFirst");
                         });

}  // namespace
