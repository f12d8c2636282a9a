// Reload from a running form's own event: the form is replaced from its file only after
// the window procedures that fired the event have returned, so the clicked control is
// never freed under its own window procedure; a file that is no form file is refused
// with error 1002 and the form runs on unchanged.
#include <functional>
#include "EngineFixture.h"
#include "RecordingBridge.h"

extern "C" __declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);

namespace {

// The bridge of these tests: records every event and runs the test's own action for a
// Click, as an event procedure would.
struct ClickBridge {
    static std::function<void(TRForm*, IObject*)>& OnClick() {
        static std::function<void(TRForm*, IObject*)> action;
        return action;
    }
    static std::vector<int>& RaisedErrors() {
        static std::vector<int> errors;
        return errors;
    }
    static int Fire(TRForm* form, IObject* object, const char* name, const EVENTINFO* event, UINT index,
                    void** parameters, BOOL debuggable) {
        RecordingBridge::Fire(form, object, name, event, index, parameters, debuggable);
        if (std::string(event->name) == "Click" && OnClick()) OnClick()(form, object);
        return 0;
    }
    static void Raise(TRForm*, int errorId) { RaisedErrors().push_back(errorId); }
};

std::string TemporaryPath(const char* prefix) {
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, prefix, 0, path);
    return path;
}

class ReloadFromAnEvent : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        RecordingBridge::Events().clear();
        ClickBridge::OnClick() = nullptr;
        ClickBridge::RaisedErrors().clear();
        TRScriptBridge bridge = {&ClickBridge::Fire, &ClickBridge::Raise, nullptr};
        TRSetScriptBridge(&bridge);
        form = ShownForm(400, 300);
        file = TemporaryPath("rld");
    }
    void TearDown() override {
        ClickBridge::OnClick() = nullptr;
        TRSetScriptBridge(nullptr);
        TRDeleteForm(instance, form);
        DeleteFileA(file.c_str());
        EngineTest::TearDown();
    }
    HCTL Button(const char* caption, int left, int top) {
        HCTL object = Add(form, "KVTestButton");
        Place(object, left, top, 60, 24);
        IOBJSetText(object, caption);
        return object;
    }
    // The file the form reloads: its button reads "Reloaded" and a second button stands
    // beside it; the running form starts from one button reading "Go".
    HCTL FormAndItsFile() {
        HCTL button = Button("Reloaded", 100, 100);
        HCTL extra = Button("Extra", 200, 100);
        EXPECT_EQ(IDSGNSaveToFile(Record(form), file.c_str(), 0), 0);
        TRFormDeleteControl(extra);
        IOBJSetText(button, "Go");
        return button;
    }
    // The press and release reach the control's window with the pointer over it, where
    // the engine looks for it to decide that the release was a click.
    static void Click(HCTL object) {
        POINT inside = {10, 12};
        ClientToScreen(object->window, &inside);
        SetCursorPos(inside.x, inside.y);
        SendMessageA(object->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
        SendMessageA(object->window, WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        TRForm* record = Record(form);
        for (int i = 1; i < record->objectCount; ++i) captions.push_back(IOBJGetText(record->objects[i]));
        return captions;
    }
    bool Holds(HCTL object) {
        TRForm* record = Record(form);
        for (int i = 0; i < record->objectCount; ++i)
            if (record->objects[i] == object) return true;
        return false;
    }
    LPARAM Mode() {
        LPARAM mode = 0;
        TRFormAttrGet(instance, form, 3, &mode);
        return mode & 0xFFFF;
    }
    UINT form = 0;
    std::string file;
};

}  // namespace

TEST_F(ReloadFromAnEvent, AClickThatReloadsReplacesTheFormOnlyAfterItsWindowProcedureReturned) {
    // The run copy of a design form and a form run in place both give up the clicked
    // control to the reload.
    for (UINT runMode : {3u, 43u}) {
        SCOPED_TRACE(runMode);
        TRDeleteForm(instance, form);
        form = ShownForm(400, 300);
        FormAndItsFile();
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, runMode), 0);
        HCTL clicked = Record(form)->objects[1];
        HWND clickedWindow = clicked->window;
        ClickBridge::OnClick() = [&](TRForm* running, IObject*) {
            EXPECT_EQ(FORMReload(running->objects[0], file.c_str()), 0);
        };
        Click(clicked);

        // The click has returned: the control it fired from is still the form's.
        EXPECT_TRUE(Holds(clicked));
        EXPECT_TRUE(IsWindow(clickedWindow));
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Go"}));

        Pump();
        EXPECT_FALSE(IsWindow(clickedWindow));
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Reloaded", "Extra"}));
        EXPECT_EQ(Mode(), 3);
        EXPECT_TRUE(ClickBridge::RaisedErrors().empty());
        EXPECT_EQ(host.Count(19), 0);

        // The reloaded form runs: its own buttons fire their events.
        ClickBridge::OnClick() = nullptr;
        RecordingBridge::Events().clear();
        Click(Record(form)->objects[2]);
        EXPECT_EQ(RecordingBridge::Names().back(), "Click");
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    }
}

// An event procedure that pumps messages (as DoEvents does) lets another control's event
// ask for the reload; the reload still waits until the outer click has returned.
TEST_F(ReloadFromAnEvent, AReloadAskedForInsideANestedMessageLoopWaitsForTheOuterEvent) {
    FormAndItsFile();
    HCTL second = Button("Second", 10, 10);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    HCTL outer = Record(form)->objects[1];
    HWND outerWindow = outer->window;
    bool outerStillHeld = false, secondClicked = false;
    ClickBridge::OnClick() = [&](TRForm* running, IObject* object) {
        if (object == second) {
            secondClicked = true;
            EXPECT_EQ(FORMReload(running->objects[0], file.c_str()), 0);
            return;
        }
        POINT inside = {5, 5};
        ClientToScreen(second->window, &inside);
        SetCursorPos(inside.x, inside.y);
        PostMessageA(second->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(second->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Pump();
        Pump();
        outerStillHeld = Holds(outer) && IsWindow(outerWindow) && Holds(second);
    };
    Click(outer);
    EXPECT_TRUE(outerStillHeld);
    EXPECT_TRUE(secondClicked);
    EXPECT_TRUE(Holds(outer));

    Pump();
    EXPECT_FALSE(IsWindow(outerWindow));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Reloaded", "Extra"}));
    EXPECT_EQ(Mode(), 3);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
}

TEST_F(ReloadFromAnEvent, AFileThatIsNoFormFileRaises1002AndTheFormRunsOn) {
    HCTL button = Button("Go", 100, 100);
    HANDLE text = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(text, "Not a form, only some text.\r\n", 29, &written, nullptr);
    CloseHandle(text);
    const std::string missing = file + ".missing";
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    for (const std::string& name : {file, missing}) {
        SCOPED_TRACE(name);
        ClickBridge::RaisedErrors().clear();
        ClickBridge::OnClick() = [&](TRForm* running, IObject*) {
            EXPECT_EQ(FORMReload(running->objects[0], name.c_str()), 0);
        };
        Click(button);
        Pump();
        EXPECT_EQ(ClickBridge::RaisedErrors(), std::vector<int>{1002});
        EXPECT_TRUE(Holds(button));
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Go"}));
        EXPECT_EQ(Mode(), 43);
        EXPECT_EQ(Record(form)->reloadRequested, 0u);
    }
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
}
