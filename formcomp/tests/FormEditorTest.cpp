// The FormEditor: a development host's editor of one form, driven through its operations
// and its command table, and the FormManager's editors.
#include <functional>
#include <memory>
#include "DialogWatcher.h"
#include "FormTestSupport.h"
#include "kv/FormEditor.h"

namespace {

// Runs each test in an environment with the design libraries. engine and engineForm stay 0 until
// OpenEditor fills them in, so Placed and Grid may be called only after it has succeeded.
struct FormEditorTest : FormEnvironmentTest {
    FormEditorTest() : FormEnvironmentTest(DesignLibraries()) {}
    FormEditor* NewEditor() {
        KvObject* object = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("FormEditor", &object), 0);
        return Hold(static_cast<FormEditor*>(object));
    }

    // An editor of the project's form "Main", opened in design.
    FormEditor* OpenEditor(const char* name = "Main") {
        FormEditor* editor = NewEditor();
        // The description must be opened before the form. The conditions run from left to right,
        // so a failure in one skips the rest and the caller gets null.
        if (!editor || editor->OpenDescription(Member(project, name), project) != 0 ||
            editor->Open(nullptr, HostWorkbench) != 0)
            return nullptr;
        Form* form = nullptr;
        // GetForm hands out a reference, which is given back at once. The pointer is still used on
        // the next line, which relies on the open editor keeping its form.
        editor->GetForm(&form);
        form->Release();
        EngineHandles(form, &engine, &engineForm);
        return editor;
    }

    // Makes an object directly in the engine and leaves it selected, so two calls in a row give
    // the editor's commands a selection of two. Position and size become edges: 20, 30, 60, 20 is
    // stored as left 20, top 30, right 80, bottom 50. Returns null if the engine makes nothing.
    HCTL Placed(const char* className, int left, int top, int width, int height) {
        HCTL object = nullptr;
        EXPECT_EQ(TRFormAddControl(engine, engineForm, className, nullptr, &object), 0);
        if (!object) return nullptr;
        RECT r = {left, top, left + width, top + height};
        IOBJSetPosition(object, &r);
        IOBJSetSelected(object, TRUE);
        return object;
    }

    static RECT Rect(HCTL object) {
        RECT r;
        IOBJGetPosition(object, &r);
        return r;
    }

    // Reads one attribute of the engine's form. The tests use 5 and 6 for the horizontal and
    // vertical spacing, 7 for snapping and 8 for showing the grid. A result of -1 can mean that
    // the read failed, since the value starts there.
    LPARAM Grid(UINT id) {
        LPARAM value = -1;
        TRFormAttrGet(engine, engineForm, id, &value);
        return value;
    }

    UINT engine = 0, engineForm = 0;
};

}  // namespace

TEST_F(FormEditorTest, AnEditorWithoutAFormRefusesEverythingThatNeedsOne) {
    FormEditor* editor = NewEditor();
    ASSERT_NE(editor, nullptr);
    HWND window = nullptr;
    KvPtrList list;
    list.Add(nullptr);
    // Each entry calls one operation on an editor that has opened nothing, and each must answer
    // -1. A failure is reported by its position counted from 0, so operation 0 is SetParent.
    const std::vector<std::function<KvStatus()>> forwarding = {
        [&] { return editor->SetParent(nullptr); }, [&] { return editor->GetFrameWindow(&window); },
        [&] { return editor->SetShowState(1); }, [&] { return editor->SelectHelp(1); },
        [&] { return editor->Save(0u); }, [&] { return editor->Print(&list); }, [&] { return editor->AlignLefts(); },
        [&] { return editor->StackHorizontally(); }, [&] { return editor->Cut(); }, [&] { return editor->PasteSpecial(); },
        [&] { return editor->Run(1, nullptr); }, [&] { return editor->StopRun(0); },
        [&] { return editor->SetGridSize(8, 8); }, [&] { return editor->SetFormActive(1); },
        [&] { return editor->GridSettings(0); }, [&] { return editor->SnapSelectionToGrid(); },
        [&] { return editor->Delete(); }, [&] { return editor->Connect(EventControlEvent, editor, 1); },
        [&] { return editor->ExecuteCommand(EditorAlignLefts); }, [&] { return editor->ExecuteCommand(EditorCopy); },
        [&] { return editor->ExecuteCommand(EditorShowProperties); },
    };
    for (size_t i = 0; i < forwarding.size(); ++i) EXPECT_EQ(forwarding[i](), -1) << "operation " << i;
    // The two reserved operations need no form and answer 0 even here.
    EXPECT_EQ(editor->Reserved37(), 0);
    EXPECT_EQ(editor->Reserved39(), 0);
    for (int32_t unknown : {0, 6, 8, 37, 39, 44}) EXPECT_EQ(editor->ExecuteCommand(unknown), -1) << unknown;
}

