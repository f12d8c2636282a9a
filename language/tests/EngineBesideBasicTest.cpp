// The forms engine and a Basic instance of a host's own share one process: what one
// does must not reach the other.
#include "FormLibraryFixture.h"
#include "kv.h"

namespace {

struct EngineBesideBasic : FormLibraryClasses {
    UINT engine = 0;
    void SetUp() override {
        FormLibraryClasses::SetUp();
        ASSERT_EQ(TRCreate(&engine, nullptr, GetModuleHandleA("KV.dll"), TRF_EVENTS | TRF_DESIGN | TRF_RUN), 0);
    }
    void TearDown() override {
        if (engine) TRDestroy(engine);
        FormLibraryClasses::TearDown();
    }
};

}  // namespace

// A forms-engine instance with script support has a Basic instance of its own; a program
// run meanwhile on another Basic instance (the fixture's) runs to its end and the process
// goes on, with numbers, texts and a division by zero it traps; the engine instance still
// makes forms afterwards.
TEST_F(EngineBesideBasic, AProgramOnAnotherBasicInstanceRunsToItsEnd) {
    ScriptRun run = Run("Sub Start(app As Application)\n"
                        "    Dim x As Double, s As String\n"
                        "    x = 1.5 * 4: s = \"ran \" & x\n"
                        "    On Error Resume Next\n"
                        "    x = x / 0\n"
                        "    Print s; Err\n"
                        "End Sub\n");
    EXPECT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(run.printed, (std::vector<std::string>{"ran 6 11 "}));
    UINT form = 0;
    EXPECT_EQ(TRCreateForm(engine, &form, "Second", WS_OVERLAPPEDWINDOW, nullptr, 0), 0);
}
