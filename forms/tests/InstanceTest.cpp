// Engine instances: the instance table, attributes, flags and the host callback.
#include "EngineFixture.h"

TEST(Instances, ThirtyOneAtOnceThenNoSlotAndEveryHeapReturns) {
    auto start = LiveTally();
    std::vector<UINT> handles;
    for (int i = 0; i < 31; ++i) {
        UINT handle = 99;
        ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_NOBUILTINCLASSES), 0);
        EXPECT_EQ(handle, UINT(i + 1));
        handles.push_back(handle);
    }
    UINT refused = 99;
    EXPECT_EQ(TRCreate(&refused, nullptr, EngineModuleHandle(), 0), TRE_MAXINSTANCES);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(TRDestroy(0), TRE_BADINSTANCE);
    for (UINT handle : handles) EXPECT_EQ(TRDestroy(handle), 0);
    EXPECT_EQ(TRDestroy(handles[0]), TRE_BADINSTANCE);
    EXPECT_EQ(LiveTally(), start) << MEMTally();
}

TEST_F(EngineTest, FlagsChangeOneBitInMaskOrder) {
    EXPECT_EQ(TRObjectSetFlags(instance, 0x16, 0x06), kFlags & ~0x10u);
    EXPECT_EQ(TRObjectSetFlags(instance, 0x04, 0x00), kFlags & ~0x14u);
    EXPECT_EQ(TRObjectSetFlags(instance, 0x01, 0x01), 0xFFFFu);
    EXPECT_EQ(TRObjectSetFlags(31, 0x02, 0x02), 0xFFFFu);
}

TEST(Instances, DeclareObjectsNeedsEvents) {
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_DECLAREOBJECTS | TRF_DESIGN), 0);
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
    for (const Case& c : cases) EXPECT_EQ(TRAttrSet(instance, c.id, c.value), c.result) << c.id;
    LPARAM value = 0;
    EXPECT_EQ(TRAttrGet(instance, 112, &value), 0);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(TRAttrGet(instance, 111, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(TRAttrGet(instance, 100, &value), 0);
    EXPECT_EQ(value, 1);  // no script editor exists
    EXPECT_EQ(TRAttrGet(instance, 114, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(TRAttrGet(instance, 108, &value), TRE_BADATTRIBUTE);
    EXPECT_EQ(TRAttrGet(30, 112, &value), TRE_BADINSTANCE);
    EXPECT_EQ(TRAttrSet(30, 112, 0), TRE_BADINSTANCE);
}

TEST_F(EngineTest, ToolWindowsAskTheHostFirst) {
    UINT form = NewForm();
    TRFormAttrSet(instance, form, 13, 17);  // the current form
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 24 || m.id == 75 ? 1 : 0; };
    EXPECT_EQ(TRAttrSet(instance, 100, 0), 0);
    EXPECT_EQ(TRAttrSet(instance, 103, 0), 0);
    EXPECT_EQ(host.Count(24), 1);
    EXPECT_EQ(host.Count(75), 1);
    host.answer = nullptr;
    EXPECT_EQ(TRAttrSet(instance, 100, 0), TRE_BADTOOLWINDOW);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, SmallExports) {
    UINT version = 0;
    EXPECT_EQ(TRVersion(&version), 0);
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
    EXPECT_EQ(TRSetActiveSystem(instance, 3, 0), 0u);
    EXPECT_EQ(host.Count(82), 1);
    EXPECT_EQ(host.Last(82)->p1, 3);
    EXPECT_EQ(TRSetActiveSystem(instance, 5, 0), 0xFFFFu);
    EXPECT_EQ(TRGetActiveSystem(29), -1);
    EXPECT_EQ(GUIGetInstance(), EngineModuleHandle());
    EXPECT_EQ(TRTopWindow(instance), nullptr);
}

TEST_F(EngineTest, EnablingTaskWindowsReachesEveryTopLevelWindowOfTheThread) {
    HWND bystander = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TREnableTaskWindows(instance, FALSE), 0u);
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
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 92 ? m.p1 : 0; };
    EXPECT_EQ(TRSendClientMsg(button, 92, 0x10000, 0, 0), 0);
    EXPECT_EQ(TRSendClientMsg(button, 92, 0x12345, 0, 0), 0x2345);
    EXPECT_EQ(host.Last(92)->form, form);
    TRDeleteForm(instance, form);
}

TEST(Instances, CallbackAnnouncesModuleClassesButNotTheBuiltInOnes) {
    RecordingHost host;
    RecordingHost::Current() = &host;
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_DESIGN), 0);
    ASSERT_EQ(TRRegisterModelFile(handle, "TESTCTL.KVX"), 0);
    ASSERT_EQ(TRRegisterCallback(handle, &RecordingHost::Callback, 0), 0);
    std::vector<std::string> announced;
    for (const HostMessage& m : host.messages) {
        ASSERT_EQ(m.id, 40u);
        EXPECT_EQ(m.p2, 0);
        announced.push_back(reinterpret_cast<TRClass*>(m.p1)->model.className);
    }
    EXPECT_EQ(announced,
              (std::vector<std::string>{"KVTestButton", "KVTestFrame", "KVTestShape", "KVTestTimer", "TestLabel",
                                        "TRPushButton", "TROptionButton", "KVAccessLabel", "KVProbe"}));
    TRDestroy(handle);

    host.messages.clear();
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_NOBUILTINCLASSES), 0);
    EXPECT_EQ(TRGetFirstModel(handle), nullptr);
    ASSERT_EQ(TRRegisterCallback(handle, &RecordingHost::Callback, 0), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(TRRegisterCallback(31, &RecordingHost::Callback, 0), TRE_BADINSTANCE);
    TRDestroy(handle);
    RecordingHost::Current() = nullptr;
}
