// The designer's mouse on a design form, driven by window messages on the surface.
#include "DesignSurfaceFixture.h"
#include "UserGestures.h"

namespace {

RECT R(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

// The left button pressed or let go as the mouse does it, where the cursor is, at a given
// time (input read in one go under load carries one time).
void MouseButton(DWORD flag, DWORD time) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    input.mi.time = time;
    SendInput(1, &input, sizeof input);
}

}  // namespace

TEST_F(DesignSurface, ClickShiftClickAndBandSelectWithinOneWindowParent) {
    HCTL a = Placed("KVTestButton", 20, 20, 60, 30);
    HCTL b = Placed("KVTestButton", 120, 20, 60, 30);
    HCTL frame = Placed("KVTestFrame", 20, 120, 200, 120);
    HCTL inner = Placed("KVTestButton", 10, 10, 60, 30, frame);

    Click(30, 30);
    EXPECT_EQ(Selected(), std::vector<HCTL>({a}));
    EXPECT_EQ(Record(form)->anchor, a);
    const HostMessage* last = host.Last(9);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->p1, LPARAM(a));
    EXPECT_EQ(last->p2, 1);

    Click(130, 30, MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HCTL>({a, b}));
    EXPECT_EQ(Record(form)->anchor, a) << "the first selected object keeps the handles";
    // An object in another window parent is not added by Shift-click.
    Click(40, 140, MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HCTL>({a, b}));

    // A plain click on the bare surface deselects all; a band over a, b and the frame's
    // child selects the objects directly on the form only.
    Click(300, 280);
    EXPECT_TRUE(Selected().empty());
    Drag({10, 10}, {200, 140});
    EXPECT_EQ(Selected(), std::vector<HCTL>({a, b, frame}));
    EXPECT_FALSE(IOBJIsSelected(inner));
    // A Shift band toggles: over a (selected) it deselects.
    Drag({10, 60}, {70, 10}, MK_SHIFT);
    EXPECT_EQ(Selected(), std::vector<HCTL>({b, frame}));
}

TEST_F(DesignSurface, MovingAndSizingReportTheTrackingToTheHostInOrder) {
    HCTL a = Placed("KVTestButton", 40, 40, 80, 30);
    host.messages.clear();
    Drag({50, 50}, {80, 70});
    EXPECT_EQ(Rect(a), R(70, 60, 150, 90));
    EXPECT_EQ(Sequence({9, 44, 45, 46}), std::vector<UINT>({9, 44, 45, 46, 9}));
    const HostMessage* started = host.Last(44);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->p1, 2) << "kind: one object";
    EXPECT_EQ(Record(form)->modified, 1u);

    // The bottom-right handle sizes both edges; the right handle only the right edge, no
    // narrower than 12; the top-left handle cannot pass 12 by 8.
    Drag({150, 90}, {170, 100});
    EXPECT_EQ(Rect(a), R(70, 60, 170, 100));
    Drag({170, 80}, {10, 80});
    EXPECT_EQ(Rect(a), R(70, 60, 82, 100));
    Drag({68, 58}, {390, 290});
    EXPECT_EQ(Rect(a), R(70, 92, 82, 100));
}

TEST_F(DesignSurface, ArrowKeysAndGroupDragMoveTheWholeSelection) {
    HCTL a = Placed("KVTestButton", 20, 20, 60, 30);
    HCTL b = Placed("KVTestButton", 120, 20, 60, 30);
    Drag({10, 10}, {200, 60});
    ASSERT_EQ(Selected(), std::vector<HCTL>({a, b}));
    host.messages.clear();
    ASSERT_EQ(Record(form)->anchor, b) << "the band selects from the last object back";
    Drag({30, 30}, {50, 70});
    EXPECT_EQ(Rect(a), R(40, 60, 100, 90));
    EXPECT_EQ(Rect(b), R(140, 60, 200, 90));
    EXPECT_EQ(Record(form)->anchor, a) << "the clicked object takes the handles";
    EXPECT_EQ(host.Last(44)->p1, 3) << "kind: group";
    SendMessageA(surface, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Rect(a).left, 41);
    EXPECT_EQ(Rect(b).left, 141);
}

