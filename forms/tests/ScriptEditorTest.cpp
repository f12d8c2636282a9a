// The script editor and its companions driven as a user drives them: characters and keys
// into the edit field, clicks on the margin, the error button and the find window's
// buttons, values typed into the variable window while a procedure is stopped.
#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>
#include "FindReplacePopup.h"
#include "FuzzRounds.h"
#include "ModalWatcher.h"
#include "Mutator.h"
#include "QuickBoxCloser.h"
#include "PictureFixtures.h"
#include "PixelImage.h"
#include "ScriptFormFixture.h"
#include "UserGestures.h"
#include "../designer/Designer.h"
#include "../designer/ScriptEditor.h"
#include "../designer/VariableWindow.h"

extern "C" {
UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line);
int IOBJMarkLine(HCTL object, const char* eventName, int line, UINT bits, int mode);
int APIEnumVariables(void* macro, HWND list, LPARAM unused);
KV_API int IDSGNSaveToFile(void* form, const char* path, UINT flags);
}

namespace {

class ScriptEditorTest : public ScriptFormFixture {
protected:
    void SetUp() override {
        ScriptFormFixture::SetUp();
        ASSERT_EQ(TRFormAttrSet(instance, form, 13, 17), 0);   // the current form
    }
    void TearDown() override {
        TRAttrSet(instance, 100, 1);
        ScriptFormFixture::TearDown();
    }

    SCRIPTWINDOW* Editor() { return static_cast<SCRIPTWINDOW*>(TRSystemFromHandle(instance)->scriptEditor); }

    // Opens the editor on an object's event, as choosing them in the two lists does.
    SCRIPTWINDOW* Open(HCTL object, const char* event) {
        EXPECT_EQ(IDSGNSelectObject(Record(form), object, FALSE), 0);
        EXPECT_EQ(TRAttrSet(instance, 100, 0), 0);
        SCRIPTWINDOW* editor = Editor();
        if (editor && event) Choose(editor->events, event);
        return editor;
    }

    void Choose(HWND list, const char* name) { ASSERT_TRUE(ChooseRow(list, name)) << name; }

