// The help object CommonUI registers as service 9. A window of the class WinHelp
// talks to stands in for the help viewer and records each request it is sent.
#include <cstring>
#include <string>
#include "CommonUITestSupport.h"
#include "kv/HelpObject.h"

namespace {
struct HelpRequest {
    uint16_t command;
    int32_t context;
    std::string file;
};

// The help viewer's side of WinHelp: a WM_COPYDATA record {size 16, command 16,
// data 32, reserved 32, file offset 16, data offset 16} followed by the file name.
class FakeHelpViewer {
public:
    std::vector<HelpRequest> requests;
    bool answer = true;

    FakeHelpViewer() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MS_WINHELP";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "MS_WINHELP", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~FakeHelpViewer() {
        DestroyWindow(window_);
        UnregisterClassA("MS_WINHELP", GetModuleHandleA(nullptr));
    }
    bool Ready() const { return window_ != nullptr; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FakeHelpViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message != WM_COPYDATA || !self) return DefWindowProcA(window, message, wParam, lParam);
        self->Record(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return self->answer;
    }

    void Record(const COPYDATASTRUCT& data) {
        const auto* bytes = static_cast<const unsigned char*>(data.lpData);
        if (data.cbData < 16) { requests.push_back({0xFFFF, 0, "<short record>"}); return; }
        HelpRequest request;
        uint16_t fileOffset = 0;
        std::memcpy(&request.command, bytes + 2, 2);
        std::memcpy(&request.context, bytes + 4, 4);
        std::memcpy(&fileOffset, bytes + 12, 2);
        if (fileOffset && fileOffset < data.cbData)
            request.file.assign(reinterpret_cast<const char*>(bytes + fileOffset),
                                strnlen(reinterpret_cast<const char*>(bytes + fileOffset), data.cbData - fileOffset));
        requests.push_back(request);
    }

    HWND window_;
};

class HelpListener : public KvComponent {
public:
    int calls = 0;
    int16_t lastParameterCount = -1;
    HelpListener() { AddRef(); }
    KvStatus Invoke(int16_t, int16_t, KvPtrList* params, void*) override {
        ++calls;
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
    EXPECT_EQ(viewer.requests[0].context, 90000);
    EXPECT_EQ(viewer.requests[0].file, Beside("kvref.hlp"));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastParameterCount, 0);
}

TEST_F(HelpServiceTest, ContextsAndFilesFollowTheLastSetting) {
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
    EXPECT_EQ(listener.calls, 4);
    help->SetHelp(900305, nullptr);
    EXPECT_EQ(help->ShowHelp(0), 0);
    EXPECT_EQ(viewer.requests.size(), 1u);
}

TEST_F(HelpServiceTest, FailedWinHelpGivesFailure) {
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
    EXPECT_EQ(library.cache.shared[ServiceHelp], nullptr) << "a dead help object stays registered";
}
