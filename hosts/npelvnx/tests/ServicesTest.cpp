// What a shown form asks of the browser through the environment's host services: a URL
// fetched from an HTTP server into a local file while the transfer dialog runs, and the
// browser sent to a URL; and the form printed into the browser's print context.
#include "PluginFixture.h"
#include "kv/HostServices.h"

namespace npelvnxtest {
namespace {

std::string TempPath(const std::string& label) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "npelvnx-" + label + "-" + std::to_string(GetCurrentProcessId());
}

struct HostServicesOfPage : PluginTest {
    TestBrowser::Page* page = nullptr;
    TestBrowser::Embed* embed = nullptr;
    ProjectCache* cache = nullptr;
    HostServices* services = nullptr;
    KvComponent* form = nullptr;
    std::string data, dataName, localFile;

    void SetUp() override {
        PluginTest::SetUp();
        page = browser->OpenPage(600, 400);
        embed = EmbedSample(page, SampleUrl());
        ASSERT_NE(ShownFrame(embed), nullptr);
        cache = RunningEnvironment();
        ASSERT_NE(cache, nullptr);
        KvObject* shared = nullptr;
        ASSERT_EQ(cache->GetSharedObject(ServiceHostServices, &shared), KvOk);
        services = static_cast<HostServices*>(shared);
        form = MainFormDescription(cache);
        ASSERT_NE(form, nullptr);
        data = "first line\r\n" + std::string(70000, 'x') + "\r\nlast line";
        dataName = "data-" + std::to_string(GetCurrentProcessId()) + ".txt";
        ASSERT_TRUE(WriteWhole(Sample(dataName.c_str()), data));
        localFile = TempPath("fetched") + ".txt";
        DeleteFileA(localFile.c_str());
    }
    void TearDown() override {
        if (form) form->Release();
        if (services) services->Release();
        if (cache) cache->Release();
        DeleteFileA(Sample(dataName.c_str()).c_str());
        DeleteFileA(localFile.c_str());
        PluginTest::TearDown();
    }
    bool FetchDialogOpen() const { return FindWindowA("#32770", "Elvane Plug-In") != nullptr; }
};

TEST_F(HostServicesOfPage, AFetchFromTheLoopbackServerLandsInTheFileInChunks) {
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    browser->chunkSize = 3000;   // many writes, each within what the plug-in is ready for
    bool dialogShown = false;
    browser->beforeDelivery = [&](const TestBrowser::Request&) { dialogShown = FetchDialogOpen(); };
    EXPECT_EQ(services->FetchURL(form, server.Url(dataName).c_str(), localFile.c_str()), 0);
    EXPECT_TRUE(dialogShown) << "the data came while the transfer dialog ran";
    EXPECT_FALSE(FetchDialogOpen());
    EXPECT_EQ(ReadWhole(localFile), data);
    ASSERT_FALSE(browser->requests.empty());
    EXPECT_EQ(browser->requests.back().url, server.Url(dataName));
    EXPECT_EQ(browser->requests.back().target, "");
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /" + dataName});
}

TEST_F(HostServicesOfPage, AFailedFetchAnswersFailureAndLeavesNoHalfFile) {
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    // Into a folder that does not exist: the dialog closes, nothing is written.
    const std::string nowhere = TempPath("missing-folder") + "\\inside.txt";
    EXPECT_EQ(services->FetchURL(form, server.Url(dataName).c_str(), nowhere.c_str()), -1);
    EXPECT_FALSE(FetchDialogOpen());
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);

    // A document the server does not have: the good file there stays as it was.
    ASSERT_TRUE(WriteWhole(localFile, "kept"));
    EXPECT_EQ(services->FetchURL(form, server.Url("absent.txt").c_str(), localFile.c_str()), -1);
    EXPECT_EQ(ReadWhole(localFile), "kept");

    // A component this browser does not show asks for nothing.
    const size_t asked = browser->requests.size();
    EXPECT_EQ(services->FetchURL(cache, server.Url(dataName).c_str(), localFile.c_str()), -1);
    EXPECT_EQ(browser->requests.size(), asked);
    // The environment is still there for the page.
    EXPECT_NE(FindByText(embed->window, "&Add"), nullptr);
}

