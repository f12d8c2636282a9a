// Basic programs that declare user dialogs with Begin Dialog, show them with Dialog and
// serve them with dialog functions, answered by a watcher as a user would; the compiler's
// messages for malformed dialog blocks; the picture control's bitmap reader on malformed
// files (made by data/make_bitmap_fixtures.py).
#include <gtest/gtest.h>
#include <atomic>
#include "BitmapFile.h"
#include "Context.h"
#include "DialogTemplate.h"
#include "DialogWatcher.h"
#include "PictureControl.h"
#include "ProgramRunFixture.h"
#include "TempFolder.h"

namespace {

// Adds nothing to ProgramRunFixture; the separate type gives these tests a suite name of their
// own.
struct UserDialogProgram : ProgramRunFixture {};

// Puts a line end after every entry, the last included, so results can be joined to further source
// text without a separator. An empty list gives an empty string, which a dialog block without
// extra controls relies on.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// A fragment for the body of a procedure that has already declared the array colours, because the
// DropListBox reads its entries from it. The ListBox takes one string split at Chr(9), so index 0
// is small, 1 is medium and 2 is large. It also declares d, which the code after it fills and
// shows.
const std::string kOrderDialog = Lines({
    "    Begin Dialog OrderDialog 220, 130, \"Order\"",
    "        Text 10, 6, 50, 10, \"Name:\"",
    "        TextBox 70, 4, 100, 12, .Name",
    "        CheckBox 10, 22, 100, 12, \"Gift wrap\", .Gift",
    "        ListBox 10, 38, 80, 40, \"small\" & Chr(9) & \"medium\" & Chr(9) & \"large\", .Size",
    "        OptionGroup .Ship",
    "        OptionButton 110, 38, 80, 12, \"Post\"",
    "        OptionButton 110, 52, 80, 12, \"Courier\"",
    "        DropListBox 110, 70, 80, 50, colours, .Colour",
    "        OKButton 10, 110, 40, 14",
    "        CancelButton 60, 110, 40, 14",
    "        PushButton 110, 110, 50, 14, \"Later\"",
    "    End Dialog",
    "    Dim d As OrderDialog",
});

// Prints the result and then the fields in the order Name, Gift, Size, Ship, Colour, so one line
// such as -1|Grace|1|2|1|1 shows the whole state of d after a call.
const char kPrintValues[] =
    "    Print CStr(r) & \"|\" & d.Name & \"|\" & CStr(d.Gift) & \"|\" & CStr(d.Size) & \"|\" & CStr(d.Ship) & \"|\" & "
    "CStr(d.Colour)\r\n";

// The program shows the same variable three times: twice through the function form, whose result
// is printed, and once through the statement form, which has no result and reports Cancel as an
// error. The handler leaves through Resume, so the run still ends with status 0.
TEST_F(UserDialogProgram, OkWritesBackWhatTheUserChoseAndCancelKeepsTheValues) {
    std::string source = Main("    Dim colours(1) As String\r\n    colours(0) = \"red\"\r\n    colours(1) = \"blue\"\r\n" +
                              kOrderDialog +
                              "    d.Name = \"Ada\"\r\n    d.Size = 1\r\n    d.Colour = 1\r\n"
                              "    r = Dialog(d)\r\n" + kPrintValues +
                              "    r = Dialog(d)\r\n" + kPrintValues +
                              "    On Error Goto Cancelled\r\n    Dialog d\r\n    Exit Sub\r\n"
                              "Cancelled:\r\n    Print \"error \" & CStr(Err)\r\n    Resume Finished\r\nFinished:\r\n");
    SeenDialog first;
    // One step for each of the three times the dialog opens, in that order.
    DialogWatcher watcher({ChooseOnceThenOk(
                               [](HWND dialog) {
                                   TypeInto(FindChildOfClass(dialog, "Edit"), "Grace");
                                   // Posted messages are handled in the order they were queued.
                                   // The click turns Gift from 0 to 1, LB_SETCURSEL with 2 picks
                                   // large, and the click on Courier selects the second option
                                   // button, index 1.
                                   PostMessageA(FindButton(dialog, "Gift wrap"), BM_CLICK, 0, 0);
                                   PostMessageA(FindChildOfClass(dialog, "ListBox"), LB_SETCURSEL, 2, 0);
                                   PostMessageA(FindButton(dialog, "Courier"), BM_CLICK, 0, 0);
                               },
                               &first),
                           [](HWND dialog, const SeenDialog&) {
                               // This text must not reach d.Name: the second printed line still
                               // has to show Grace.
                               TypeInto(FindChildOfClass(dialog, "Edit"), "ignored");
                               Press(FindButton(dialog, "Cancel"));
                           },
                           PressButton("Cancel")});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    // OK gives -1 and stores Grace, Gift 1, Size 2 and Ship 1, while Colour keeps the 1 the
    // program set. Cancel gives 0 and leaves those values alone. The statement form then raises
    // error 102 on Cancel.
    EXPECT_EQ(printed, (std::vector<std::string>{"-1|Grace|1|2|1|1", "0|Grace|1|2|1|1", "error 102"}));
    EXPECT_EQ(first.caption, "Order");
    const SeenControl* edit = first.Find("Edit", "");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text, "Ada") << "the text box opens with the variable's text";
    ASSERT_NE(first.Find("Button", "Later"), nullptr);
    // 2 is IDCANCEL, the id Windows itself uses when the user presses Escape in a dialog.
    EXPECT_EQ(first.Find("Button", "Cancel")->id, 2);
}