TEST_F(FormEditorTest, TheCommandTableAlignsSizesStacksAndEditsTheSelection) {
    FormEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const char* name = nullptr;
    editor->GetName(&name, 0);
    EXPECT_STREQ(name, "Main") << "the editor takes its description's name";
    HCTL first = Placed("KVPushButton", 20, 30, 60, 20);
    HCTL second = Placed("KVPushButton", 50, 90, 40, 30);
    ASSERT_TRUE(first && second);

    // The objects start with left edges 20 and 50 and sizes 60 by 20 and 40 by 30. The checks ask
    // only that edges and sizes become equal, not which of the two objects sets the value.
    ASSERT_EQ(editor->ExecuteCommand(EditorAlignLefts), 0);
    EXPECT_EQ(Rect(first).left, Rect(second).left);
    ASSERT_EQ(editor->ExecuteCommand(EditorSameSize), 0);
    EXPECT_EQ(Rect(first).right - Rect(first).left, Rect(second).right - Rect(second).left);
    EXPECT_EQ(Rect(first).bottom - Rect(first).top, Rect(second).bottom - Rect(second).top);
    ASSERT_EQ(editor->ExecuteCommand(EditorStackVertically), 0);
    RECT upper = Rect(first), lower = Rect(second);
    // The stacking order is not taken for granted: the rectangles are swapped if needed, so that
    // upper is the topmost before its bottom edge is compared.
    if (upper.top > lower.top) std::swap(upper, lower);
    EXPECT_EQ(lower.top, upper.bottom) << "stacked down without a gap";

    // Copy and paste make two more objects; undo of the paste takes them back; delete
    // removes the selection (design only).
    LPARAM count = 0;
    ASSERT_EQ(editor->ExecuteCommand(EditorCopy), 0);
    ASSERT_EQ(editor->Paste(), 0);
    // Attribute 21 is read as the number of selected objects. Two were selected when copied, so
    // the paste must leave 2.
    EXPECT_EQ(TRFormAttrGet(engine, engineForm, 21, &count), 0);
    EXPECT_EQ(count, 2) << "the pasted objects are the selection";
    ASSERT_EQ(editor->Delete(), 0);
    // Undo comes straight after Delete, so the second delete, this time through the command table,
    // has a selection to work on again. The last check is on the selection count alone.
    ASSERT_EQ(editor->Undo(), 0);
    ASSERT_EQ(editor->ExecuteCommand(EditorDelete), 0);
    TRFormAttrGet(engine, engineForm, 21, &count);
    EXPECT_EQ(count, 0);

    // The grid operations write the form's grid; a negative step is refused by the form.
    ASSERT_EQ(editor->SetGridSize(8, 9), 0);
    ASSERT_EQ(editor->SetSnapToGrid(1), 0);
    ASSERT_EQ(editor->SetShowGrid(1), 0);
    EXPECT_EQ(Grid(5), 8);
    EXPECT_EQ(Grid(6), 9);
    EXPECT_EQ(Grid(7), 1);
    EXPECT_EQ(Grid(8), 1);
    // The deletes left nothing selected, so the first object is moved off the grid and selected
    // again. With a left edge of 20, for example, the offset gives 23, which is no multiple of 8,
    // and snapping has to change it.
    RECT off = Rect(first);
    OffsetRect(&off, 3, 2);
    IOBJSetPosition(first, &off);
    IOBJSetSelected(first, TRUE);
    ASSERT_EQ(editor->SnapSelectionToGrid(), 0);
    EXPECT_EQ(Rect(first).left % 8, 0);
    EXPECT_EQ(Rect(first).top % 9, 0);
}

