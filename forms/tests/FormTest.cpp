// Forms: creation, handles, enumeration, controls on forms and in containers, deletion.
#include "BoxAnswerer.h"
#include "EngineFixture.h"

// Drives forms through the engine's exported calls and checks each result in several places at
// once: the return code, the form's record, the window tree and the messages the recording host
// collected. A form handle leads to a record, the record to a container window with a surface
// inside it, and the form object stands at the root of the tree of controls. Controls refer to
// that tree through parent, container and containerId, so adding, moving and deleting have to keep
// those fields, the counts and the real windows in step. Tests that add controls call LoadControls
// first, and the tests delete the forms they made.
TEST_F(EngineTest, FormHandlesStartAtOneAndAreReused) {
    UINT first = NewForm(), second = NewForm();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    TRForm* record = Record(first);
    EXPECT_EQ(record->signature, 0x1234u);
    EXPECT_EQ(record->mode, 1u);
    EXPECT_EQ(record->pointerMode, 2u);
    EXPECT_STREQ(record->name, "BLANK");
    // Folds two small numbers into one check: a width of 12 and a height of 18 give 12 * 100 + 18
    // = 1218.
    EXPECT_EQ(record->gridWidth * 100 + record->gridHeight, 1218);
    HCTL formObject = TRGetFormControl(instance, first);
    ASSERT_NE(formObject, nullptr);
    // The form object's window is the inner surface, not the outer container, so client
    // coordinates of the form are those of the surface.
    EXPECT_EQ(formObject->window, record->surface);
    EXPECT_EQ(formObject->backColor, 0x8000000Fu);
    EXPECT_NE(record->menuBar, nullptr);
    EXPECT_EQ(TRControlGetForm(formObject), first);
    char name[16];
    GetClassNameA(record->container, name, sizeof name);
    EXPECT_STREQ(name, "TRContainer");
    GetClassNameA(record->surface, name, sizeof name);
    EXPECT_STREQ(name, "GuiWindow");
    EXPECT_EQ(GetParent(record->surface), record->container);

    EXPECT_EQ(TRDeleteForm(instance, first), 0);
    EXPECT_EQ(host.Count(30), 1);  // closing
    EXPECT_EQ(TRGetFirstForm(instance), second);
    // Handle 1 was freed above while 2 is still in use; the lowest free handle is given out before
    // a new one.
    EXPECT_EQ(NewForm(), 1u);
    EXPECT_EQ(TRCreateForm(30, &first, "", 0, nullptr, 0), TRE_BADINSTANCE);
    EXPECT_EQ(TRMoveForm(instance, 77, 0, 0, 1, 1), TRE_BADFORM);
    // Names the handle by its number, so it does not depend on what the refused TRCreateForm left
    // in first.
    TRDeleteForm(instance, 1);
    TRDeleteForm(instance, second);
}

// Makes more forms than one table size holds, punches holes in the sequence and walks it, to show
// that growth keeps the handles and that the walk steps over the holes.
TEST_F(EngineTest, TheFormTableGrowsAndEnumerationVisitsOnlyForms) {
    std::vector<UINT> forms;
    for (int i = 0; i < 130; ++i) forms.push_back(NewForm(WS_POPUP));
    EXPECT_EQ(forms.back(), 130u);
    EXPECT_EQ(TRSystemFromHandle(instance)->formCapacity, 256);
    // 127 and 128 are neighbours, so the walk has to pass two empty entries in a row; 130 forms
    // less these three leave the 127 expected below.
    for (UINT form : {UINT(5), UINT(127), UINT(128)}) TRDeleteForm(instance, form);
    int visited = 0;
    // Handle 0 ends the walk. It can serve as the end mark because form handles start at 1.
    for (UINT form = TRGetFirstForm(instance); form; form = TRGetNextForm(instance, form)) {
        ASSERT_NE(Record(form), nullptr);
        ++visited;
    }
    EXPECT_EQ(visited, 127);
    // 255 was never given out, but it lies within the grown capacity of 256; the search from there
    // must stop at the table's end.
    EXPECT_EQ(TRGetNextForm(instance, 255), 0u);
    EXPECT_EQ(TRGetNextForm(instance, 130), 0u);
    // The list still holds the three handles deleted above; deleting them a second time must do no
    // harm to the forms that remain.
    for (UINT form : forms) TRDeleteForm(instance, form);
    EXPECT_EQ(TRGetFirstForm(instance), 0u);
}