// The two numbers count differently: Dialog returns 2 for the second push button, counted from 1,
// while the ButtonGroup field stores 1 for the same button, counted from 0. OK takes part in
// neither count.
TEST_F(UserDialogProgram, APushButtonCountsFromOneAndSetsTheButtonGroup) {
    std::string source = Main(Lines({
        "    Begin Dialog Choice 10, 10, 160, 60",
        "        ButtonGroup .Pressed",
        "        OKButton 4, 40, 40, 14",
        "        PushButton 50, 40, 40, 14, \"First\"",
        "        PushButton 96, 40, 40, 14, \"Second\"",
        "    End Dialog",
        "    Dim c As Choice",
        "    r = Dialog(c)",
        "    Print CStr(r) & \" \" & CStr(c.Pressed)",
    }));
    // The host reaches the open dialog by its window.
    int16_t contextStatus = -1, refusedStatus = 0;
    // Like the two statuses above, these start at values their checks reject, so the test cannot
    // pass if the watcher's step did not run.
    int32_t secondId = 0;
    uint32_t module = 0;
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        ZEL_CONTEXT context = nullptr;
        contextStatus = ZelGetDlgContext(dialog, &context);
        // The context stays null when the lookup by window fails; the guard lets the status check
        // below report that instead of crashing here.
        if (context) context->GetCurrentModule(&module);
        ZelDlgGetControlId(instance, dialog, "Second", &secondId);
        int32_t ignored = 0;
        refusedStatus = ZelDlgGetControlId(instance, dialog, "Pressed", &ignored);
        Press(FindButton(dialog, "Second"));
    }});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{"2 1"}));
    EXPECT_EQ(contextStatus, 0);
    EXPECT_NE(module, 0u) << "the dialog's context answers with the module that built it";
    EXPECT_EQ(secondId, 13) << "OK 11, First 12, Second 13: a button group uses no id";
    EXPECT_EQ(refusedStatus, -1) << "a button group's name is refused";
    // A null window is answered with status 1 rather than a context.
    EXPECT_EQ(ZelGetDlgContext(nullptr, nullptr), 1);
}

// The dialog function: init disables the name and notes the start; the check box enables
// it again; Apply keeps the dialog open and reports the name; Stop ends with DlgEnd 7.
const std::string kServedDialog = Lines({
    "Function Served(id As String, action As Integer, value As Long) As Integer",
    "    Select Case action",
    "    Case 1",
    "        DlgEnable \"Name\", 0",
    "        DlgText \"Info\", \"started \" & id",
    "        DlgValue \"Ship\", 1",
    "        Print \"init \" & id & \" group \" & CStr(DlgControlId(\"Ship\")) & \" button \" & CStr(DlgControlId(\"Courier\"))",
    "        DlgVisible \"Post\"",
    "        Print \"toggled \" & CStr(DlgVisible(\"Post\"))",
    "        DlgVisible \"Post\"",
    "    Case 2",
    "        Print \"click \" & id & \" \" & CStr(value)",
    "        If id = \"Check\" Then DlgEnable \"Name\", value",
    "        If id = \"Apply\" Then",
    "            DlgText \"Info\", \"applied \" & DlgText(\"Name\") & \" \" & CStr(DlgValue(\"Ship\"))",
    "            Served = 1",
    "        End If",
    "        If id = \"Stop\" Then DlgEnd 7",
    "    End Select",
    "End Function",
    "",
    "Sub Main",
    "    Begin Dialog ServedDialog 200, 100, \"Served\", .Served",
    "        Text 4, 4, 190, 10, \"\", .Info",
    "        TextBox 4, 18, 100, 12, .Name",
    "        CheckBox 110, 18, 80, 12, \"Check\", .Check",
    "        OptionGroup .Ship",
    "        OptionButton 4, 34, 60, 12, \"Post\"",
    "        OptionButton 70, 34, 60, 12, \"Courier\"",
    "        OKButton 4, 80, 40, 14",
    "        PushButton 50, 80, 40, 14, \"Apply\"",
    "        PushButton 96, 80, 40, 14, \"Stop\"",
    "    End Dialog",
    "    Dim d As ServedDialog",
    "    d.Name = \"Ada\"",
    "    r = Dialog(d)",
    "    Print \"result \" & CStr(r) & \" \" & d.Name & \" \" & CStr(d.Check) & \" \" & CStr(d.Ship)",
    "End Sub",
});

// The watcher and the Basic function take turns: each press runs Served on a click, and the step
// waits for the visible effect of that call before it goes on. Info serves as the channel back,
// because the function writes its progress there.
TEST_F(UserDialogProgram, ADialogFunctionChangesControlsAndKeepsTheDialogOpen) {
    // The watcher's step writes these while Run is still busy with the program; they are checked
    // after Run has returned.
    std::atomic<bool> nameDisabledAtFirst{false}, nameEnabledAfterCheck{false};
    std::string info;
    bool acted = false;
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        if (acted) return;   // the dialog stays open until the second step's OK arrives
        acted = true;
        HWND edit = FindChildOfClass(dialog, "Edit");
        // Only the init call can have disabled the box at this point, since nothing has been
        // clicked yet.
        nameDisabledAtFirst = !IsWindowEnabled(edit);
        Press(FindButton(dialog, "Check"));
        // The box is enabled by Basic code that runs on the click, so the step waits for that
        // before it types into the box.
        WaitUntil([&] { return IsWindowEnabled(edit) != 0; });
        nameEnabledAfterCheck = IsWindowEnabled(edit) != 0;
        TypeInto(edit, "Grace");
        Press(FindButton(dialog, "Apply"));
        // Id 11 belongs to Info, the first control in the block. The rfind call with position 0 is
        // a prefix test, so the wait ends on applied whatever name follows, and the full text is
        // compared later.
        WaitUntil([&] { return NarrowText(GetDlgItem(dialog, 11)).rfind("applied", 0) == 0; });
        info = NarrowText(GetDlgItem(dialog, 11));
        Press(FindButton(dialog, "Stop"));
    }});
    EXPECT_EQ(Run(kServedDialog), 0) << MessagesText();
    EXPECT_TRUE(nameDisabledAtFirst);
    EXPECT_TRUE(nameEnabledAfterCheck);
    // Grace is the typed name, and 1 is the option button that init selected through DlgValue,
    // which is Courier.
    EXPECT_EQ(info, "applied Grace 1");
    // The init call names the first OK button; the group's number is its own entry (1),
    // the second button's the entry after the first button's.
    ASSERT_GE(printed.size(), 5u);
    // Counted from 0, the entries are Info 0, Name 1, Check 2, Ship 3, Post 4 and Courier 5. The
    // group takes an entry of its own, so Courier is 5 and not 4.
    EXPECT_EQ(printed.front(), "init OK group 3 button 5");
    // The 7 comes from DlgEnd 7. The fields follow: the typed name, the checked box and option 1.
    EXPECT_EQ(printed.back(), "result 7 Grace 1 1") << "DlgEnd stores the values and gives its value";
    // The value passed with a check box click is its new state, which is why the function can hand
    // it straight to DlgEnable.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "click Check 1"), printed.end());
    // Post starts visible, so the first bare DlgVisible hides it and the state reads 0. The second
    // one shows it again.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "toggled 0"), printed.end())
        << "the statement form without a state toggles";
}