TEST_F(FormEditorTest, SinksOfTheEditorSeeTheFormsEventsWithTheEditorAsTheClosingComponent) {
    FormEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Form* form = nullptr;
    ASSERT_EQ(editor->GetForm(&form), 0);
    Hold(form);
    // One sink listens through the editor and the other on the form itself. The same closing event
    // must name the editor to the first and the form to the second, so an editor that left itself
    // in the form's parameter list would be noticed.
    RecordingSink throughEditor, direct;
    ASSERT_EQ(editor->Connect(EventComponentClosing, &throughEditor, EventComponentClosing), 0);
    ASSERT_EQ(editor->Connect(EventDesignActivated, &throughEditor, EventDesignActivated), 0);
    ASSERT_EQ(form->Connect(EventComponentClosing, &direct, EventComponentClosing), 0);

    form->DesignActivate(0);   // an event without parameters reaches the sink as {editor}
    ASSERT_EQ(throughEditor.Count(EventDesignActivated), 1);
    ASSERT_EQ(throughEditor.calls.back().params.size(), 1u);
    EXPECT_EQ(throughEditor.calls.back().params[0], static_cast<void*>(editor));

    ASSERT_EQ(form->Close(), 0);
    ASSERT_EQ(throughEditor.Count(EventComponentClosing), 1);
    EXPECT_EQ(throughEditor.calls.back().params.at(0), static_cast<void*>(editor));
    ASSERT_EQ(direct.Count(EventComponentClosing), 1);
    EXPECT_EQ(direct.calls.back().params.at(0), static_cast<void*>(form)) << "the form's own list holds the form again";
    // The sinks are local variables, so every connection is undone before they go out of scope; a
    // later event would otherwise be sent to a destroyed object.
    form->Disconnect(EventComponentClosing, &direct, EventComponentClosing);
    editor->Disconnect(EventComponentClosing, &throughEditor, EventComponentClosing);
    editor->Disconnect(EventDesignActivated, &throughEditor, EventDesignActivated);
}

TEST_F(FormEditorTest, TheFormManagerAnnouncesTheEditorsItMakesAndRunsAnEditorsForm) {
    FormEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Form* form = nullptr;
    ASSERT_EQ(editor->GetForm(&form), 0);
    Hold(form);
    KvObject* shared = nullptr;
    // The shared manager is asked for only after an editor was opened with HostWorkbench. A form
    // activated for HostViewer shares none, as the FormManager tests show.
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &shared), 0);
    auto* manager = Hold(static_cast<FormManager*>(shared));

    // The announced editor lives only as long as a sink holds it.
    struct KeepingSink : RecordingSink {
        KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override {
            // Only the announcement of a new editor has three parameters: the editor and the two
            // numbers given to CreateFormEditor. The same event with the editor alone must not be
            // taken for it. The reference has to be added during this call, before the manager
            // lets go of the editor.
            if (member == EventDesignActivated && params && params->GetCount() == 3) {
                kept = static_cast<FormEditor*>(params->GetAt(0));
                kept->AddRef();
            }
            return RecordingSink::Invoke(member, kind, params, result);
        }
        FormEditor* kept = nullptr;
    } sink;
    ASSERT_EQ(manager->Connect(EventDesignActivated, &sink, EventDesignActivated), 0);
    ASSERT_EQ(manager->CreateFormEditor(form, 11, 22), 0);
    // Disconnected before the asserts that follow, because a failing one leaves the test while the
    // manager would still point to the local sink.
    manager->Disconnect(EventDesignActivated, &sink, EventDesignActivated);
    ASSERT_NE(sink.kept, nullptr);
    // Passes on the reference that was added in Invoke.
    Hold(sink.kept);
    ASSERT_EQ(sink.calls.back().params.size(), 3u);
    EXPECT_EQ(sink.calls.back().params[1], reinterpret_cast<void*>(11));
    EXPECT_EQ(sink.calls.back().params[2], reinterpret_cast<void*>(22));
    Form* edited = nullptr;
    ASSERT_EQ(sink.kept->GetForm(&edited), 0);
    // Only the address is compared afterwards, and form is held separately, so this reference can
    // go at once.
    edited->Release();
    EXPECT_EQ(edited, form);

    EXPECT_EQ(manager->RunEditorForm(nullptr), -1);
    ASSERT_EQ(editor->ExecuteCommand(EditorRunForm), 0);
    int32_t kind = 0;
    manager->GetRunKind(&kind);
    EXPECT_EQ(kind, int32_t(RunStateRunning));
    LPARAM mode = 0;
    // Attribute 3 is the form's mode: 3 while it runs, and 2 after the end of a run in the
    // FormManager tests.
    TRFormAttrGet(engine, engineForm, 3, &mode);
    EXPECT_EQ(mode, 3) << "the editor's form runs";
    ASSERT_EQ(manager->EndRun(), 0);
}

