// Pages that embed the sample project: its start form shown and drawn as the viewer draws
// it, its Basic procedures run by a user's click; instances sharing the loaded project
// and one engine window per browser window; the environment gone with the last window
// and started again by the next page; a full page from an HTTP server and the origins
// projects record.
#include "PluginFixture.h"
#include "PngReader.h"
#include "Snapshot.h"
#include "UserGestures.h"
#include <thread>

namespace npelvnxtest {
namespace {

std::vector<HWND> EngineWindowsOf(HWND page) {
    std::vector<HWND> found;
    for (HWND child = FindWindowExA(page, nullptr, "KvComponentEngine", nullptr); child;
         child = FindWindowExA(page, child, "KvComponentEngine", nullptr))
        found.push_back(child);
    return found;
}

std::string ProjectPath(ProjectCache* cache, const char* name) {
    KvComponent* project = nullptr;
    if (!cache || cache->GetProjectByName(name, &project) != KvOk || !project) return "<not loaded>";
    const char* path = nullptr;
    static_cast<Project*>(project)->GetPath(&path);
    std::string result = path ? path : "";
    project->Release();
    return result;
}

std::string TempFile(const char* label) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "npelvnx-" + label + "-" + std::to_string(GetCurrentProcessId());
}

struct EmbeddedSample : PluginTest {
    char previousFolder[MAX_PATH] = "";
    // The sample's procedures work in the current folder: the test's own.
    void SetUp() override {
        PluginTest::SetUp();
        GetCurrentDirectoryA(sizeof previousFolder, previousFolder);
        ASSERT_TRUE(SetCurrentDirectoryA(sampleFolder.c_str()));
    }
    void TearDown() override {
        PluginTest::TearDown();
        if (*previousFolder) SetCurrentDirectoryA(previousFolder);
    }
};

TEST_F(EmbeddedSample, ShowsTheStartFormAsTheViewerDrawsItAndRunsItsBasicProcedures) {
    // The viewer's own picture of the same form, rendered by the program.
    const std::string png = TempFile("viewer") + ".png";
    ProcessResult rendered = RunProcess("\"" + ProgramFolder() + "\\KVVIEWER.exe\" /render \"" + png + "\" \"" +
                                        Sample() + "\"");
    ASSERT_EQ(rendered.exitCode, 0u) << rendered.output;
    RgbImage viewerPicture;
    ASSERT_TRUE(ReadPng(png, &viewerPicture));
    DeleteFileA(png.c_str());
    // The viewer's view has a sunken edge around the area its form fills.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    const int width = viewerPicture.width - 2 * edge, height = viewerPicture.height - 2 * edge;
    ASSERT_GT(width, 100);

    TestBrowser::Page* page = browser->OpenPage(width + 60, height + 80);
    TestBrowser::Embed* embed = EmbedSample(page, SampleUrl(), {8, 8, 8 + width, 8 + height});
    ASSERT_EQ(embed->created, NPERR_NO_ERROR);
    HWND frame = ShownFrame(embed);
    ASSERT_NE(frame, nullptr) << "no form in the instance's window";
    RECT shown;
    GetWindowRect(frame, &shown);
    EXPECT_EQ(shown.right - shown.left, width);
    EXPECT_EQ(shown.bottom - shown.top, height);
    // The form's design already says "No entries yet": only Remove turned off tells that
    // the Load procedure, which the form posts to itself, has run on the empty book.
    HWND count = FindByText(embed->window, "No entries yet");
    ASSERT_NE(count, nullptr);
    HWND remove = FindByText(embed->window, "&Remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowEnabled(remove); }, 10000))
        << "Remove stays enabled with an empty book";

    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(viewer::CaptureWindow(embed->window, &pictureWidth, &pictureHeight, &rgb));
    ASSERT_EQ(pictureWidth, width);
    ASSERT_EQ(pictureHeight, height);
    int different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* mine = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            uint32_t own = uint32_t(mine[0]) << 16 | uint32_t(mine[1]) << 8 | mine[2];
            if (own != viewerPicture.At(x + edge, y + edge)) ++different;
        }
    EXPECT_EQ(different, 0) << "pixels that differ from the viewer's picture of the form";

    // A name typed and Add pressed: the Click procedure keeps a row in the project's
    // Contacts table and counts it in the label.
    std::vector<HWND> edits = FindDescendants(embed->window, [](HWND window) {
        char kind[32] = "";
        GetClassNameA(window, kind, sizeof kind);
        return lstrcmpiA(kind, "Edit") == 0 || strstr(kind, "Edit") != nullptr;
    });
    ASSERT_FALSE(edits.empty());
    Type(edits.front(), "Ada");
    {
        AnyMessageBox box;
        Click(FindByText(embed->window, "&Add"));
        PumpUntil([&] { return TextOf(count) == " 1 entries" || box.Answered(); });
        box.Stop();
        EXPECT_EQ(box.text, "") << "a message box instead of the new entry";
    }
    EXPECT_EQ(TextOf(count), " 1 entries");
    EXPECT_TRUE(IsWindowEnabled(remove)) << "Remove stays disabled with an entry in the book";
}

TEST_F(EmbeddedSample, InstancesShareTheProjectAndOneEngineWindowPerBrowserWindow) {
    // The second embed's document is a damaged file under the project's name, from local
    // files as the first: the project loaded for the first one is used, the file not read.
    const std::string copies = sampleFolder + "\\copies";
    CreateDirectoryA(copies.c_str(), nullptr);
    const std::string damagedCopy = copies + "\\AddressBook.kvd";
    ASSERT_TRUE(WriteWhole(damagedCopy, ReadWhole(Sample("Damaged.kvd"))));

    TestBrowser::Page* first = browser->OpenPage(900, 700);
    TestBrowser::Embed* a = EmbedSample(first, SampleUrl(), {0, 0, 420, 300});
    TestBrowser::Embed* b = EmbedSample(first, npbrowser::FileUrlOf(damagedCopy), {430, 0, 850, 300});
    TestBrowser::Page* second = browser->OpenPage(500, 400);
    TestBrowser::Embed* c = EmbedSample(second, SampleUrl());
    for (TestBrowser::Embed* embed : {a, b, c}) {
        ASSERT_EQ(embed->created, NPERR_NO_ERROR);
        EXPECT_NE(ShownFrame(embed), nullptr);
    }
    EXPECT_EQ(EngineWindowsOf(first->window).size(), 1u);
    EXPECT_EQ(EngineWindowsOf(second->window).size(), 1u);
    for (HWND engine : EngineWindowsOf(first->window)) {
        EXPECT_EQ(TextOf(engine), "Pellimar");
        EXPECT_FALSE(IsWindowVisible(engine));
    }
    ProjectCache* cache = RunningEnvironment();
    ASSERT_NE(cache, nullptr);
    int16_t projects = 0;
    cache->GetProjectCount(&projects);
    EXPECT_EQ(projects, 1);
    EXPECT_EQ(ProjectPath(cache, "AddressBook"), "Local Files");
    cache->Release();

    // The first window goes: the other one's form keeps running on the environment.
    browser->ClosePage(first);
    Pump(50);
    EXPECT_TRUE(EnvironmentLoaded());
    EXPECT_NE(FindByText(c->window, "&Add"), nullptr);
    // The last one goes: so does the environment; the next page starts it again.
    ASSERT_TRUE(CloseAllAndUnload());
    ASSERT_EQ(browser->Initialize(), NPERR_NO_ERROR);
    TestBrowser::Embed* again = EmbedSample(browser->OpenPage(500, 400), SampleUrl());
    EXPECT_NE(ShownFrame(again), nullptr);
    DeleteFileA(damagedCopy.c_str());
    RemoveDirectoryA(copies.c_str());
}

TEST_F(PluginTest, AFullPageFromAnHttpServerShowsTheDefaultFormAndRecordsTheHost) {
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    TestBrowser::Page* page = browser->OpenPage(640, 480);
    TestBrowser::Embed* full = browser->OpenFullPage(page, server.Url("AddressBook.kvd"));
    ASSERT_EQ(full->created, NPERR_NO_ERROR);
    ASSERT_NE(ShownFrame(full), nullptr);
    EXPECT_NE(FindByText(full->window, "&Add"), nullptr) << "the project's default form, Main";
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /AddressBook.kvd"});
    ProjectCache* cache = RunningEnvironment();
    EXPECT_EQ(ProjectPath(cache, "AddressBook"), server.Host());
    if (cache) cache->Release();
}

}  // namespace
}  // namespace npelvnxtest