// Idle calls count from 0 and stop once the function answers 0; leaving a text box whose
// text changed calls the function with action 3 and the box's name. The function itself
// ends the dialog (Done); a watchdog cancels it should it stay open, and fails the test.
TEST_F(UserDialogProgram, IdleCallsCountAndStopOnZeroAndLeavingAChangedTextBoxIsReported) {
    // The State text is how the function signals the watcher: it turns to "idle off" on the idle
    // call that answers 0, and to "changed" when a text box reports new text.
    const std::string source = Lines({
        "Function Watched(id As String, action As Integer, value As Long) As Integer",
        "    Select Case action",
        "    Case 3",
        "        Print \"changed \" & id & \" \" & DlgText(id)",
        "        DlgText \"State\", \"changed\"",
        "    Case 5",
        "        Print \"idle \" & CStr(value)",
        "        If value < 2 Then Watched = 1 Else DlgText \"State\", \"idle off\"",
        "    Case 2",
        "        If id = \"Done\" Then DlgEnd 3",
        "    End Select",
        "End Function",
        "Sub Main",
        "    Begin Dialog WatchedDialog 200, 80, \"Watched\", .Watched",
        "        Text 4, 4, 190, 10, \"\", .State",
        "        TextBox 4, 18, 100, 12, .Name",
        "        TextBox 4, 34, 100, 12, .Other",
        "        OKButton 4, 60, 40, 14",
        "        CancelButton 50, 60, 40, 14",
        "        PushButton 96, 60, 40, 14, \"Done\"",
        "    End Dialog",
        "    Dim d As WatchedDialog",
        "    r = Dialog(d)",
        "    Print \"result \" & CStr(r) & \" \" & d.Name",
        "End Sub",
    });
    std::atomic<bool> idleOff{false}, changed{false};
    DialogWatchdog watchdog(20000);
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        // The step can be called again for a dialog it has already served, so the window is
        // remembered and the sequence runs once for it.
        static HWND handled = nullptr;
        if (handled == dialog) return;
        handled = dialog;
        // Id 11 is the State text, the first control of the block. The text boxes are found by
        // class instead of by id.
        HWND state = GetDlgItem(dialog, 11), name = nullptr, other = nullptr;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char cls[32] = "";
            GetClassNameA(child, cls, sizeof cls);
            // The conditional picks the variable to assign: the first Edit found goes to name and
            // the next to other, which follows the order of the boxes in the dialog block.
            if (_stricmp(cls, "Edit") == 0) (name ? other : name) = child;
        }
        // The idle calls must be over before the text box is touched. Otherwise a late idle call
        // could replace "changed" with "idle off" and the second wait would miss it.
        idleOff = WaitUntil([&] { return NarrowText(state) == "idle off"; });
        // With TRUE as its last argument the message takes a window handle as the control to
        // focus. It is posted because the focus has to be moved by the thread that owns the
        // dialog.
        PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(name), TRUE);
        // The focus move has to be done before the typing, so that the box is entered first and
        // left with a different text later.
        FlushPosted(dialog);
        TypeInto(name, "Grace");
        // Moving on to the second box is what makes the first one lose the focus with changed
        // text, which triggers the call with action 3.
        PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(other), TRUE);
        changed = WaitUntil([&] { return NarrowText(state) == "changed"; });
        // The loop goes idle between these rounds: no idle call may come any more.
        FlushPosted(dialog);
        FlushPosted(dialog);
        Press(FindButton(dialog, "Done"));
    }});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    watchdog.Disarm();
    EXPECT_FALSE(watchdog.Fired()) << "the dialog did not close itself";
    EXPECT_TRUE(idleOff);
    EXPECT_TRUE(changed);
    std::vector<std::string> idle, others;
    // Idle lines are sorted out from the rest, so the checks do not depend on how the two kinds
    // interleave.
    for (const std::string& line : printed) (line.rfind("idle ", 0) == 0 ? idle : others).push_back(line);
    // The calls with 0 and 1 answer 1 and ask for more. The call with 2 leaves the function's
    // result at 0, so it is the last one.
    EXPECT_EQ(idle, (std::vector<std::string>{"idle 0", "idle 1", "idle 2"}));
    // A single changed line is expected: Other is left untouched, so it reports nothing. The 3
    // comes from DlgEnd 3 in the click on Done.
    EXPECT_EQ(others, (std::vector<std::string>{"changed Name Grace", "result 3 Grace"}));
}

