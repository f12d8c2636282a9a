// A form's Basic procedures as methods of its component: outside a run nothing is called.
// Known gap: the cases of a form whose script procedures run (publishing, calls with
// arguments, halting and retrying a refused stop) need a form whose stored state keeps
// the script written in the test, which these fixtures do not yet make.
#include "FormTestSupport.h"
#include "kv/ProjectCache.h"

namespace {
// The module's general procedures, written after a button's Click procedure: a form
// loaded from its stored state keeps scripts only for objects made in design.
constexpr const char* kScript =
    "End Sub\r\n"
    "Function Twice(n As Integer) As Integer\r\n"
    "    Twice = n * 2\r\n"
    "End Function\r\n"
    "Sub Greet(who As String)\r\n"
    "    who = \"Hello \" & who\r\n"
    "End Sub\r\n"
    "Sub Takes(values() As Integer)\r\n"
    "End Sub\r\n"
    "Sub Spin()\r\n"
    "    Do\r\n"
    "        DoEvents\r\n"
    "    Loop\r\n";

struct ScriptBridge : FormEnvironmentTest {
    Form* form = nullptr;
    CompDesc* description = nullptr;
    UINT engine = 0, handle = 0;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        form = OpenForm(description, &engine, &handle);
        ASSERT_NE(form, nullptr);
        // The viewer runs the form it opens; its script is written in design and stored.
        ASSERT_EQ(Manager()->EndRun(), 0);
        ASSERT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
        HCTL button = nullptr;
        ASSERT_EQ(TRFormAddControl(engine, handle, "KVTestButton", nullptr, &button), 0);
        ASSERT_EQ(IOBJSetScript(button, "Click", kScript, FALSE), 0);
        ASSERT_EQ(form->Save(FormSaveSource), 0);   // a run in place reads the stored form
        ASSERT_EQ(Manager()->RunForm(form), 0);
        LPARAM mode = 0;
        ASSERT_EQ(TRFormAttrGet(engine, handle, 3, &mode), 0);
        ASSERT_NE(mode, 2) << "the form with its script must run";
    }
    void TearDown() override {
        if (form) Manager()->EndRun();
        FormEnvironmentTest::TearDown();
    }
    FormManager* Manager() {
        LPARAM value = 0;
        TRAttrGet(engine, 112, &value);
        return reinterpret_cast<FormManager*>(value);
    }
    int16_t MethodIndex(const char* name) {
        int16_t index = -1;
        description->IndexOfMethod(name, &index);
        return index;
    }
};

}  // namespace

TEST_F(ScriptBridge, ACallOutsideARunIsRefused) {
    ASSERT_EQ(Manager()->EndRun(), 0);
    int16_t n = 1, twice = 0;
    KvPtrList arguments;
    arguments.Add(&n);
    EXPECT_EQ(form->Invoke(MethodIndex("Twice"), 0, &arguments, &twice), 0);   // design: nothing is called
    EXPECT_EQ(twice, 0);
}

