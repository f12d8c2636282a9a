// The Application object from Basic: the host kind, the process-wide value store, the
// platform, and a component's script object bound by name.
#include "FakeComponent.h"
#include "ScriptTestSupport.h"
#include "ValueStore.h"
#include "kv/ErrorList.h"
#include "kv/HostServices.h"
#include "kv/KvValue.h"

namespace {

// The development host allows every protected action, Print's included.
struct ApplicationObject : LanguageFixture {
    ApplicationObject() : LanguageFixture("", HostWorkbench) {}
    void TearDown() override {
        if (customer_) customer_->Release();
        kvlang::ClearAllValues();
        LanguageFixture::TearDown();
    }
    // A FakeCustomer added to the Language, for scripts to bind as "customer".
    void AddCustomer() {
        customer_ = new FakeCustomer(environment_.cache);
        customer_->AddRef();
        ASSERT_EQ(language->AddComponent(customer_, nullptr, 0), 0);
    }
    FakeCustomer* customer_ = nullptr;
};

}  // namespace

// A program that runs for no component of a project file has no project folder.
TEST_F(ApplicationObject, AnswersHostKindPlatformAndProjectFolder) {
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Print app.WhereAmI; app.GetPlatform(); VarType(app.ProjectFolder()); Len(app.ProjectFolder())\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, std::vector<std::string>{" 0  2  8  0 "});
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
    ASSERT_NO_FATAL_FAILURE(AddCustomer());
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
}

// A Variant parameter and result: the component reads the value given in its own type
// and answers it; what it stores in the argument ("swapped") comes back into a Variant
// variable and a String variable passed by reference, leaves a Long variable that cannot
// hold it as it was, and never reaches a value passed by value.
TEST_F(ApplicationObject, VariantArgumentsAndResultsTravelWithTheirTypes) {
    ASSERT_NO_FATAL_FAILURE(AddCustomer());
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim c As Customer, v As Variant, r As Variant, s As String, n As Long\r\n"
                        "    Set c = app.Bind(\"customer\")\r\n"
                        "    v = 41\r\n"
                        "    r = c.Swap(v)\r\n"
                        "    Print r + 1; v\r\n"
                        "    v = \"text\"\r\n"
                        "    r = c.Swap(v)\r\n"
                        "    Print r; v\r\n"
                        "    r = c.Swap(2.5)\r\n"
                        "    Print r\r\n"
                        "    s = \"kept\"\r\n"
                        "    n = 7\r\n"
                        "    Print c.Swap(s); s; c.Swap(n); n\r\n"
                        "    r = c.Swap(v + \"!\")\r\n"
                        "    Print r; v; IsEmpty(c.Swap(Empty))\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, (std::vector<std::string>{" 42 swapped", "textswapped", " 2.5 ", "keptswapped 7  7 ",
                                                     "swapped!swapped-1 "}));
}

TEST_F(ApplicationObject, AFailingOrMiscountedCallIsError440AndNeverReachesTheComponent) {
    ASSERT_NO_FATAL_FAILURE(AddCustomer());
    ScriptRun wrongCount = Run("Sub Start(app As Application)\r\n"
                               "    Dim c As Customer\r\n"
                               "    Set c = app.Bind(\"Customer\")\r\n"
                               "    Print c.Greet(\"a\", \"b\")\r\n"
                               "End Sub\r\n");
    EXPECT_EQ(wrongCount.errorCode, 440);
    EXPECT_TRUE(customer_->calls.empty());
    ScriptRun failing = Run("Sub Start(app As Application)\r\n"
                            "    Dim c As Customer\r\n"
                            "    Set c = app.Bind(\"Customer\")\r\n"
                            "    c.Fail\r\n"
                            "End Sub\r\n");
    EXPECT_EQ(failing.errorCode, 440);
    EXPECT_EQ(customer_->calls, std::vector<std::string>{"2/0"});
}

// A failure's 440 names that failure only: an error an earlier piece of work left in the
// environment's list (handled there, never cleared) is not its text.
TEST_F(ApplicationObject, A440CarriesNoTextLeftByAnEarlierError) {
    ASSERT_NO_FATAL_FAILURE(AddCustomer());
    KvObject* errors = nullptr;
    KvObject* message = nullptr;
    KvObject* source = nullptr;
    ASSERT_EQ(environment_.cache->GetSharedObject(1, &errors), 0);
    ASSERT_EQ(environment_.cache->CreateComponent("String", &message), 0);
    ASSERT_EQ(environment_.cache->CreateComponent("String", &source), 0);
    static_cast<StringValue*>(message)->SetText("the earlier failure");
    static_cast<StringValue*>(source)->SetText("Earlier");
    static_cast<ErrorList*>(errors)->AddError(7, static_cast<KvStringBase*>(message), static_cast<KvStringBase*>(source));
    message->Release();
    source->Release();
    ScriptRun failing = Run("Sub Start(app As Application)\r\n"
                            "    Dim c As Customer\r\n"
                            "    Set c = app.Bind(\"Customer\")\r\n"
                            "    c.Fail\r\n"
                            "End Sub\r\n");
    EXPECT_EQ(failing.errorCode, 440);
    EXPECT_EQ(failing.errorText.find("earlier"), std::string::npos) << failing.errorText;
    int32_t code = 0;
    KvStringBase* leftMessage = nullptr;
    KvStringBase* leftSource = nullptr;
    EXPECT_NE(static_cast<ErrorList*>(errors)->GetFirstError(&code, &leftMessage, &leftSource), 0)
        << "the 440 leaves the error list empty";
    if (leftMessage) leftMessage->Release();
    if (leftSource) leftSource->Release();
    errors->Release();
}

