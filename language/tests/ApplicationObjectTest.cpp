// The Application object from Basic: the host kind, the process-wide value store, the
// platform, and a component's script object bound by name.
#include "FakeComponent.h"
#include "ScriptTestSupport.h"
#include "ValueStore.h"

namespace {

// The development host allows every protected action, Print's included.
struct ApplicationObject : LanguageFixture {
    ApplicationObject() : LanguageFixture("", HostWorkbench) {}
    void TearDown() override {
        kvlang::ClearAllValues();
        LanguageFixture::TearDown();
    }
};

}  // namespace

TEST_F(ApplicationObject, AnswersHostKindAndPlatform) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Print app.WhereAmI; app.GetPlatform()\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, std::vector<std::string>{" 0  2 "});
}

TEST_F(ApplicationObject, ValuesOutliveTheProgramAndNothingRemovesThem) {
    ScriptRun first = Run("Sub Start(app As Application)\r\n"
                          "    app.SetValue \"Greeting\", \"hello\"\r\n"
                          "    app.SetValue \"Count\", 41\r\n"
                          "End Sub\r\n");
    ASSERT_EQ(first.status, 0) << first.errorCode << " " << first.errorText;
    ScriptRun second = Run("Sub Start(app As Application)\r\n"
                           "    Print app.GetValue(\"GREETING\"); app.GetValue(\"count\") + 1\r\n"
                           "    app.SetValue \"Count\", Nothing\r\n"
                           "    On Error Resume Next\r\n"
                           "    x = app.GetValue(\"Count\")\r\n"
                           "    Print Err; IsEmpty(x)\r\n"
                           "End Sub\r\n");
    ASSERT_EQ(second.status, 0) << second.errorCode << " " << second.errorText;
    EXPECT_EQ(second.printed, (std::vector<std::string>{"hello 42 ", " 1100 -1 "}));
}

TEST_F(ApplicationObject, AnAbsentValueStopsTheProgramWithNoSuchValue) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    app.ClearAllValues\r\n"
                        "    Print app.GetValue(\"never set\")\r\n"
                        "End Sub\r\n");
    EXPECT_EQ(run.errorCode, 1100);
    EXPECT_EQ(run.errorText, "No such value");
    EXPECT_TRUE(run.printed.empty());
}

TEST_F(ApplicationObject, ScriptsCallComponentMembersByName) {
    auto* customer = new FakeCustomer(environment_.cache);
    customer->AddRef();
    ASSERT_EQ(language->AddComponent(customer, nullptr, 0), 0);
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim c As Customer, n As Long\r\n"
                        "    Set c = app.Bind(\"customer\")\r\n"
                        "    Print c.Greet(\"Ann\")\r\n"
                        "    Dim who As String\r\n"
                        "    who = \"Bo\"\r\n"
                        "    Print c.Greet(who)\r\n"
                        "    n = 21\r\n"
                        "    c.Twice n\r\n"
                        "    c.Count = 5\r\n"
                        "    Print n; c.Count; c.IsGood\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, (std::vector<std::string>{"Hello, Ann", "Hello, Bo", " 42  5 -1 "}));
    customer->Release();
}

TEST_F(ApplicationObject, AFailingOrMiscountedCallIsError440AndNeverReachesTheComponent) {
    auto* customer = new FakeCustomer(environment_.cache);
    customer->AddRef();
    ASSERT_EQ(language->AddComponent(customer, nullptr, 0), 0);
    ScriptRun wrongCount = Run("Sub Start(app As Application)\r\n"
                               "    Dim c As Customer\r\n"
                               "    Set c = app.Bind(\"Customer\")\r\n"
                               "    Print c.Greet(\"a\", \"b\")\r\n"
                               "End Sub\r\n");
    EXPECT_EQ(wrongCount.errorCode, 440);
    EXPECT_TRUE(customer->calls.empty());
    ScriptRun failing = Run("Sub Start(app As Application)\r\n"
                            "    Dim c As Customer\r\n"
                            "    Set c = app.Bind(\"Customer\")\r\n"
                            "    c.Fail\r\n"
                            "End Sub\r\n");
    EXPECT_EQ(failing.errorCode, 440);
    EXPECT_EQ(customer->calls, std::vector<std::string>{"2/0"});
    customer->Release();
}