// Each dialog function opens the same dialog again before it is shown: the sixth nested
// dialog is one more than the limit (4, and the dialog being opened counts not) allows.
// A host that serves dialog functions itself: every call reaches its callback, whatever
// the dialog names as its function; the host runs procedures of its own on a thread it
// lets serve the dialog, so the Dlg built-ins and DlgEnd work there.
struct HostServedCalls {
    // The callbacks are static functions with no object to work on, so what they share with the
    // test is static too. The test must set instance before the program runs, since Serve creates
    // its threads on it.
    static inline ZEL_INSTANCE instance = nullptr;
    static inline std::vector<std::string> seen;
    static inline int windowsCreated = 0;
    static inline int16_t repeatedFinish = 0, strangerStart = 0;
    static inline std::atomic<bool> keepAnswered{false};   // the Keep click's answer was given

    // Runs one Basic procedure on a fresh thread that is lent the open dialog. The order matters:
    // create the thread, tie it to the dialog through the calling context, call the procedure,
    // read its error, untie it and kill it. The result is 0, a failure status, or the Basic error
    // code the procedure stopped on.
    static int16_t RunOnServingThread(ZEL_CONTEXT context, uint32_t module, const char* name) {
        void* thread = nullptr;
        if (ZelCreateThread(instance, &thread) != 0) return -1;
        uint16_t proc = 0;
        int16_t status = ZelIniDlgFuncThread(context, thread);
        // Each part runs only if the one before gave 0, so the procedure is not called on a thread
        // that was not tied to the dialog, and the first failure is what gets returned.
        if (status == 0 && (status = ZelFindProc(instance, module, name, &proc)) == 0)
            status = ZelCallProc(thread, module, proc, nullptr);
        if (status == -1003) {   // the error the run stopped on, DlgEnd's included
            ZEL_ERROR_INFO info{};
            // The error belongs to the thread, so it has to be fetched before ZelKillThread below.
            ZelGetErrorInfo(thread, &info, sizeof info);
            status = static_cast<int16_t>(info.code);
        }
        // The second call is made on purpose: the thread no longer serves a dialog by then, and
        // the test checks the status this gives.
        if (ZelFinDlgFuncThread(thread) == 0) repeatedFinish = ZelFinDlgFuncThread(thread);
        ZelKillThread(thread);
        return status;
    }
    // Records the call first and then acts on three cases: init runs HOSTINIT, Keep answers 1, and
    // Stop runs HOSTSTOP and passes on the code it ended with. Other calls return 0 and leave the
    // result as it was.
    static int16_t Serve(ZEL_CONTEXT context, const char* identifier, int16_t action, int32_t value, int16_t* result,
                         uint32_t module, uint16_t procedure, uint32_t) {
        if (action != 5)   // idle calls depend on the timing
            seen.push_back(std::string(identifier) + " " + std::to_string(action) + " " + std::to_string(value) + " " +
                           std::to_string(procedure));
        if (action == 1) {
            // A thread that executes no Dialog call cannot hand its dialog on.
            void* stranger = nullptr;
            ZelCreateThread(instance, &stranger);
            void* other = nullptr;
            ZelCreateThread(instance, &other);
            // The stranger thread has just been created and has run nothing, so its context has no
            // dialog to give. The status is kept for the test, and both threads are killed before
            // the real work starts.
            strangerStart = ZelIniDlgFuncThread(static_cast<zelThreadCore*>(stranger)->GetContext(), other);
            ZelKillThread(other);
            ZelKillThread(stranger);
            return RunOnServingThread(context, module, "HOSTINIT");
        }
        // The flag is set after the answer has been stored, because the watcher treats it as the
        // sign that this click has been dealt with.
        if (action == 2 && std::string(identifier) == "Keep") {
            *result = 1;   // stays open
            keepAnswered = true;
        }
        if (action == 2 && std::string(identifier) == "Stop") return RunOnServingThread(context, module, "HOSTSTOP");
        return 0;
    }
    // Stands in for the engine's own window creation and counts its calls. It creates a modeless
    // dialog, so it returns the window at once instead of waiting for the dialog to end.
    static HWND Create(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND parent, DLGPROC procedure, LPARAM parameter) {
        ++windowsCreated;
        return CreateDialogIndirectParamA(module, dialogTemplate, parent, procedure, parameter);
    }
};