    static std::string Selected(HWND list) {
        char text[128] = "";
        LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
        if (at >= 0) SendMessageA(list, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
        return text;
    }

    static void Type(HWND edit, const std::string& text) {
        for (char c : text)
            if (c != '\n') SendMessageA(edit, WM_CHAR, WPARAM(uint8_t(c)), 1);
    }

    // A key as the keyboard gives it, with Shift held or not.
    static void Key(HWND window, UINT key, bool shift = false, UINT message = WM_KEYDOWN) {
        BYTE state[256];
        GetKeyboardState(state);
        BYTE kept = state[VK_SHIFT];
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
        SendMessageA(window, message, key, 1);
        state[VK_SHIFT] = kept;
        SetKeyboardState(state);
    }

    static void Caret(HWND edit, int line, int column = 0) {
        LRESULT at = SendMessageA(edit, EM_LINEINDEX, WPARAM(line), 0) + column;
        SendMessageA(edit, EM_SETSEL, WPARAM(at), LPARAM(at));
    }

    static int CaretLine(HWND edit) { return int(SendMessageA(edit, EM_LINEFROMCHAR, WPARAM(-1), 0)); }

    static std::string Text(HWND window) {
        std::string text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
        text.resize(size_t(GetWindowTextA(window, text.data(), int(text.size()))));
        return text;
    }

    // Whether the margin beside the line, as the editor paints it, shows any image: the
    // pixels that differ from the window colour.
    static bool MarkPainted(SCRIPTWINDOW* editor, int line) {
        RECT client, edit;
        GetClientRect(editor->frame, &client);
        GetWindowRect(editor->edit, &edit);
        MapWindowPoints(nullptr, editor->frame, reinterpret_cast<POINT*>(&edit), 2);
        PixelImage image(client.right, client.bottom);
        SendMessageA(editor->frame, WM_ERASEBKGND, WPARAM(image.dc), 0);
        int first = int(SendMessageA(editor->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        int top = edit.top + editor->lineHeight * (line - first);
        RECT beside = {0, top, editor->marginWidth - 1, top + editor->lineHeight};
        int cells = (beside.right - beside.left) * (beside.bottom - beside.top);
        return cells > 0 && image.Count(beside, GetSysColor(COLOR_WINDOW) & 0xFFFFFF) < cells;
    }

    std::vector<std::string> MarkedLines(HCTL object, const char* event, int lines) {
        std::vector<std::string> marks;
        for (int line = 0; line < lines; ++line)
            if (UINT bits = IOBJGetLineMarks(object, event, line)) marks.push_back(std::to_string(line) + ":" + std::to_string(bits));
        return marks;
    }

};

using Marks = std::vector<std::string>;

// The find window's message boxes carry its caption: the watcher looks for the box itself.
constexpr const char* kMessageBox = "#32770";

void CALLBACK CollectLine(LPARAM user, HCTL object, UINT event, int line, UINT marks) {
    reinterpret_cast<std::vector<std::tuple<HCTL, UINT, int, UINT>>*>(user)->emplace_back(object, event, line, marks);
}

}  // namespace

// The host functions over breakpoints and marks answer as hosts expect, with and without
// a script editor.
TEST_F(ScriptEditorTest, HostFunctionsSetBreakpointsAndListMarkedLines) {
    const UINT click = UINT(IOBJGetEventNumber(button, "Click"));
    struct Step { int mode; UINT after; } steps[] = {{0, 1}, {0, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 0}};
    for (const Step& s : steps) {
        ASSERT_EQ(TRScriptSetBreakpoint(button, click, 3, s.mode), 0) << s.mode;
        EXPECT_EQ(IOBJGetLineMarks(button, "Click", 3), s.after) << "mode " << s.mode;
    }
    EXPECT_EQ(TRScriptSetBreakpoint(nullptr, click, 3, 0), 0xFFFF);
    EXPECT_EQ(TRScriptSetBreakpoint(button, click, 3, 7), -115);

    HCTL formObject = TRGetFormControl(instance, form);
    ASSERT_EQ(TRScriptSetBreakpoint(button, click, 4, 0), 0);
    ASSERT_EQ(IOBJMarkLine(formObject, "Common", 1, 2, 0), 0);
    std::vector<std::tuple<HCTL, UINT, int, UINT>> lines;
    ASSERT_EQ(TRScriptEnumLineInfo(instance, form, CollectLine, LPARAM(&lines)), 0);
    const UINT common = UINT(IOBJGetEventNumber(formObject, "Common"));
    EXPECT_EQ(lines, (std::vector<std::tuple<HCTL, UINT, int, UINT>>{{formObject, common, 1, 2u}, {button, click, 4, 1u}}));
    EXPECT_EQ(TRScriptEnumLineInfo(instance, 999, CollectLine, LPARAM(&lines)), TRE_BADFORM);

    // Without a script editor there is no caret line and nothing to point at.
    EXPECT_EQ(TRScriptToggleBreakpoint(instance), -1);
    EXPECT_EQ(TRScriptReset(instance, form, button, int(click)), -1);
    EXPECT_EQ(TRScriptReset(instance, 999, button, 0), 0);
    HWND window = HWND(1);
    EXPECT_EQ(TRGetHWND(instance, 16, &window), 0xFFFF);
    TRDEBUGINFO debug = {sizeof debug, 5, 5};
    ASSERT_EQ(TRGetDebugInfo(instance, &debug), 0);
    EXPECT_EQ(debug.form, 0u);
    EXPECT_EQ(debug.stopped, 0u);

    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    EXPECT_EQ(TRGetHWND(instance, 16, &window), 0);
    EXPECT_EQ(window, editor->frame);
    EXPECT_EQ(TRGetHWND(instance, 17, &window), 0);
    EXPECT_EQ(window, editor->edit);
    EXPECT_EQ(TRGetHWND(instance, 20, &window), 0xFFFF);
    Type(editor->edit, "a\rb\rc");
    Caret(editor->edit, 2);
    EXPECT_EQ(TRScriptToggleBreakpoint(instance), 0);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 2) & 1, 1u);
    EXPECT_EQ(TRScriptReset(instance, form, button, IOBJGetEventNumber(button, "MouseUp")), 0);
    EXPECT_EQ(Selected(editor->events), "MouseUp");
}

// The editor shows an object's first scripted event, else its class's default event, and
// writes a changed text back into the form when the user turns to another event.
TEST_F(ScriptEditorTest, ShowsTheScriptedEventAndSavesWhatWasTyped) {
    HCTL other = Add(form, "KVTestButton");
    ASSERT_EQ(IOBJSetScript(other, "MouseUp", "Print 1", FALSE), 0);
    SCRIPTWINDOW* editor = Open(button, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(Selected(editor->objects), IOBJGetName(button));
    const char* fallback = IOBJGetEventName(button, button->cls->model.defaultEvent);
    EXPECT_EQ(Selected(editor->events), fallback);
    Choose(editor->objects, IOBJGetName(other));
    EXPECT_EQ(Selected(editor->events), "MouseUp");
    EXPECT_EQ(Text(editor->edit), "Print 1");

    Choose(editor->objects, IOBJGetName(button));
    Choose(editor->events, "Click");
    Type(editor->edit, "Print 2\rPrint 3");
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "");   // not yet: still being edited
    Choose(editor->events, "MouseUp");
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "Print 2\r\nPrint 3");
    EXPECT_TRUE(Record(form)->scriptsModified);
}

