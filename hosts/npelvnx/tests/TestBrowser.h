// A small browser for the plug-in interface, as the tests' host of a plug-in library: it
// loads the library by path, reads the MIME type and extensions from its version
// resource, calls its entry points with the interface's tables, shows pages (top-level
// windows) holding instances (child windows) made from embed attributes or a full-page
// document, delivers documents as files or in chunks, serves the plug-in's GetURL,
// PostURL and NewStream against files and HTTP servers, and prints through a print
// context the test gives (an enhanced metafile).
#pragma once
#include <windows.h>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "npapi/PluginInterface.h"

namespace npbrowser {

struct PluginVersion {
    std::string mimeType;
    std::string extensions;
    std::string openName;
};
// The plug-in's registration texts from its version resource (translation 040904E4).
bool ReadPluginVersion(const std::string& libraryPath, PluginVersion* out);

// A document the browser got: its bytes, and for a file URL the file itself.
struct Download {
    bool ok = false;
    std::string body;
    std::string localFile;
};
// file: URLs (file:///Z:/folder/name) are read from disk, http: URLs through HTTP/1.0.
Download Get(const std::string& url, const std::string& method = "GET", const std::string& body = "");
// The local path of a file URL ("" for other URLs).
std::string LocalPathOfFileUrl(const std::string& url);
std::string FileUrlOf(const std::string& path);

using Attributes = std::vector<std::pair<std::string, std::string>>;

class TestBrowser {
public:
    struct Page;
    struct Embed {
        NPP_t npp = {};
        HWND window = nullptr;
        NPWindow place = {};
        uint16_t mode = NP_EMBED;
        NPError created = NPERR_GENERIC_ERROR;
        Page* page = nullptr;
    };
    struct Page {
        HWND window = nullptr;
        std::vector<std::unique_ptr<Embed>> embeds;
    };
    // A request the plug-in made through GetURL or PostURL.
    struct Request {
        std::string method;
        std::string url;
        std::string target;   // "" for data sent back to the instance as a stream
        std::string body;
        NPP instance = nullptr;
    };
    // A stream the plug-in sent the browser (NewStream, Write, DestroyStream).
    struct SentStream {
        std::string type;
        std::string target;
        std::string data;
        NPReason reason = -1;
    };

    TestBrowser();
    ~TestBrowser();
    TestBrowser(const TestBrowser&) = delete;
    TestBrowser& operator=(const TestBrowser&) = delete;

    // Loads the library and takes its entry points; false when it is no plug-in.
    bool Load(const std::string& libraryPath);
    NPError Initialize();
    NPError Shutdown();
    // Shuts down (when initialized) and frees the library.
    void Unload();
    const NPPluginFuncs& Plugin() const { return plugin_; }
    NPNetscapeFuncs& BrowserTable() { return table_; }

    Page* OpenPage(int width, int height);
    // An instance in the page at `place` with the embed's attributes; its "src" document
    // is delivered as a file at once (as the browser loads an embed's source).
    Embed* AddEmbed(Page* page, RECT place, const Attributes& attributes);
    // A page that is the document itself: an instance filling the page, the document
    // delivered to it.
    Embed* OpenFullPage(Page* page, const std::string& url);
    // Destroys every instance of the page, then its window.
    void ClosePage(Page* page);
    void CloseAllPages();
    const std::vector<std::unique_ptr<Page>>& Pages() const { return pages_; }

    // A document delivered to an instance in the stream type it asks for. false when the
    // document could not be had (the stream then ends with a network error).
    bool Deliver(Embed* embed, const std::string& url);
    // Prints an instance into an enhanced metafile at `path`: its place on a page, or as
    // the full page. For a full page, `pluginPrinted` tells whether the plug-in printed it.
    bool PrintEmbedded(Embed* embed, const std::string& path);
    bool PrintFullPage(Embed* embed, const std::string& path, bool* pluginPrinted);

    Embed* EmbedOf(NPP instance) const;

    std::vector<Request> requests;
    std::vector<SentStream> sentStreams;
    std::string status;
    // Bytes handed to the plug-in per Write call of a NP_NORMAL stream.
    int32_t chunkSize = 4096;
    // Called before a fetched document is delivered (the plug-in's transfer dialog is up).
    std::function<void(const Request&)> beforeDelivery;

private:
    static TestBrowser* current_;
    static NPError NP_CALLBACK GetURL(NPP instance, const char* url, const char* window);
    static NPError NP_CALLBACK PostURL(NPP instance, const char* url, const char* window, uint32_t len,
                                       const char* buf, NPBool file);
    static NPError NP_CALLBACK NewStream(NPP instance, NPMIMEType type, const char* window, NPStream** stream);
    static int32_t NP_CALLBACK WriteToBrowser(NPP instance, NPStream* stream, int32_t len, void* buffer);
    static NPError NP_CALLBACK DestroyStream(NPP instance, NPStream* stream, NPReason reason);
    static void NP_CALLBACK Status(NPP instance, const char* message);
    static const char* NP_CALLBACK UserAgent(NPP instance);
    static void* NP_CALLBACK MemAlloc(uint32_t size);
    static void NP_CALLBACK MemFree(void* block);
    static LRESULT CALLBACK QueueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    NPError Queue(Request request);
    void Serve(const Request& request);
    bool DeliverBytes(Embed* embed, const std::string& url, const Download& document);
    std::string TemporaryCopy(const std::string& url, const std::string& body);
    void MakeInstanceWindow(Page* page, Embed* embed, RECT place);

    HMODULE library_ = nullptr;
    NPPluginFuncs plugin_ = {};
    NPNetscapeFuncs table_ = {};
    bool initialized_ = false;
    HWND queueWindow_ = nullptr;
    std::deque<Request> queued_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::unique_ptr<NPStream>> outgoing_;
    std::string tempFolder_;
    std::vector<std::string> tempFiles_;
    int copies_ = 0;
};

}  // namespace npbrowser