TEST_F(HostServicesOfPage, NavigationGoesToTheBrowserOnlyForWebAddressesOfAnIdleInstance) {
    EXPECT_EQ(services->NavigateURL(form, "http://127.0.0.1/next.html", nullptr), 0);
    EXPECT_EQ(services->NavigateURL(form, "https://127.0.0.1/side.html", "side"), 0);
    // A project from local files may open local files too.
    EXPECT_EQ(services->NavigateURL(form, SampleUrl("AddressBook.kvp").c_str(), ""), 0);
    ASSERT_EQ(browser->requests.size(), 3u);
    EXPECT_EQ(browser->requests[0].target, "_top");
    EXPECT_EQ(browser->requests[1].target, "side");
    EXPECT_EQ(browser->requests[2].target, "_top");
    for (const char* refused : {"javascript:alert(document.cookie)", "vbscript:msgbox(1)", "about:blank"})
        EXPECT_EQ(services->NavigateURL(form, refused, "_top"), -1) << refused;
    EXPECT_EQ(browser->requests.size(), 3u);

    // While the instance fetches, it asks for no navigation.
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    int16_t duringFetch = 0;
    browser->beforeDelivery = [&](const TestBrowser::Request&) {
        duringFetch = services->NavigateURL(form, "http://127.0.0.1/elsewhere.html", nullptr);
    };
    EXPECT_EQ(services->FetchURL(form, server.Url(dataName).c_str(), localFile.c_str()), 0);
    EXPECT_EQ(duringFetch, -1);
}

// The browser's other services, as a plug-in calls them through its table: a post whose
// answer comes back to the instance, and a stream the plug-in sends the browser.
TEST_F(HostServicesOfPage, TheBrowserServesPostsAndStreamsAPluginSends) {
    LoopbackServer server(LoopbackServer::FilesOf(sampleFolder));
    NPNetscapeFuncs& table = browser->BrowserTable();
    const char body[] = "name=Ada";
    ASSERT_EQ(table.posturl(&embed->npp, server.Url(dataName).c_str(), nullptr, sizeof body - 1, body, 0), NPERR_NO_ERROR);
    PumpUntil([&] { return !server.Requests().empty(); });
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"POST /" + dataName + " name=Ada"});
    EXPECT_EQ(table.posturl(&embed->npp, "", nullptr, 0, nullptr, 0), NPERR_INVALID_URL);

    NPStream* sent = nullptr;
    static char type[] = "text/plain";
    ASSERT_EQ(table.newstream(&embed->npp, type, "_blank", &sent), NPERR_NO_ERROR);
    char part[] = "printed text";
    EXPECT_EQ(table.write(&embed->npp, sent, 7, part), 7);
    EXPECT_EQ(table.destroystream(&embed->npp, sent, NPRES_DONE), NPERR_NO_ERROR);
    ASSERT_EQ(browser->sentStreams.size(), 1u);
    EXPECT_EQ(browser->sentStreams[0].data, "printed");
    EXPECT_EQ(browser->sentStreams[0].target, "_blank");
    EXPECT_EQ(browser->sentStreams[0].reason, NPRES_DONE);
}

// The printed page played back: the form's pixels inside the embed's place, nothing
// outside it.
struct PrintedPage {
    int inside = 0, outside = 0;
};
PrintedPage PlayBack(const std::string& path, RECT place, SIZE page) {
    PrintedPage counted;
    HENHMETAFILE metafile = GetEnhMetaFileA(path.c_str());
    if (!metafile) return counted;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, page.cx, page.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all = {0, 0, page.cx, page.cy};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ENHMETAHEADER header = {};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    RECT bounds = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
    PlayEnhMetaFile(memory, metafile, &bounds);
    // The played picture's edges may reach one pixel past the place (inclusive bounds).
    InflateRect(&place, 1, 1);
    for (int y = 0; y < page.cy; ++y)
        for (int x = 0; x < page.cx; ++x) {
            if (GetPixel(memory, x, y) == RGB(255, 255, 255)) continue;
            POINT point = {x, y};
            ++(PtInRect(&place, point) ? counted.inside : counted.outside);
        }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteEnhMetaFile(metafile);
    return counted;
}

TEST_F(HostServicesOfPage, PrintsTheShownFormAtItsPlaceOrAsTheWholePage) {
    const std::string embedded = TempPath("embedded") + ".emf";
    embed->place.x = 40;
    embed->place.y = 30;
    ASSERT_TRUE(browser->PrintEmbedded(embed, embedded));
    RECT place = {40, 30, LONG(40 + embed->place.width), LONG(30 + embed->place.height)};
    PrintedPage printed = PlayBack(embedded, place, SIZE{place.right + 60, place.bottom + 60});
    EXPECT_GT(printed.inside, 1000) << "the form's drawing";
    EXPECT_EQ(printed.outside, 0);
    DeleteFileA(embedded.c_str());

    const std::string full = TempPath("full") + ".emf";
    bool pluginPrinted = false;
    ASSERT_TRUE(browser->PrintFullPage(embed, full, &pluginPrinted));
    EXPECT_TRUE(pluginPrinted);
    PrintedPage whole = PlayBack(full, RECT{0, 0, LONG(embed->place.width), LONG(embed->place.height)},
                                 SIZE{LONG(embed->place.width) + 40, LONG(embed->place.height) + 40});
    EXPECT_GT(whole.inside, 1000);
    EXPECT_EQ(whole.outside, 0);
    DeleteFileA(full.c_str());
}

}  // namespace
}  // namespace npelvnxtest
