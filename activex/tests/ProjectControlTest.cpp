// The project control hosting the sample project in the test container: the form runs in
// the control window, a click runs its Basic event procedure, the control events reach the
// container's sink, and the control saves into and reloads from the container's stream
// or storage; damaged saved state leaves an empty control and a clear error.
#include "ControlFixture.h"
#include "DamagedProjects.h"
#include "PixelImage.h"
#include <commctrl.h>
#include <prsht.h>
#include <functional>

namespace {
using namespace kvoletest;
using Calls = std::vector<std::string>;

// Reads the property with dispatch id 1, the control's link. A failure comes back as text in angle
// brackets, so a caller's string comparison fails and prints what went wrong.
std::string Link(IOleObject* control) {
    IDispatch* dispatch = nullptr;
    if (FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return "<no dispatch>";
    Call call;
    HRESULT result = call.Run(dispatch, 1, DISPATCH_PROPERTYGET);
    dispatch->Release();
    return SUCCEEDED(result) ? Narrow(V_BSTR(&call.result.v)) : "<failed>";
}

// Each byte becomes one wide character without a code page conversion, so the path is expected to
// be plain ASCII.
HRESULT SetLink(IOleObject* control, const std::string& path) {
    IDispatch* dispatch = nullptr;
    if (FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return E_NOINTERFACE;
    std::wstring wide(path.begin(), path.end());
    HRESULT result = PutLink(dispatch, wide.c_str());
    dispatch->Release();
    return result;
}

struct ProjectControl : ControlTest {
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_FALSE(SampleProject::Get().Image().empty()) << "the sample project could not be made";
    }
    void TearDown() override {
        // Set only in tests that called ListenToEvents. The sink is a member of this fixture, so
        // it is disconnected before the base class lets the control go and before the sink is
        // destroyed.
        if (connection) {
            connection->Unadvise(cookie);
            connection->Release();
        }
        ControlTest::TearDown();
    }

    // The load starts at the stream's present position, and the stream stays the caller's to
    // release.
    HRESULT LoadFrom(IOleObject* into, IStream* stream) {
        IPersistStreamInit* persist = nullptr;
        into->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
        HRESULT result = persist->Load(stream);
        persist->Release();
        return result;
    }
    // The image is given bare, with no signature or extent in front. The damaged cases below put a
    // 16-byte header first, so both forms of saved state get loaded.
    HRESULT LoadImage() {
        IStream* stream = StreamOf(SampleProject::Get().Image());
        HRESULT result = LoadFrom(control, stream);
        stream->Release();
        return result;
    }
    HRESULT SaveTo(IOleObject* from, IStream* stream, BOOL clearDirty = TRUE) {
        IPersistStreamInit* persist = nullptr;
        from->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
        HRESULT result = persist->Save(stream, clearDirty);
        persist->Release();
        return result;
    }
    // A failed assertion here leaves only this helper; the calling test goes on. Pumping
    // afterwards lets the messages posted by the activation run, among them the one that starts
    // the form's Load procedure.
    void ShowInPlace(IOleObject* shown) {
        ASSERT_EQ(shown->SetClientSite(&container), S_OK);
        ASSERT_EQ(shown->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, &container.place), S_OK);
        Pump(50);
    }
    HWND ControlWindow() {
        IOleWindow* window = As<IOleWindow>(IID_IOleWindow);
        HWND handle = nullptr;
        window->GetWindow(&handle);
        window->Release();
        return handle;
    }
    // The connection point is kept for TearDown, which needs it together with the cookie. The sink
    // is told its event interface before Advise, because a connection point may query the sink for
    // that interface while connecting it.
    void ListenToEvents() {
        IConnectionPointContainer* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
        ASSERT_EQ(points->FindConnectionPoint(kvole::DIID_DKvOleEvents, &connection), S_OK);
        points->Release();
        sink.events = kvole::DIID_DKvOleEvents;
        ASSERT_EQ(connection->Advise(&sink, &cookie), S_OK);
    }
    // The edit windows of the hosted form, in the order of the form.
    std::vector<HWND> Edits(HWND parent) {
        std::vector<HWND> found;
        EnumChildWindows(
            parent,
            [](HWND child, LPARAM data) -> BOOL {
                char name[64] = "";
                GetClassNameA(child, name, sizeof name);
                // The search is case sensitive, so both spellings are tried; part of the class
                // name is enough. EnumChildWindows also visits children of children, so the edits
                // are found however deep the form lies in the control window.
                if (strstr(name, "Edit") || strstr(name, "EDIT")) reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        // Enumeration follows the stacking order, not the layout. Sorting by the top edge on the
        // screen puts the name field at index 0 and the phone field at index 1.
        std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.top < rb.top;
        });
        return found;
    }
    // The control drawn by IViewObject::Draw into a bitmap of its size, for that bitmap as
    // the target device (as a container prints it), so even a shown control is drawn.
    static void Draw(IOleObject* drawn, PixelImage& image, int width, int height) {
        IViewObject2* view = nullptr;
        drawn->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view));
        RECTL bounds = {0, 0, width, height};
        // One device context serves as the target device and as the surface to draw on, and the
        // bounds cover the whole bitmap from its corner.
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, image.dc, image.dc, &bounds, nullptr, nullptr, 0), S_OK);
        view->Release();
    }

    TestContainer container;
    EventSink sink;
    IConnectionPoint* connection = nullptr;
    DWORD cookie = 0;
};

