// Protected script actions ask the security preferences of the host kind's section: the
// Language's own members and the Basic engine's gated built-ins alike. A refusal shows
// the prompt and stops the action with error 70.
#include "BoxPresser.h"
#include "ScriptTestSupport.h"

namespace {

// TEST_F default-constructs its fixture, so the host kind has to be part of the type. SetUp later
// passes it to AttachBasic, before a test body runs.
template <int HostKindValue> struct InHost : LanguageFixture {
    InHost() : LanguageFixture("", HostKindValue) {}
};
using InWebBrowser = InHost<HostViewer>;
using InWorkbench = InHost<HostWorkbench>;
using InEngineOnlyHost = InHost<HostEngineOnly>;

// RegisterOCX is evaluated before Print has anything to write, so an empty printed list shows that
// the call never returned to the script.
const char* kRegisterControl = "Sub Start(app As Application)\r\n"
                               "    Print app.RegisterOCX(\"no such control.ocx\")\r\n"
                               "End Sub\r\n";

}  // namespace

TEST_F(InWebBrowser, RefusedRegistrationShowsThePromptAndStopsWithError70) {
    // Must exist before Run, since the prompt comes up while the script is still inside the call.
    BoxPresser user(IDOK);
    ScriptRun run = Run(kRegisterControl);
    EXPECT_TRUE(user.seen.shown);
    EXPECT_EQ(user.seen.caption, "Client Security Violation");
    EXPECT_NE(user.seen.text.find("An Elvane form has attempted to Register OLE Controls."), std::string::npos)
        << user.seen.text;
    EXPECT_EQ(run.errorCode, 70);
    EXPECT_EQ(run.errorText, "Security violation");
    EXPECT_TRUE(run.printed.empty());
}

TEST_F(InWebBrowser, TheEnginesGatedBuiltInsAskTheSameCheck) {
    BoxPresser user(IDOK);
    // Environ belongs to Basic itself and not to app, so this refusal reaches the check from the
    // engine's side.
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Print Environ(\"PATH\")\r\n"
                        "End Sub\r\n");
    EXPECT_TRUE(user.seen.shown);
    EXPECT_NE(user.seen.text.find("attempted to Access Environment Variables."), std::string::npos) << user.seen.text;
    EXPECT_EQ(run.errorCode, 70);
    EXPECT_TRUE(run.printed.empty());
}

TEST_F(InWorkbench, AnAllowedActionRunsWithoutAsking) {
    BoxPresser user(IDOK);
    ScriptRun run = Run(kRegisterControl);
    EXPECT_FALSE(user.seen.shown);
    // ASSERT, because the printed text means nothing unless the script ran through. The "-1 " is
    // the call's own result, with the blank Print puts after a number.
    ASSERT_EQ(run.status, 0) << run.errorCode;
    EXPECT_EQ(run.printed, std::vector<std::string>{"-1 "}) << "the library does not exist";
}

TEST_F(InEngineOnlyHost, EveryProtectedActionIsRefusedUnasked) {
    BoxPresser user(IDOK);
    ScriptRun run = Run(kRegisterControl);
    // No prompt, yet the same error 70: the script cannot tell this refusal from one the user saw.
    EXPECT_FALSE(user.seen.shown);
    EXPECT_EQ(run.errorCode, 70);
}

TEST_F(InEngineOnlyHost, PermissionCodesOutsideTheTableAreRefused) {
    // Zero means allowed, and code 0 passes even in this host, which refuses registration. Codes
    // 14 and -1 lie outside the table, and a null language is refused as well.
    EXPECT_EQ(kvlang::CheckScriptPermission(language, nullptr, 0), 0);
    EXPECT_NE(kvlang::CheckScriptPermission(language, nullptr, 14), 0);
    EXPECT_NE(kvlang::CheckScriptPermission(language, nullptr, -1), 0);
    EXPECT_NE(kvlang::CheckScriptPermission(nullptr, nullptr, 2), 0);
}