// The Begin Dialog line names no function, yet the host's callback must receive the calls.
// HostInit and HostStop are ordinary procedures which nothing in the Basic source calls; the host
// starts them by name.
TEST_F(UserDialogProgram, AHostServesTheDialogFunctionOnItsOwnThread) {
    // The static record outlives a single test, so the list, the counter and the flag are put back
    // to their start values before the callbacks are installed.
    HostServedCalls::instance = instance;
    HostServedCalls::seen.clear();
    HostServedCalls::windowsCreated = 0;
    HostServedCalls::keepAnswered = false;
    ASSERT_EQ(ZelSetDlgFuncCallBack(instance, HostServedCalls::Serve), 0);
    ASSERT_EQ(ZelSetDlgIndirectCallBack(instance, HostServedCalls::Create), 0);
    ZEL_DLGFUNC_CALLBACK installed = nullptr;
    ZelGetDlgFuncCallBack(instance, &installed);
    EXPECT_EQ(installed, &HostServedCalls::Serve);
    std::string source = Lines({
        "Sub HostInit",
        "    DlgText \"Info\", \"from host\"",
        "End Sub",
        "Sub HostStop",
        "    DlgText \"Name\", \"Stopped\"",
        "    DlgEnd 5",
        "End Sub",
        "Sub Main",
        "    Begin Dialog Hosted 200, 100, \"Hosted\"",
        "        Text 4, 4, 190, 10, \"\", .Info",
        "        TextBox 4, 18, 100, 12, .Name",
        "        OKButton 4, 80, 40, 14",
        "        PushButton 50, 80, 40, 14, \"Keep\"",
        "        PushButton 96, 80, 40, 14, \"Stop\"",
        "    End Dialog",
        "    Dim d As Hosted",
        "    r = Dialog(d)",
        "    Print \"result \" & CStr(r) & \" \" & d.Name",
        "End Sub",
    });
    std::string info, afterKeep;
    bool acted = false;
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        if (acted) return;   // each click once: the host's list of calls is checked whole
        acted = true;
        // This text can come only from HOSTINIT, so seeing it proves that the init call was served
        // on the host's thread.
        WaitUntil([&] { return NarrowText(GetDlgItem(dialog, 11)) == "from host"; });
        info = NarrowText(GetDlgItem(dialog, 11));
        Press(FindButton(dialog, "Keep"));
        // Once the host has answered the click and the dialog's thread is back at its
        // messages (it takes the sent message there), the dialog kept or closed itself.
        WaitUntil([] { return HostServedCalls::keepAnswered.load(); });
        DWORD_PTR ignored = 0;
        // The time limit keeps the watcher from hanging if the dialog's thread does not return to
        // its messages.
        SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_BLOCK, kSendLimit, &ignored);
        afterKeep = IsWindow(dialog) && IsWindowVisible(dialog) ? "open" : "closed";
        Press(FindButton(dialog, "Stop"));
    }});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    ZelSetDlgFuncCallBack(instance, nullptr);
    ZelSetDlgIndirectCallBack(instance, nullptr);
    EXPECT_EQ(info, "from host") << "the Dlg built-ins act on the dialog from the host's thread";
    EXPECT_EQ(afterKeep, "open") << "a non-zero answer keeps the dialog open";
    EXPECT_EQ(printed, (std::vector<std::string>{"result 5 Stopped"})) << "DlgEnd on the host's thread ends the Dialog call";
    // An entry reads name, action, value, procedure. Ids start at 11, so Keep is 14 and Stop 15 in
    // the clicks. In the focus moves the value is the entry that had the focus before: 1 is Name
    // and 3 is Keep, counted from 0 at Info. The 65535 stands where a dialog function's number
    // would be.
    EXPECT_EQ(HostServedCalls::seen,
              (std::vector<std::string>{"OK 1 0 65535", "Keep 4 1 65535", "Keep 2 14 65535", "Stop 4 3 65535",
                                        "Stop 2 15 65535"}))
        << "init, then each click's focus move and the click itself, for a dialog that names no function";
    EXPECT_EQ(HostServedCalls::windowsCreated, 1) << "the host's creation callback made the window";
    EXPECT_EQ(HostServedCalls::repeatedFinish, -1020) << "a thread that serves no dialog cannot stop serving";
    EXPECT_EQ(HostServedCalls::strangerStart, -2463) << "a thread that starts no dialog hands none on";
}

// Main's direct call makes depth 1 and opens the first dialog. Each init call then adds one and
// opens the next, so five dialogs are pending when the sixth Dialog call, made at depth 6, raises
// 170. The error travels up through the nested functions to Main's handler. No watcher is needed,
// since the dialogs do not get as far as waiting for a user.
TEST_F(UserDialogProgram, NestingDialogsPastTheLimitRaises170) {
    std::string source = Lines({
        "Dim depth As Integer",
        "Function Nest(id As String, action As Integer, value As Long) As Integer",
        "    If action = 1 Then",
        "        depth = depth + 1",
        "        Begin Dialog N 100, 40, .Nest",
        "            OKButton 4, 20, 40, 14",
        "        End Dialog",
        "        Dim d As N",
        "        r = Dialog(d)",
        "    End If",
        "End Function",
        "Sub Main",
        "    On Error Goto Failed",
        "    r = Nest(\"\", 1, 0)",
        "    Exit Sub",
        "Failed:",
        "    Print \"error \" & CStr(Err) & \" at depth \" & CStr(depth)",
        "    Resume Done",
        "Done:",
        "End Sub",
    });
    EXPECT_EQ(Run(source), 0) << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{"error 170 at depth 6"}));
}

// Init ends the dialog at once with DlgEnd 0, so this test needs no watcher either. What matters
// is the order of the three Dir calls: Main starts the search, the dialog function takes the next
// match, and Main asks once more.
TEST_F(UserDialogProgram, ADialogFunctionContinuesTheDirSearchOfTheThreadThatOpenedIt) {
    TempFolder files("dirshare");
    files.Write("a.dat", "1");
    files.Write("b.dat", "2");
    std::string source = Lines({
        "Dim seen As String",
        "Function Lister(id As String, action As Integer, value As Long) As Integer",
        "    If action = 1 Then",
        "        seen = seen & \"|\" & Dir()",
        "        DlgEnd 0",
        "    End If",
        "End Function",
        "Sub Main",
        "    Begin Dialog L 100, 40, .Lister",
        "        OKButton 4, 20, 40, 14",
        "    End Dialog",
        "    Dim d As L",
        "    seen = Dir(Command$ & \"*.dat\")",
        "    r = Dialog(d)",
        "    Print seen & \"|\" & Dir() & \"|\"",
        "End Sub",
    });
    // The program reads the folder through Command$, so it has to be set before Run. The pattern
    // is appended directly, which means the path must end with a separator.
    ASSERT_EQ(ZelSetCommandLine(thread, files.path.c_str()), 0);
    EXPECT_EQ(Run(source), 0) << MessagesText();
    // Main's first call gives a.dat and the function's gives b.dat. Main's last call finds the
    // search used up and adds an empty string between the final two bars.
    EXPECT_EQ(printed, (std::vector<std::string>{"a.dat|b.dat||"}))
        << "the dialog function's Dir() went on with the search Main began";
}