// The hosted form shown in place (its Load procedure, posted when it is shown, has run
// and opened the project's Contacts table): a name and a phone typed, Add clicked; its
// Basic Click procedure adds a row to the table and counts it in the label, and the
// button's click reaches the container as a control event without arguments.
void ExpectAddRunsItsClickProcedure(ProjectControl& test) {
    // Alive for the whole check, so a message box raised by a failing procedure is answered and
    // recorded and does not stop the test in its modal loop.
    BoxAnswerer boxes;
    // The sink is connected before the form is shown, so the events of the form's start are
    // received as well; they are dropped just before the click.
    test.ListenToEvents();
    test.ShowInPlace(test.control);
    HWND window = test.ControlWindow();
    ASSERT_NE(window, nullptr);
    // The ampersand is part of the button's window text, where it marks the access key.
    HWND add = ChildWithText(window, "&Add");
    // The label is found by its first text, so this must come before the click changes it. The
    // handle stays good afterwards.
    HWND count = ChildWithText(window, "No entries yet");
    ASSERT_NE(add, nullptr) << "the form's button is a child of the control window";
    ASSERT_NE(count, nullptr);
    std::vector<HWND> edits = test.Edits(window);
    ASSERT_GE(edits.size(), 2u);
    Type(edits[0], "Ada");
    Type(edits[1], "555");
    test.sink.received.clear();
    Click(add);
    // Waiting also ends when a box appears, so a Basic error is reported at once and not after the
    // full waiting time. The label's text begins with a space, which the comparison includes.
    PumpUntil([&] { return TextOf(count) == " 1 entries" || !boxes.Texts().empty(); });
    EXPECT_EQ(TextOf(count), " 1 entries") << "the Click procedure changed the label";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    // Looked up among the received events, not compared with the whole list, since other controls
    // may fire events of their own around a click.
    EXPECT_NE(std::find(test.sink.received.begin(), test.sink.received.end(), "AddButton Click [0] 1:"),
              test.sink.received.end())
        << ::testing::PrintToString(test.sink.received);
}

TEST_F(ProjectControl, TheFormOfAProjectImageRunsInTheControlWindowAndItsClickChangesALabel) {
    ASSERT_EQ(LoadImage(), S_OK);
    ExpectAddRunsItsClickProcedure(*this);
}

TEST_F(ProjectControl, TheFormOfALinkedProjectFileRunsInTheControlWindowAndItsClickChangesALabel) {
    // A link is written as the project file in braces, then the project's name, a bar and the
    // component's name.
    const std::string path = "{" + SampleProject::Get().Path() + "}AddressBook|Main";
    // The record is the signature, the extent's length 8, the extent 7400 by 5292 (0x1CE8 and
    // 0x14AC, low byte first), the marker 1, and the path's length in two bytes. The high length
    // byte is fixed at 0, so the path must stay below 256 characters. The explicit count 18 keeps
    // the zero bytes that would otherwise end the literal.
    const std::string record = std::string("\x21\x43\x34\x12\x08\x00\x00\x00\xE8\x1C\x00\x00\xAC\x14\x00\x00\x01\x00", 18) +
                               char(path.size()) + '\0' + path;
    IStream* stream = StreamOf(record);
    ASSERT_EQ(LoadFrom(control, stream), S_OK);
    stream->Release();
    ExpectAddRunsItsClickProcedure(*this);
}

