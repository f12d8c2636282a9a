/*
 * Plays the browser's part of the plug-in interface, so that a test can create instances, feed
 * them documents and look at what they send back. Calls to the plug-in go through plugin_, which
 * Load fills; calls from it arrive at the static functions put into table_, which reach their
 * object through current_. A document passes from Get to DeliverBytes and on to the plug-in's
 * newstream, asfile or write, and destroystream. A URL the plug-in asks for without a target takes
 * the same path later, by way of queued_ and a posted message, so the test has to pump messages to
 * see it answered. Load and Initialize come before instances are made, and pages are closed before
 * the library is freed.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include "TestBrowser.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace npbrowser {
namespace {
const char* const kPageClass = "ElvaneTestPage";
const char* const kInstanceClass = "ElvaneTestPlugin";
const char* const kQueueClass = "ElvaneTestBrowserQueue";
// Posted once for each entry put into queued_, so one message serves one request.
constexpr UINT kServeQueued = WM_APP + 1;

// A class name registers once per module, so each name is looked up first and a second TestBrowser
// in the process reuses the classes. Page and instance windows have no behaviour of their own
// here; the queue class alone gets a procedure that does work.
void RegisterClasses(WNDPROC queueProc) {
    WNDCLASSA cls = {};
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpfnWndProc = DefWindowProcA;
    // Windows takes a system colour here as its index plus one, so that index 0 is not mistaken
    // for no brush.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    for (const char* name : {kPageClass, kInstanceClass}) {
        cls.lpszClassName = name;
        WNDCLASSA known;
        if (!GetClassInfoA(cls.hInstance, name, &known)) RegisterClassA(&cls);
    }
    cls.lpfnWndProc = queueProc;
    cls.lpszClassName = kQueueClass;
    WNDCLASSA known;
    if (!GetClassInfoA(cls.hInstance, kQueueClass, &known)) RegisterClassA(&cls);
}

// Looks up one text of the version block, for example \StringFileInfo\040904E4\MIMEType; a missing
// one gives an empty string. The value found points into the block, so it is converted to a string
// of its own before the block goes.
std::string VersionText(const std::vector<char>& block, const char* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\040904E4\\";
    // Widening character by character is enough, as the names asked for are plain ASCII.
    for (const char* c = name; *c; ++c) key += wchar_t(*c);
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return "";
    char text[256] = "";
    // The length passed leaves out the terminator, so the call writes none; the zeroed buffer with
    // its last byte held back supplies it.
    WideCharToMultiByte(CP_ACP, 0, value, int(wcsnlen(value, length)), text, sizeof text - 1, nullptr, nullptr);
    return text;
}

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// host, port and path of an http URL.
bool SplitHttpUrl(const std::string& url, std::string* host, std::string* port, std::string* path) {
    if (!StartsWith(url, "http://")) return false;
    // The search starts behind the 7 characters of the scheme, or it would find the scheme's own
    // slashes.
    size_t hostStart = 7, pathStart = url.find('/', hostStart);
    std::string authority = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    *path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    // Without a colon the find gives npos, and the substr up to npos takes the whole authority as
    // the host; host:8080 splits into host and 8080.
    size_t colon = authority.find(':');
    *host = authority.substr(0, colon);
    *port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    return !host->empty();
}

// Makes one blocking request and reads until the server closes the connection, which is how
// HTTP/1.0 marks the end of a body. On any failure, from another scheme to a status other than
// 200, ok stays false and the body empty.
Download HttpRequest(const std::string& url, const std::string& method, const std::string& body) {
    Download result;
    std::string host, port, path;
    if (!SplitHttpUrl(url, &host, &port, &path)) return result;
    WSADATA data;
    // Winsock counts its startups, so one that succeeds needs the WSACleanup at the end; no return
    // may be put between the two.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return result;
    addrinfo hints = {};
    // IPv4 addresses alone are asked for, and the first one found is the one tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    SOCKET connection = INVALID_SOCKET;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) == 0 && found) {
        connection = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
        if (connection != INVALID_SOCKET && connect(connection, found->ai_addr, int(found->ai_addrlen)) != 0) {
            // Resetting the variable after a refused connection is what skips the exchange below.
            closesocket(connection);
            connection = INVALID_SOCKET;
        }
        freeaddrinfo(found);
    }
    if (connection != INVALID_SOCKET) {
        std::string request = method + " " + path + " HTTP/1.0\r\nHost: " + host + ":" + port +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        send(connection, request.data(), int(request.size()), 0);
        std::string answer;
        char buffer[4096];
        // recv gives 0 when the server has closed and a negative value on an error; both end the
        // loop, and what came so far is judged below.
        for (int got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(got));
        closesocket(connection);
        // In an answer of "HTTP/1.0 200 OK", an empty line and "abc", headerEnd is 15 and the body
        // starts at 19. A server may answer a 1.0 request with a 1.1 status line, so both are
        // accepted.
        size_t headerEnd = answer.find("\r\n\r\n");
        result.ok = headerEnd != std::string::npos && (StartsWith(answer, "HTTP/1.0 200") || StartsWith(answer, "HTTP/1.1 200"));
        if (result.ok) result.body = answer.substr(headerEnd + 4);
    }
    WSACleanup();
    return result;
}

// Binary mode keeps line ends as they are on disk. An empty file counts as read: out becomes empty
// and the answer is true. When the file cannot be opened, out is left as it was.
bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    *out = text.str();
    return true;
}
}  // namespace

// The static callbacks get no browser pointer from the interface, so they act on this one. The
// latest object constructed takes it over, which means one TestBrowser at a time can serve a
// plug-in.
TestBrowser* TestBrowser::current_ = nullptr;

// Reads the resource from the file without loading the library to run. The MIME type decides the
// answer: with an empty one the result is false, though the other texts may already be filled in.
bool ReadPluginVersion(const std::string& libraryPath, PluginVersion* out) {
    DWORD ignored = 0;
    std::wstring path(libraryPath.begin(), libraryPath.end());
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
    out->mimeType = VersionText(block, "MIMEType");
    out->extensions = VersionText(block, "FileExtents");
    out->openName = VersionText(block, "FileOpenName");
    return !out->mimeType.empty();
}

// Drops the 8 characters of the prefix, so that Z:/folder/name is left, and turns its slashes
// round. The empty answer is also how Get tells that a URL is no file URL.
std::string LocalPathOfFileUrl(const std::string& url) {
    if (!StartsWith(url, "file:///")) return "";
    std::string path = url.substr(8);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Escapes nothing, just as LocalPathOfFileUrl unescapes nothing, so a full path with blanks in it
// comes back unchanged from the pair.
std::string FileUrlOf(const std::string& path) {
    std::string url = "file:///" + path;
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
}

// For a file URL, method and body have no effect. localFile is set after a successful read, and
// through it DeliverBytes can hand over the original file instead of a copy.
Download Get(const std::string& url, const std::string& method, const std::string& body) {
    std::string local = LocalPathOfFileUrl(url);
    if (local.empty()) return HttpRequest(url, method, body);
    Download result;
    result.ok = ReadWholeFile(local, &result.body);
    if (result.ok) result.localFile = local;
    return result;
}

TestBrowser::TestBrowser() {
    current_ = this;
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    // The temp path already ends in a backslash. The process id keeps test processes that run side
    // by side out of each other's folder.
    tempFolder_ = std::string(temp) + "elvane-browser-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(tempFolder_.c_str(), nullptr);
    RegisterClasses(QueueProc);
    // A message-only window is not shown, but messages posted to it run through the loop of the
    // thread that constructed the browser.
    queueWindow_ = CreateWindowExA(0, kQueueClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    // Size and version tell the plug-in which members it may count on; the minor version sits in
    // the low byte, so this is 0.11. Members not set here stay null from the initializer of
    // table_.
    table_.size = sizeof table_;
    table_.version = (0 << 8) | 11;
    table_.geturl = GetURL;
    table_.posturl = PostURL;
    table_.newstream = NewStream;
    table_.write = WriteToBrowser;
    table_.destroystream = DestroyStream;
    table_.status = Status;
    table_.uagent = UserAgent;
    table_.memalloc = MemAlloc;
    table_.memfree = MemFree;
}

// The order matters: destroying instances needs the library's code, and the plug-in may still call
// back while it shuts down, so the queue window outlives the library and current_ is cleared last.
TestBrowser::~TestBrowser() {
    CloseAllPages();
    Unload();
    if (queueWindow_) DestroyWindow(queueWindow_);
    // RemoveDirectoryA removes empty folders only, so a copy goes first, then its numbered folder,
    // and the common folder after the loop.
    for (auto it = tempFiles_.rbegin(); it != tempFiles_.rend(); ++it) {
        DeleteFileA(it->c_str());
        RemoveDirectoryA(it->substr(0, it->find_last_of('\\')).c_str());
    }
    RemoveDirectoryA(tempFolder_.c_str());
    // A browser constructed since then has taken current_ over and keeps it.
    if (current_ == this) current_ = nullptr;
}

// The table is cleared and given its size before the plug-in fills it. After a false answer the
// library may still be loaded, and Unload frees it. Call Unload before loading another one, as
// library_ is overwritten here.
bool TestBrowser::Load(const std::string& libraryPath) {
    library_ = LoadLibraryA(libraryPath.c_str());
    auto entry = library_ ? reinterpret_cast<NP_GetEntryPointsFunc>(GetProcAddress(library_, "NP_GetEntryPoints"))
                          : nullptr;
    plugin_ = {};
    plugin_.size = sizeof plugin_;
    return entry && entry(&plugin_) == NPERR_NO_ERROR;
}

// On Windows NP_Initialize takes the browser's table alone, as the plug-in's own functions were
// already fetched by Load. Success sets initialized_, which makes Unload call Shutdown.
NPError TestBrowser::Initialize() {
    auto entry = library_ ? reinterpret_cast<NP_InitializeFunc>(GetProcAddress(library_, "NP_Initialize")) : nullptr;
    if (!entry) return NPERR_INVALID_PLUGIN_ERROR;
    NPError answer = entry(&table_);
    initialized_ = answer == NPERR_NO_ERROR;
    return answer;
}

NPError TestBrowser::Shutdown() {
    auto entry = library_ ? reinterpret_cast<NP_ShutdownFunc>(GetProcAddress(library_, "NP_Shutdown")) : nullptr;
    // Cleared before the call and whatever it answers, so that Unload does not shut down a second
    // time after a test has done it.
    initialized_ = false;
    return entry ? entry() : NPERR_INVALID_PLUGIN_ERROR;
}

// May be called again without harm, as library_ is null by then. plugin_ keeps its old pointers,
// so instances must be destroyed before this and none made after it until the next Load.
void TestBrowser::Unload() {
    if (!library_) return;
    if (initialized_) Shutdown();
    FreeLibrary(library_);
    library_ = nullptr;
}

// pages_ owns the page. The pointer returned stays valid until ClosePage, because a growing vector
// moves the unique_ptrs and not the pages they hold.
TestBrowser::Page* TestBrowser::OpenPage(int width, int height) {
    auto page = std::make_unique<Page>();
    page->window = CreateWindowExA(0, kPageClass, "Elvane test page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                   10, 10, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!page->window) return nullptr;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

void TestBrowser::MakeInstanceWindow(Page* page, Embed* embed, RECT place) {
    embed->page = page;
    embed->window = CreateWindowExA(0, kInstanceClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place.left, place.top,
                                    place.right - place.left, place.bottom - place.top, page->window, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    embed->place.window = embed->window;
    embed->place.x = place.left;
    embed->place.y = place.top;
    embed->place.width = uint32_t(place.right - place.left);
    embed->place.height = uint32_t(place.bottom - place.top);
    // The interface orders this rectangle top, left, bottom, right, so the height comes before the
    // width: a place 300 wide and 200 high gives 0, 0, 200, 300.
    embed->place.clipRect = {0, 0, uint16_t(embed->place.height), uint16_t(embed->place.width)};
    embed->place.type = NPWindowTypeWindow;
}

// Makes the window, then the instance, then tells it its window, and delivers the source last, so
// the instance has a place to show the document. An instance the plug-in refuses is still returned
// and kept in the page, with the error in created.
TestBrowser::Embed* TestBrowser::AddEmbed(Page* page, RECT place, const Attributes& attributes) {
    auto embed = std::make_unique<Embed>();
    MakeInstanceWindow(page, embed.get(), place);
    std::vector<char*> names, values;
    std::string source;
    // The two arrays run in parallel and borrow the characters of attributes, so they hold for the
    // newp call. The name src is matched in any case, and the last one given wins.
    for (const auto& [name, value] : attributes) {
        names.push_back(const_cast<char*>(name.c_str()));
        values.push_back(const_cast<char*>(value.c_str()));
        if (lstrcmpiA(name.c_str(), "src") == 0) source = value;
    }
    static char mime[] = "x-form/x-elvanex";
    embed->created = plugin_.newp(mime, &embed->npp, NP_EMBED, int16_t(names.size()), names.data(), values.data(),
                                  nullptr);
    Embed* made = embed.get();
    // The embed joins the page after newp, and EmbedOf finds it from here on. A request the
    // plug-in queued inside newp is matched to its instance when the message loop serves it. The
    // move leaves the address of npp, by which the plug-in knows the instance, unchanged.
    page->embeds.push_back(std::move(embed));
    if (made->created != NPERR_NO_ERROR) return made;
    plugin_.setwindow(&made->npp, &made->place);
    if (!source.empty()) Deliver(made, source);
    return made;
}

// Differs from AddEmbed in passing no attributes and in taking the page's client area as it is
// now; resizing the page later does not resize the instance.
TestBrowser::Embed* TestBrowser::OpenFullPage(Page* page, const std::string& url) {
    auto embed = std::make_unique<Embed>();
    RECT client;
    GetClientRect(page->window, &client);
    MakeInstanceWindow(page, embed.get(), client);
    embed->mode = NP_FULL;
    static char mime[] = "x-form/x-elvanex";
    embed->created = plugin_.newp(mime, &embed->npp, NP_FULL, 0, nullptr, nullptr, nullptr);
    Embed* made = embed.get();
    page->embeds.push_back(std::move(embed));
    if (made->created != NPERR_NO_ERROR) return made;
    plugin_.setwindow(&made->npp, &made->place);
    Deliver(made, url);
    return made;
}

// Instances whose newp failed are skipped, since the plug-in has nothing to destroy for them. The
// page pointer is invalid after this call.
void TestBrowser::ClosePage(Page* page) {
    for (auto& embed : page->embeds) {
        if (embed->created != NPERR_NO_ERROR) continue;
        NPSavedData* saved = nullptr;
        plugin_.destroy(&embed->npp, &saved);
        // Marks the instance as gone, so a queued request that comes up before the page is erased
        // is dropped by Serve.
        embed->created = NPERR_GENERIC_ERROR;
    }
    DestroyWindow(page->window);
    pages_.erase(std::remove_if(pages_.begin(), pages_.end(), [page](const auto& held) { return held.get() == page; }),
                 pages_.end());
}

// Ends because ClosePage erases the page it is given; the page opened last goes first.
void TestBrowser::CloseAllPages() {
    while (!pages_.empty()) ClosePage(pages_.back().get());
}

// Compares addresses and does not read through the pointer, so asking for an instance already
// destroyed is allowed.
TestBrowser::Embed* TestBrowser::EmbedOf(NPP instance) const {
    for (const auto& page : pages_)
        for (const auto& embed : page->embeds)
            if (&embed->npp == instance) return embed.get();
    return nullptr;
}

// DeliverBytes comes first, so the plug-in hears of a failed download too. It answers true once
// the stream was accepted, which is why document.ok is asked as well.
bool TestBrowser::Deliver(Embed* embed, const std::string& url) {
    Download document = Get(url);
    return DeliverBytes(embed, url, document) && document.ok;
}

// The stream a document reaches an instance by: as a local file when the instance asks
// for one (the document's own file for a file URL, else a copy under the URL's file
// name), or in chunks of at most what the instance says it is ready for.
bool TestBrowser::DeliverBytes(Embed* embed, const std::string& url, const Download& document) {
    // Stream and URL text are borrowed from this call, so they last until destroystream has
    // returned.
    NPStream stream = {};
    stream.ndata = this;
    stream.url = url.c_str();
    stream.end = uint32_t(document.body.size());
    // A plug-in that leaves the type alone gets the document in chunks.
    uint16_t type = NP_NORMAL;
    static char mime[] = "x-form/x-elvanex";
    // A stream the plug-in refused was not opened, so it gets no destroystream.
    if (plugin_.newstream(&embed->npp, mime, &stream, 0, &type) != NPERR_NO_ERROR) return false;
    if (!document.ok) {
        plugin_.destroystream(&embed->npp, &stream, NPRES_NETWORK_ERR);
        return true;
    }
    NPReason reason = NPRES_DONE;
    if (type == NP_ASFILE || type == NP_ASFILEONLY) {
        std::string file = document.localFile.empty() ? TemporaryCopy(url, document.body) : document.localFile;
        // Both file types get the path without any write calls. A null path tells the plug-in that
        // no copy could be made.
        plugin_.asfile(&embed->npp, &stream, file.empty() ? nullptr : file.c_str());
    } else {
        int32_t offset = 0, total = int32_t(document.body.size());
        // idle counts the zero answers over the whole stream, not in a row; the hundredth one ends
        // the loop.
        for (int idle = 0; offset < total && idle < 100;) {
            int32_t ready = plugin_.writeready(&embed->npp, &stream);
            if (ready < 0) {
                reason = NPRES_USER_BREAK;
                break;
            }
            if (ready == 0) {
                ++idle;
                continue;
            }
            // With 10000 bytes, a chunkSize of 4096 and a plug-in ready for more and taking all it
            // is offered, the lengths are 4096, 4096 and 1808.
            int32_t length = std::min({ready, chunkSize, total - offset});
            int32_t taken = plugin_.write(&embed->npp, &stream, offset, length,
                                          const_cast<char*>(document.body.data()) + offset);
            if (taken < 0) {
                reason = NPRES_USER_BREAK;
                break;
            }
            // Goes on by what was taken, not by what was offered: after 1000 of 4096 bytes the
            // next write starts at offset 1000.
            offset += taken;
        }
        // Running out of idle rounds leaves bytes over with the reason still NPRES_DONE, which
        // would tell the plug-in the document was complete. A break by the plug-in keeps its own
        // reason.
        if (offset < total && reason == NPRES_DONE) reason = NPRES_NETWORK_ERR;
    }
    plugin_.destroystream(&embed->npp, &stream, reason);
    return true;
}

// Each copy gets a numbered folder, so documents with the same file name can exist side by side
// while the plug-in still sees the name from the URL.
std::string TestBrowser::TemporaryCopy(const std::string& url, const std::string& body) {
    std::string folder = tempFolder_ + "\\" + std::to_string(++copies_);
    CreateDirectoryA(folder.c_str(), nullptr);
    size_t slash = url.find_last_of('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // A name with a character Windows forbids is replaced whole: form.xml?id=7 becomes document.
    if (name.empty() || name.find_first_of("\\:*?\"<>|") != std::string::npos) name = "document";
    std::string path = folder + "\\" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(body.data(), std::streamsize(body.size()));
    if (!file) return "";
    tempFiles_.push_back(path);
    return path;
}

// The plug-in draws into the metafile's device context, and closing that completes the file. The
// answer tells whether the file was made, not whether anything was drawn in it.
bool TestBrowser::PrintEmbedded(Embed* embed, const std::string& path) {
    // The description is two texts, each ended by a null, with one more null to end the pair; the
    // literal's own terminator is that last one.
    HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), nullptr, "Elvane test browser\0page\0");
    if (!dc) return false;
    NPPrint print = {};
    print.mode = NP_EMBED;
    print.print.embedPrint.window = embed->place;
    // Position and size stay as on the page, but the handle is cleared, as the drawing belongs in
    // platformPrint.
    print.print.embedPrint.window.window = nullptr;
    print.print.embedPrint.platformPrint = dc;
    plugin_.print(&embed->npp, &print);
    HENHMETAFILE done = CloseEnhMetaFile(dc);
    // Frees the handle; the file on disk stays for the test to read.
    if (done) DeleteEnhMetaFile(done);
    return done != nullptr;
}

// print starts zeroed, so pluginPrinted comes out false unless the plug-in sets it. When no
// metafile can be created, the caller's flag is left untouched.
bool TestBrowser::PrintFullPage(Embed* embed, const std::string& path, bool* pluginPrinted) {
    HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), nullptr, "Elvane test browser\0page\0");
    if (!dc) return false;
    NPPrint print = {};
    print.mode = NP_FULL;
    print.print.fullPrint.platformPrint = dc;
    plugin_.print(&embed->npp, &print);
    *pluginPrinted = print.print.fullPrint.pluginPrinted != 0;
    HENHMETAFILE done = CloseEnhMetaFile(dc);
    if (done) DeleteEnhMetaFile(done);
    return done != nullptr;
}

// Requests are served from the message loop, as a browser answers them later: a fetch's
// data arrives while the plug-in waits in its transfer dialog.
NPError TestBrowser::Queue(Request request) {
    if (request.url.empty()) return NPERR_INVALID_URL;
    // Recorded before the target is looked at, so a test sees navigations too, although those are
    // not served.
    requests.push_back(request);
    if (!request.target.empty()) return NPERR_NO_ERROR;   // a navigation of the page's frame
    queued_.push_back(std::move(request));
    PostMessageA(queueWindow_, kServeQueued, 0, 0);
    return NPERR_NO_ERROR;
}

// The instance may have been destroyed between its request and its turn; the request is then
// dropped. beforeDelivery runs before Get, so it can still prepare the document, but it must not
// close the instance's page, as embed is used afterwards.
void TestBrowser::Serve(const Request& request) {
    Embed* embed = EmbedOf(request.instance);
    if (!embed || embed->created != NPERR_NO_ERROR) return;
    if (beforeDelivery) beforeDelivery(request);
    DeliverBytes(embed, request.url, Get(request.url, request.method, request.body));
}

LRESULT CALLBACK TestBrowser::QueueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kServeQueued && current_ && !current_->queued_.empty()) {
        // Copied and removed before it is served: the plug-in may run a message loop of its own
        // during the delivery and come back in here, and would otherwise get the same request
        // again.
        Request next = current_->queued_.front();
        current_->queued_.pop_front();
        current_->Serve(next);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returns before any data is fetched. A null URL becomes an empty one, which Queue refuses; a null
// window means the data goes back to the instance.
NPError NP_CALLBACK TestBrowser::GetURL(NPP instance, const char* url, const char* window) {
    if (!current_ || !instance) return NPERR_INVALID_INSTANCE_ERROR;
    return current_->Queue({"GET", url ? url : "", window ? window : "", "", instance});
}

NPError NP_CALLBACK TestBrowser::PostURL(NPP instance, const char* url, const char* window, uint32_t len,
                                         const char* buf, NPBool file) {
    if (!current_ || !instance) return NPERR_INVALID_INSTANCE_ERROR;
    std::string body;
    // With file set, buf holds a path of at most len bytes that need not be terminated; otherwise
    // it holds the body, zero bytes included. Either is copied now, so the plug-in may drop its
    // buffer or file once this returns.
    if (file) {
        if (!buf || !ReadWholeFile(std::string(buf, strnlen(buf, len)), &body)) return NPERR_FILE_NOT_FOUND;
    } else if (buf) {
        body.assign(buf, len);
    }
    return current_->Queue({"POST", url ? url : "", window ? window : "", body, instance});
}

NPError NP_CALLBACK TestBrowser::NewStream(NPP instance, NPMIMEType type, const char* window, NPStream** stream) {
    if (!current_ || !instance || !stream) return NPERR_INVALID_INSTANCE_ERROR;
    current_->sentStreams.push_back({type ? type : "", window ? window : "", "", -1});
    auto made = std::make_unique<NPStream>();
    // Holds the position in sentStreams plus one: the first stream gets 1, and 0 stands for none.
    // A number stays right when the vector grows, where a pointer to the entry would not. Entries
    // must therefore stay in place while a stream is open.
    made->ndata = reinterpret_cast<void*>(current_->sentStreams.size());
    *stream = made.get();
    current_->outgoing_.push_back(std::move(made));
    return NPERR_NO_ERROR;
}

// Appends to the record that ndata points out and takes all bytes at once; -1 reports a stream or
// buffer it cannot use.
int32_t NP_CALLBACK TestBrowser::WriteToBrowser(NPP, NPStream* stream, int32_t len, void* buffer) {
    if (!current_ || !stream || len < 0 || !buffer) return -1;
    size_t index = reinterpret_cast<size_t>(stream->ndata);
    if (index == 0 || index > current_->sentStreams.size()) return -1;
    current_->sentStreams[index - 1].data.append(static_cast<const char*>(buffer), size_t(len));
    return len;
}

// Ends the stream and frees its NPStream, so the plug-in must not use the pointer afterwards. The
// record in sentStreams stays, with the reason in place of the initial -1.
NPError NP_CALLBACK TestBrowser::DestroyStream(NPP, NPStream* stream, NPReason reason) {
    if (!current_ || !stream) return NPERR_INVALID_INSTANCE_ERROR;
    size_t index = reinterpret_cast<size_t>(stream->ndata);
    if (index == 0 || index > current_->sentStreams.size()) return NPERR_INVALID_PARAM;
    current_->sentStreams[index - 1].reason = reason;
    auto& outgoing = current_->outgoing_;
    outgoing.erase(std::remove_if(outgoing.begin(), outgoing.end(), [stream](const auto& held) { return held.get() == stream; }),
                   outgoing.end());
    return NPERR_NO_ERROR;
}

void NP_CALLBACK TestBrowser::Status(NPP, const char* message) {
    if (current_) current_->status = message ? message : "";
}

const char* NP_CALLBACK TestBrowser::UserAgent(NPP) { return "Elvane test browser/1.0"; }

// Allocation and MemFree use the same C heap, so either side can free what the other got here,
// even if the library has a runtime of its own.
void* NP_CALLBACK TestBrowser::MemAlloc(uint32_t size) { return std::malloc(size); }

void NP_CALLBACK TestBrowser::MemFree(void* block) { std::free(block); }

}  // namespace npbrowser
