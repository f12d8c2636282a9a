// A Dialog call whose dialog-function call is not answered at once: the Basic thread that
// shows the dialog is suspended with the dialog still open, the host gets control back,
// and resuming the thread makes the call again and carries the dialog on. Ending the
// thread instead closes the dialog.
#include <gtest/gtest.h>
#include <atomic>
#include "DialogWatcher.h"
#include "ProgramRunFixture.h"

namespace {

constexpr int16_t kAnswerLater = -1083;

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

struct SuspendedDialog : ProgramRunFixture {
    uint32_t module = 0;

    // Starts MAIN and returns the thread's status, leaving a suspended run as it is.
    int16_t Start(const std::string& source) {
        printed.clear();
        if (module) ZelUnload(instance, module);   // the same image file is compiled again
        module = 0;
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        return ZelCallProc(thread, module, main, nullptr);
    }
    void TearDown() override {
        if (module) ZelUnload(instance, module);
        ProgramRunFixture::TearDown();
    }
    uint16_t RunState() {
        ZEL_THREAD_INFO info{};
        ZelGetThreadInfo(thread, &info, sizeof info);
        return info.runState;
    }
    static HWND OpenDialog(const char* caption) {
        HWND found = FindWindowA("#32770", caption);
        return found && IsWindowVisible(found) ? found : nullptr;
    }
};

// Presses a button once, however long the dialog stays open.
DialogWatcher::Action PressOnce(const std::string& caption, const std::string& typed = {}) {
    auto pressed = std::make_shared<bool>(false);
    return [=](HWND dialog, const SeenDialog&) {
        if (*pressed) return;
        *pressed = true;
        if (!typed.empty()) TypeInto(FindChildOfClass(dialog, "Edit"), typed);
        Press(FindButton(dialog, caption));
    };
}

const std::string kLaterDialog = Lines({
    "    Begin Dialog Later 200, 80, \"Later\"",
    "        TextBox 4, 4, 100, 12, .Name",
    "        OKButton 4, 40, 40, 14",
    "        CancelButton 50, 40, 40, 14",
    "    End Dialog",
    "    Dim d As Later",
});

// A host that answers a click only when it is asked again, after it resumed the thread.
struct HostAnswersLater {
    static inline std::vector<std::string> calls;
    static int16_t Serve(ZEL_CONTEXT, const char* identifier, int16_t action, int32_t value, int16_t* result, uint32_t,
                         uint16_t, uint32_t) {
        if (action != 2) return 0;
        calls.push_back(std::string(identifier) + " " + std::to_string(value));
        *result = 0;
        return calls.size() == 1 ? kAnswerLater : 0;
    }
};

TEST_F(SuspendedDialog, AHostAnswersAClickAfterResumingTheThread) {
    HostAnswersLater::calls.clear();
    ASSERT_EQ(ZelSetDlgFuncCallBack(instance, HostAnswersLater::Serve), 0);
    DialogWatcher watcher({PressOnce("OK", "typed")});
    std::string source = Main(kLaterDialog + "    r = Dialog(d)\r\n    Print CStr(r) & \" \" & d.Name");
    ASSERT_EQ(Start(source), kAnswerLater) << "the thread waits for the host's answer";
    EXPECT_EQ(RunState(), 3);
    HWND dialog = OpenDialog("Later");
    ASSERT_NE(dialog, nullptr) << "the dialog stays open while the call waits";
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "and takes no input meanwhile";
    EXPECT_TRUE(printed.empty());
    ZEL_THREAD_INFO info{};
    ASSERT_EQ(ZelGetThreadInfo(thread, &info, sizeof info), 0);
    EXPECT_EQ(info.dialogWindow, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog))) << "the host finds the dialog";
    EXPECT_EQ(info.dialogFunctionThread, 0u) << "the host serves the function";

    EXPECT_EQ(ZelResumeThread(thread, 3), 0);
    ZelSetDlgFuncCallBack(instance, nullptr);
    EXPECT_EQ(HostAnswersLater::calls, (std::vector<std::string>{"OK 1", "OK 1"})) << "the same call, made again";
    EXPECT_EQ(printed, (std::vector<std::string>{"-1 typed"})) << "the answer closed the dialog with the values";
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(SuspendedDialog, EndingTheWaitingThreadClosesTheDialog) {
    HostAnswersLater::calls.clear();
    ASSERT_EQ(ZelSetDlgFuncCallBack(instance, HostAnswersLater::Serve), 0);
    DialogWatcher watcher({PressOnce("Cancel")});
    ASSERT_EQ(Start(Main(kLaterDialog + "    Dialog d\r\n    Print \"not reached\"")), kAnswerLater);
    HWND dialog = OpenDialog("Later");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ZelThreadHalt(thread), 0);
    ZelSetDlgFuncCallBack(instance, nullptr);
    EXPECT_FALSE(IsWindow(dialog)) << "the halted thread's dialog is gone";
    EXPECT_EQ(RunState(), 0);
    EXPECT_EQ(HostAnswersLater::calls, (std::vector<std::string>{"Cancel 2"}));
    EXPECT_TRUE(printed.empty());
    // The thread runs the dialog afresh afterwards.
    DialogWatcher again({PressOnce("OK")});
    EXPECT_EQ(Start(Main(kLaterDialog + "    r = Dialog(d)\r\n    Print CStr(r)")), 0) << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{"-1"}));
}