TEST_F(ProjectControl, EventsWithArgumentsReachEverySinkInOrderAsVariants) {
    ASSERT_EQ(LoadImage(), S_OK);
    ListenToEvents();
    EventSink second;
    DWORD secondCookie = 0;
    ASSERT_EQ(connection->Advise(&second, &secondCookie), S_OK);
    ShowInPlace(control);
    std::vector<HWND> edits = Edits(ControlWindow());
    ASSERT_FALSE(edits.empty());
    sink.received.clear();
    second.received.clear();
    SetFocus(edits[0]);
    // Sent directly, the key press never passes through TranslateMessage, so the character message
    // has to be sent as well. Its code, 66 for "B", is the argument expected in the KeyPress
    // event.
    SendMessageA(edits[0], WM_KEYDOWN, 'B', 1);
    SendMessageA(edits[0], WM_CHAR, 'B', 1);
    // Waits until the first sink has something and the second has caught up, so the two lists are
    // not compared in the middle of a delivery.
    PumpUntil([&] { return second.received.size() >= sink.received.size() && !sink.received.empty(); });
    EXPECT_NE(std::find(sink.received.begin(), sink.received.end(), "NameText KeyPress [0] 2:66"), sink.received.end())
        << ::testing::PrintToString(sink.received);
    EXPECT_EQ(second.received, sink.received) << "both sinks, the same events";
    EXPECT_EQ(connection->Unadvise(secondCookie), S_OK);
    // A cookie is good for one disconnection, and a second use is answered with an error. The
    // cookie 0, which stands for no connection, is accepted without effect.
    EXPECT_EQ(connection->Unadvise(secondCookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(connection->Unadvise(0), S_OK);
    // The second sink is a local variable, so the control must have given back its references
    // before the test ends.
    EXPECT_EQ(second.references, 0);
}

TEST_F(ProjectControl, SavedIntoAStreamTheControlComesBackWithItsProjectSizeAndPicture) {
    BoxAnswerer boxes;
    ASSERT_EQ(LoadImage(), S_OK);
    // The extent in HIMETRIC units matches the bitmap: 300 pixels at 96 per inch are 300 x 2540 /
    // 96 = 7937.5, rounded to 7938, and 200 pixels give 5292.
    SIZEL size = {7938, 5292};
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    PixelImage before(300, 200);
    Draw(control, before, 300, 200);
    std::vector<COLORREF> colours;
    // Every third pixel in both directions is enough: 67 rows of 100 samples. An empty picture
    // would have one colour, or two with a border.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3)
            if (std::find(colours.begin(), colours.end(), before.At(x, y)) == colours.end()) colours.push_back(before.At(x, y));
    EXPECT_GE(colours.size(), 3u) << "the picture shows the form, not a blank";

    IStream* stream = StreamOf("");
    ASSERT_EQ(SaveTo(control, stream), S_OK);
    const std::string saved = StreamBytes(stream);
    ASSERT_GT(saved.size(), 16u);
    // The extent set above, low byte first: 0x1F02 is 7938 and 0x14AC is 5292.
    EXPECT_EQ(saved.substr(0, 16), std::string("\x21\x43\x34\x12\x08\x00\x00\x00\x02\x1F\x00\x00\xAC\x14\x00\x00", 16))
        << "signature, extent length and the extent in HIMETRIC units";

    // Loaded while the first control still holds its project.
    IOleObject* again = nullptr;
    // This object is made by the class id CLSID_Component, while the other tests here name
    // CLSID_KvOle. The state saved by the fixture's control has to load into it too.
    ASSERT_EQ(NewObject(kvole::CLSID_Component, IID_IOleObject, reinterpret_cast<void**>(&again)), S_OK);
    // The save left the position at the end of the stream, where the load would find nothing.
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(LoadFrom(again, stream), S_OK);
    stream->Release();
    SIZEL read = {};
    again->GetExtent(DVASPECT_CONTENT, &read);
    EXPECT_EQ(read.cx, size.cx);
    EXPECT_EQ(read.cy, size.cy);
    // The container gives the reloaded control its extent, as it gave the first one.
    ASSERT_EQ(again->SetExtent(DVASPECT_CONTENT, &read), S_OK);
    PixelImage after(300, 200);
    Draw(again, after, 300, 200);
    int differing = 0;
    // Each comparison adds 1 for a pixel that differs, so the sum over all 60,000 pixels must be
    // 0.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) differing += before.At(x, y) != after.At(x, y);
    EXPECT_EQ(differing, 0) << "the reloaded control pictures the same form";

    ASSERT_EQ(again->SetClientSite(&container), S_OK);
    ASSERT_EQ(again->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
    Pump(50);
    IOleWindow* shown = nullptr;
    again->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&shown));
    HWND againWindow = nullptr;
    shown->GetWindow(&againWindow);
    shown->Release();
    EXPECT_NE(ChildWithText(againWindow, "&Add"), nullptr) << "the reloaded form runs in its window";
    // The window is closed first, then the site is given up, then the last reference goes. A
    // result of 0 shows that neither the window nor the site kept the control alive.
    again->Close(OLECLOSE_NOSAVE);
    again->SetClientSite(nullptr);
    EXPECT_EQ(again->Release(), 0u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

using damaged::SectionOf;
using damaged::WithByteFlipped;
using damaged::WithSectionOverwritten;

// A storage on memory holding the named streams.
IStorage* StorageOf(const std::vector<std::pair<const wchar_t*, std::string>>& streams) {
    // The storage holds its own reference to the memory, so the byte array can be released here;
    // the memory is freed with the last reference.
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return nullptr;
    StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    bytes->Release();
    for (const auto& [name, content] : streams) {
        IStream* stream = nullptr;
        // A stream that cannot be made is passed over. If the storage itself could not be made,
        // nothing is written and the caller gets null, so callers assert on the result.
        if (!storage || FAILED(storage->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)))
            continue;
        ULONG written = 0;
        // Empty content still leaves a stream of that name in the storage, which is what the case
        // of the empty project image needs.
        if (!content.empty()) stream->Write(content.data(), static_cast<ULONG>(content.size()), &written);
        // Streams are opened for exclusive use, so each has to be closed before the control can
        // open it in its load.
        stream->Release();
    }
    return storage;
}

// The names of a storage's elements.
std::vector<std::string> ElementsOf(IStorage* storage) {
    std::vector<std::string> names;
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return names;
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        names.push_back(Narrow(stat.pwcsName));
        // The enumerator allocates each name with the COM allocator, and the receiver has to free
        // it.
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
    return names;
}

// A damaged saved state: the load fails with one box whose text says what failed, the
// control stays empty, and a save of it fails without writing anything.
struct DamagedCase {
    const char* name;
    std::string bytes;
    std::string text;
    // What the Link property reads after the load. Cases that leave it out get the text of an
    // unlinked control; the two links to something missing name their link here, because the
    // control keeps it although the load failed.
    std::string link = "Not Linked";
};

void ExpectDamagedLoad(ProjectControl& test, const DamagedCase& c, const std::function<HRESULT(IOleObject*)>& load,
                       const std::function<void(IOleObject*)>& expectSaveFails) {
    SCOPED_TRACE(c.name);
    IOleObject* damaged = nullptr;
    ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&damaged)), S_OK);
    {
        // The inner block ends the watching before the control is examined further. Pumping first
        // gives a second, late box the chance to appear, and the comparison then demands exactly
        // one.
        BoxAnswerer boxes;
        EXPECT_EQ(load(damaged), E_FAIL);
        Pump(20);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
    }
    EXPECT_EQ(Link(damaged), c.link);
    // A control that kept its link still has something to save, so the failing save is expected
    // only of one left empty.
    if (c.link == "Not Linked") expectSaveFails(damaged);
    EXPECT_EQ(damaged->Release(), 0u);
}

