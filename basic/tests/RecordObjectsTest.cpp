// Records holding objects: each record releases its objects when it goes away — a local
// record when its procedure ends, a module's record when the module unloads, a global's
// record when the globals are freed.
#include <gtest/gtest.h>
#include "CompileFixture.h"
#include "ObjectTestHost.h"

namespace {

struct RecordObjects : CompileFixture {
    void* thread = nullptr;
    uint32_t module = 0;

    void SetUp() override {
        CompileFixture::SetUp();
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        objecthost::g_liveObjects = 0;
        ASSERT_EQ(Compile("Type Holder\r\n    Tag As String\r\n    Item As Counter\r\nEnd Type\r\n"
                          "Dim kept As Holder\r\nGlobal Common As Holder\r\n"
                          "Sub Scoped\r\n    Dim inner As Holder, copy As Holder\r\n"
                          "    Set inner.Item = New Counter\r\n    copy = inner\r\nEnd Sub\r\n"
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

TEST_F(RecordObjects, ALocalRecordAndItsCopyReleaseTheirObjectAtTheProcedureEnd) {
    Call("SCOPED");
    EXPECT_EQ(objecthost::g_liveObjects, 0);
}

TEST_F(RecordObjects, ModuleAndGlobalRecordsKeepTheirObjectsUntilTheyGoAway) {
    Call("KEEP");
    EXPECT_EQ(objecthost::g_liveObjects, 2);
    EXPECT_EQ(ZelUnload(instance, module), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 1) << "the global's record outlives the module";
    EXPECT_EQ(ZelFreeAllGlobals(instance), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 0);
}

}  // namespace