TEST_F(DesignSurface, SnappingPullsMovedObjectsToTheGrid) {
    HCTL a = Placed("KVTestButton", 40, 40, 80, 30);
    ASSERT_EQ(TRFormAttrSet(instance, form, 7, 1), 0);
    // Barely moved, an object off the grid keeps its edge instead of jumping.
    Drag({50, 50}, {51, 51});
    EXPECT_EQ(Rect(a).left, 40);
    EXPECT_EQ(Rect(a).top, 40);
    Drag({50, 50}, {75, 65});
    EXPECT_EQ(Rect(a).left, 60);
    EXPECT_EQ(Rect(a).top, 54);
}

TEST_F(DesignSurface, DrawingPlacesObjectsOfTheArmedClass) {
    HCTL frame = Placed("KVTestFrame", 200, 100, 180, 150);
    auto count = [&] { return Record(form)->objectCount; };
    int before = count();
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("KVTestButton")), 0);
    host.messages.clear();
    Drag({20, 30}, {120, 90});
    ASSERT_EQ(count(), before + 1);
    HCTL drawn = Record(form)->objects[count() - 1];
    EXPECT_STREQ(IOBJGetClassName(drawn), "KVTestButton");
    EXPECT_EQ(Rect(drawn), R(20, 30, 120, 90));
    EXPECT_EQ(Selected(), std::vector<HCTL>({drawn}));
    EXPECT_EQ(host.Last(44)->p1, 1) << "kind: new object";
    LPARAM armed = 0;
    TRFormAttrGet(instance, form, 42, &armed);
    EXPECT_STREQ(reinterpret_cast<const char*>(armed), "") << "placing one object disarms";

    // A click takes the control's preferred size; Shift keeps the class armed, and a click
    // into a container places the object inside it.
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("KVTestButton")), 0);
    Click(20, 150, MK_SHIFT);
    HCTL clicked = Record(form)->objects[count() - 1];
    LRESULT preferred = TRSendControlMsg(clicked, 0x1023, 0, 0);
    EXPECT_EQ(Rect(clicked), R(20, 150, 20 + LOWORD(preferred), 150 + HIWORD(preferred)));
    Click(230, 130);
    HCTL inside = Record(form)->objects[count() - 1];
    EXPECT_EQ(inside->container, frame);
    EXPECT_EQ(Rect(inside).left, 30);
    EXPECT_EQ(Rect(inside).top, 30);
    EXPECT_EQ(count(), before + 3);

    // Armed over a plain control: placing is cancelled and the press is a click.
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("KVTestButton")), 0);
    Click(30, 40);
    EXPECT_EQ(count(), before + 3);
    EXPECT_EQ(Selected(), std::vector<HCTL>({drawn}));
}