TEST_F(ProjectControl, DamagedSavedStateInAStreamFailsTheLoadNamingItsCause) {
    const std::string image = SampleProject::Get().Image();
    // The signature, the length 8 and an extent of 7400 by 5292: a sound header, so that a failure
    // must come from what follows it.
    const std::string header("\x21\x43\x34\x12\x08\x00\x00\x00\xE8\x1C\x00\x00\xAC\x14\x00\x00", 16);
    const std::string missingFile = "{C:\\no such folder\\Gone.kvd}AddressBook|Main";
    const std::string damagedImage = "The project file (OLE stream) is damaged.";
    // One bit of the image's version word flipped makes its first bytes read as a link
    // record: marker 1 and a count of 1 or 256.
    std::string countOfOne = image, countOf256 = image;
    // Read as a link record, the image starts with the marker 1 and a count of 0. Bit 0 of the
    // third byte turns the count into 1, and bit 0 of the fourth turns it into 256.
    countOfOne[2] ^= 0x01;
    countOf256[3] ^= 0x01;
    // An image header whose version reads as a link of one printable character ("A", the
    // low byte of its directory's offset), its one directory entry inside the stream.
    const std::string printableLink = std::string("\x01\x00\x01\x00" "A\x00\x00\x00" "\x01\x00\x00\x00", 12) +
                                      std::string(0x41 - 12, '\0') + std::string(80, '\0');
    // The limit on a link's length is tested before the bytes present: 0x7FFF gives the message
    // for 32767 characters although just 600 follow. A count of 10 with three characters behind it
    // is cut short. Control characters in a link mean that the bytes are taken for a damaged
    // image, since the marker 1 begins both.
    const DamagedCase cases[] = {
        {"empty", "", "The control's saved state holds no project, component link or component."},
        {"image whose version reads as a link of one character", header + countOfOne, damagedImage},
        {"image whose version reads as a link of 256 characters", header + countOf256, damagedImage},
        {"image header whose version reads as a printable link", header + printableLink, damagedImage},
        {"link record holding control characters", header + std::string("\x01\x00\x05\x00" "ab\x02" "cd", 9), damagedImage},
        {"header only", header, "The control's saved state holds no project, component link or component."},
        {"foreign bytes", "This is no control state at all.", "The control's saved state holds no project, component link or component."},
        {"truncated project image", header + image.substr(0, image.size() / 2), damagedImage},
        {"project image with a damaged member", header + WithSectionOverwritten(image, "Contacts"),
         "The component \"Contacts\" cannot be opened: " + damagedImage},
        {"truncated link record", header + std::string("\x01\x00\x0A\x00" "abc", 7), "The control's stored link is cut short."},
        {"link longer than a path", header + std::string("\x01\x00\xFF\x7F", 4) + std::string(600, 'x'),
         "The control's stored link is 32767 characters long; a component path has at most 259."},
        {"link to a missing project", header + std::string("\x01\x00\x15\x00", 4) + "NoSuchProject|Nothing",
         "No component named \"NoSuchProject|Nothing\" can be found.", "NoSuchProject|Nothing"},
        {"link to a missing file", header + std::string("\x01\x00", 2) + char(missingFile.size()) + '\0' + missingFile,
         "The control's link \"" + missingFile + "\" cannot be followed: The project file C:\\no such folder\\Gone.kvd cannot be opened or read.",
         missingFile},
    };
    for (const DamagedCase& c : cases) {
        IStream* stream = StreamOf(c.bytes);
        // The first function loads the damaged bytes into the new control. The second saves that
        // control into an empty stream, whose content must still be empty after the failure.
        ExpectDamagedLoad(
            *this, c, [&](IOleObject* damaged) { return LoadFrom(damaged, stream); },
            [&](IOleObject* damaged) {
                IStream* target = StreamOf("");
                EXPECT_EQ(SaveTo(damaged, target), E_FAIL);
                EXPECT_EQ(StreamBytes(target), "") << "nothing half written";
                target->Release();
            });
        stream->Release();
    }
}

// One bit changed in the compressed bytes of the start form, at every byte of its
// section's start (where the form's name and first values lie) and at steps through its
// form file's first records: each load either succeeds with no box, or fails with one box
// naming the component by the project's name for it and why it cannot be opened, the
// damaged image among the causes (a section that no longer unpacks once gave that cause
// alone, without the component). A form file the forms engine refuses once showed the engine's
// empty box before the control's, a class name its control module lacks loaded the
// module again, with a box for each of its classes, and a script that no longer compiled
// gave no cause.
TEST_F(ProjectControl, AStartFormDamagedAnywhereFailsWithOneBoxNamingIt) {
    const std::string image = SampleProject::Get().Image();
    const std::string header("\x21\x43\x34\x12\x08\x00\x00\x00\xE8\x1C\x00\x00\xAC\x14\x00\x00", 16);
    const std::string damagedImage = "The project file (OLE stream) is damaged.";
    const std::string cannotOpen = "The component \"Main\" cannot be opened: ";
    const std::string unreadableForm = cannotOpen + "The form file of Main cannot be read.";
    const size_t size = SectionOf(image, "Main").size;
    std::vector<size_t> flips;
    // The first 48 bytes are flipped one by one, then up to 40 places 13 bytes apart from a fifth
    // of the section on. For a section of 5000 bytes these are 0 to 47 and 1000, 1013 and so on to
    // 1507. The size tests keep a short section from being overrun.
    for (size_t at = 0; at < 48 && at < size; ++at) flips.push_back(at);
    for (size_t at = size / 5; at < size / 5 + 520 && at < size; at += 13) flips.push_back(at);
    int unreadable = 0, undecodable = 0;
    for (size_t at : flips) {
        SCOPED_TRACE(at);
        IStream* stream = StreamOf(header + WithByteFlipped(image, "Main", at));
        // Hides the fixture's control of the same name. Each flip gets a new object, so one failed
        // load cannot influence the next.
        IOleObject* control = nullptr;
        ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
        BoxAnswerer boxes;
        const HRESULT result = LoadFrom(control, stream);
        Pump(20);
        const std::vector<std::string> texts = boxes.Texts();
        // Some flips change nothing that the load depends on, so success is allowed, but then no
        // box may have appeared.
        if (result == S_OK) {
            EXPECT_EQ(texts, std::vector<std::string>{});
        } else {
            EXPECT_EQ(result, E_FAIL);
            // An assertion, because the text is indexed right after it.
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].substr(0, cannotOpen.size()), cannotOpen);
            EXPECT_GT(texts[0].size(), cannotOpen.size() + 1) << "the box names the cause";
            // Each comparison adds 1 when it holds, so the two counters tell how many flips ended
            // in each kind of failure.
            unreadable += texts[0] == unreadableForm;
            undecodable += texts[0] == cannotOpen + damagedImage;
            EXPECT_EQ(Link(control), "Not Linked");
        }
        EXPECT_EQ(control->Release(), 0u);
        stream->Release();
    }
    // Without these two checks the loop would also pass if every damaged image loaded. They make
    // sure that the chosen places still reach both the form file's reader and the unpacking of the
    // section.
    EXPECT_GT(unreadable, 0) << "no flip reached the forms engine's reading of the form file";
    EXPECT_GT(undecodable, 0) << "no flip made the section itself unreadable";
}