namespace {
// A host's services that record what they were asked to do.
class RecordingHostServices : public HostServices {
public:
    int16_t NavigateURL(KvComponent* requester, const char* url, const char* target) override {
        asked.push_back(std::string("show ") + url + " in '" + target + "'" + (requester ? " for a form" : ""));
        return 0;
    }
    int16_t FetchURL(KvComponent* requester, const char* url, const char* localFile) override {
        asked.push_back(std::string("fetch ") + url + " into " + localFile + (requester ? " for a form" : ""));
        if (!failFetchWith || !cache) return 0;
        // As a host does: the failure's text in the thread's error list, and -1.
        KvObject* errors = nullptr;
        KvObject* message = nullptr;
        KvObject* source = nullptr;
        cache->GetSharedObject(ServiceErrorInfo, &errors);
        cache->CreateComponent("String", &message);
        cache->CreateComponent("String", &source);
        static_cast<KvStringBase*>(message)->SetText(failFetchWith);
        static_cast<KvStringBase*>(source)->SetText("host");
        static_cast<ErrorList*>(errors)->AddError(1, static_cast<KvStringBase*>(message), static_cast<KvStringBase*>(source));
        for (KvObject* object : {errors, message, source}) object->Release();
        return -1;
    }
    std::vector<std::string> asked;
    const char* failFetchWith = nullptr;
    ProjectCache* cache = nullptr;
};
}  // namespace

// ShowURL is the host's to carry out: it reaches the host's services with the script's
// texts (a missing target as empty); without the services nothing happens. TransferURL
// asks the permission first: refused, the host is not asked.
TEST_F(ApplicationObject, ShowUrlReachesTheHostsServicesAndARefusedTransferDoesNot) {
    const char* show = "Sub Start(p As PlugIn)\r\n"
                       "    p.ShowURL \"http://example.org/book\"\r\n"
                       "    p.ShowURL \"http://example.org/help\", \"side\"\r\n"
                       "End Sub\r\n";
    ScriptRun without = Run(show);
    ASSERT_EQ(without.status, 0) << without.errorCode << " " << without.errorText;

    RecordingHostServices host;
    host.AddRef();
    ASSERT_EQ(environment_.cache->SetSharedObject(ServiceHostServices, &host), 0);
    ScriptRun run = Run(show);
    ScriptRun transfer = Run("Sub Start(p As PlugIn)\r\n"
                             "    p.TransferURL \"http://example.org/book.kvd\", \"C:\\book.kvd\"\r\n"
                             "End Sub\r\n");
    environment_.cache->SetSharedObject(ServiceHostServices, nullptr);
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(transfer.errorCode, 70);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"show http://example.org/book in ''",
                                                    "show http://example.org/help in 'side'"}));
}

namespace {
// A development host whose settings allow transferring files.
struct TransferAllowed : LanguageFixture {
    TransferAllowed()
        : LanguageFixture("[prefs]\r\nsec-Workbench=\r\n\r\n[sec-Workbench]\r\nTransfer Files=1\r\n", HostWorkbench) {}
};
}  // namespace

// Allowed, TransferURL hands the host's services the address and the local file.
TEST_F(TransferAllowed, AnAllowedTransferReachesTheHostsServices) {
    RecordingHostServices host;
    host.AddRef();
    ASSERT_EQ(environment_.cache->SetSharedObject(ServiceHostServices, &host), 0);
    ScriptRun run = Run("Sub Start(p As PlugIn)\r\n"
                        "    p.TransferURL \"http://example.org/book.kvd\", \"C:\\book.kvd\"\r\n"
                        "End Sub\r\n");
    environment_.cache->SetSharedObject(ServiceHostServices, nullptr);
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(host.asked, std::vector<std::string>{"fetch http://example.org/book.kvd into C:\\book.kvd"});
}

// A transfer the host ran and that failed is the script's error, with the host's text,
// and leaves nothing in the thread's error list for a later, unrelated box.
TEST_F(TransferAllowed, AFailedTransferIsTheScriptsErrorAndLeavesNoneBehind) {
    RecordingHostServices host;
    host.AddRef();
    host.cache = environment_.cache;
    host.failFetchWith = "The transfer of \"http://example.org/gone.kvd\" failed.";
    ASSERT_EQ(environment_.cache->SetSharedObject(ServiceHostServices, &host), 0);
    ScriptRun run = Run("Sub Start(p As PlugIn)\r\n"
                        "    p.TransferURL \"http://example.org/gone.kvd\", \"C:\\gone.kvd\"\r\n"
                        "End Sub\r\n");
    environment_.cache->SetSharedObject(ServiceHostServices, nullptr);
    EXPECT_EQ(run.errorCode, 440);
    EXPECT_EQ(run.errorText, host.failFetchWith);
    KvObject* errors = nullptr;
    ASSERT_EQ(environment_.cache->GetSharedObject(ServiceErrorInfo, &errors), KvOk);
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    EXPECT_NE(static_cast<ErrorList*>(errors)->GetFirstError(&code, &message, &source), KvOk) << "the list is empty";
    if (message) message->Release();
    if (source) source->Release();
    errors->Release();
}
