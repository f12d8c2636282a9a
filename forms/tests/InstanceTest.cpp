// Engine instances: the instance table, attributes, flags and the host callback.
#include "BoxAnswerer.h"
#include "EngineFixture.h"
#include "Tally.h"

// Covers engine instances from creation to destruction: the limit on their number, flags and
// numbered attributes, messages to and from the host, and the style blocks of the tool windows.
// TRCreate yields a small handle that the later calls take, and a handle with no open instance is
// refused with an error code. Tests on the fixture use its ready instance and its recording host,
// whose answer function can be swapped to play a host that does or does not take over a request.
// The plain tests make and destroy instances of their own.
TEST(Instances, ThirtyOneAtOnceThenNoSlotAndEveryHeapReturns) {
    auto start = LiveTally();
    std::vector<UINT> handles;
    for (int i = 0; i < 31; ++i) {
        // Starts at a value no call here gives out, so the check below proves that TRCreate wrote
        // the handle.
        UINT handle = 99;
        ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_NOBUILTINCLASSES), 0);
        EXPECT_EQ(handle, UINT(i + 1));
        handles.push_back(handle);
    }
    UINT refused = 99;
    EXPECT_EQ(TRCreate(&refused, nullptr, EngineModuleHandle(), 0), TRE_MAXINSTANCES);
    // A refused creation writes 0 over the 99, and 0 is no valid instance, as the next line shows.
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(TRDestroy(0), TRE_BADINSTANCE);
    for (UINT handle : handles) EXPECT_EQ(TRDestroy(handle), 0);
    // The slot is empty after the first destruction, so a handle used twice is refused and not
    // freed again.
    EXPECT_EQ(TRDestroy(handles[0]), TRE_BADINSTANCE);
    EXPECT_EQ(LiveTally(), start) << MEMTally();
}

TEST_F(EngineTest, FlagsChangeOneBitInMaskOrder) {
    // The mask 0x16 names the bits 0x10, 0x04 and 0x02, and of these the value 0x06 leaves out
    // 0x10. The answer is the new set of flags, with 0x10 gone.
    EXPECT_EQ(TRObjectSetFlags(instance, 0x16, 0x06), kFlags & ~0x10u);
    // Changes add up: 0x10 from the call before and 0x04 from this one make 0x14.
    EXPECT_EQ(TRObjectSetFlags(instance, 0x04, 0x00), kFlags & ~0x14u);
    // Bit 0x01 cannot be changed this way; 0xFFFF reports that, and also an instance that is not
    // open.
    EXPECT_EQ(TRObjectSetFlags(instance, 0x01, 0x01), 0xFFFFu);
    EXPECT_EQ(TRObjectSetFlags(31, 0x02, 0x02), 0xFFFFu);
}

TEST(Instances, DeclareObjectsNeedsEvents) {
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_DECLAREOBJECTS | TRF_DESIGN), 0);
    // Sets a flag that is already on, just to read the flags back. TRF_DECLAREOBJECTS is missing
    // from them, because it was given without the flag for events.
    EXPECT_EQ(TRObjectSetFlags(handle, TRF_DESIGN, TRF_DESIGN), UINT(TRF_DESIGN));
    TRDestroy(handle);
}