// A script's Link set to a component of a damaged project fails with the text a
// container's load of the same link shows: the cause, not that the component is missing.
TEST_F(ProjectControl, ALinkToADamagedProjectFailsNamingTheCauseAContainersLoadNames) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "kvole-damaged-" + std::to_string(GetCurrentProcessId()) + ".kvd";
    const std::string image = SampleProject::Get().Image();
    const std::string path = "{" + file + "}AddressBook|Main";
    const std::string header("\x21\x43\x34\x12\x08\x00\x00\x00\xE8\x1C\x00\x00\xAC\x14\x00\x00", 16);
    // The same link as the script sets below, written as a container's stream holds it: header,
    // marker 1, two length bytes and the path.
    const std::string record = header + std::string("\x01\x00", 2) + char(path.size()) + '\0' + path;
    // The third damage changes one byte in place, so the file keeps its length. Byte 7 is the
    // highest byte of the directory's offset, and its bit 0x40 is worth 0x40000000, about a
    // gigabyte, far outside the file.
    const std::pair<const char*, std::string> damages[] = {
        {"start form overwritten", WithSectionOverwritten(image, "Main")},
        {"start form's first bytes flipped", WithByteFlipped(image, "Main", 3)},
        {"directory beyond the file", std::string(image).replace(7, 1, 1, char(image[7] ^ 0x40))},
    };
    for (const auto& [name, bytes] : damages) {
        SCOPED_TRACE(name);
        // Each round overwrites the same file and opens it without sharing. That works only if the
        // controls of the round before have let the file go, and the handle is closed here before
        // the next load reads the file.
        HANDLE written = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(written, INVALID_HANDLE_VALUE);
        DWORD count = 0;
        WriteFile(written, bytes.data(), DWORD(bytes.size()), &count, nullptr);
        CloseHandle(written);

        // Declared outside the block so that the container's message outlives the watcher and can
        // be compared with the script's error text.
        std::vector<std::string> shown;
        IOleObject* loaded = nullptr;
        ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&loaded)), S_OK);
        {
            BoxAnswerer boxes;
            IStream* stream = StreamOf(record);
            EXPECT_EQ(LoadFrom(loaded, stream), E_FAIL);
            stream->Release();
            Pump(20);
            shown = boxes.Texts();
        }
        loaded->Release();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].find("No component named"), std::string::npos) << shown[0];

        IOleObject* scripted = nullptr;
        ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&scripted)), S_OK);
        IDispatch* dispatch = nullptr;
        ASSERT_EQ(scripted->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
        Call put;
        const std::wstring wide(path.begin(), path.end());
        // An automation property put passes the new value as an argument named DISPID_PROPERTYPUT.
        put.named.push_back({DISPID_PROPERTYPUT, Variant(wide.c_str())});
        {
            BoxAnswerer boxes;
            EXPECT_EQ(put.Run(dispatch, 1, DISPATCH_PROPERTYPUT), DISP_E_EXCEPTION);
            Pump(20);
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{}) << "a script is told, the user is not asked";
        }
        // The reason travels in the exception's description and must equal the box text word for
        // word.
        EXPECT_EQ(put.Description(), shown[0]);
        // The refused link is not stored: the property still reads as before the put.
        EXPECT_EQ(Link(scripted), "Not Linked");
        dispatch->Release();
        EXPECT_EQ(scripted->Release(), 0u);
    }
    DeleteFileA(file.c_str());
}