// The Dlg built-ins on lists, the focus and a picture, called from a push button's click
// while the dialog is shown; each answer goes to a log the program prints at the end.
TEST_F(UserDialogProgram, DlgBuiltinsFillAndReadListsMoveTheFocusAndRefuseAMissingPicture) {
    std::string good = std::string(KVVB_TEST_DATA) + "/bitmaps/good-24.bmp";
    std::string source = Lines({
        "Dim log As String",
        "Sub Note(t As String)",
        "    log = log & t & \"|\"",
        "End Sub",
        "Function F(id As String, action As Integer, value As Long) As Integer",
        "    If action <> 2 Or id <> \"Check\" Then Exit Function",
        "    Dim items(2) As String, few(0) As String, back() As String",
        "    items(0) = \"red\": items(1) = \"green\": items(2) = \"blue\"",
        "    On Error Resume Next",
        "    DlgListBoxArray \"List\", items",
        "    Note CStr(DlgListBoxArray(\"List\"))",
        "    n = DlgListBoxArray(\"List\", back)",
        "    Note CStr(n) & \" \" & back(2) & \" \" & CStr(LBound(back)) & \" \" & CStr(UBound(back))",
        "    n = DlgListBoxArray(\"List\", few)",
        "    Note \"few \" & CStr(Err)",
        "    Err = 0",
        "    DlgValue \"List\", 1",
        "    Note DlgText(\"List\") & \" \" & CStr(DlgValue(\"List\"))",
        "    DlgText \"List\", \"bl\"",
        "    Note CStr(DlgValue(\"List\")) & \" \" & DlgText(\"List\")",
        "    DlgFocus \"Name\"",
        "    Note \"focus \" & DlgFocus() & \" \" & CStr(Err)",
        "    DlgEnable \"Other\", 0",
        "    DlgFocus \"Other\"",
        "    Note \"disabled \" & CStr(Err)",
        "    Err = 0",
        "    DlgSetPicture \"Pic\", \"no-such-picture.bmp\", 16",
        "    Note \"picture \" & CStr(Err)",
        "    Err = 0",
        "    DlgSetPicture \"Pic\", \"no-such-picture.bmp\", 0",
        "    Note \"optional \" & CStr(Err)",
        "    On Error GoTo 0",
        "    DlgEnd 3",
        "End Function",
        "Sub Main",
        "    Begin Dialog D 200, 120, \"Lists\", .F",
        "        TextBox 4, 4, 100, 12, .Name",
        "        ListBox 4, 20, 80, 40, \"x\", .List",
        "        TextBox 110, 4, 60, 12, .Other",
    });
    // The path is joined in at run time as a Basic string literal, where backslashes need no
    // doubling. The 16 asks for an error when the picture is missing.
    source += "        Picture 110, 20, 60, 30, \"" + good + "\", 16, .Pic\r\n";
    source += Lines({
        "        OKButton 4, 100, 40, 14",
        "        PushButton 50, 100, 40, 14, \"Check\"",
        "    End Dialog",
        "    Dim d As D",
        "    r = Dialog(d)",
        "    Print log & \"r=\" & CStr(r)",
        "End Sub",
    });
    DialogWatcher watcher({[](HWND dialog, const SeenDialog&) { Press(FindButton(dialog, "Check")); }});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    // Three entries are counted, then copied into back with bounds 0 to 2. The one-element array
    // few is too small and gives error 9. Value 1 selects green, and the text bl selects blue,
    // index 2, by its beginning. Focusing a disabled box gives 144. The missing picture gives 171
    // with option 16 and no error with option 0.
    EXPECT_EQ(printed, (std::vector<std::string>{"3|3 blue 0 2|few 9|green 1|2 blue|focus Name 0|disabled 144|"
                                                 "picture 171|optional 0|r=3"}));
}

// A picture control paints its bitmap fitted into the control; a replacement that cannot
// be found leaves the old picture in place.
TEST_F(UserDialogProgram, APictureControlPaintsItsBitmapAndKeepsItWhenAReplacementIsMissing) {
    std::string good = std::string(KVVB_TEST_DATA) + "/bitmaps/good-24.bmp";
    std::string source = Lines({
        "Function F(id As String, action As Integer, value As Long) As Integer",
        "    If action = 2 And id = \"Swap\" Then",
        "        On Error Resume Next",
        "        DlgSetPicture \"Pic\", \"no-such-picture.bmp\", 16",
        "        Print \"swap \" & CStr(Err)",
        "        F = 1",
        "    End If",
        "End Function",
        "Sub Main",
        "    Begin Dialog D 160, 100, \"Pictures\", .F",
    });
    source += "        Picture 4, 4, 100, 50, \"" + good + "\", 16, .Pic\r\n";
    source += Lines({
        "        OKButton 4, 80, 40, 14",
        "        PushButton 50, 80, 40, 14, \"Swap\"",
        "    End Dialog",
        "    Dim d As D",
        "    r = Dialog(d)",
        "End Sub",
    });
    const COLORREF grey = RGB(0x5A, 0x5A, 0x5A);   // every byte of the fixture's pixels
    std::atomic<bool> paintedBefore{false}, paintedAfter{false};
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        static HWND handled = nullptr;
        if (handled == dialog) return;
        handled = dialog;
        HWND picture = FindWindowExA(dialog, nullptr, kPictureClassName, nullptr);
        // Reads the pixel in the middle of the control. A fitted picture is centred, so this spot
        // is covered by the bitmap even where its shape leaves margins at the sides.
        auto centre = [picture] {
            RECT r{};
            GetClientRect(picture, &r);
            HDC dc = GetDC(picture);
            COLORREF c = GetPixel(dc, r.right / 2, r.bottom / 2);
            ReleaseDC(picture, dc);
            return c;
        };
        // Painting may come after the step is called, so the colour is polled instead of read
        // once.
        paintedBefore = WaitUntil([&] { return centre() == grey; });
        // The function answers 1 to this click, which keeps the dialog open for the second look at
        // the picture.
        Press(FindButton(dialog, "Swap"));
        FlushPosted(dialog);
        // The control is forced to paint again after the failed swap. Without this, the old pixels
        // could still be on the screen even if the control had lost its bitmap.
        RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        paintedAfter = WaitUntil([&] { return centre() == grey; });
        Press(FindButton(dialog, "OK"));
    }});
    EXPECT_EQ(Run(source), 0) << MessagesText();
    EXPECT_TRUE(paintedBefore) << "the bitmap's colour in the middle of the control";
    EXPECT_TRUE(paintedAfter) << "the old picture stays";
    EXPECT_EQ(printed, (std::vector<std::string>{"swap 171"}));
}