// TRMoveForm takes the outer rectangle of the frame, and the surface then fills what borders and
// caption leave. The sizes are compared with the container's client area and not with 300 by 200,
// as the width of borders depends on the system's settings.
TEST_F(EngineTest, MovingAFormPlacesItsFrameAndSizesTheSurface) {
    UINT form = NewForm();
    EXPECT_EQ(TRMoveForm(instance, form, 10, 20, 300, 200), 0);
    HCTL formObject = TRGetFormControl(instance, form);
    RECT position;
    IOBJGetPosition(formObject, &position);
    RECT client;
    GetClientRect(Record(form)->container, &client);
    RECT surface;
    GetClientRect(Record(form)->surface, &surface);
    EXPECT_EQ(position.left, 10);
    EXPECT_EQ(surface.right, client.right);
    EXPECT_EQ(formObject->width, client.right);  // the surface's size is the form's size
    EXPECT_EQ(formObject->height, client.bottom);
    TRDeleteForm(instance, form);
}

// FormWidth and FormHeight read the surface's size; setting them gives the surface that
// size, whatever borders and caption the frame has, so a value read and set again changes
// nothing.
TEST_F(EngineTest, FormSizeReadAndWrittenAgreeOnFramesWithAndWithoutBorders) {
    // The first style has borders and a caption, the second asks for neither. Mixing up frame size
    // and surface size would show only with the first.
    for (DWORD style : {DWORD(WS_OVERLAPPEDWINDOW), DWORD(WS_POPUP)}) {
        UINT form = NewForm(style);
        TRMoveForm(instance, form, 0, 0, 400, 300);
        HCTL formObject = TRGetFormControl(instance, form);
        for (UINT property : {31u, 32u}) {
            // 250 differs from both starting sizes, 400 and 300, so a call that changed nothing
            // would be noticed.
            ASSERT_EQ(TRSetControlProperty(formObject, property, 250), 0);
            LPARAM read = 0;
            ASSERT_EQ(TRGetControlProperty(formObject, property, &read), 0);
            EXPECT_EQ(read, 250) << style << " " << property;
            // Writes back exactly what was read. If the value were taken as the frame's size here,
            // the surface would lose the width of the borders on each round.
            ASSERT_EQ(TRSetControlProperty(formObject, property, read), 0);
            LPARAM again = 0;
            TRGetControlProperty(formObject, property, &again);
            EXPECT_EQ(again, read) << "applying the value read shrinks the form: " << style << " " << property;
        }
        TRDeleteForm(instance, form);
    }
}