TEST_F(ProjectControl, DamagedSavedStateInAStorageFailsTheLoadNamingItsCause) {
    const std::string image = SampleProject::Get().Image();
    std::string flipped = image;
    // Flipping 0x40 in the highest byte of the little-endian offset moves it by 0x40000000.
    flipped[7] ^= 0x40;   // the directory's offset, far beyond the image
    // Seventeen bytes: the 2, fifteen zeros and a 1. The link's one-byte length would come next at
    // offset 17, so this text alone is form B cut off before its length.
    const std::string formB = std::string("\x02", 1) + std::string(15, '\0') + "\x01";
    const std::string tooLong = "The control's stored link is 65535 characters long; a component path has at most 259.";
    const std::string cutShort = "The control's stored link is cut short.";
    const std::string damagedImage = "The project file (OLE stream) is damaged.";
    // The stream's name tells what it holds, so the record in "Elvane Link" has no marker and
    // begins with the length. A bad character is therefore reported as a bad link and not as a
    // damaged image. In "Contents", form A has the marker 1 and a two-byte length (0x01FF is 511),
    // while form B has one length byte (0xC8 is 200, with three characters present).
    struct StorageCase {
        const wchar_t* stream;
        DamagedCase c;
    } cases[] = {
        {L"Elvane Link", {"link of length 0xFFFF", std::string("\xFF\xFF", 2) + std::string(300, 'x'), tooLong}},
        {L"Elvane Link", {"short link", std::string("\x0A\x00" "abc", 5), cutShort}},
        {L"Elvane Link", {"link of one byte", std::string("\x0A", 1), cutShort}},
        {L"Elvane Link", {"empty link", std::string("\x00\x00", 2), "The control's stored link is empty."}},
        {L"Elvane Link", {"link holding a line feed", std::string("\x03\x00" "a\nb", 5),
                          "The control's stored link holds characters that no component path has."}},
        {L"Contents", {"form A counting too many", std::string("\x01\x00\xFF\x01", 4) + std::string(40, 'x'),
                       "The control's stored link is 511 characters long; a component path has at most 259."}},
        {L"Contents", {"form A truncated", std::string("\x01\x00\x0A\x00" "a\0b\0", 8), cutShort}},
        {L"Contents", {"form B counting too many", formB + "\xC8" "abc", cutShort}},
        {L"Contents", {"form B truncated", formB, cutShort}},
        {L"Elvane Project", {"empty project image", "", damagedImage}},
        {L"Elvane Project", {"truncated project image", image.substr(0, image.size() / 3), damagedImage}},
        {L"Elvane Project", {"flipped project image", flipped, damagedImage}},
        {L"Elvane Project", {"project image with a damaged member", WithSectionOverwritten(image, "Contacts"),
                             "The component \"Contacts\" cannot be opened: " + damagedImage}},
    };
    for (const StorageCase& sc : cases) {
        // Each storage holds just the one stream under test, so no other stream can supply a state
        // to load.
        IStorage* storage = StorageOf({{sc.stream, sc.c.bytes}});
        ASSERT_NE(storage, nullptr);
        ExpectDamagedLoad(
            *this, sc.c,
            [&](IOleObject* damaged) {
                IPersistStorage* persist = nullptr;
                damaged->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
                const HRESULT result = persist->Load(storage);
                persist->Release();
                return result;
            },
            [&](IOleObject* damaged) {
                // A storage without elements: a save that created even an empty stream before
                // failing would be seen in the list of names.
                IStorage* target = StorageOf({});
                IPersistStorage* persist = nullptr;
                damaged->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
                EXPECT_EQ(persist->Save(target, FALSE), E_FAIL);
                persist->Release();
                EXPECT_EQ(ElementsOf(target), std::vector<std::string>{}) << "nothing written";
                target->Release();
            });
        storage->Release();
    }
}

// A linked control keeps only its link: in a stream after the extent, in a storage as the
// "Elvane Link" stream; a storage of another writer carries it in "Contents".
TEST_F(ProjectControl, ALinkedProjectIsSavedAsItsLinkAloneAndReloadedByIt) {
    BoxAnswerer boxes;
    const std::string path = "{" + SampleProject::Get().Path() + "}AddressBook|Main";
    ASSERT_EQ(SetLink(control, path), S_OK);
    EXPECT_EQ(Link(control), path);
    std::string upper = path;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char beyond ASCII can have.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    IPersistStreamInit* persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a new link is a change";
    IStream* stream = StreamOf("");
    // The first save must not clear the change mark, the second must. Each writes to a stream of
    // its own, so the bytes examined later come from a single save.
    ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that keeps the changes leaves the control dirty";
    stream->Release();
    stream = StreamOf("");
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Setting a link that differs just in letter case succeeds but must leave the control
    // unchanged, so a container is not led to save it again.
    EXPECT_EQ(SetLink(control, upper), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "the same link in other letters changes nothing";
    persist->Release();
    const std::string saved = StreamBytes(stream);
    // After the 16 bytes of signature and extent come the marker 1, the two-byte length and the
    // path, and nothing more: no project image goes with a link.
    EXPECT_EQ(saved.substr(16), std::string("\x01\x00", 2) + char(path.size()) + '\0' + path);
    stream->Release();

    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage), S_OK);
    IPersistStorage* asStorage = As<IPersistStorage>(IID_IPersistStorage);
    ASSERT_EQ(asStorage->Save(storage, FALSE), S_OK);
    // Under the storage protocol an object must not write to its storage between Save and
    // SaveCompleted, so this call ends the save.
    asStorage->SaveCompleted(nullptr);
    asStorage->Release();
    IStream* linkStream = nullptr;
    ASSERT_EQ(storage->OpenStream(L"Elvane Link", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &linkStream), S_OK);
    // The storage form has no marker, just the two-byte length and the path. The stream is
    // released before the next load, because it was opened for exclusive use.
    EXPECT_EQ(StreamBytes(linkStream), std::string(1, char(path.size())) + '\0' + path);
    linkStream->Release();

    IOleObject* again = nullptr;
    ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&again)), S_OK);
    IPersistStorage* loader = nullptr;
    again->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&loader));
    EXPECT_EQ(loader->Load(storage), S_OK);
    loader->Release();
    EXPECT_EQ(Link(again), path);
    EXPECT_EQ(again->Release(), 0u);

    // Another writer's storage: "Contents" with the link at offset 17 (form B).
    storage->DestroyElement(L"Elvane Link");
    IStream* contents = nullptr;
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents), S_OK);
    // Offset 0 holds the 2, offset 16 the 1, offset 17 the length in one byte and offset 18 the
    // first character. The single length byte limits the path to 255 characters.
    std::string formB(16, '\0');
    formB[0] = 2;
    formB += std::string(1, '\x01') + char(path.size()) + path;
    ULONG written = 0;
    contents->Write(formB.data(), static_cast<ULONG>(formB.size()), &written);
    contents->Release();
    // The previous object was released down to zero, so the variable can take a new one, which has
    // nothing but the "Contents" stream to load from.
    ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&again)), S_OK);
    again->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&loader));
    EXPECT_EQ(loader->Load(storage), S_OK);
    loader->Release();
    EXPECT_EQ(Link(again), path);
    EXPECT_EQ(again->Release(), 0u);
    storage->Release();
    bytes->Release();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