TEST_F(EngineTest, AttributesAnswerTheirIdsAndRefuseOthers) {
    struct Case {
        UINT id;
        LPARAM value;
        int result;
    } cases[] = {
        {100, 5, TRE_BADVALUE}, {103, 7, TRE_BADVALUE}, {102, 0, TRE_WRONGMODE}, {104, 5, -1}, {106, 0, -1},
        {108, 0, 0},            {111, 1, 0},            {112, 99, 0},           {116, 0, 0},   {117, 0, 0},
        {101, 0, TRE_BADATTRIBUTE}, {118, 0, TRE_BADATTRIBUTE},
    };
    // The calls run in table order on one instance, and the values set for 111 and 112 are read
    // back below.
    for (const Case& c : cases) EXPECT_EQ(TRAttrSet(instance, c.id, c.value), c.result) << c.id;
    LPARAM value = 0;
    EXPECT_EQ(TRAttrGet(instance, 112, &value), 0);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(TRAttrGet(instance, 111, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(TRAttrGet(instance, 100, &value), 0);
    EXPECT_EQ(value, 1);  // hidden: no script editor is open
    EXPECT_EQ(TRAttrGet(instance, 114, &value), 0);
    EXPECT_EQ(value, 0);
    // An id that can be set need not be readable: setting 108 succeeded in the table above.
    EXPECT_EQ(TRAttrGet(instance, 108, &value), TRE_BADATTRIBUTE);
    EXPECT_EQ(TRAttrGet(30, 112, &value), TRE_BADINSTANCE);
    EXPECT_EQ(TRAttrSet(30, 112, 0), TRE_BADINSTANCE);
}

namespace {

// GUITally's text: the live counts of brushes, pens, bitmaps and fonts, then the created
// and the deleted counts.
struct GdiCounts {
    // In all three arrays index 0 is brushes, 1 pens, 2 bitmaps and 3 fonts.
    long live[4], created[4], deleted[4];
};

// Succeeds only if all twelve numbers are found. On a mismatch the fields not yet reached keep
// their old values, so callers clear the structure first. Text after the last number is ignored,
// which lets it read a line from the middle of a longer report.
bool ReadGdiTally(const char* text, GdiCounts* counts) {
    long* l = counts->live;
    long* c = counts->created;
    long* d = counts->deleted;
    return sscanf(text, "Brush,Pen,Bitmap,Font (%ld) (%ld) (%ld) (%ld) %ld,%ld,%ld,%ld : %ld,%ld,%ld,%ld", &l[0], &l[1],
                  &l[2], &l[3], &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2], &d[3]) == 12;
}

}  // namespace

// Attribute 117 makes the paint resources again, as after a change of the system's
// colours: new brushes and pens, the old ones deleted, and the script editor paints again.
TEST_F(EngineTest, ResettingPaintMakesThePaintResourcesAgainAndRepaintsTheScriptEditor) {
    UINT form = NewForm();
    // Makes this form the current one before the script editor is opened for it.
    TRFormAttrSet(instance, form, 13, 17);
    ASSERT_EQ(TRAttrSet(instance, 100, 0), 0);
    HWND editor = nullptr;
    ASSERT_EQ(TRGetHWND(instance, 16, &editor), 0);
    // Paints what is pending and clears what may be left, so that an update area found later can
    // only come from the reset.
    UpdateWindow(editor);
    ValidateRect(editor, nullptr);
    GdiCounts before = {}, after = {};
    ASSERT_TRUE(ReadGdiTally(GUITally(), &before)) << GUITally();
    ASSERT_EQ(TRAttrSet(instance, 117, 0), 0);
    ASSERT_TRUE(ReadGdiTally(GUITally(), &after));
    EXPECT_GT(after.created[0], before.created[0]);  // brushes
    EXPECT_GT(after.created[1], before.created[1]);  // pens
    // Created counts rise while live counts stay the same, which means that each new object
    // replaced one that was deleted. A leak would raise the live count.
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(after.live[kind], before.live[kind]) << kind;
    RECT update;
    EXPECT_TRUE(GetUpdateRect(editor, &update, FALSE));
    // Hides the script editor again before its form is deleted.
    TRAttrSet(instance, 100, 1);
    TRDeleteForm(instance, form);
}

// The resource report counts the GDI objects on its third line.
TEST_F(EngineTest, TheResourceReportShowsTheGdiTally) {
    BoxAnswerer answerer;
    // The report appears in a message box, and the result is the button that closed it.
    EXPECT_EQ(TRAttrSet(instance, 0xFFFF, 0), IDOK);
    std::vector<std::string> texts = answerer.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The inner search finds the end of the first line, the outer one the end of the second; the
    // tally starts one character later.
    size_t third = texts[0].find('\n', texts[0].find('\n') + 1);
    // Must stop the test here, as npos + 1 wraps round to 0 and the first line would be read
    // instead.
    ASSERT_NE(third, std::string::npos) << texts[0];
    GdiCounts counts = {};
    EXPECT_TRUE(ReadGdiTally(texts[0].c_str() + third + 1, &counts)) << texts[0];
    EXPECT_GT(counts.created[0], 0);
}

// The host's message loop hands each message to the engine: those of the script editor's
// find popup go to the dialog manager (Tab moves on in it); the rest stay the host's.
TEST_F(EngineTest, TranslateMessageServesTheFindPopupAndLeavesOtherMessages) {
    UINT form = NewForm();
    TRFormAttrSet(instance, form, 13, 17);
    ASSERT_EQ(TRAttrSet(instance, 100, 0), 0);
    HWND editor = nullptr;
    ASSERT_EQ(TRGetHWND(instance, 16, &editor), 0);
    // Filled in by hand and never posted. It is aimed at the editor and not at the popup, so it
    // has to be left to the host both before and after the popup opens.
    MSG elsewhere = {editor, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(TRTranslateMessage(instance, &elsewhere), 0);  // no popup yet
    // Opens the find popup, which needs the script editor shown above.
    ASSERT_EQ(TRAttrSet(instance, 104, 0), 0);
    HWND popup = FindWindowA("ScriptFindReplace", nullptr);
    ASSERT_TRUE(popup);
    // The popup puts the focus into one of its fields when it opens; the Tab message has to be
    // addressed to that field to count as the popup's.
    HWND field = GetFocus();
    ASSERT_TRUE(field && IsChild(popup, field));
    MSG tab = {field, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // A result other than 0 tells the host's loop that the message is dealt with and must not be
    // dispatched again.
    EXPECT_NE(TRTranslateMessage(instance, &tab), 0);
    EXPECT_NE(GetFocus(), field);
    EXPECT_TRUE(IsChild(popup, GetFocus()));
    EXPECT_EQ(TRTranslateMessage(instance, &elsewhere), 0);
    EXPECT_EQ(TRTranslateMessage(instance, nullptr), 0);
    // The message is one the popup would take, so the 0 comes from the unknown instance alone.
    EXPECT_EQ(TRTranslateMessage(instance + 1000, &tab), 0);
    TRAttrSet(instance, 100, 1);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, ToolWindowsAskTheHostFirst) {
    UINT form = NewForm();
    TRFormAttrSet(instance, form, 13, 17);  // the current form
    // An answer of 1 to either message means that the host shows a window of its own; 0 leaves it
    // to the engine.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 24 || m.id == 75 ? 1 : 0; };
    EXPECT_EQ(TRAttrSet(instance, 100, 0), 0);
    EXPECT_EQ(TRAttrSet(instance, 103, 0), 0);
    // One question for each of the two requests, as host.Count goes by message id.
    EXPECT_EQ(host.Count(24), 1);
    EXPECT_EQ(host.Count(75), 1);
    host.answer = nullptr;
    // Without a host of its own the engine shows its script editor.
    EXPECT_EQ(TRAttrSet(instance, 100, 0), 0);
    // Starts at 1, so the 0 read below really comes from the engine. The attribute is 0 while the
    // editor is shown and 1 while it is hidden.
    LPARAM hidden = 1;
    EXPECT_EQ(TRAttrGet(instance, 100, &hidden), 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(TRAttrSet(instance, 100, 1), 0);
    EXPECT_EQ(TRAttrGet(instance, 100, &hidden), 0);
    EXPECT_EQ(hidden, 1);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, SmallExports) {
    UINT version = 0;
    EXPECT_EQ(TRVersion(&version), 0);
    // TRVersion packs 2 into the high word and 5 into the low word, while TRVersionEx gives
    // separate numbers that combine to 250, such as 2 and 50.
    EXPECT_EQ(version, 0x00020005u);
    UINT major, minor, reserved, features;
    const char* date;
    TRVersionEx(&major, &minor, &reserved, &features, &date);
    EXPECT_EQ(major * 100 + minor, 250u);
    EXPECT_EQ(features, 6u);
    EXPECT_STREQ(date, "Aug 20 1996");
    char ini[32] = "";
    TRGetIniFileName(instance, ini, sizeof ini);
    EXPECT_STREQ(ini, "TR.INI");
    EXPECT_EQ(TRGetActiveSystem(instance), 1);
    EXPECT_EQ(TRSetActiveSystem(instance, 3, 0), 0u);
    // Setting the system that is already active succeeds but does not tell the host again, so
    // message 82 is counted once.
    EXPECT_EQ(TRSetActiveSystem(instance, 3, 0), 0u);
    EXPECT_EQ(host.Count(82), 1);
    EXPECT_EQ(host.Last(82)->p1, 3);
    // A value that is refused gives 0xFFFF, not a negative number as TRGetActiveSystem does for an
    // instance that is not open.
    EXPECT_EQ(TRSetActiveSystem(instance, 5, 0), 0xFFFFu);
    EXPECT_EQ(TRGetActiveSystem(29), -1);
    EXPECT_EQ(GUIGetInstance(), EngineModuleHandle());
    EXPECT_EQ(TRTopWindow(instance), nullptr);
}

TEST_F(EngineTest, EnablingTaskWindowsReachesEveryTopLevelWindowOfTheThread) {
    // A plain window of the test's own, with no tie to the engine, made on the same thread.
    HWND bystander = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TREnableTaskWindows(instance, FALSE), 0u);
    // Disabling goes by thread and not by owner, so a host must enable the windows again or its
    // own stay dead to input.
    EXPECT_FALSE(IsWindowEnabled(bystander));
    EXPECT_EQ(TREnableTaskWindows(instance, TRUE), 0u);
    EXPECT_TRUE(IsWindowEnabled(bystander));
    EXPECT_EQ(TREnableTaskWindows(30, TRUE), 0xFFFFu);
    DestroyWindow(bystander);
}

TEST_F(EngineTest, HostAnswersTravelInSixteenBits) {
    LoadControls();
    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    // Echoes the first parameter, which lets the test choose the host's answer.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 92 ? m.p1 : 0; };
    // The low sixteen bits of 0x10000 are 0, so an answer that is not 0 arrives as 0. A host
    // cannot send a pointer or a large number back as its result.
    EXPECT_EQ(TRSendClientMsg(button, 92, 0x10000, 0, 0), 0);
    EXPECT_EQ(TRSendClientMsg(button, 92, 0x12345, 0, 0), 0x2345);
    // The caller passes only the control; the form's handle is filled in for the host.
    EXPECT_EQ(host.Last(92)->form, form);
    TRDeleteForm(instance, form);
}

TEST(Instances, CallbackAnnouncesModuleClassesButNotTheBuiltInOnes) {
    RecordingHost host;
    // The callback is a plain function and finds its recorder here. It has to be set before
    // TRRegisterCallback, because the classes are announced during that call.
    RecordingHost::Current() = &host;
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_DESIGN), 0);
    // Registered before the callback, so these classes have to be announced afterwards from the
    // table and not as they load.
    ASSERT_EQ(TRRegisterModelFile(handle, "TESTCTL.KVX"), 0);
    ASSERT_EQ(TRRegisterCallback(handle, &RecordingHost::Callback, 0), 0);
    std::vector<std::string> announced;
    for (const HostMessage& m : host.messages) {
        ASSERT_EQ(m.id, 40u);
        EXPECT_EQ(m.p2, 0);
        announced.push_back(reinterpret_cast<TRClass*>(m.p1)->model.className);
    }
    // Built-in classes were not turned off for this instance, yet none of them appears. The order
    // is checked too.
    EXPECT_EQ(announced,
              (std::vector<std::string>{"KVTestButton", "KVTestFrame", "KVTestShape", "KVTestTimer", "TestLabel",
                                        "TRPushButton", "TROptionButton", "KVAccessLabel", "KVProbe", "KVTestMemo",
                                        "KVTestCombo"}));
    TRDestroy(handle);

    host.messages.clear();
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_NOBUILTINCLASSES), 0);
    // Without built-in classes and without a module the class list is empty, so the callback has
    // nothing to announce.
    EXPECT_EQ(TRGetFirstModel(handle), nullptr);
    ASSERT_EQ(TRRegisterCallback(handle, &RecordingHost::Callback, 0), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(TRRegisterCallback(31, &RecordingHost::Callback, 0), TRE_BADINSTANCE);
    TRDestroy(handle);
    // host is local to this test, so the shared pointer must not outlive it.
    RecordingHost::Current() = nullptr;
}