TEST_F(EngineTest, NewObjectsGetTheirClassDefaults) {
    LoadControls();
    UINT form = NewForm();
    HCTL formObject = TRGetFormControl(instance, form);
    HCTL button = Add(form, "KVTestButton");
    // OBJ_REPAINT is masked out so that the result does not depend on whether a repaint is still
    // pending.
    EXPECT_EQ(button->flags & ~OBJ_REPAINT, UINT(OBJ_ENABLED | OBJ_VISIBLE | OBJ_TABSTOP));
    EXPECT_EQ(button->borderStyle, 1);
    EXPECT_TRUE(GetWindowLongA(button->window, GWL_STYLE) & WS_BORDER);
    EXPECT_EQ(button->backColor, 0x80000005u);
    EXPECT_EQ(button->foreColor, 0x80000008u);
    EXPECT_STREQ(IOBJGetFontName(button), "MS Sans Serif");
    EXPECT_EQ(IOBJGetFontSize(button), 8u);
    EXPECT_NE(IOBJGetFontHandle(button), nullptr);
    EXPECT_EQ(button->dragMode, 0);
    // For a control placed straight on the form, parent is the form object while container stays
    // null; containerId still gives the form object's id. Code that walks upwards must not take
    // the null container for a missing parent.
    EXPECT_EQ(button->parent, formObject);
    EXPECT_EQ(button->container, nullptr);
    EXPECT_EQ(button->zPosition, 1);
    EXPECT_EQ(button->containerId, formObject->objectId);
    EXPECT_GT(button->objectId, formObject->objectId);
    EXPECT_STREQ(IOBJGetName(button), "button1");
    // IsWindowVisible is true only if all the parent windows are visible too, so the check counts
    // only when the form's container is shown.
    EXPECT_TRUE(IsWindowVisible(button->window) || !IsWindowVisible(Record(form)->container));
    EXPECT_EQ(IDSGNLookup(nullptr, button->window), button);
    EXPECT_EQ(host.Last(29)->p1, reinterpret_cast<LPARAM>(button));  // the current object

    HCTL second = Add(form, "KVTestButton");
    EXPECT_EQ(second->zPosition, 2);
    EXPECT_EQ(formObject->childCount, 2);
    EXPECT_EQ(second->tabIndex, button->tabIndex + 1);

    HMODULE controls = GetModuleHandleA("TESTCTL.KVX");
    // Empties the control module's message log, so that what is read below comes from the timer
    // and not from the two buttons.
    reinterpret_cast<void (*)()>(GetProcAddress(controls, "TestControlsClearMessages"))();
    HCTL timer = Add(form, "KVTestTimer");
    // Unlike the button, the timer lacks OBJ_VISIBLE.
    EXPECT_EQ(timer->flags & ~OBJ_REPAINT, UINT(OBJ_ENABLED | OBJ_TABSTOP));
    // Asks for 200 by 100, yet the window stays 28 by 28: the size of this class is fixed,
    // whatever is requested.
    Place(timer, 5, 6, 200, 100);
    RECT window;
    GetWindowRect(timer->window, &window);
    EXPECT_EQ(window.right - window.left, 28);
    EXPECT_EQ(window.bottom - window.top, 28);
    // The timer's class asks for the initialise (0x1002) and created (0x1000) notices.
    UINT seen[64];
    // The count may exceed the buffer, so the loop below stops at 64 entries at the latest.
    int count = reinterpret_cast<int (*)(UINT*, int)>(GetProcAddress(controls, "TestControlsMessages"))(seen, 64);
    std::vector<UINT> notices;
    for (int i = 0; i < std::min(count, 64); ++i)
        if (seen[i] == 0x1002 || seen[i] == 0x1000) notices.push_back(seen[i]);
    // The order matters as well as the presence: initialise has to arrive before created.
    EXPECT_EQ(notices, (std::vector<UINT>{0x1002, 0x1000}));

    // An unknown class gives -1 and an unknown form TRE_BADFORM. The failed call also sets the
    // output to null, so button no longer points to the first control after this line.
    EXPECT_EQ(TRFormAddControl(instance, form, "NoSuchClass", nullptr, &button), -1);
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(TRFormAddControl(instance, 99, "KVTestButton", nullptr, &button), TRE_BADFORM);
    TRDeleteForm(instance, form);
}