TEST_F(SuspendedDialog, EndingTheInstanceOfAWaitingThreadClosesTheDialog) {
    HostAnswersLater::calls.clear();
    ASSERT_EQ(ZelSetDlgFuncCallBack(instance, HostAnswersLater::Serve), 0);
    DialogWatcher watcher({PressOnce("OK")});
    ASSERT_EQ(Start(Main(kLaterDialog + "    Dialog d")), kAnswerLater);
    HWND dialog = OpenDialog("Later");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ZelTerminate(instance), 0);
    EXPECT_FALSE(IsWindow(dialog)) << "no window is left behind for a thread that is gone";
    // The fixture ends an instance of its own.
    module = 0;
    ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
}

TEST_F(SuspendedDialog, WithTheInstanceFlagTheHostGetsControlBeforeEveryRound) {
    ASSERT_EQ(ZelSetInstanceFlags(instance, ZelGetInstanceFlags(instance) | 0x0004), 0);
    // The user answers only once the host has had control twice: a press that came before
    // the second round would end the dialog after one, however the engine behaves.
    std::atomic<int> rounds{0};
    DialogWatcher::Action pressOk = PressOnce("OK", "round");
    DialogWatcher watcher({[&rounds, pressOk](HWND dialog, const SeenDialog& seen) {
        if (rounds >= 2) pressOk(dialog, seen);
    }});
    int16_t status = Start(Main(kLaterDialog + "    r = Dialog(d)\r\n    Print CStr(r) & \" \" & d.Name"));
    // The host's own loop: each resumption handles what waits for the dialog, then hands back.
    // The limit only ends a run whose dialog never closes.
    for (DWORD started = GetTickCount(); status == kAnswerLater && GetTickCount() - started < 60000; ++rounds) {
        EXPECT_NE(OpenDialog("Later"), nullptr);
        status = ZelResumeThread(thread, 3);
    }
    ZelSetInstanceFlags(instance, ZelGetInstanceFlags(instance) & ~0x0004u);
    EXPECT_EQ(status, 0) << MessagesText();
    EXPECT_GT(rounds, 1) << "the thread was suspended round after round";
    EXPECT_EQ(printed, (std::vector<std::string>{"-1 round"}));
}