TEST_F(ProjectControl, TheDataObjectOffersAMetafilePictureOfTheHostedForm) {
    ASSERT_EQ(LoadImage(), S_OK);
    IDataObject* data = As<IDataObject>(IID_IDataObject);
    FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // The icon aspect and the global memory medium are chosen on purpose: the control looks at the
    // clipboard format alone and answers with a metafile picture.
    FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&picture), S_OK) << "whatever the aspect and medium asked";
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
    // The medium is a handle to global memory holding a METAFILEPICT. It has to be locked to be
    // read and unlocked before ReleaseStgMedium frees both the metafile and that memory.
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
    EXPECT_GT(pict->xExt, 0);
    // With no buffer given, the call returns the size of the metafile's bits.
    EXPECT_GT(GetMetaFileBitsEx(pict->hMF, 0, nullptr), 0u) << "the form painted into the metafile";
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), S_OK);
    FORMATETC only;
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(1, &only, &fetched), S_OK);
    EXPECT_EQ(only.cfFormat, CF_METAFILEPICT);
    // The list ends after one format, and the enumerator says so with S_FALSE.
    EXPECT_EQ(formats->Next(1, &only, &fetched), S_FALSE);
    formats->Release();
    data->Release();
}

// Opened in a window of its own, the form shows there under the component's name and
// follows the window's size; closing the window tells the container, and the next
// in-place activation shows the same running form again.
TEST_F(ProjectControl, TheOpenVerbShowsTheFormInItsOwnWindowUntilClosedThenInPlaceAgain) {
    ASSERT_EQ(LoadImage(), S_OK);
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    // Takes out the calls recorded so far, so the next comparison sees just those the open verb
    // causes.
    container.Take();
    {
        BoxAnswerer boxes;
        ASSERT_EQ(control->DoVerb(OLEIVERB_OPEN, nullptr, &container, 0, container.window, &container.place), S_OK);
        Pump(50);
        EXPECT_EQ(container.Take(), Calls{"site.OnShowWindow 1"});
        HWND own = ControlWindow();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(GetWindowLongA(own, GWL_STYLE) & WS_CHILD, 0) << "a top-level window";
        EXPECT_TRUE(IsWindowVisible(own));
        EXPECT_EQ(TextOf(own), "Main");
        HWND add = ChildWithText(own, "&Add");
        ASSERT_NE(add, nullptr) << "the form shows in the window";
        // Climbs from the button to the window directly below the control's own, which is the
        // outermost window of the form. The climb ends because the button was found among the
        // descendants of that window.
        HWND form = GetParent(add);
        while (GetParent(form) != own) form = GetParent(form);
        // The flags make the call ignore the position and the stacking order. The size of 700 by
        // 520 includes the frame, so the form is compared with the client area and not with these
        // numbers.
        SetWindowPos(own, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
        Pump(20);
        RECT client, formRect;
        GetClientRect(own, &client);
        GetClientRect(form, &formRect);
        EXPECT_EQ(formRect.right, client.right) << "the form follows the window's size";
        EXPECT_EQ(formRect.bottom, client.bottom);
        // While the form is open in its own window, in-place activation is refused. The window has
        // to survive that refusal, since the next step closes it.
        EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, &container.place),
                  OLE_E_NOT_INPLACEACTIVE);
        SendMessageA(own, WM_CLOSE, 0, 0);
        Pump(20);
        EXPECT_EQ(container.Take(), Calls{"site.OnShowWindow 0"});
        EXPECT_FALSE(IsWindow(own));
        // The block ends this watcher before the next call creates one of its own, so two never
        // watch at the same time.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    }
    // The helper looks for the label's first text and expects the count to become 1, so the form
    // must come back with nothing added.
    ExpectAddRunsItsClickProcedure(*this);
    EXPECT_EQ(GetParent(ControlWindow()), container.window) << "back in place";
}

TEST_F(ProjectControl, AfterInPlaceDeactivationAndReactivationAClickStillReachesTheForm) {
    ASSERT_EQ(LoadImage(), S_OK);
    ShowInPlace(control);
    HWND first = ControlWindow();
    ASSERT_NE(ChildWithText(first, "&Add"), nullptr);
    IOleInPlaceObject* inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    // Deactivation destroys the control window, so the handle taken before is dead. The helper
    // fetches the new window after activating again.
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    inPlace->Release();
    Pump(20);
    EXPECT_FALSE(IsWindow(first));
    ExpectAddRunsItsClickProcedure(*this);
}

