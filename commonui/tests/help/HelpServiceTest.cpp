// The help object CommonUI registers as service 9, with a stand-in for the help viewer
// that records each request it is sent.
#include <cstring>
#include <string>
#include "CommonUITestSupport.h"
#include "kv/HelpObject.h"
#include "help/FakeHelpViewer.h"

namespace {

// Drives a help service through SetHelp and ShowHelp and checks what comes out on two sides: the
// requests that reach a fake viewer window and the announcements that reach a connected listener.
// The fixture takes the service from the library's shared cache and connects the listener before
// each test body runs. The service keeps a current context and file between calls, so the order of
// calls within a test decides the expected values.
class HelpListener : public KvComponent {
public:
    int calls = 0;
    int16_t lastParameterCount = -1;
    HelpListener() { AddRef(); }
    KvStatus Invoke(int16_t, int16_t, KvPtrList* params, void*) override {
        ++calls;
        // -1 marks a null list, so a count of 0 proves that a list was passed and was empty.
        lastParameterCount = params ? params->GetCount() : -1;
        return KvOk;
    }
};

struct HelpServiceTest : CommonUITest {
    FakeHelpViewer viewer;
    HelpListener listener;
    HelpService* help = nullptr;
    std::string directory;

    void SetUp() override {
        CommonUITest::SetUp();
        ASSERT_TRUE(viewer.Ready());
        ASSERT_TRUE(library.cache.shared.count(ServiceHelp)) << "the help object was not registered";
        help = static_cast<HelpService*>(library.cache.shared[ServiceHelp]);
        help->Connect(EventHelpRequested, &listener, 1);
        char name[MAX_PATH] = "";
        GetModuleFileNameA(library.module, name, sizeof name);
        directory.assign(name, std::strrchr(name, '\\') + 1);
    }
    void TearDown() override {
        help->Disconnect(EventHelpRequested, &listener, 1);
        CommonUITest::TearDown();
    }
    std::string Beside(const char* file) const { return directory + file; }
};
}

TEST_F(HelpServiceTest, FirstRequestShowsTheDefaultContextOfTheReferenceFile) {
    EXPECT_EQ(help->ShowHelp(0), 0);
    ASSERT_EQ(viewer.requests.size(), 1u);
    EXPECT_EQ(viewer.requests[0].command, HELP_CONTEXT);
    // Holds only before any SetHelp; after an explicit SetHelp(0, nullptr) the same ShowHelp(0)
    // asks for 6000.
    EXPECT_EQ(viewer.requests[0].context, 90000);
    EXPECT_EQ(viewer.requests[0].file, Beside("kvref.hlp"));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastParameterCount, 0);
}

TEST_F(HelpServiceTest, ContextsAndFilesFollowTheLastSetting) {
    // With doSet false, set and file are ignored and the row builds on the state left by the rows
    // before it, so rows can't be reordered freely.
    struct Step { int32_t set; const char* file; bool doSet; int32_t show; int32_t shown; const char* shownFile; };
    const Step steps[] = {
        {0, nullptr, true, 0, 6000, "kvref.hlp"},               // context 0 asks for the contents
        {900305, "redazed.ora", true, 0, 900305, "redazed.ora"},
        {0, nullptr, false, 900324, 900324, "redazed.ora"},    // a shown context becomes current
        {0, nullptr, false, 0, 900324, "redazed.ora"},
        {900305, nullptr, true, 0, 900305, "kvref.hlp"},       // no file goes back to the reference
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        viewer.requests.clear();
        if (step.doSet) { EXPECT_EQ(help->SetHelp(step.set, step.file), 0); }
        EXPECT_EQ(help->ShowHelp(step.show), 0);
        ASSERT_EQ(viewer.requests.size(), 1u);
        EXPECT_EQ(viewer.requests[0].context, step.shown);
        EXPECT_EQ(viewer.requests[0].file, Beside(step.shownFile));
    }
}

TEST_F(HelpServiceTest, ContextsWithoutHelpShowNothingButStillAnnounceTheRequest) {
    help->SetHelp(900202, "redazed.ora");
    EXPECT_EQ(help->ShowHelp(0), 0);
    help->SetHelp(900210, nullptr);
    EXPECT_EQ(help->ShowHelp(0), 0);
    help->SetHelp(900305, nullptr);
    EXPECT_EQ(help->ShowHelp(-1), 0);
    EXPECT_EQ(help->ShowHelp(0), 0) << "-1 stays the current context";
    EXPECT_TRUE(viewer.requests.empty());
    // Two calls after the contexts without help and two with -1 make four announcements, though no
    // request was sent.
    EXPECT_EQ(listener.calls, 4);
    help->SetHelp(900305, nullptr);
    EXPECT_EQ(help->ShowHelp(0), 0);
    EXPECT_EQ(viewer.requests.size(), 1u);
}

TEST_F(HelpServiceTest, FailedWinHelpGivesFailure) {
    // The viewer still records the request before it answers false, hence one request beside the
    // -1 result.
    viewer.answer = false;
    EXPECT_EQ(help->ShowHelp(0), -1);
    EXPECT_EQ(viewer.requests.size(), 1u);
}

TEST(CommonUILibraryTest, HelpObjectLivesWithItsCommonUI) {
    CommonUILibrary library;
    CommonUI* ui = library.Create();
    ASSERT_NE(ui, nullptr);
    auto* help = library.cache.shared[ServiceHelp];
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetRefCount(), 1) << "CommonUI holds exactly one reference";
    EXPECT_EQ(library.cache.GetRefCount(), 1) << "the environment must not be held";
    EXPECT_EQ(ui->Release(), 0);
    // Looked up again through the cache, because the local pointer is stale once the last CommonUI
    // reference is gone.
    EXPECT_EQ(library.cache.shared[ServiceHelp], nullptr) << "a dead help object stays registered";
}