// Nests label in inner in frame, so that each coordinate is relative to the next container
// outwards, then checks mapping, hit testing, moves and changes of parent against that nesting.
TEST_F(EngineTest, ContainersHoldTheirChildrenWindowsAndCoordinates) {
    LoadControls();
    UINT form = NewForm(WS_POPUP);
    TRMoveForm(instance, form, 0, 0, 400, 300);
    HCTL frame = Add(form, "KVTestFrame");
    Place(frame, 50, 40, 200, 150);
    HCTL inner = Add(form, "KVTestFrame", frame);
    Place(inner, 10, 10, 100, 100);
    HCTL label = Add(form, "TestLabel", inner);
    Place(label, 5, 7, 30, 20);
    EXPECT_EQ(inner->container, frame);
    EXPECT_EQ(inner->parent, frame);
    EXPECT_EQ(label->containerId, inner->objectId);
    EXPECT_EQ(GetParent(label->window), inner->window);
    EXPECT_EQ(IOBJIsChild(label), 1);
    EXPECT_EQ(IOBJGetParentWindowHandle(label), inner->window);
    // Without this style the container's own painting would run over its children's windows.
    EXPECT_TRUE(GetWindowLongA(frame->window, GWL_STYLE) & WS_CLIPCHILDREN);
    RECT mapped;
    IOBJMapObjectToForm(label, &mapped);
    // The offsets of the nesting add up: 50 + 10 + 5 = 65 across and 40 + 10 + 7 = 57 down.
    EXPECT_EQ(mapped.left, 65);
    EXPECT_EQ(mapped.top, 57);
    RECT back;
    IOBJMapFormToObject(label, &back, &mapped);
    EXPECT_EQ(back.left, 5);
    // The label is 30 wide, so on the form it covers 65 to 94; 65 is its first column and 95 the
    // first one outside.
    EXPECT_EQ(IOBJPtInObject(label, POINT{65, 57}), 1);
    EXPECT_EQ(IOBJPtInObject(label, POINT{95, 57}), 0);  // right edge excluded
    EXPECT_EQ(IOBJFindOwnerFromWindow(label->window), Record(form));

    // Hit testing finds the deepest object under a point of the surface.
    int handle = -1;
    EXPECT_EQ(IOBJFindObject(Record(form), POINT{70, 60}, &handle), label);
    // handle started at -1, so the 0 shows that the search wrote it.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(IOBJFindObject(Record(form), POINT{150, 150}, &handle), inner);
    // On the form the frame reaches to 250 across and 190 down, while inner ends at 160 across, so
    // this point belongs to the frame alone.
    EXPECT_EQ(IOBJFindObject(Record(form), POINT{240, 180}, &handle), frame);
    EXPECT_EQ(IOBJFindObject(Record(form), POINT{380, 280}, &handle), nullptr);

    // A moved control keeps its stored rectangle equal to its window's place.
    MoveWindow(label->window, 20, 30, 40, 25, TRUE);
    RECT stored;
    IOBJGetPosition(label, &stored);
    EXPECT_EQ(stored.left * 1000 + stored.top, 20030);
    EXPECT_EQ(stored.right - stored.left, 40);
    // Grows the label from 40 by 25 to the minimum of its class, 100 by 80.
    IOBJSetMinSize(label);
    IOBJGetPosition(label, &stored);
    EXPECT_EQ(stored.right - stored.left, 100);
    EXPECT_EQ(stored.bottom - stored.top, 80);

    // Changing the parent re-parents the window and the counts; non-containers refuse.
    EXPECT_EQ(IOBJChangeParent(label, TRGetFormControl(instance, form)), 0);
    EXPECT_EQ(label->container, nullptr);
    EXPECT_EQ(GetParent(label->window), Record(form)->surface);
    EXPECT_EQ(inner->childCount, 0);
    HCTL button = Add(form, "KVTestButton");
    // A refused change also returns 0, so the caller can tell only by looking at parent
    // afterwards.
    EXPECT_EQ(IOBJChangeParent(label, button), 0);
    EXPECT_EQ(label->parent, TRGetFormControl(instance, form));
    // Putting frame inside inner, which is inside frame, would close the parent chain into a ring
    // that no walk upwards could leave.
    EXPECT_EQ(IOBJChangeParent(frame, inner), 0);  // not inside its own child
    EXPECT_EQ(frame->parent, TRGetFormControl(instance, form));
    TRDeleteForm(instance, form);
}

// Five objects exist before the deletion: the form object, the frame, its label, its button and
// the later button. Deleting the frame takes three of them and renumbers the one left.
TEST_F(EngineTest, DeletingAContainerTakesItsChildrenAndClosesTheGaps) {
    LoadControls();
    UINT form = NewForm();
    HCTL frame = Add(form, "KVTestFrame");
    HCTL child = Add(form, "TestLabel", frame);
    Add(form, "KVTestButton", child == nullptr ? nullptr : frame);
    HCTL after = Add(form, "KVTestButton");
    // Kept before the deletion, because child is gone together with the frame and must not be read
    // afterwards.
    HWND childWindow = child->window;
    EXPECT_EQ(Record(form)->objectCount, 5);
    EXPECT_EQ(TRFormDeleteControl(frame), 0);
    EXPECT_EQ(Record(form)->objectCount, 2);
    EXPECT_FALSE(IsWindow(childWindow));
    EXPECT_EQ(Record(form)->objects[1], after);
    // Tab positions count from 0, z positions from 1; both close up once the frame's objects are
    // gone.
    EXPECT_EQ(after->tabIndex, 0);
    EXPECT_EQ(after->zPosition, 1);
    EXPECT_EQ(TRGetFormControl(instance, form)->childCount, 1);
    TRDeleteForm(instance, form);
}