// While a class is armed the bare surface shows the placing cursor; once the control is
// placed, its handles show the sizing arrows of their sides and the surface the arrow.
TEST_F(DesignSurface, PlacingAControlGivesTheHandlesAndTheSurfaceTheirCursorsBack) {
    auto cursorOver = [&](HWND window, POINT at) {
        ClientToScreen(surface, &at);
        SetCursorPos(at.x, at.y);
        SetCursor(nullptr);
        SendMessageA(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR placing = LoadCursorA(GetModuleHandleA("KV.dll"), MAKEINTRESOURCEA(158));
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("KVTestButton")), 0);
    EXPECT_EQ(cursorOver(surface, {300, 250}), placing);
    Drag({20, 30}, {120, 90});
    ASSERT_EQ(Selected().size(), 1u);
    HWND* handles = Record(form)->handles;
    ASSERT_NE(handles, nullptr);
    const LPCSTR shapes[] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW,
                             IDC_SIZEWE,   IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZENS};
    for (int i = 0; i < 8; ++i) {
        RECT r;
        GetWindowRect(handles[i], &r);
        POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(surface, &centre);
        int position = GetDlgCtrlID(handles[i]);
        ASSERT_TRUE(position >= 1 && position <= 8);
        EXPECT_EQ(cursorOver(handles[i], centre), LoadCursorA(nullptr, shapes[position - 1])) << "handle " << position;
    }
    EXPECT_EQ(cursorOver(surface, {300, 250}), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(DesignSurface, ControlDragMovesIntoContainersWithTheRefusals) {
    HCTL outer = Placed("KVTestFrame", 150, 20, 220, 200);
    HCTL inner = Placed("KVTestFrame", 20, 20, 100, 100, outer);
    HCTL a = Placed("KVTestButton", 20, 20, 60, 30);
    auto answer58 = LPARAM(0);
    host.answer = [&](const HostMessage& m) -> LPARAM { return m.id == 58 ? answer58 : 0; };

    // Into the inner frame: the rectangle lands relative to it.
    Drag({30, 30}, {200, 80}, MK_CONTROL);
    EXPECT_EQ(a->container, inner);
    EXPECT_EQ(Rect(a), R(20, 30, 80, 60));
    const HostMessage* drop = host.Last(58);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->p1, LPARAM(inner));
    EXPECT_EQ(drop->p2, 1);

    struct Case {
        const char* what;
        POINT from, to;
        LPARAM hostAnswer;
    } refused[] = {
        {"onto the container it sits in", {200, 80}, {200, 130}, 0},
        {"a frame into its own child", {160, 200}, {230, 130}, 0},
        {"vetoed by the host", {200, 80}, {340, 200}, 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        answer58 = c.hostAnswer;
        int hit = 0;
        IObject* moved = IOBJFindObject(Record(form), c.from, &hit);
        ASSERT_NE(moved, nullptr);
        IObject* containerBefore = moved->container;
        RECT before = Rect(moved);
        Drag(c.from, c.to, MK_CONTROL);
        EXPECT_EQ(moved->container, containerBefore);
        EXPECT_EQ(Rect(moved), before);
    }
}

// The designer's own cursors: during a Ctrl-drag, one over a container that takes the
// control and another over one that refuses it; the placing cursors exist beside them.
TEST_F(DesignSurface, ADragShowsWhetherTheContainerUnderItTakesTheControl) {
    HMODULE engine = GetModuleHandleA("KV.dll");
    auto cursor = [&](int id) { return LoadCursorA(engine, MAKEINTRESOURCEA(id)); };
    for (int id : {144, 158, 159, 160, 173}) EXPECT_NE(cursor(id), nullptr) << id;
    EXPECT_NE(cursor(159), cursor(160));
    Placed("KVTestFrame", 150, 20, 220, 200);
    HCTL a = Placed("KVTestButton", 20, 20, 60, 30);
    IObject* containerBefore = a->container;
    Down(30, 30, MK_CONTROL);
    Move(200, 80, MK_CONTROL);
    EXPECT_EQ(GetCursor(), cursor(159)) << "the frame takes the button";
    Move(35, 30, MK_CONTROL);
    EXPECT_EQ(GetCursor(), cursor(160)) << "the button cannot go into itself";
    Up(35, 30);
    EXPECT_EQ(a->container, containerBefore);
}

// A double click with the mouse on a control opens its script (host message 83 asks). The
// second press comes while the first one's gesture holds the capture, so it reaches the
// surface as a plain press, and both carry one time; clicks sent as messages stay single.
TEST_F(DesignSurface, AMouseDoubleClickOnAControlOpensItsScriptWhateverTheTimeBetween) {
    HCTL a = Placed("KVTestButton", 40, 40, 80, 30);
    SetForegroundWindow(GetAncestor(surface, GA_ROOT));
    POINT centre = {80, 55};
    ClientToScreen(surface, &centre);
    SetCursorPos(centre.x, centre.y);
    Pump();
    host.messages.clear();
    const DWORD time = GetTickCount();
    MouseButton(MOUSEEVENTF_LEFTDOWN, time);
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == surface; }, 10000));
    for (DWORD flag : {DWORD(MOUSEEVENTF_LEFTUP), DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)})
        MouseButton(flag, time);
    ASSERT_TRUE(PumpUntil([&] { return !Sequence({83}).empty() && GetKeyState(VK_LBUTTON) >= 0; }, 10000));
    EXPECT_EQ(Selected(), std::vector<HCTL>({a}));

    host.messages.clear();
    Click(80, 55);
    Click(80, 55);
    Pump();
    EXPECT_TRUE(Sequence({83}).empty());
    TRAttrSet(instance, 100, 1);  // the script editor the double click opened
}
