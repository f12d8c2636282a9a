// Environ, Command, Shell, DoEvents and ZelOS called directly.
#include <chrono>
#include "FileFixture.h"

namespace {

struct SystemBuiltins : FileFixture {};

TEST_F(SystemBuiltins, EnvironByNameNumberAndVariant) {
    SetEnvironmentVariableA("KVVB_TEST_VALUE", "forty two");
    ZEL_STRING_DESCR name = Descr("kvvb_test_value");
    // The variable was set in upper case and is asked for in lower case.
    EXPECT_EQ(Take(EnvironNameString(Ctx(), &name)), "forty two") << "names are found whatever their case";
    ZelFreeDescr(&name);
    std::string first = Take(EnvironNumberString(Ctx(), 1));
    EXPECT_NE(first.find('='), std::string::npos);
    // Windows may keep entries such as "=C:=C:\dir" at the start of the environment; the first
    // numbered entry must not be one of them.
    EXPECT_NE(first[0], '=');
    // 0 gives the same entry as 1. A number past the end gives an empty string without an error,
    // while a negative one raises 5.
    EXPECT_EQ(Take(EnvironNumberString(Ctx(), 0)), first);
    EXPECT_EQ(Take(EnvironNumberString(Ctx(), 32000)), "");
    EnvironNumberString(Ctx(), -1);
    EXPECT_EQ(Raised(), 5);
    // A numeric variant selects by position, and 1.2 becomes 1. A text variant selects by name,
    // and Null is refused with 5.
    ZEL_VARIANT number = VDouble(1.2), null = VNull(), text = VString("KVVB_TEST_VALUE");
    EXPECT_EQ(Take(EnvironVariantString(Ctx(), &number)), first);
    EXPECT_EQ(Take(EnvironVariantString(Ctx(), &text)), "forty two");
    EnvironVariantString(Ctx(), &null);
    EXPECT_EQ(Raised(), 5);
    ClearValue(Ctx(), &text);
    // An empty name is an error, unlike a number past the end.
    ZEL_STRING_DESCR empty{};
    EnvironNameString(Ctx(), &empty);
    EXPECT_EQ(Raised(), 5);
}

TEST_F(SystemBuiltins, CommandIsTheThreadsCommandLine) {
    EXPECT_EQ(Take(CommandString(Ctx())), "");
    // The line is put straight into the thread's state, which shows that Command reads it from
    // there and not from the command line of the test process.
    ThreadStateOf(Ctx()).commandLine = "/run fast";
    ZEL_VARIANT v{};
    CommandVariant(&v, Ctx());
    EXPECT_EQ(TextOf(v), "/run fast");
    ClearValue(Ctx(), &v);
}

TEST_F(SystemBuiltins, ShellChecksItsArgumentsAndReportsAMissingProgram) {
    // A number is refused as a command; it is not turned into the text "3".
    ZEL_VARIANT number = VInt(3), missing{}, style = VInt(0);
    missing.type = kVtMissing;
    // This is DISP_E_PARAMNOTFOUND, the value by which OLE marks an omitted optional argument.
    missing.value.i4 = int32_t(0x80020004);
    ShellFunction(Ctx(), &number, &missing);
    EXPECT_EQ(Raised(), 5);
    // Error 5 instead of 53 shows that the length is refused before the program is looked for.
    ZEL_VARIANT longCommand = VString(std::string(124, 'x').c_str());
    ShellFunction(Ctx(), &longCommand, &missing);
    EXPECT_EQ(Raised(), 5);
    ClearValue(Ctx(), &longCommand);
    ZEL_VARIANT program = VString("kvvb_no_such_program.exe");
    // The program does not exist, so getting 5 and not 53 proves that the style is checked first.
    for (int16_t bad : {0, 5, 6}) {
        style = VInt(bad);
        ShellFunction(Ctx(), &program, &style);
        EXPECT_EQ(Raised(), 5) << bad;
    }
    // With the style omitted the argument checks pass, and the search for the program fails with
    // 53.
    ShellFunction(Ctx(), &program, &missing);
    EXPECT_EQ(Raised(), 53);
    ClearValue(Ctx(), &program);
}

// AppActivate finds a top-level window by its exact title and brings it forward; a window
// disabled by a modal popup of its own hands the activation to that popup.
TEST_F(SystemBuiltins, AppActivateBringsTheTitledWindowOrItsEnabledPopupForward) {
    auto window = [](const char* title, DWORD style, HWND owner) {
        // STATIC is a class the system registers, so the test needs no window class or procedure
        // of its own.
        return CreateWindowExA(0, "STATIC", title, style | WS_VISIBLE, 10, 10, 200, 100, owner, nullptr, nullptr, nullptr);
    };
    HWND target = window("kvvb activate target", WS_OVERLAPPEDWINDOW, nullptr);
    HWND other = window("kvvb other window", WS_OVERLAPPEDWINDOW, nullptr);
    ASSERT_TRUE(target && other);
    auto activate = [&](const char* title) {
        ZEL_STRING_DESCR d = Descr(title);
        AppActivateStatement(Ctx(), &d);
        ZelFreeDescr(&d);
        return Raised();
    };
    // Another window goes to the front first, so that finding the target there afterwards proves
    // the call moved it.
    SetForegroundWindow(other);
    EXPECT_EQ(activate("kvvb activate target"), 0);
    EXPECT_EQ(GetForegroundWindow(), target);
    EXPECT_EQ(activate("kvvb activate target "), 5) << "titles compare exactly";
    HWND popup = window("kvvb modal popup", WS_POPUP | WS_CAPTION, target);
    ASSERT_TRUE(popup);
    // Disabling the owner by hand reproduces what a modal dialog does to it. The title still names
    // the owner, yet the popup must become active.
    EnableWindow(target, FALSE);
    SetForegroundWindow(other);
    EXPECT_EQ(activate("kvvb activate target"), 0);
    EXPECT_EQ(GetActiveWindow(), popup);
    // The popup goes first, because destroying its owner would destroy it too and leave a dead
    // handle in the list.
    for (HWND w : {popup, other, target}) DestroyWindow(w);
}

TEST_F(SystemBuiltins, DoEventsWaitsWhenNothingIsWaiting) {
    MSG m;
    // Empties the queue, since a leftover message would give DoEvents something to handle and the
    // wait might not happen.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {}
    // The pump sleeps 100 ms; the tick count's coarse steps could show less, so the wait
    // is measured with the steady clock, allowing for a sleep that ends a little early.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DoEventsFunction(Ctx()), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(Take(ZelOsString(Ctx())), "NT");
}

}  // namespace