namespace {
// A COM object that only counts its references. The count starts at 0 and not at 1, so a test has
// to AddRef for each reference it hands out, and 0 at the end means that all were given back.
struct CountedUnknown : IUnknown {
    LONG references = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    // Does not delete the object at 0, so the count can still be read after the last release. The
    // count is signed: one release too many shows as -1.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
};
}  // namespace

// Attributes are reached by number, and the id decides what the LPARAM carries: a plain number, a
// string pointer or an interface pointer.
TEST_F(EngineTest, FormAttributesSetAndReadTheirIds) {
    UINT form = NewForm(WS_POPUP);
    HCTL formObject = TRGetFormControl(instance, form);
    LPARAM value = 0;
    EXPECT_EQ(TRFormAttrSet(instance, form, 5, 12), 0);
    EXPECT_EQ(TRFormAttrGet(instance, form, 5, &value), 0);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(TRFormAttrSet(instance, form, 1, 2), TRE_BADVALUE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 19, 15), TRE_WRONGMODE);  // nothing is stopped
    EXPECT_EQ(TRFormAttrSet(instance, form, 13, 99), TRE_BADVALUE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 48, 1), 0);
    TRFormAttrGet(instance, form, 48, &value);
    EXPECT_EQ(value, 1);
    TRFormAttrGet(instance, form, 47, &value);
    EXPECT_EQ(value, 0);
    // For id 42 the value is a pointer to a class name. A known name arms that class, an unknown
    // one is refused, and 0 is accepted as well.
    EXPECT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("trmenubar")), 0);
    TRFormAttrGet(instance, form, 3, &value);
    EXPECT_EQ(value, 2);  // design while a new object is armed
    EXPECT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("NoSuchClass")), TRE_BADVALUE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 42, 0), 0);
    // Attribute 34 builds a window style from these fields: border style 2 gives WS_THICKFRAME,
    // the two set to 1 give the minimise box and the caption, and the zeros leave out the maximise
    // box and the system menu. The form's own WS_POPUP does not appear in it.
    formObject->borderStyle = 2;
    formObject->minButton = 1;
    formObject->hasCaption = 1;
    formObject->maxButton = formObject->sysMenu = 0;
    TRFormAttrGet(instance, form, 34, &value);
    EXPECT_EQ(value, LPARAM(WS_CLIPSIBLINGS | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CAPTION));
    EXPECT_EQ(TRFormAttrGet(instance, form, 999, &value), TRE_BADATTRIBUTE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 999, 0), TRE_BADATTRIBUTE);
    // Starts as a non-null value, so that the null below proves the failing call clears it.
    HWND toolWindow = HWND(1);
    EXPECT_EQ(TRGetHWND(instance, 7, &toolWindow), 0xFFFF);  // no tool window has that id
    EXPECT_EQ(toolWindow, nullptr);

    // Edit commands: delete works on the selection; commands with nothing to act on are disabled.
    LoadControls();
    HCTL selected = Add(form, "KVTestButton");
    int objects = Record(form)->objectCount;
    // Id 26 uses the value both ways: a command number goes in, and the same number comes back if
    // the command is enabled, or 0 if not.
    value = 31;
    TRFormAttrGet(instance, form, 26, &value);
    EXPECT_EQ(value, 0);
    // 0x20020 is 2 in the high word and 0x20, that is 32, in the low word. A disabled command
    // clears only the low word, which leaves 0x20000.
    value = 0x20020;  // delete, with a window kind in the high word
    TRFormAttrGet(instance, form, 26, &value);
    EXPECT_EQ(value, 0x20000);  // nothing selected: disabled
    IOBJSetSelected(selected, TRUE);
    value = 32;
    TRFormAttrGet(instance, form, 26, &value);
    EXPECT_EQ(value, 32);
    // Setting id 26 carries the command out. The selected control is deleted here, so selected
    // must not be used after this line.
    EXPECT_EQ(TRFormAttrSet(instance, form, 26, 32), 0);
    EXPECT_EQ(Record(form)->objectCount, objects - 1);
    EXPECT_EQ(TRFormAttrSet(instance, form, 26, 26), 0);  // copy with nothing selected does nothing

    // The host interface is asked for once per form; a replaced kept storage is released,
    // and the form releases what it holds when it goes.
    static CountedUnknown hostInterface, firstStorage, secondStorage;
    // A lambda without captures can still reach hostInterface because that is static. p1 of
    // message 78 is the address where the engine wants the pointer stored.
    host.answer = [](const HostMessage& m) -> LPARAM {
        if (m.id != 78) return 0;
        // The reference is counted for the engine before the pointer is handed over; the form
        // gives it back when it is deleted.
        hostInterface.AddRef();
        *reinterpret_cast<IUnknown**>(m.p1) = &hostInterface;
        return 1;
    };
    TRFormAttrGet(instance, form, 53, &value);
    // The second read is answered from what the form kept, so the host sees one request. Neither
    // read adds a reference for the caller, or the count would not end at 0.
    TRFormAttrGet(instance, form, 53, &value);
    EXPECT_EQ(host.Count(78), 1);
    EXPECT_EQ(value, LPARAM(static_cast<IUnknown*>(&hostInterface)));
    // Setting id 51 takes over the caller's reference. The one added here is given back when the
    // storage is replaced; if the form counted another, 1 would remain.
    firstStorage.AddRef();
    secondStorage.AddRef();
    TRFormAttrSet(instance, form, 51, LPARAM(static_cast<IUnknown*>(&firstStorage)));
    TRFormAttrSet(instance, form, 51, LPARAM(static_cast<IUnknown*>(&secondStorage)));
    EXPECT_EQ(firstStorage.references, 0);
    TRDeleteForm(instance, form);
    EXPECT_EQ(secondStorage.references, 0);
    EXPECT_EQ(hostInterface.references, 0);
}