// These statements compile, and the error comes when they run: no dialog is open in Main, so Run
// gives -1003 and the Basic error is 163. The list covers statement and function forms, with and
// without a control name.
TEST_F(UserDialogProgram, DlgBuiltinsOutsideADialogFunctionRaise163) {
    for (const char* statement : {"    DlgText \"x\", \"y\"", "    DlgEnd 1", "    x = DlgValue(\"a\")", "    DlgFocus \"a\"",
                                  "    x = DlgFocus()", "    DlgVisible 0"}) {
        int code = 0;
        EXPECT_EQ(Run(Main(statement), &code), -1003) << statement;
        EXPECT_EQ(code, 163) << statement;
    }
}

// The function has two parameters where a dialog function takes three. The program contains no
// Dialog call, so error 906 can come only from the Begin Dialog block itself.
TEST_F(UserDialogProgram, AFunctionWithTheWrongParametersIsRefusedAtBeginDialog) {
    int code = 0;
    EXPECT_EQ(Run(Lines({"Function Wrong(id As String, action As Integer) As Integer", "End Function",
                         "Sub Main", "    Begin Dialog W 100, 50, .Wrong", "        OKButton 4, 30, 40, 14",
                         "    End Dialog", "End Sub"}),
                  &code),
              -1003);
    EXPECT_EQ(code, 906);
}

struct DialogMessageCase {
    const char* name;
    // The whole body placed in Main, not just the dialog block: some cases declare a variable
    // first, and one has no dialog at all.
    std::string block;
    int32_t code;
};

TEST_F(UserDialogProgram, MalformedDialogBlocksReportTheirMessages) {
    // Wraps the given lines in a complete dialog with an OK button, so the lines under test are
    // the one thing wrong with it. With an empty list the result is a valid dialog.
    auto block = [](std::initializer_list<const char*> lines) {
        return "    Begin Dialog D 100, 60\r\n" + Lines(lines) + "        OKButton 4, 40, 40, 14\r\n    End Dialog\r\n";
    };
    const DialogMessageCase cases[] = {
        {"two captions", block({"        Caption \"a\"", "        Caption \"b\""}), -2279},
        {"option before group", block({"        OptionButton 4, 4, 40, 10, \"x\""}), -2269},
        {"field twice", block({"        TextBox 4, 4, 40, 10, .Name", "        CheckBox 4, 16, 40, 10, \"c\", .Name"}), -2272},
        {"integer list", "    Dim n(2) As Integer\r\n" + block({"        ListBox 4, 4, 40, 20, n, .Pick"}), -2274},
        {"unknown control", block({"        Slider"}), -2255},
        {"text without values", block({"        Text"}), -2262},
        {"two button groups", block({"        ButtonGroup .A", "        ButtonGroup .B"}), -2270},
        {"not a dialog", "    Dim x As Integer\r\n    Dialog x\r\n", -2251},
        {"unknown dialog function", "    Begin Dialog F 100, 60, .Missing\r\n        OKButton 4, 40, 40, 14\r\n    End Dialog\r\n",
         -2498},
    };
    for (const auto& c : cases) {
        // Messages from the previous case would otherwise still be in the list and could satisfy
        // the search for this one.
        collected.clear();
        Compile(Main(c.block));
        bool found = false;
        // The expected message may be accompanied by others; it is enough that it appears
        // somewhere in the list.
        for (const auto& m : collected) found |= m.code == c.code;
        EXPECT_TRUE(found) << c.name << ":\n" << MessagesText();
    }
    // Two unnamed controls are no clash, and each procedure may declare its own dialog of a name.
    collected.clear();
    // Main and Other both declare a dialog called D, and Other also uses its own in a Dim, so a
    // clash between the two would show up as a compile failure.
    EXPECT_EQ(Compile(Main(block({"        Text 4, 4, 40, 10, \"a\"", "        Text 4, 16, 40, 10, \"b\""})) +
                      "Sub Other\r\n" + block({}) + "    Dim o As D\r\nEnd Sub\r\n"),
              0)
        << MessagesText();
}