namespace {

// The host's user input/output callback: records the prompt and answers with a reply.
std::string shownPrompt;
// The callback receives no pointer of the test's own, so the thread that the reply is created on
// is passed through this variable, which must be set before input starts.
zelThreadCore* replyThread = nullptr;
int16_t AnswerInput(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* reply, ZEL_CONTEXT) {
    shownPrompt = text ? std::string(TextOf(text)) : std::string();
    // The reply descriptor can be null, so an answer is written only when there is somewhere to
    // put it.
    if (reply) *reply = ZelCreateStringDescr(replyThread, "7, \"two words\"", 15);
    return 0;
}

TEST_F(SystemBuiltins, ScreenInputReadsTheHostsReplyAndMissingFieldsAreEmpty) {
    replyThread = thread;
    ZelSetUserIOCallBack(handle, AnswerInput);
    ZEL_STRING_DESCR prompt = Descr("Count?");
    UserInputInit(Ctx(), &prompt);
    ZelFreeDescr(&prompt);
    // beyond and rest start with values other than the expected ones, so the checks show that a
    // missing field overwrites its variable and does not just leave it alone.
    int16_t count = 0, beyond = 5;
    ZEL_STRING_DESCR words{}, more{};
    ZEL_VARIANT rest = VInt(3);
    InputInteger(Ctx(), &count);
    InputStringField(Ctx(), &words);
    // The reply's two fields are used up here. The next reads must give 0, an empty string and an
    // Empty variant, all without raising an error.
    InputInteger(Ctx(), &beyond);
    InputStringField(Ctx(), &more);
    InputVariant(Ctx(), &rest);
    InputTerm(Ctx());
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(shownPrompt, "Count?");
    EXPECT_EQ(count, 7);
    EXPECT_EQ(Take(words), "two words");
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(Take(more), "");
    EXPECT_EQ(rest.type, kVtEmpty);
}

}  // namespace
