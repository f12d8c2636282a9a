// How a wait for a reply ends without a time-out: a quit request, the cancel event, and
// an abort that a host asks for during the wait, which is handed on after it.
#include "RemoteFixture.h"

namespace {
Remote* waiting = nullptr;
KvObject* cancelSink = nullptr;
CalcQueue* heldQueue = nullptr;
int firedIgnored = 0;
bool rescued = false;

void CALLBACK PostQuit(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(5);
}
// Stops a wait that nothing else would end, so a missing feature fails rather than hangs.
void CALLBACK Rescue(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    rescued = true;
    if (heldQueue) heldQueue->AnswerHeld();
}
void CALLBACK SendCancel(HWND, UINT, UINT_PTR id, DWORD);
// The other event comes first; the cancel is set only once it was sent, so the two arrive
// in this order however late the timers fire.
void CALLBACK SendOtherEvent(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    static_cast<KvComponent*>(cancelSink)->Invoke(EventNewRequester, 0, nullptr, nullptr);   // not a cancel
    ++firedIgnored;
    SetTimer(nullptr, 0, 250, SendCancel);
}
void CALLBACK SendCancel(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    static_cast<KvComponent*>(cancelSink)->Invoke(EventCancelCall, 0, nullptr, nullptr);
}

// A host's own registered object: the Remote's wait marker stands in front of it.
class HostMarker : public RemoteWaitMarker {
public:
    int aborts = 0;
    KvStatus Abort() override { ++aborts; return 0; }
};
ProjectCache* environment = nullptr;
KvComponent* abortedMarker = nullptr;
// The reply comes only after the abort: its timer is set once the abort was asked for.
void CALLBACK AbortLastRegistered(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SetTimer(nullptr, 0, 200, Rescue);
    int16_t count = 0;
    KvComponent* last = nullptr;
    if (environment->GetLastRegistered(&count, &last) != 0 || !last) return;
    static_cast<RemoteWaitMarker*>(last)->Abort();
    abortedMarker = last;
    last->Release();
}

struct RemoteWaitTest : RemoteTest {
    Instance* instance = nullptr;
    void SetUp() override {
        RemoteTest::SetUp();
        KvStatus attached = -1;
        instance = Attach(RemoteDescription(portEngine.port, "Calc", 0, 0), &attached);   // TimeOut 0
        ASSERT_EQ(attached, 0) << LastError();
        calc.answer = false;
        heldQueue = &calc;
        waiting = RemoteOf(instance);
        cancelSink = nullptr;
        firedIgnored = 0;
        rescued = false;
    }
    void TearDown() override {
        heldQueue = nullptr;
        RemoteTest::TearDown();
    }
    KvStatus Add(double* sum, DWORD* waited) {
        int32_t b = 2;
        DWORD started = GetTickCount();
        KvStatus status = CallAdd(instance, 3, &b, sum);
        *waited = GetTickCount() - started;
        return status;
    }
};
}

// Without a TimeOut the wait has no limit; a quit request ends it and is posted again
// for the caller's own message loop.
TEST_F(RemoteWaitTest, QuitEndsTheWaitAndIsPostedAgain) {
    SetTimer(nullptr, 0, 200, PostQuit);
    UINT_PTR rescue = SetTimer(nullptr, 0, 60000, Rescue);
    double sum = 0;
    DWORD waited = 0;
    EXPECT_EQ(Add(&sum, &waited), -1);
    KillTimer(nullptr, rescue);
    EXPECT_GE(waited, 150u);
    EXPECT_FALSE(rescued) << "the quit ended the wait, not the reply the rescue sends";
    EXPECT_EQ(LastError().substr(0, 3), "29 ");
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 5u);
    EXPECT_EQ(ui.cursorOn, 0);
}

// The Remote's extension is its cancel sink: the cancel event ends the wait with error
// 29 and closes the connection; other events leave the wait alone.
TEST_F(RemoteWaitTest, CancelEventEndsTheWaitWithError29) {
    ASSERT_EQ(waiting->GetExtension(&cancelSink), 0);
    ASSERT_NE(cancelSink, nullptr);
    SetTimer(nullptr, 0, 50, SendOtherEvent);   // and the cancel 250 ms after it
    double sum = 0;
    DWORD waited = 0;
    EXPECT_EQ(Add(&sum, &waited), -1);
    EXPECT_EQ(firedIgnored, 1);
    EXPECT_GE(waited, 250u);
    EXPECT_EQ(LastError().substr(0, 3), "29 ");
    calc.answer = true;
    EXPECT_EQ(Add(&sum, &waited), -1);   // the cancelled call's connection is gone
    EXPECT_EQ(LastError().substr(0, 3), "11 ");
}

// A host that asks the last registered object to abort while the Remote waits reaches
// the Remote's marker; the wait goes on to its reply, and the abort is handed to the
// object registered before the marker.
TEST_F(RemoteWaitTest, AbortDuringTheWaitIsHandedOnAfterIt) {
    HostMarker host;
    host.AddRef();
    environment = &cache;
    abortedMarker = nullptr;
    ASSERT_EQ(cache.RegisterObject(1, &host), 0);
    SetTimer(nullptr, 0, 50, AbortLastRegistered);   // and the reply 200 ms after the abort
    double sum = 0;
    DWORD waited = 0;
    EXPECT_EQ(Add(&sum, &waited), 0) << LastError();
    EXPECT_EQ(sum, 5.0);
    EXPECT_GE(waited, 200u);               // the abort did not end the wait
    ASSERT_NE(abortedMarker, nullptr);
    EXPECT_NE(abortedMarker, &host);       // the Remote's marker stood last during the wait
    EXPECT_EQ(host.aborts, 1);             // handed on once, after the wait
    EXPECT_EQ(cache.registered, (std::vector<KvComponent*>{&host}));
    cache.RegisterObject(0, &host);
}