namespace {

// The user's whole visit to one dialog, played once (the dialog's own end closes it).
DialogWatcher::Action Visit(std::function<void(HWND dialog)> script) {
    // The flag is shared because a std::function may be copied, and all copies of the action must
    // agree on whether the script was played. It is set before the script starts, so a call that
    // arrives during the script returns at once.
    auto played = std::make_shared<bool>(false);
    return [script, played](HWND dialog, const SeenDialog&) {
        if (*played) return;
        *played = true;
        script(dialog);
    };
}

// Sends the scroll message that an arrow click would cause, with the control's window as LPARAM.
// The time limit keeps a dialog that does not answer from blocking the test for good.
void Spin(HWND dialog, int bar, WPARAM code) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(dialog, WM_VSCROLL, code, LPARAM(GetDlgItem(dialog, bar)), SMTO_BLOCK, kSendLimit, &ignored);
}

// The message box a dialog shows over itself, once it is there.
HWND BoxOver(HWND dialog) {
    HWND box = nullptr;
    WaitUntil([&] {
        // Dialogs and message boxes share the window class #32770, so the class alone cannot tell
        // them apart. The owner does: the box is the visible one owned by this dialog. The result
        // is null if none appears before the wait ends.
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
            if (GetWindow(w, GW_OWNER) == dialog && IsWindowVisible(w)) return (box = w) != nullptr;
        return false;
    });
    return box;
}

}  // namespace