// Saving the form (form attribute 17) takes the text still being typed in the editor.
TEST_F(ScriptEditorTest, ASaveTakesTheTextStillBeingTyped) {
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    Type(editor->edit, "Print 4");
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "");
    TRFormAttrSet(instance, form, 17, 3);
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "Print 4");
}

// With an unnamed form object current there is nothing to show, but the object list stays
// open, and choosing a control there shows its scripts.
TEST_F(ScriptEditorTest, AnUnnamedFormObjectLeavesTheObjectListToChooseFrom) {
    HCTL formObject = TRGetFormControl(instance, form);
    IOBJSetName(formObject, "");
    SCRIPTWINDOW* editor = Open(formObject, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(IsWindowEnabled(editor->objects));
    EXPECT_FALSE(IsWindowEnabled(editor->edit));
    Choose(editor->objects, IOBJGetName(button));
    EXPECT_TRUE(IsWindowEnabled(editor->edit));
    EXPECT_EQ(Selected(editor->objects), IOBJGetName(button));
}

// Undo steps back one typed line at a time, redo restores it and can be undone again; a
// long session keeps undo working (the oldest steps make room).
TEST_F(ScriptEditorTest, UndoAndRedoStepByLine) {
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(SCRIPTCanUndo(editor));
    Type(editor->edit, "a\rb\rc");
    ASSERT_TRUE(SCRIPTCanUndo(editor));
    EXPECT_EQ(SCRIPTUndo(editor), 1);
    EXPECT_EQ(Text(editor->edit), "a\r\nb");
    EXPECT_EQ(SCRIPTUndo(editor), 1);
    EXPECT_EQ(Text(editor->edit), "a");
    EXPECT_TRUE(SCRIPTCanRedo(editor));
    EXPECT_EQ(SCRIPTRedo(editor), 1);
    EXPECT_EQ(Text(editor->edit), "a\r\nb");
    EXPECT_EQ(SCRIPTUndo(editor), 1);
    EXPECT_EQ(Text(editor->edit), "a");

    for (int i = 0; i < 40; ++i) Type(editor->edit, "\rx" + std::to_string(i));
    EXPECT_EQ(SCRIPTUndo(editor), 1) << "undo still works after more steps than the history holds";
    std::string text = Text(editor->edit);
    EXPECT_EQ(text.substr(text.size() - 5), "\r\nx38");
}

// Breakpoints set by F9 and by a click in the margin stay with their lines while lines are
// typed, pasted and deleted above or inside them.
TEST_F(ScriptEditorTest, MarksFollowTheirLines) {
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    Type(editor->edit, "l0\rl1\rl2\rl3\rl4");
    Caret(editor->edit, 2);
    Key(editor->edit, VK_F9);
    EXPECT_EQ(MarkedLines(button, "Click", 10), Marks{"2:1"});
    Key(editor->edit, VK_F9);
    EXPECT_EQ(MarkedLines(button, "Click", 10), Marks{}) << "a second F9 clears it";
    Key(editor->edit, VK_F9);

    RECT edit;
    GetWindowRect(editor->edit, &edit);
    MapWindowPoints(nullptr, editor->frame, reinterpret_cast<POINT*>(&edit), 2);
    LPARAM atLine4 = MAKELPARAM(2, edit.top + editor->lineHeight * 4 + 1);
    SendMessageA(editor->frame, WM_LBUTTONDOWN, MK_LBUTTON, atLine4);
    EXPECT_EQ(MarkedLines(button, "Click", 10), (Marks{"2:1", "4:1"}));

    Caret(editor->edit, 2, 1);   // Enter in the middle of a marked line
    Type(editor->edit, "\r");
    EXPECT_EQ(MarkedLines(button, "Click", 10), (Marks{"3:1", "5:1"}));

    Caret(editor->edit, 0);
    SendMessageA(editor->edit, EM_REPLACESEL, TRUE, LPARAM("p\r\np\r\n"));   // two lines pasted above
    SCRIPTUpdateMasks(editor);
    EXPECT_EQ(MarkedLines(button, "Click", 10), (Marks{"5:1", "7:1"}));

    // Three whole lines deleted: the caret ends at the start of the line after them.
    LRESULT from = SendMessageA(editor->edit, EM_LINEINDEX, 1, 0), to = SendMessageA(editor->edit, EM_LINEINDEX, 4, 0);
    SendMessageA(editor->edit, EM_SETSEL, WPARAM(from), LPARAM(to));
    SendMessageA(editor->edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(MarkedLines(button, "Click", 10), (Marks{"2:1", "4:1"}));
}

// In a host that gave the editor no window style (a viewer, a page, a client) a compile
// error opens no editor. Once a development host styled it, a compile error opens the
// editor at its line with the message window beside it; the error button walks the
// recorded errors in order and wraps to the first.
TEST_F(ScriptEditorTest, CompileErrorsAreShownAndWalkedByTheErrorButton) {
    ASSERT_EQ(IOBJSetScript(button, "Click", "Print 1\r\nPrint (", FALSE), 0);
    ASSERT_EQ(IOBJSetScript(button, "MouseUp", "x = \r\nPrint 2", FALSE), 0);
    EXPECT_NE(TRFormAttrSet(instance, form, 3, 4), 0);   // the run is refused: errors
    EXPECT_GE(Record(form)->errorCount, 2);
    EXPECT_EQ(Editor(), nullptr) << "no design tool window outside a development host";
    EXPECT_EQ(FindWindowA("ScriptMessage", nullptr), nullptr);

    ASSERT_EQ(TRStyle(instance, TR_SCRIPTWINDOW, nullptr, WS_OVERLAPPEDWINDOW, nullptr, 0), 0);
    EXPECT_NE(TRFormAttrSet(instance, form, 3, 4), 0);
    SCRIPTWINDOW* editor = Editor();
    ASSERT_TRUE(editor) << "the errors open the editor";
    ASSERT_GE(Record(form)->errorCount, 2);
    EXPECT_EQ(Selected(editor->events), "Click");
    EXPECT_EQ(CaretLine(editor->edit), 1);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 2, 2u);
    HWND message = FindWindowA("ScriptMessage", nullptr);
    ASSERT_TRUE(message) << "the message window explains the line";
    EXPECT_EQ(Text(message), Record(form)->errorTexts[0]);

    POINT middle = {(editor->errorButton.left + editor->errorButton.right) / 2,
                    (editor->errorButton.top + editor->errorButton.bottom) / 2};
    auto press = [&] {
        SendMessageA(editor->frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
        SendMessageA(editor->frame, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    };
    press();
    EXPECT_EQ(Selected(editor->events), "MouseUp");
    EXPECT_EQ(CaretLine(editor->edit), 0);
    press();
    EXPECT_EQ(Selected(editor->events), "Click") << "after the last error the first comes again";
    EXPECT_EQ(CaretLine(editor->edit), 1);
}

// Find with whole word and case rules, Find Next at the end of the event, and Replace All
// across the events of every object with the wrap prompt left out.
TEST_F(ScriptEditorTest, FindAndReplaceFollowWordAndCaseRules) {
    ASSERT_EQ(IOBJSetScript(button, "Click", "cab ab abc AB", FALSE), 0);
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    ASSERT_EQ(TRAttrSet(instance, 104, 0), 0);
    ASSERT_TRUE(editor->find);
    LPARAM showing = 0;
    EXPECT_EQ(TRAttrGet(instance, 104, &showing), 0);
    EXPECT_EQ(showing, 1);
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    ASSERT_TRUE(popup);
    HWND findBox = GetDlgItem(popup, 8), findNext = GetDlgItem(popup, 1);
    EXPECT_FALSE(IsWindowEnabled(findNext)) << "nothing to find yet";
    SetWindowTextA(findBox, "ab");
    SendMessageA(popup, WM_COMMAND, MAKEWPARAM(8, CBN_EDITCHANGE), LPARAM(findBox));
    EXPECT_TRUE(IsWindowEnabled(findNext));
    SendMessageA(GetDlgItem(popup, 6), BM_SETCHECK, BST_CHECKED, 0);   // whole word

    auto next = [&] {
        SendMessageA(popup, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(findNext));
        DWORD start = 0, end = 0;
        SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return std::make_pair(int(start), int(end));
    };
    Caret(editor->edit, 0);
    EXPECT_EQ(next(), std::make_pair(4, 6));
    EXPECT_EQ(next(), std::make_pair(11, 13)) << "AB matches without Match Case";
    {
        ModalWatcher box("Find", IDOK, kMessageBox);
        next();
        EXPECT_TRUE(box.Seen());
        EXPECT_EQ(box.Text(), "End of script reached");
    }
    SendMessageA(GetDlgItem(popup, 7), BM_SETCHECK, BST_CHECKED, 0);   // match case
    SetWindowTextA(findBox, "AB");
    SendMessageA(popup, WM_COMMAND, MAKEWPARAM(8, CBN_EDITCHANGE), LPARAM(findBox));
    Caret(editor->edit, 0);
    EXPECT_EQ(next(), std::make_pair(11, 13));
    SetWindowTextA(findBox, "b");
    SendMessageA(popup, WM_COMMAND, MAKEWPARAM(8, CBN_EDITCHANGE), LPARAM(findBox));
    {
        ModalWatcher box("Find", IDOK, kMessageBox);
        next();
        EXPECT_EQ(box.Text(), "Text not found") << "b never stands as a word of its own";
    }
}

// Replace All over a long script: every match replaced in one new text, whole words kept
// apart, the breakpoints on their lines, and one undo step that brings the old text back.
TEST_F(ScriptEditorTest, ReplaceAllOverALongScriptIsOneUndoStep) {
    std::string script;
    for (int line = 0; line < 250; ++line) script += (line ? "\r\n" : "") + std::string("x = a b c ab + total");
    ASSERT_EQ(IOBJSetScript(button, "Click", script.c_str(), FALSE), 0);
    ASSERT_EQ(IOBJMarkLine(button, "Click", 120, 1, 0), 0);
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    ASSERT_EQ(TRAttrSet(instance, 106, 0), 0);
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    ASSERT_TRUE(popup);
    struct Case { const char* find; const char* replacement; bool wholeWord; const char* line; };
    const Case cases[] = {
        {" ", "", false, "x=abcab+total"},                     // 1,500 matches, the case
        {"ab", "abab", true, "x = a b c abab + total"},         // the replacement holds the match
        {"TOTAL", "sum", false, "x = a b c ab + sum"},          // case folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        SetWindowTextA(GetDlgItem(popup, 8), c.find);
        SetWindowTextA(GetDlgItem(popup, 9), c.replacement);
        SendMessageA(GetDlgItem(popup, 6), BM_SETCHECK, c.wholeWord ? BST_CHECKED : BST_UNCHECKED, 0);
        const int undoBefore = editor->undoTop;
        Caret(editor->edit, 0);
        {
            ModalWatcher box("Find and Replace", IDOK, kMessageBox);
            SendMessageA(popup, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);   // Replace All
            EXPECT_EQ(box.Text(), "End of script reached");
        }
        std::string expected;
        for (int line = 0; line < 250; ++line) expected += (line ? "\r\n" : "") + std::string(c.line);
        EXPECT_EQ(Text(editor->edit), expected);
        EXPECT_EQ(editor->undoTop, std::min(undoBefore + 1, editor->depth - 1)) << "one undo step";
        EXPECT_EQ(IOBJGetLineMarks(button, "Click", 120), 1u) << "the breakpoint stays on its line";
        EXPECT_EQ(IOBJGetLineMarks(button, "Click", 119) | IOBJGetLineMarks(button, "Click", 121), 0u);
        EXPECT_EQ(SCRIPTUndo(editor), 1);
        EXPECT_EQ(Text(editor->edit), script) << "one undo brings the whole old text back";
    }
}

// Find and Replace with its Help button takes the whole button column in, whatever the
// height of the dialog's font.
TEST_F(ScriptEditorTest, FindAndReplaceShowsItsHelpButtonWhole) {
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->style);
    editor->style->head.options |= kScriptFlagHelp;
    ASSERT_EQ(TRAttrSet(instance, 106, 0), 0);
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    ASSERT_TRUE(popup);
    HWND help = FindWindowExA(popup, nullptr, "button", "Help");
    ASSERT_TRUE(help);
    ASSERT_TRUE(IsWindowVisible(help));
    RECT client, shown;
    GetClientRect(popup, &client);
    GetWindowRect(help, &shown);
    MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_LE(shown.bottom, client.bottom) << "the window ends at " << client.bottom;
}

// A short fuzz run of Replace All over long texts of few letters (so matches are many and
// overlap): the editor's text afterwards is what a plain left-to-right replacement makes,
// with and without Match Case, and one undo brings the text back.
TEST_F(ScriptEditorTest, FuzzReplaceAllOverLongTextsMatchesAPlainReplacement) {
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    ASSERT_EQ(TRAttrSet(instance, 106, 0), 0);
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    ASSERT_TRUE(popup);
    const char* pieces[] = {"a", "A", "b", "ab", "aB", " ", "\r\n", "x = ", "\t"};
    Mutator mutator(0x5EA7C4);
    QuickBoxCloser boxes;
    for (int round = 0, rounds = FuzzRounds(30); round < rounds; ++round) {
        std::string text;
        for (size_t n = 200 + mutator.Below(2000); n > 0; --n) text += pieces[mutator.Below(std::size(pieces))];
        std::string find = text.substr(mutator.Below(text.size() - 4), 1 + mutator.Below(3));
        if (find.find_first_of("\r\n") != std::string::npos) find = "a";
        std::string replacement;
        for (size_t n = mutator.Below(3); n > 0; --n) replacement += pieces[mutator.Below(5)];
        const bool matchCase = mutator.Below(2) == 1;
        auto fold = [&](char c) { return !matchCase && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        std::string expected;
        for (size_t at = 0; at < text.size();) {
            bool match = at + find.size() <= text.size();
            for (size_t k = 0; match && k < find.size(); ++k) match = fold(text[at + k]) == fold(find[k]);
            if (match) expected += replacement, at += find.size();
            else expected += text[at++];
        }
        // The input in flight: what to find, what replaces it, and the text, a line each.
        const std::string input = find + "\n" + replacement + "\n" + text;
        mutator.Keep(std::vector<uint8_t>(input.begin(), input.end()));
        SetWindowTextA(editor->edit, text.c_str());
        Caret(editor->edit, 0);
        SendMessageA(editor->edit, WM_CLEAR, 0, 0);   // an edit that changes nothing records the text as a step
        SetWindowTextA(GetDlgItem(popup, 8), find.c_str());
        SetWindowTextA(GetDlgItem(popup, 9), replacement.c_str());
        SendMessageA(GetDlgItem(popup, 6), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(GetDlgItem(popup, 7), BM_SETCHECK, matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
        Caret(editor->edit, 0);
        SendMessageA(popup, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);   // Replace All
        ASSERT_EQ(Text(editor->edit), expected) << "round " << round << ": \"" << find << "\" by \"" << replacement << "\"";
        if (expected != text) {
            ASSERT_EQ(SCRIPTUndo(editor), 1) << "round " << round;
            ASSERT_EQ(Text(editor->edit), text) << "round " << round;
        }
    }
    EXPECT_GT(boxes.Closed(), 0) << "each run ends with its box";
}

namespace {

// What the debugger stop loop does at each stop: `act` runs once per stop; a stop that
// takes more rounds than any answer needs ends the procedure and fails the test.
struct StopDriver {
    std::vector<std::function<void()>> acts;
    int stops = 0, acted = 0, rounds = 0;
    bool overran = false;

    // One turn of a stopped run's loop (host message 1): the act of the stop reached, or the
    // end of the run once the stops outrun the acts.
    void Turn(TRForm* record) {
        if (!record->stopped) return;
        PostMessageA(record->surface, WM_NULL, 0, 0);   // keeps the stop's loop turning
        if (stops > int(acts.size()) || ++rounds > 2000) {
            overran = true;
            record->resumeCommand = kResumeEnd;
            record->stopped = 0;
            return;
        }
        if (acted < stops) acts[size_t(acted++)]();
    }
};

// A press and release of the left button at a point of a window, the pointer there.
void ClickAt(HWND window, int x, int y) {
    POINT inside = {x, y};
    ClientToScreen(window, &inside);
    SetCursorPos(inside.x, inside.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

// Every mark value, a stop line's alone included, shows an image in the margin.
TEST_F(ScriptEditorTest, EveryMarkValueIsPaintedInTheMargin) {
    ASSERT_EQ(IOBJSetScript(button, "Click", "Beep\r\nBeep", FALSE), 0);
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    std::vector<int> unseen;
    for (UINT value = 1; value <= 15; ++value) {
        ASSERT_EQ(IOBJMarkLine(button, "Click", 0, 0xFF, 1), 0);
        ASSERT_EQ(IOBJMarkLine(button, "Click", 0, value, 0), 0);
        if (!MarkPainted(editor, 0)) unseen.push_back(int(value));
    }
    EXPECT_EQ(unseen, std::vector<int>{});
    ASSERT_EQ(IOBJMarkLine(button, "Click", 0, 0xFF, 1), 0);
    EXPECT_FALSE(MarkPainted(editor, 0));
}

// Stepping through a loop by key: each F8 runs one statement and stops at the next, round
// the loop and back, with the stop mark painted beside the line reached and the variable
// window gone while the run goes on (and back at the next stop); F5 runs to the
// breakpoint's next hit, and from there to the end.
TEST_F(ScriptEditorTest, StepsAndContinuesThroughALoop) {
    ASSERT_EQ(IOBJSetScript(button, "Click",
                            "Dim i As Integer\r\nDim total As Integer\r\nFor i = 1 To 3\r\ntotal = total + i\r\n"
                            "Next i\r\nPrint Str(total)",
                            FALSE),
              0);
    ASSERT_EQ(IOBJMarkLine(button, "Click", 3, 1, 0), 0);   // total = total + i
    HWND list = CreateWindowA("LISTBOX", "", LBS_USETABSTOPS, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    auto value = [&](const std::string& name) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        APIEnumVariables(Record(form)->scriptModule, list, 0);
        for (const std::string& line : ListBoxLines(list))
            if (line.compare(0, name.size() + 2, name + "%\t") == 0) return line.substr(name.size() + 2);
        return std::string("?");
    };
    // Per stop: the caret's line, whether the margin shows a mark beside it (painted, with
    // or without a breakpoint there), i and total.
    std::vector<std::string> seen;
    // Per resume: whether the variable window is open, its closed flag, the editor there.
    std::vector<std::string> resumed;
    TRInstance* record = TRSystemFromHandle(instance);
    StopDriver driver;
    const UINT keys[] = {VK_F8, VK_F8, VK_F8, VK_F5, VK_F5};
    for (UINT key : keys)
        driver.acts.push_back([&, key] {
            SCRIPTWINDOW* stopped = Editor();
            ASSERT_TRUE(stopped);
            if (seen.empty()) Key(stopped->edit, VK_F9, true);   // Shift+F9: the variable window
            int line = CaretLine(stopped->edit);
            seen.push_back(std::to_string(line) + (MarkPainted(stopped, line) ? "*" : "") + " i=" + value("i") +
                           " total=" + value("total") + (record->variableWindow ? " vars" : ""));
            Key(stopped->edit, key, key == VK_F5);
        });
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id == 35)
            resumed.push_back(std::string(record->variableWindow ? "open" : "gone") +
                              (record->variableClosed ? " closed" : "") + (Editor() ? " editor" : ""));
        if (m.id == 34) ++driver.stops;
        if (m.id == 1) driver.Turn(Record(form));
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);   // run in debug mode
    ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
    ClickAt(button->window, 5, 5);
    DestroyWindow(list);
    EXPECT_FALSE(driver.overran) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"3* i=1 total=0 vars", "4* i=1 total=1 vars", "3* i=2 total=1 vars",
                                              "4* i=2 total=3 vars", "3* i=3 total=3 vars"}));
    EXPECT_EQ(resumed, std::vector<std::string>(5, "gone editor"));
    EXPECT_EQ(shown, (std::vector<std::string>{" 6"}));
    host.answer = nullptr;
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
}

// The whole round: a procedure typed with an error, the error seen and fixed, a breakpoint
// set by key, the stop at it with a variable changed in the variable window, a step and a
// continue; then a name replaced across events and the form saved with the new scripts.
TEST_F(ScriptEditorTest, WriteDebugAndRenameAProcedure) {
    HCTL formObject = TRGetFormControl(instance, form);
    IOBJSetName(formObject, "Main");
    ASSERT_EQ(IOBJSetScript(formObject, "Common", "Dim total As Integer\r\nDim note", FALSE), 0);
    HCTL other = Add(form, "KVTestButton");
    Place(other, 10, 10, 60, 20);
    ASSERT_EQ(IOBJSetScript(other, "Click", "Print Str(total) & \"totals\"", FALSE), 0);
    SCRIPTWINDOW* editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    Type(editor->edit, "Dim n As Integer\rn = 2 +\rtotal = n * 10\rPrint \"n=\" & Str(n) & Str(total)");

    // The run is refused; the editor stands on the error with its message beside it.
    EXPECT_NE(TRFormAttrSet(instance, form, 3, 4), 0);
    editor = Editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(CaretLine(editor->edit), 1);
    HWND message = FindWindowA("ScriptMessage", nullptr);
    ASSERT_TRUE(message);
    EXPECT_FALSE(Text(message).empty());
    DestroyWindow(message);

    // Fixed by typing; a breakpoint on the line that uses n.
    Caret(editor->edit, 1, 7);
    Type(editor->edit, "\b\b");
    Caret(editor->edit, 2);
    Key(editor->edit, VK_F9);
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 2), 1u);

    StopDriver driver;
    std::string listedAtStop, badValue, stopMarks;
    driver.acts.push_back([&] {
        SCRIPTWINDOW* stopped = Editor();
        ASSERT_TRUE(stopped);
        stopMarks = std::to_string(CaretLine(stopped->edit)) + ":" + std::to_string(IOBJGetLineMarks(button, "Click", 2));
        Key(stopped->edit, VK_F9, true);   // Shift+F9 shows the variable window
        auto* variables = static_cast<VARWINDOW*>(TRSystemFromHandle(instance)->variableWindow);
        ASSERT_TRUE(variables);
        std::vector<std::string> lines = ListBoxLines(variables->list);
        for (const std::string& line : lines) listedAtStop += line + "|";
        auto select = [&](const std::string& line) {
            auto at = std::find(lines.begin(), lines.end(), line);
            ASSERT_NE(at, lines.end()) << line;
            SendMessageA(variables->list, LB_SETCURSEL, WPARAM(at - lines.begin()), 0);
            UpdateWindow(variables->list);
            ASSERT_TRUE(IsWindowVisible(variables->edit));
        };
        auto enter = [&](const char* text) {
            SetWindowTextA(variables->edit, text);
            SendMessageA(variables->edit, EM_SETMODIFY, TRUE, 0);
            SendMessageA(variables->edit, WM_CHAR, VK_RETURN, 1);
            return ListBoxLines(variables->list)[SendMessageA(variables->list, LB_GETCURSEL, 0, 0)];
        };
        // The Variant takes a text as a String.
        select("notev\t<empty>");
        EXPECT_EQ(enter("Hello"), "notev\tHello");
        // A value the variable cannot take: the "Bad value" popup, the old value kept.
        select("n%\t2");
        EXPECT_EQ(enter("2x"), "n%\t2");
        HWND popup = FindWindowA("MessagePopup", nullptr);
        ASSERT_TRUE(popup);
        badValue = Text(popup);
        SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(enter("7"), "n%\t7");
        Key(stopped->edit, VK_F8);   // step into
    });
    std::string afterStep;
    driver.acts.push_back([&] {
        SCRIPTWINDOW* stopped = Editor();
        ASSERT_TRUE(stopped);
        afterStep = Selected(stopped->objects) + "." + Selected(stopped->events) + " " +
                    std::to_string(CaretLine(stopped->edit)) + ":" + std::to_string(IOBJGetLineMarks(button, "Click", 3));
        Key(stopped->edit, VK_F5, true);   // continue
    });
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        if (m.id == 34) ++driver.stops;
        if (m.id == 1) driver.Turn(Record(form));
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);   // run in debug mode
    ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
    ClickAt(button->window, 5, 5);
    EXPECT_FALSE(driver.overran);
    EXPECT_EQ(driver.stops, 2);
    EXPECT_EQ(stopMarks, "2:5") << "the stop line carries the breakpoint and the stop mark";
    EXPECT_EQ(afterStep, std::string(IOBJGetName(button)) + ".Click 3:4") << "the step stops on the next line of the procedure";
    EXPECT_NE(listedAtStop.find("n%\t2|"), std::string::npos) << listedAtStop;
    EXPECT_NE(listedAtStop.find("*GLOBALS|"), std::string::npos) << listedAtStop;
    EXPECT_EQ(badValue, "Bad value");
    EXPECT_EQ(shown, (std::vector<std::string>{"n= 7 70"}));
    EXPECT_EQ(IOBJGetLineMarks(button, "Click", 2), 1u) << "the stop mark goes when the procedure goes on";
    host.answer = nullptr;
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);

    // A fresh editor (the debugger's one closes itself) replaces total by sum everywhere.
    TRAttrSet(instance, 100, 1);
    editor = Open(button, "Click");
    ASSERT_TRUE(editor);
    ASSERT_EQ(TRAttrSet(instance, 106, 0), 0);
    HWND popup = FillReplaceWholeWordsEverywhere("total", "sum");
    ASSERT_TRUE(popup);
    Caret(editor->edit, 3);
    {
        ModalWatcher box("Find and Replace", IDOK, kMessageBox);
        SendMessageA(popup, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);   // Replace All
        EXPECT_EQ(box.Text(), "End of script reached");
    }
    EXPECT_EQ(Selected(editor->events), "Click") << "back where it started";
    EXPECT_EQ(CaretLine(editor->edit), 3);
    EXPECT_STREQ(IOBJGetScript(formObject, "Common"), "Dim sum As Integer\r\nDim note");
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "Dim n As Integer\r\nn = 2\r\nsum = n * 10\r\nPrint \"n=\" & Str(n) & Str(sum)");
    EXPECT_STREQ(IOBJGetScript(other, "Click"), "Print Str(sum) & \"totals\"");

    const std::string path = TempPath("script_editor.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    Bytes saved = ReadAll(path.c_str());
    std::string bytes(saved.begin(), saved.end());
    EXPECT_NE(bytes.find("sum = n * 10"), std::string::npos);
    EXPECT_NE(bytes.find("Print Str(sum) & \"totals\""), std::string::npos);
    EXPECT_EQ(bytes.find("total ="), std::string::npos);
    DeleteFileA(path.c_str());
}