// A picture control on a malformed file shows the placeholder with a border; asking for
// an error instead makes Dialog raise 171.
TEST_F(UserDialogProgram, APictureOfAMalformedFileIsMissing) {
    // One file is used in two dialogs. P passes 0 and opens with the placeholder, and Q passes 16
    // and fails before it is shown, which is why a single watcher step is enough.
    std::string bad = std::string(KVVB_TEST_DATA) + "/bitmaps/bits-past-end.bmp";
    std::string source = Main("    Begin Dialog P 120, 80\r\n        Picture 4, 4, 100, 50, \"" + bad +
                              "\", 0\r\n        OKButton 4, 60, 40, 14\r\n    End Dialog\r\n    Dim p As P\r\n"
                              "    r = Dialog(p)\r\n    Print CStr(r)\r\n"
                              "    Begin Dialog Q 120, 80\r\n        Picture 4, 4, 100, 50, \"" + bad +
                              "\", 16\r\n        OKButton 4, 60, 40, 14\r\n    End Dialog\r\n    Dim q As Q\r\n"
                              "    r = Dialog(q)\r\n");
    DWORD pictureStyle = 0;
    DialogWatcher watcher({[&pictureStyle](HWND dialog, const SeenDialog& seen) {
        // If the control is not found the style stays 0, and the border check below fails.
        if (const SeenControl* picture = seen.Find(kPictureClassName, "")) pictureStyle = picture->style;
        Press(FindButton(dialog, "OK"));
    }});
    int code = 0;
    // The -1 printed is the OK that closed P. The error from Q has no handler, so it ends the run
    // with -1003 and leaves 171 in code.
    EXPECT_EQ(Run(source, &code), -1003) << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{"-1"}));
    EXPECT_TRUE(pictureStyle & WS_BORDER) << "the missing picture has a border";
    EXPECT_EQ(code, 171);
}

struct BitmapCase {
    const char* file;
    BitmapFileStatus status;
};

TEST(PictureBitmapFiles, EverySizeIsCheckedAgainstTheFile) {
    // The cases set apart a file that cannot be opened, one that is no bitmap, a header with
    // unusable fields, sizes that do not fit the file, and dimensions out of range. A width of
    // zero shares its status with the huge picture.
    const BitmapCase cases[] = {
        {"good-24.bmp", kBitmapRead},          {"good-8.bmp", kBitmapRead},
        {"good-core-4.bmp", kBitmapRead},      {"not-bitmap.bmp", kBitmapNotBitmap},
        {"truncated.bmp", kBitmapBadSize},     {"bits-past-end.bmp", kBitmapBadSize},
        {"table-past-end.bmp", kBitmapBadSize}, {"colours-over.bmp", kBitmapBadHeader},
        {"huge.bmp", kBitmapTooLarge},         {"zero-width.bmp", kBitmapTooLarge},
        {"bad-bitcount.bmp", kBitmapBadHeader}, {"short-header.bmp", kBitmapBadHeader},
        {"no-such-file.bmp", kBitmapUnreadable},
    };
    for (const auto& c : cases) {
        // A fresh object for each file, so nothing read from one can influence the next.
        PackedBitmap bitmap;
        EXPECT_EQ(ReadBitmapFile(std::string(KVVB_TEST_DATA) + "/bitmaps/" + c.file, &bitmap), c.status) << c.file;
    }
    PackedBitmap eight;
    ASSERT_EQ(ReadBitmapFile(std::string(KVVB_TEST_DATA) + "/bitmaps/good-8.bmp", &eight), kBitmapRead);
    // The offset counts from the info header, without the 14-byte file header: 40 bytes of header
    // and 256 entries of 4 bytes make 1064.
    EXPECT_EQ(eight.bitsOffset, 40u + 256u * 4u) << "8 bits without a colours-used count: 256 entries";
    EXPECT_EQ(eight.width, 3);
}

TEST(PictureBitmapFiles, EveryCutOfAGoodFileIsRefusedOrWhole) {
    std::vector<uint8_t> good;
    {
        PackedBitmap read;
        ASSERT_EQ(ReadBitmapFile(std::string(KVVB_TEST_DATA) + "/bitmaps/good-8.bmp", &read), kBitmapRead);
        good.assign({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0});
        good.insert(good.end(), read.bytes.begin(), read.bytes.end());
    }
    // The cuts run from the empty file, n = 0, to one byte short of the full length.
    for (size_t n = 0; n < good.size(); ++n) {
        PackedBitmap bitmap;
        EXPECT_NE(ParseBitmapFile(std::vector<uint8_t>(good.begin(), good.begin() + n), &bitmap), kBitmapRead) << n;
    }
}

// The first two arguments are the room available and the last two the picture's size. For 200 by
// 50 in 100 by 100 the scale is one half, giving 100 by 25. The 75 rows left over are split with
// the half rounded down, so top is 37 and bottom 62. The tall picture gives the same numbers with
// the axes exchanged.
TEST(PictureFitting, AWidePictureFillsTheWidthAndATallOneTheHeight) {
    RECT wide = FitPicture(100, 100, 200, 50);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 100);
    EXPECT_EQ(wide.top, 37);
    EXPECT_EQ(wide.bottom, 62);
    RECT tall = FitPicture(100, 100, 50, 200);
    EXPECT_EQ(tall.top, 0);
    EXPECT_EQ(tall.bottom, 100);
    EXPECT_EQ(tall.left, 37);
    EXPECT_EQ(tall.right, 62);
}

}  // namespace

namespace {

// Program coordinates in units of the icon-title font: the default marker stays a marker.
TEST(DialogCoordinates, TheDefaultMarkerPassesTheConversionUnchanged) {
    // The marker -32768 means a default position and is no coordinate, so scaling it would turn it
    // into an ordinary number.
    int32_t x = -32768, y = -32768;
    ConvertDialogCoordinates(&x, &y);
    EXPECT_EQ(x, -32768);
    EXPECT_EQ(y, -32768);
    // The converted size depends on the font set on the machine, so only its sign is checked and
    // no exact numbers are expected.
    int32_t width = 160, height = 120;
    ConvertDialogCoordinates(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

}  // namespace