// The engine's own boxes under the same flag: the answer given in a later round is the
// one the call returns, Cancel included, as the box's record stays with the waiting run.
TEST_F(SuspendedDialog, EngineBoxesAnswerFromTheRecordTheyWereShownWith) {
    struct Case { const char* call; const char* button; const char* typed; const char* printed; } cases[] = {
        {"r = MsgBox(\"Go on?\", 3, \"Ask\")", "Cancel", "", "2"},
        {"r = MsgBox(\"Go on?\", 3, \"Ask\")", "No", "", "7"},
        {"r = InputBox(\"Name?\", \"Ask\", \"dflt\")", "Cancel", "", "[]"},
        {"r = InputBox(\"Name?\", \"Ask\", \"dflt\")", "OK", "typed", "[typed]"},
    };
    ASSERT_EQ(ZelSetInstanceFlags(instance, ZelGetInstanceFlags(instance) | 0x0004), 0);
    for (const Case& c : cases) {
        std::atomic<int> rounds{0};
        DialogWatcher::Action press = PressOnce(c.button, c.typed);
        DialogWatcher watcher({[&rounds, press](HWND dialog, const SeenDialog& seen) {
            if (rounds >= 2) press(dialog, seen);
        }});
        int16_t status = Start(Main(std::string("    ") + c.call + "\r\n    Print \"[\" & CStr(r) & \"]\""));
        for (DWORD started = GetTickCount(); status == kAnswerLater && GetTickCount() - started < 60000; ++rounds)
            status = ZelResumeThread(thread, 3);
        EXPECT_EQ(status, 0) << c.call;
        EXPECT_GT(rounds, 1) << c.call << ": the box was shown round after round";
        std::string expected = c.printed[0] == '[' ? c.printed : std::string("[") + c.printed + "]";
        EXPECT_EQ(printed, (std::vector<std::string>{expected})) << c.call << " " << c.button;
    }
    ZelSetInstanceFlags(instance, ZelGetInstanceFlags(instance) & ~0x0004u);
}

// Output that the host takes only the second time it is offered: the dialog function's
// thread is suspended by its Print, and the thread that shows the dialog with it.
struct OutputTakenLater {
    static inline std::vector<std::string> taken;
    static inline int offered = 0;   // times a "clicked" line was offered
    static int16_t Take(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
        std::string line = text && text->length
                               ? std::string(static_cast<const char*>(ZelEngineAddressToPointer(text->text)), text->length)
                               : std::string();
        if (line.rfind("clicked", 0) == 0 && offered++ == 0) return kAnswerLater;
        taken.push_back(line);
        return 0;
    }
};

TEST_F(SuspendedDialog, ADialogFunctionSuspendedOnItsOwnThreadResumesWithTheDialog) {
    OutputTakenLater::taken.clear();
    OutputTakenLater::offered = 0;
    ASSERT_EQ(ZelSetUserIOCallBack(instance, OutputTakenLater::Take), 0);
    std::string source = Lines({
        "Function Watch(id As String, action As Integer, value As Long) As Integer",
        "    If action = 2 Then Print \"clicked \" & id",
        "    Watch = 0",
        "End Function",
        "Sub Main",
        "    Begin Dialog Later 200, 80, \"Later\", .Watch",
        "        TextBox 4, 4, 100, 12, .Name",
        "        OKButton 4, 40, 40, 14",
        "    End Dialog",
        "    Dim d As Later",
        "    r = Dialog(d)",
        "    Print \"result \" & CStr(r) & \" \" & d.Name",
        "End Sub",
    });
    DialogWatcher watcher({PressOnce("OK", "kept")});
    ASSERT_EQ(Start(source), kAnswerLater);
    HWND dialog = OpenDialog("Later");
    ASSERT_NE(dialog, nullptr);
    // The two threads know each other through their dialog.
    ZEL_THREAD_INFO owner{}, function{};
    ASSERT_EQ(ZelGetThreadInfo(thread, &owner, sizeof owner), 0);
    ASSERT_NE(owner.dialogFunctionThread, 0u);
    ASSERT_EQ(ZelGetThreadInfo(ZelEngineAddressToPointer(owner.dialogFunctionThread), &function, sizeof function), 0);
    EXPECT_EQ(function.runState, 3) << "the function's thread waits as well";
    EXPECT_EQ(function.dialogOwnerThread, ZelPointerToEngineAddress(thread));
    EXPECT_EQ(function.functionDialogWindow, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog)));
    EXPECT_EQ(owner.dialogWindow, function.functionDialogWindow);
    EXPECT_TRUE(OutputTakenLater::taken.empty());

    EXPECT_EQ(ZelResumeThread(thread, 1), 0) << MessagesText();
    EXPECT_EQ(OutputTakenLater::taken, (std::vector<std::string>{"clicked OK", "result -1 kept"}))
        << "the function's Print ran again, its answer closed the dialog";
    EXPECT_EQ(OutputTakenLater::offered, 2) << "refused once, taken on resumption";
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