// The grid dialog changes the form's grid as the user works: check boxes and arrows at
// once (Cancel keeps them), typed spacings on OK; a negative spacing is refused with a
// message and the form keeps its grid.
TEST_F(FormEditorTest, TheGridSettingsDialogChangesTheGridAsTheUserWorks) {
    FormEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // The editor was opened without a parent window, so the command has no owner for the dialog
    // and refuses. The cases below call GridSettings directly instead.
    EXPECT_EQ(editor->ExecuteCommand(EditorGridSettings), -1) << "no workbench window to own it";
    struct Case {
        const char* what;
        // startX is the horizontal spacing before the dialog opens; x and snap are what the form
        // must hold after it closes. The vertical spacing is 12 throughout.
        int16_t startX;
        std::function<void(HWND)> script;
        LPARAM x, snap;
    };
    // The scripts capture both strings by reference, so they are declared before the table and
    // live longer than it.
    std::string shown, refusal;
    const std::vector<Case> cases = {
        {"arrows stop at 50 and 5; page codes do nothing", 50, [&](HWND d) {
             // The spacing is already at the arrows' upper limit of 50, so one more step up leaves
             // 50. The text is read before the page and thumb codes, whose lack of effect shows in
             // the form's spacing at the end.
             Spin(d, 1080, SB_LINEUP);
             shown = EditText(GetDlgItem(d, 103));
             Spin(d, 1080, SB_PAGEUP);
             Spin(d, 1080, SB_THUMBTRACK);
             Press(GetDlgItem(d, IDCANCEL));
         }, 50, 0},
        {"4 typed and the up arrow: 5, kept by Cancel", 12, [&](HWND d) {
             TypeInto(GetDlgItem(d, 103), "4");
             // The arrow starts from the typed 4 and not from the form's 12, and the resulting 5
             // goes to the form at once. Cancel therefore leaves 5.
             Spin(d, 1080, SB_LINEUP);
             shown = EditText(GetDlgItem(d, 103));
             Press(GetDlgItem(d, IDCANCEL));
         }, 5, 0},
        {"Snap changes at once and Cancel keeps it", 12, [&](HWND d) {
             Press(GetDlgItem(d, 101));
             // Lets the click on the check box be handled before the spacing field is read.
             FlushPosted(d);
             shown = EditText(GetDlgItem(d, 103));
             Press(GetDlgItem(d, IDCANCEL));
         }, 12, 1},
        {"120 typed and OK", 12, [&](HWND d) {
             // The arrows' limit of 50 does not hold for typed text, so 120 is taken as it is.
             TypeInto(GetDlgItem(d, 103), "120");
             Press(GetDlgItem(d, IDOK));
         }, 120, 0},
        {"1234 typed: three characters are read", 12, [&](HWND d) {
             TypeInto(GetDlgItem(d, 103), "1234");
             Press(GetDlgItem(d, IDOK));
         }, 123, 0},
        {"no number: spacing 0, the grid off", 12, [&](HWND d) {
             TypeInto(GetDlgItem(d, 103), "ab");
             Press(GetDlgItem(d, IDOK));
         }, 0, 0},
        {"a negative spacing is refused and the form keeps its grid", 12, [&](HWND d) {
             TypeInto(GetDlgItem(d, 103), "-5");
             Press(GetDlgItem(d, 101));
             Press(GetDlgItem(d, 101));   // snap on and off again: the form as it was
             Press(GetDlgItem(d, IDOK));
             HWND box = BoxOver(d);
             refusal = box ? NarrowText(GetDlgItem(box, 0xFFFF)) : "";
             // The box is answered with a posted message and must be gone before the dialog is
             // looked at. If no box came up, the wait ends at once, refusal stays empty and the
             // check after the loop fails.
             if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
             WaitUntil([&] { return !box || !IsWindow(box); });
             shown = IsWindowVisible(d) ? "still open" : "closed";
             Press(GetDlgItem(d, IDCANCEL));
         }, 12, 0},
    };
    for (const Case& c : cases) {
        // All cases use the same form, and Cancel does not take changes back, so the grid is set
        // again before each one.
        ASSERT_EQ(editor->SetGridSize(c.startX, 12), 0);
        ASSERT_EQ(editor->SetSnapToGrid(0), 0);
        shown.clear();
        {
            // The watcher must exist before GridSettings is called, because the script has to play
            // while that call is still showing the dialog.
            DialogWatcher watcher({Visit(c.script)});
            EXPECT_EQ(editor->GridSettings(0), 0) << c.what;
            ASSERT_EQ(watcher.Seen().size(), 1u) << c.what;
            EXPECT_EQ(watcher.Seen()[0].caption, "Grid Settings");
        }
        EXPECT_EQ(Grid(5), c.x) << c.what;
        EXPECT_EQ(Grid(6), 12) << c.what;
        EXPECT_EQ(Grid(7), c.snap) << c.what;
        if (c.startX == 50) EXPECT_EQ(shown, "50");
        if (c.x == 5) EXPECT_EQ(shown, "5");
        if (c.snap) EXPECT_EQ(shown, "12") << "the dialog shows the form's spacing";
    }
    // shown is cleared only at the start of a case, so here it still holds the text of the last
    // one. The case with the negative spacing must therefore stay at the end of the table.
    EXPECT_EQ(shown, "still open");
    EXPECT_EQ(refusal, "The grid spacing must be 0 or more (0 switches the grid off).");
}