// The visible dialog of the thread, with its caption.
HWND DialogOf(DWORD thread, std::string* caption) {
    HWND found = nullptr;
    EnumThreadWindows(thread, [](HWND window, LPARAM data) -> BOOL {
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        // The name "#32770" is the class of the system's dialogs. Returning FALSE ends the
        // enumeration at the first visible one.
        if (!IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    if (found) {
        WCHAR text[128] = L"";
        // The caption is read without sending a message. GetWindowText would send one to the
        // dialog's thread, and the second thread that calls this would then wait for it.
        InternalGetWindowText(found, text, 128);
        *caption = Narrow(text);
    }
    return found;
}

// The frame the control shows itself, without a control site to ask, driven by a second
// thread: its caption is the row name of the control and Cancel closes it; the container's frame is
// made modal around it and the control stays in place.
TEST_F(ProjectControl, ThePropertiesVerbWithoutAControlSiteShowsThePlatformFrameAroundTheModalState) {
    // The platform's frame creates the property pages by their class ids, so the server has to be
    // registered while the frame is shown. The registration is taken back as soon as the frame has
    // closed.
    ProcessResult registered = Regsvr32();
    ASSERT_EQ(registered.exitCode, 0u) << registered.output;
    ASSERT_EQ(LoadImage(), S_OK);
    ShowInPlace(control);
    HWND window = ControlWindow();
    container.Take();
    const DWORD uiThread = GetCurrentThreadId();
    std::string caption;
    // Stays -1 if no frame was seen, and becomes 0 for a frame without a tab control. This
    // variable and the caption are written by the second thread and read after it has been joined.
    int tabs = -1;
    std::thread watcher([&] {
        HWND frame = nullptr;
        // Looks up to 800 times at intervals of 25 ms, which is about 20 seconds, for the frame to
        // appear.
        for (int i = 0; i < 800 && !frame; ++i) {
            frame = DialogOf(uiThread, &caption);
            if (!frame) Sleep(25);
        }
        if (!frame) return;
        HWND tab = FindWindowExA(frame, nullptr, "SysTabControl32", nullptr);
        tabs = tab ? static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
        SendMessageA(frame, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    // Does not return until the frame is closed. Its modal loop runs on this thread and answers
    // the messages that the second thread sends, so the watcher has to be started first.
    HRESULT shown = control->DoVerb(OLEIVERB_PROPERTIES, nullptr, &container, 0, container.window, nullptr);
    watcher.join();
    Regsvr32(true);
    EXPECT_EQ(shown, S_OK);
    EXPECT_NE(caption.find("Component"), std::string::npos) << "the row name: " << caption;
    EXPECT_EQ(tabs, 3) << "General, Attributes and Methods";
    // One call before and one after, in this order: the container's frame is disabled once and
    // enabled again once.
    EXPECT_EQ(container.Take(), (Calls{"frame.EnableModeless 0", "frame.EnableModeless 1"}));
    EXPECT_EQ(ControlWindow(), window) << "still in place";
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(ProjectControl, PerPropertyBrowsingNamesTheLinkAndItsPageAndNothingElse) {
    BoxAnswerer boxes;
    ASSERT_EQ(SetLink(control, "{" + SampleProject::Get().Path() + "}AddressBook|Main"), S_OK);
    IPerPropertyBrowsing* browsing = As<IPerPropertyBrowsing>(IID_IPerPropertyBrowsing);
    BSTR text = nullptr;
    ASSERT_EQ(browsing->GetDisplayString(1, &text), S_OK);
    // The display text must equal what the Link property returns, so a property browser shows the
    // same path as a script reads.
    EXPECT_EQ(Narrow(text), Link(control));
    EXPECT_NE(Narrow(text).find("AddressBook|Main"), std::string::npos) << Narrow(text);
    SysFreeString(text);
    // Cleared after the string was freed, so the next check can tell that the refused call stored
    // no text.
    text = nullptr;
    EXPECT_EQ(browsing->GetDisplayString(2, &text), S_FALSE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(browsing->GetDisplayString(1, nullptr), E_POINTER);
    CLSID page = {};
    ASSERT_EQ(browsing->MapPropertyToPage(1, &page), S_OK);
    EXPECT_TRUE(IsEqualCLSID(page, kvole::CLSID_GeneralPage));
    EXPECT_EQ(browsing->MapPropertyToPage(2, &page), S_FALSE);
    CALPOLESTR strings = {};
    CADWORD cookies = {};
    // The structures start out as zeros, so a count of 0 together with S_FALSE tells the browser
    // that the link has no list of choices.
    EXPECT_EQ(browsing->GetPredefinedStrings(1, &strings, &cookies), S_FALSE);
    EXPECT_EQ(strings.cElems, 0u);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(browsing->GetPredefinedValue(1, 0, &value), S_FALSE);
    EXPECT_EQ(V_VT(&value), VT_EMPTY);
    browsing->Release();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

// The about box is modal: the box watcher reads it as a user would and presses OK; the
// container's frame is made modal around it.
TEST_F(ProjectControl, TheAboutBoxShowsWhatTheControlIsAndOKClosesIt) {
    // No project is loaded here: the about box has to work on an empty control too.
    ShowInPlace(control);
    container.Take();
    BoxAnswerer boxes;
    IDispatch* dispatch = As<IDispatch>(IID_IDispatch);
    // A writable array, because GetIDsOfNames takes pointers to non-constant names and will not
    // accept a literal directly.
    OLECHAR name[] = L"AboutBox";
    LPOLESTR names[] = {name};
    DISPID about = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &about), S_OK);
    Call call;
    EXPECT_EQ(call.Run(dispatch, about, DISPATCH_METHOD), S_OK);
    dispatch->Release();
    // The two literals join with nothing between them, so the expected text contains "2.0Runs" and
    // is compared as a single string.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Elvane OLE Custom Control, Version 2.0"
                                                       "Runs a form of an Elvane project inside any OLE container."});
    EXPECT_EQ(container.Take(), (Calls{"frame.EnableModeless 0", "frame.EnableModeless 1"}));
}

}