// The two form methods left from older hosts: FORMEvent fires nothing and only brings the
// surface up to date for a known object and event; FORMRun tells that running this way is
// gone.
TEST_F(EngineTest, TheOldFormMethodsRepaintOrSayTheyAreGone) {
    LoadControls();
    // Windows keeps an update area only for visible windows, so the form has to be shown for this
    // test.
    UINT form = ShownForm(200, 100, SW_SHOW);
    HCTL formObject = TRGetFormControl(instance, form);
    HCTL button = Add(form, "KVTestButton");
    IOBJSetName(button, "Button1");
    HWND surface = Record(form)->surface;
    RECT update;
    struct Case {
        const char *object, *event;
        bool repainted;
    } cases[] = {{"Button1", "Click", true}, {"Button1", "NoSuchEvent", false}, {"Nobody", "Click", false},
                 {nullptr, "Click", false},  {"Button1", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object ? c.object : "(none)") + "_" + (c.event ? c.event : "(none)"));
        // Makes the whole surface due for painting again before each case, so that an earlier
        // repaint cannot count for a later one.
        InvalidateRect(surface, nullptr, TRUE);
        EXPECT_EQ(FORMEvent(formObject, c.object, c.event), 0);
        // FORMEvent returns 0 in every case, so only the update area tells them apart. Passing
        // FALSE keeps the question itself from erasing the background.
        EXPECT_EQ(GetUpdateRect(surface, &update, FALSE) == FALSE, c.repainted);
    }
    EXPECT_EQ(host.Count(95), 0);  // no event went to a script
    {
        // Has to exist before FORMRun, as it picks up the text of the box shown during that call.
        BoxAnswerer answerer;
        EXPECT_EQ(FORMRun(formObject, "Old host"), 0);
        EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Run No longer implemented"});
    }
    TRDeleteForm(instance, form);
}
