// The last-error box shows the thread's first recorded error, its source as caption,
// and empties the list once it was shown.
#include "BoxPresser.h"
#include "CommonUITestSupport.h"

namespace {
// Puts a fake error list into the fake cache under ServiceErrorInfo and checks what ShowLastError
// makes of it. A BoxPresser is set up before the modal call, presses the button and keeps what the
// box looked like for the checks afterwards. The cases cover a shown error, the owner window,
// nothing to show, a box that cannot open and a component without an environment. The list is
// emptied only after a box was shown.
struct LastErrorTest : CommonUITest {
    FakeErrorList errors;
    void SetUp() override {
        CommonUITest::SetUp();
        library.cache.shared[ServiceErrorInfo] = &errors;
    }
    void TearDown() override {
        CommonUITest::TearDown();
        EXPECT_EQ(errors.GetRefCount(), 1) << "a reference on the error list was kept";
    }
};

class HostWindowObject : public KvComponent {
public:
    // The object lives on the test's stack, so it holds one reference of its own: an AddRef and
    // Release by the component brings the count back to 1, not to 0.
    HostWindowObject() { AddRef(); }
};
}

TEST_F(LastErrorTest, ShowsTheFirstOfThreeErrorsAndEmptiesTheList) {
    errors.Record(12, "Cannot open project", "ProjectCache");
    errors.Record(13, "Second", "Loader");
    errors.Record(14, "Third", "Stream");
    {
        BoxPresser user(IDOK);
        EXPECT_EQ(ui->ShowLastError(99), 0);
        ASSERT_TRUE(user.seen.shown);
        EXPECT_EQ(user.seen.caption, "ProjectCache");
        EXPECT_EQ(user.seen.text, "Cannot open project");
        EXPECT_EQ(user.seen.buttons, std::vector<int>{IDOK});
    }
    // Three errors went in and one was shown, yet none is left: the whole list is cleared.
    EXPECT_EQ(errors.Count(), 0u);
    EXPECT_EQ(FakeString::alive, 0) << "message or source references leaked";
}

TEST_F(LastErrorTest, OwnerIsTheActiveWindowUnlessTheHostRegisteredItsWindow) {
    HWND active = CreateWindowExA(0, "STATIC", "host frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(active);
    ASSERT_EQ(GetActiveWindow(), active);
    HostWindowObject hostWindow;
    for (bool hostRegistered : {false, true}) {
        SCOPED_TRACE(hostRegistered ? "host window registered" : "no host window");
        // The entry is not taken out again, so the pass without a host window has to come first.
        if (hostRegistered) library.cache.shared[ServiceHostWindow] = &hostWindow;
        errors.Record(1, "Failed", "Form");
        SetActiveWindow(active);
        BoxPresser user(IDOK);
        EXPECT_EQ(ui->ShowLastError(0), 0);
        ASSERT_TRUE(user.seen.shown);
        // HostWindowObject offers no window, so a null owner shows that the registered object was
        // used and the active window was not.
        EXPECT_EQ(user.seen.owner, hostRegistered ? nullptr : active);
    }
    EXPECT_EQ(hostWindow.GetRefCount(), 1);
    DestroyWindow(active);
}

TEST_F(LastErrorTest, NothingToShowShowsNothing) {
    BoxPresser user(IDOK);
    EXPECT_EQ(ui->ShowLastError(0), -1) << "empty list";
    EXPECT_EQ(errors.clears, 0);
    // The error recorded next is in the list but out of reach through the cache, so it must be
    // neither shown nor cleared.
    library.cache.shared.erase(ServiceErrorInfo);
    errors.Record(1, "Unreachable", "Nowhere");
    EXPECT_EQ(ui->ShowLastError(0), -1) << "no error object";
    EXPECT_FALSE(user.seen.shown);
    EXPECT_EQ(errors.Count(), 1u);
}

TEST_F(LastErrorTest, ErrorIsKeptWhenTheBoxCannotOpen) {
    errors.Record(1, "Kept", "Form");
    {
        WindowCreationRefused noWindows;
        ASSERT_TRUE(noWindows.Active());
        EXPECT_EQ(ui->ShowLastError(0), -1);
    }
    EXPECT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.clears, 0);
}

TEST(CommonUIWithoutEnvironment, LastErrorFailsAndBoxesStillWork) {
    CommonUILibrary library;
    CommonUI* ui = library.Create(false);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->ShowLastError(0), -1);
    {
        BoxPresser user(IDOK);
        EXPECT_EQ(ui->ErrorBox("alone"), 0);
        EXPECT_TRUE(user.seen.shown);
    }
    EXPECT_EQ(ui->Release(), 0);
}