namespace {
// Gives, for example, "MS Sans Serif 9 bold". A missing font handle adds " (no font)", so
// comparing with the plain text also proves that the font was created.
std::string FontText(const TRTOOLFONT& font) {
    return std::string(font.name) + " " + std::to_string(font.size) + (font.style & 1 ? " bold" : "") +
           (font.font ? "" : " (no font)");
}
}  // namespace

// The style blocks of the tool windows: the defaults every instance starts with, a
// host's block that gives only part of a block, and changes by window id.
TEST_F(EngineTest, ToolWindowStyleBlocksFillTheirDefaultsAndChangeByWindowId) {
    const TRSCRIPTSTYLE* script = nullptr;
    ASSERT_EQ(TRGetScriptStyle(instance, &script), 0);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->head.caption, "Script Window");
    EXPECT_EQ(std::vector<int>({script->head.left, script->head.top, script->head.width, script->head.height}),
              std::vector<int>({0, 0, 400, 600}));
    std::vector<std::string> fonts;
    for (const TRTOOLFONT& font : script->fonts) fonts.push_back(FontText(font));
    EXPECT_EQ(fonts, std::vector<std::string>({"Courier 10", "MS Sans Serif 9", "MS Sans Serif 9 bold", "MS Sans Serif 9"}));
    EXPECT_EQ(script->fonts[0].colour, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_STREQ(script->controlLabel, "Control:");
    EXPECT_STREQ(script->eventLabel, "Event:");

    // A block of a caption and one font, cut before the second font: the rest defaults,
    // and the two closing words stay 0 as the block does not reach them.
    TRSCRIPTSTYLE given = {};
    // The size tells how many bytes of the block count. This offset ends it right after fonts[0],
    // so the name put into fonts[1] below is not read.
    given.head.size = WORD(offsetof(TRSCRIPTSTYLE, fonts[1]));
    given.head.caption = "Code";
    given.head.windowStyle = WS_POPUP;
    // Zero is kept for a position, but a width of 0 selects the default of 400.
    given.head.left = 10, given.head.top = 20, given.head.width = 0, given.head.height = 300;
    strcpy(given.fonts[0].name, "Arial");
    given.fonts[0].size = 12;
    strcpy(given.fonts[1].name, "Beyond The Block");
    ASSERT_EQ(TRScriptStyle(instance, &given), 0);
    ASSERT_EQ(TRGetScriptStyle(instance, &script), 0);
    EXPECT_STREQ(script->head.caption, "Code");
    // The engine keeps its own copy of the caption, so the caller's string need not outlive the
    // call.
    EXPECT_NE(script->head.caption, given.head.caption);
    EXPECT_EQ(script->head.windowStyle, DWORD(WS_POPUP));
    EXPECT_EQ(std::vector<int>({script->head.left, script->head.top, script->head.width, script->head.height}),
              std::vector<int>({10, 20, 400, 300}));
    EXPECT_EQ(FontText(script->fonts[0]), "Arial 12");
    EXPECT_EQ(FontText(script->fonts[1]), "MS Sans Serif 9");
    EXPECT_EQ(script->words[1], 0);
    // Now the whole block counts: the name in fonts[1] takes effect, and the 0 in the second
    // closing word is stored as -1, where the short block left 0.
    given.head.size = WORD(sizeof given);
    given.head.left = -1;
    ASSERT_EQ(TRScriptStyle(instance, &given), 0);
    ASSERT_EQ(TRGetScriptStyle(instance, &script), 0);
    EXPECT_EQ(std::vector<int>({script->head.left, script->head.width, script->words[0], script->words[1]}),
              std::vector<int>({0, 400, 0, -1}));
    // The size stays 0, as the block gave it; a font's size is not replaced by the default as a
    // width is.
    EXPECT_EQ(FontText(script->fonts[1]), "Beyond The Block 0");

    // The property window's numbers: a negative one selects its default.
    TRINFOSTYLE info = {};
    info.head.size = WORD(sizeof info);
    // Covers the three kinds of number: 30 is kept, -1 becomes the default 8, and 0 is a value of
    // its own and stays.
    info.numbers[0] = 30, info.numbers[1] = -1, info.numbers[2] = 0;
    ASSERT_EQ(TRInfoStyle(instance, &info), 0);
    const TRINFOSTYLE* stored = nullptr;
    ASSERT_EQ(TRGetInfoStyle(instance, &stored), 0);
    EXPECT_EQ(std::vector<int>(stored->numbers, stored->numbers + 3), std::vector<int>({30, 8, 0}));
    EXPECT_STREQ(stored->head.caption, "Info Window");

    // Caption, style words and place by window id; other ids change nothing.
    HWND parent = reinterpret_cast<HWND>(INT_PTR(0x12340));
    // The parent is an invented handle that is only stored and compared, so no window has to exist
    // behind it.
    EXPECT_EQ(TRStyle(instance, TR_VARIABLEWINDOW, "Variables", 0x80CE0000, parent, 23), 0);
    EXPECT_EQ(TRStyle(instance, 103, "Other", 1, nullptr, 0), TRE_BADTOOLWINDOW);
    EXPECT_EQ(TRMove(instance, TR_PROPERTYWINDOW, 5, 6, 7, 8), 0);
    EXPECT_EQ(TRMove(instance, 99, 1, 1, 1, 1), TRE_BADTOOLWINDOW);
    EXPECT_EQ(TRStyle(31, TR_SCRIPTWINDOW, "x", 0, nullptr, 0), TRE_BADINSTANCE);
    const TRVARSTYLE* variables = TRSystemFromHandle(instance)->variableStyle;
    EXPECT_STREQ(variables->head.caption, "Variables");
    EXPECT_EQ(variables->head.parent, parent);
    EXPECT_EQ(variables->head.options, 23u);
    // The colour 255 is pure red, as a COLORREF holds red in its lowest byte.
    EXPECT_EQ(FontText(variables->fonts[2]) + " " + std::to_string(variables->fonts[2].colour), "MS Sans Serif 9 bold 255");
    // stored was fetched before TRMove and still shows the new place, so the move changes the
    // block where it lies. The caption is not touched by it.
    EXPECT_EQ(std::vector<int>({stored->head.left, stored->head.top, stored->head.width, stored->head.height}),
              std::vector<int>({5, 6, 7, 8}));
    EXPECT_STREQ(stored->head.caption, "Info Window");
}
