// What a browser reads and calls before any page: the version resource it registers the
// plug-in by, the entry points' table checks; and the texts the plug-in derives from a
// page (component paths, project names, origins, the URLs a script may navigate to).
#include <gtest/gtest.h>
#include <cstddef>
#include "EmbedText.h"
#include "PluginFixture.h"

namespace npelvnxtest {
namespace {
using namespace npelvnx;

// Goes through the library in the order a browser does, with tables that must be refused before
// one that is accepted. It never initializes successfully, so the environment must not be loaded
// at any point.
TEST(PluginLibrary, AnnouncesItsDocumentTypeAndChecksTheTablesItIsGiven) {
    npbrowser::PluginVersion version;
    ASSERT_TRUE(npbrowser::ReadPluginVersion(PluginPath(), &version));
    EXPECT_EQ(version.mimeType, "x-form/x-elvanex");
    EXPECT_EQ(version.extensions, "kvd,kvp");
    EXPECT_EQ(version.openName, "Elvane (*.kvd)");

    HMODULE library = LoadLibraryA(PluginPath().c_str());
    ASSERT_NE(library, nullptr);
    auto entryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(GetProcAddress(library, "NP_GetEntryPoints"));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(GetProcAddress(library, "NP_Initialize"));
    ASSERT_TRUE(entryPoints && initialize && GetProcAddress(library, "NP_Shutdown"));

    EXPECT_EQ(entryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    NPPluginFuncs plugin = {};
    plugin.size = uint16_t(offsetof(NPPluginFuncs, event));   // one entry short
    EXPECT_EQ(entryPoints(&plugin), NPERR_INVALID_FUNCTABLE_ERROR);
    // A refused table is left unwritten.
    EXPECT_EQ(plugin.newp, nullptr);
    plugin.size = sizeof plugin;
    // Filled with a non-null value, so that the null found below proves NP_GetEntryPoints wrote
    // the entry.
    plugin.event = reinterpret_cast<NPP_HandleEventProcPtr>(&plugin);
    ASSERT_EQ(entryPoints(&plugin), NPERR_NO_ERROR);
    // Major version 0 in the high byte and minor version 6 in the low one.
    EXPECT_EQ(plugin.version, 6);
    for (void* entry : {(void*)plugin.newp, (void*)plugin.destroy, (void*)plugin.setwindow, (void*)plugin.newstream,
                        (void*)plugin.destroystream, (void*)plugin.asfile, (void*)plugin.writeready,
                        (void*)plugin.write, (void*)plugin.print})
        EXPECT_NE(entry, nullptr);
    EXPECT_EQ(plugin.event, nullptr);

    // Browser tables that cannot be called through are refused before anything starts.
    EXPECT_EQ(initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    NPNetscapeFuncs browser = {};
    browser.size = sizeof browser;
    browser.version = 0x0100;   // major version 1
    EXPECT_EQ(initialize(&browser), NPERR_INCOMPATIBLE_VERSION_ERROR);
    // The high byte is 0 now, so the version check passes and only the short size can cause the
    // refusal.
    browser.version = 0x000B;
    browser.size = uint16_t(offsetof(NPNetscapeFuncs, reloadplugins));
    EXPECT_EQ(initialize(&browser), NPERR_INVALID_FUNCTABLE_ERROR);
    // NP_Initialize returned before Start in all three cases.
    EXPECT_FALSE(EnvironmentLoaded());

    // Instance callbacks without an instance.
    EXPECT_EQ(plugin.newp(nullptr, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(plugin.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(plugin.setwindow(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    uint16_t type = 0;
    EXPECT_EQ(plugin.newstream(nullptr, nullptr, nullptr, 0, &type), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(plugin.destroystream(nullptr, nullptr, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    // Without a record, WriteReady sets no limit and Write claims all 4 bytes, so a stream left
    // without an instance runs out instead of failing.
    EXPECT_EQ(plugin.writeready(nullptr, nullptr), 0x0FFFFFFF);
    char data[5] = "data";
    EXPECT_EQ(plugin.write(nullptr, nullptr, 0, 4, data), 4);
    FreeLibrary(library);
}

// The path is the file name of src without folder and extension, then "|" and the form if there is
// one. Attribute names match in any case, and unrelated ones such as width change nothing.
TEST(PluginTexts, ComponentPathsFromEmbedAttributes) {
    struct Case {
        std::vector<const char*> names, values;
        const char* path;
    } cases[] = {
        {{"src", "form"}, {"http://shop.example/app/orders.kvd", "Entry"}, "orders|Entry"},
        {{"SRC"}, {"C:\\pages\\orders.kvp"}, "orders"},
        {{"src"}, {"C:\\pages\\mixed/orders.kvd"}, "orders"},   // whichever separator comes last
        {{"Form", "src"}, {"Entry", "orders.kvd"}, "orders"},     // src replaces what came before
        {{"src", "width", "form"}, {"a.kvd", "300", "F"}, "a|F"},
        {{"src"}, {"kv"}, "kv"},                                   // too short to lose an extension
        {{"height"}, {"10"}, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        ASSERT_TRUE(ComponentPathFrom(int(c.names.size()), c.names.data(), c.values.data(), &path));
        EXPECT_EQ(path, c.path) << c.values[0];
        // The expected project is the part before "|". Without one, find gives npos and substr
        // keeps the whole text, as with "orders".
        EXPECT_EQ(ProjectOfPath(path), std::string(c.path).substr(0, std::string(c.path).find('|')));
    }
    // One character over the limit, given as form alone, so the refusal does not depend on src.
    std::string huge(kMaxAttributeLength + 1, 'x');
    const char* names[] = {"form"};
    const char* values[] = {huge.c_str()};
    std::string path;
    EXPECT_FALSE(ComponentPathFrom(1, names, values, &path));
}

// Three derivations from a URL: the origin that keeps projects of different places apart, the
// project name of a full page, and whether a script may navigate there.
TEST(PluginTexts, OriginsNamesAndNavigableUrls) {
    struct Origin {
        const char* url;
        bool recorded;
        const char* origin;
    } origins[] = {
        {"file:///Z:/tmp/orders.kvd", true, "Local Files"},
        {"FILE:///C:/x.kvd", true, "Local Files"},
        {"http://127.0.0.1:8080/app/orders.kvd", true, "127.0.0.1:8080"},
        {"https://shop.example/orders.kvd", true, "shop.example"},
        {"http://shop.example", false, ""},       // no "/" after the host
        {"http:shop.example/x.kvd", false, ""},   // no "//"
        {"ftp://shop.example/orders.kvd", false, ""},
    };
    for (const Origin& o : origins) {
        std::string origin;
        EXPECT_EQ(OriginOfUrl(o.url, &origin), o.recorded) << o.url;
        // The origin text is compared only where one is expected; after a false result its content
        // is left open.
        if (o.recorded) {
            EXPECT_EQ(origin, o.origin) << o.url;
        }
    }
    EXPECT_EQ(ProjectNameOfUrl("http://h/app/orders.kvd"), "orders");
    EXPECT_EQ(ProjectNameOfUrl("orders.kvp"), "orders");

    // Each URL has two expected answers, one for a page from local files and one for a page from a
    // site. Only the file URL differs between them: a local page may go there, a site's page may
    // not.
    struct Navigation {
        const char* url;
        bool fromLocal, fromSite;
    } navigations[] = {
        {"http://shop.example/next.html", true, true},
        {"HTTPS://shop.example/", true, true},
        {"ftp://files.example/a", true, true},
        {"file:///C:/secret.txt", true, false},
        {"javascript:alert(document.cookie)", false, false},
        {"JavaScript:void(0)", false, false},
        {"http://x/\"onload", false, false},
        {"about:blank", false, false},
    };
    // The second argument tells whether the asking page is local. Script URLs, about: and a URL
    // containing a quote are refused either way, in whatever case the scheme is written.
    for (const Navigation& n : navigations) {
        EXPECT_EQ(NavigationAllowed(n.url, true), n.fromLocal) << n.url;
        EXPECT_EQ(NavigationAllowed(n.url, false), n.fromSite) << n.url;
    }
}

}  // namespace
}  // namespace npelvnxtest
