// Pages that give the plug-in what it cannot use: a damaged or missing project, a
// project of a loaded name from another place, oversized attributes; and a machine on
// which the environment is not registered. Each gets its error, and the browser goes on.
#include "ModalWatcher.h"
#include "PluginFixture.h"
#include "ThreadDialog.h"
#include "WaitingCall.h"

namespace npelvnxtest {
namespace {

using HostilePages = PluginTest;

TEST_F(HostilePages, ADamagedOrMissingProjectShowsNothingAndThePageGoesOn) {
    TestBrowser::Page* page = browser->OpenPage(900, 700);
    {
        AnyMessageBox box;
        TestBrowser::Embed* damaged = EmbedSample(page, SampleUrl("Damaged.kvd"), {0, 0, 400, 300});
        ASSERT_EQ(damaged->created, NPERR_NO_ERROR);
        EXPECT_EQ(ShownFrame(damaged), nullptr);
        box.Stop();
        EXPECT_FALSE(box.text.empty()) << "the environment's recorded error is shown";
    }
    // A document that cannot be had: the stream ends in an error, nothing is shown.
    TestBrowser::Embed* missing = EmbedSample(page, SampleUrl("Nowhere.kvd"), {0, 310, 400, 600});
    ASSERT_EQ(missing->created, NPERR_NO_ERROR);
    EXPECT_EQ(ShownFrame(missing), nullptr);
    // The page still shows a good embed.
    TestBrowser::Embed* good = EmbedSample(page, SampleUrl(), {410, 0, 830, 300});
    EXPECT_NE(ShownFrame(good), nullptr);
}

TEST_F(HostilePages, AProjectOfALoadedNameFromElsewhereIsNotShownInItsStead) {
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    TestBrowser::Page* site = browser->OpenPage(500, 400);
    TestBrowser::Embed* fromSite = EmbedSample(site, server.Url("AddressBook.kvd"));
    ASSERT_NE(ShownFrame(fromSite), nullptr);

    TestBrowser::Page* local = browser->OpenPage(500, 400);
    ModalWatcher refusal("Elvane", IDOK, "#32770");
    TestBrowser::Embed* fromFiles = EmbedSample(local, SampleUrl());
    ASSERT_EQ(fromFiles->created, NPERR_NO_ERROR);
    EXPECT_EQ(ShownFrame(fromFiles), nullptr);
    PumpUntil([&] { return refusal.Seen(); });
    EXPECT_NE(refusal.Text().find("another place"), std::string::npos) << refusal.Text();
    EXPECT_NE(ShownFrame(fromSite), nullptr);
}

TEST_F(HostilePages, OversizedAttributesAreRefusedByTheInstance) {
    TestBrowser::Page* page = browser->OpenPage(500, 400);
    const std::string huge(100000, 'A');
    for (const char* attribute : {"src", "form"}) {
        TestBrowser::Embed* embed = browser->AddEmbed(page, {0, 0, 100, 100}, {{attribute, huge}});
        EXPECT_EQ(embed->created, NPERR_INVALID_PARAM) << attribute;
    }
    EXPECT_NE(ShownFrame(EmbedSample(page, SampleUrl())), nullptr);
}

TEST_F(HostilePages, TheEnvironmentStaysWhileACallWaitsAndGoesOnceItReturns) {
    TestBrowser::Page* page = browser->OpenPage(500, 400);
    ASSERT_NE(ShownFrame(EmbedSample(page, SampleUrl())), nullptr);
    ProjectCache* cache = RunningEnvironment();
    ASSERT_NE(cache, nullptr);
    {
        // The call ends (and leaves) while the environment it waited in is still there.
        WaitingCall call;
        call.AddRef();
        ASSERT_EQ(cache->RegisterObject(1, &call), KvOk);
        browser->ClosePage(page);
        PumpPast(300);
        EXPECT_TRUE(EnvironmentLoaded()) << "unloaded under a waiting call";
        EXPECT_GT(call.aborts, 0);
        ASSERT_EQ(cache->RegisterObject(0, &call), KvOk);
    }
    cache->Release();
    PumpUntil([] { return !EnvironmentLoaded(); });
    EXPECT_FALSE(EnvironmentLoaded());
}

// The page that the timer below closes once a dialog of this thread shows, and what it
// saw of that dialog.
struct DialogCloser {
    TestBrowser* browser = nullptr;
    TestBrowser::Page* page = nullptr;
    HWND dialog = nullptr;
    bool visible = false, ownerDisabled = false;
    int hiddenTicks = 0;
};
DialogCloser closer;

// Runs from whatever loop the thread is in: the dialog's own loop, as the browser's
// loop runs a page's destruction. A dialog that stays hidden is waited for a few seconds
// and its page closed all the same, so that a failing case ends.
void CALLBACK ClosePageUnderTheDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = DialogOfThisThread();
    if (!dialog || !closer.page || (!IsWindowVisible(dialog) && ++closer.hiddenTicks < 150)) return;
    KillTimer(nullptr, timer);
    closer.dialog = dialog;
    closer.visible = IsWindowVisible(dialog) != FALSE;
    HWND owner = GetWindow(dialog, GW_OWNER);
    closer.ownerDisabled = owner && !IsWindowEnabled(owner);
    TestBrowser::Page* page = closer.page;
    closer.page = nullptr;
    closer.browser->ClosePage(page);
}

// The sample's Help > About shows a dialog whose loop holds the menu's procedure. The
// page closed while it shows ends the dialog; the environment stays until the loop and
// the procedure have returned, and goes then.
TEST_F(HostilePages, APageClosedWhileAFormShowsAsADialogEndsTheDialogAndThenTheEnvironment) {
    TestBrowser::Page* page = browser->OpenPage(500, 400);
    HWND frame = ShownFrame(EmbedSample(page, SampleUrl()));
    ASSERT_NE(frame, nullptr);
    closer = DialogCloser{browser.get(), page};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, ClosePageUnderTheDialog);
    ASSERT_NE(timer, 0u);
    PostMessageA(frame, WM_COMMAND, 31, 0);   // Help > About
    PumpUntil([] { return closer.dialog && !IsWindow(closer.dialog); });
    if (closer.page) KillTimer(nullptr, timer);
    ASSERT_NE(closer.dialog, nullptr) << "no About dialog";
    EXPECT_TRUE(closer.visible) << "the About dialog never showed";
    EXPECT_TRUE(closer.ownerDisabled) << "About did not show as a dialog";
    EXPECT_FALSE(IsWindow(closer.dialog)) << "the dialog's loop went on";
    PumpUntil([] { return !EnvironmentLoaded(); });
    EXPECT_FALSE(EnvironmentLoaded()) << "the close was lost";
}

TEST(PluginStart, WithoutTheRegisteredEnvironmentInitializeFailsAfterSayingSo) {
    ASSERT_FALSE(EnvironmentLoaded());
    ASSERT_TRUE(RegisterServer(false));
    TestBrowser browser;
    ASSERT_TRUE(browser.Load(PluginPath()));
    NPError answer;
    {
        ModalWatcher message("Elvane", IDOK, "#32770");
        answer = browser.Initialize();
        EXPECT_TRUE(message.Seen());
        EXPECT_EQ(message.Text(), "The Elvane Application could not be found in the OLE Registration Database.");
    }
    EXPECT_EQ(answer, NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_FALSE(EnvironmentLoaded()) << "no loader from the search path";
    TestBrowser::Page* page = browser.OpenPage(300, 200);
    TestBrowser::Embed* embed = browser.AddEmbed(page, {0, 0, 100, 100}, {{"src", "x.kvd"}});
    EXPECT_EQ(embed->created, NPERR_OUT_OF_MEMORY_ERROR);
}

}  // namespace
}  // namespace npelvnxtest
