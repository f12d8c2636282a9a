// The project control hosting the sample project in the test container: the form runs in
// the control window, a click runs its Basic event procedure, the control events reach the
// container's sink, and the control saves into and reloads from the container's stream
// or storage; damaged saved state leaves an empty control and a clear error.
#include "ControlFixture.h"
#include "PixelImage.h"

namespace {
using namespace kvoletest;

std::string Link(IOleObject* control) {
    IDispatch* dispatch = nullptr;
    if (FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return "<no dispatch>";
    Call call;
    HRESULT result = call.Run(dispatch, 1, DISPATCH_PROPERTYGET);
    dispatch->Release();
    return SUCCEEDED(result) ? Narrow(V_BSTR(&call.result.v)) : "<failed>";
}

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
        if (connection) {
            connection->Unadvise(cookie);
            connection->Release();
        }
        ControlTest::TearDown();
    }

    HRESULT LoadFrom(IOleObject* into, IStream* stream) {
        IPersistStreamInit* persist = nullptr;
        into->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
        HRESULT result = persist->Load(stream);
        persist->Release();
        return result;
    }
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
                if (strstr(name, "Edit") || strstr(name, "EDIT")) reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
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
    BoxAnswerer boxes;
    test.ListenToEvents();
    test.ShowInPlace(test.control);
    HWND window = test.ControlWindow();
    ASSERT_NE(window, nullptr);
    HWND add = ChildWithText(window, "&Add");
    HWND count = ChildWithText(window, "No entries yet");
    ASSERT_NE(add, nullptr) << "the form's button is a child of the control window";
    ASSERT_NE(count, nullptr);
    std::vector<HWND> edits = test.Edits(window);
    ASSERT_GE(edits.size(), 2u);
    Type(edits[0], "Ada");
    Type(edits[1], "555");
    test.sink.received.clear();
    Click(add);
    PumpUntil([&] { return TextOf(count) == " 1 entries" || !boxes.Texts().empty(); });
    EXPECT_EQ(TextOf(count), " 1 entries") << "the Click procedure changed the label";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_NE(std::find(test.sink.received.begin(), test.sink.received.end(), "AddButton Click [0] 1:"),
              test.sink.received.end())
        << ::testing::PrintToString(test.sink.received);
}

TEST_F(ProjectControl, TheFormOfAProjectImageRunsInTheControlWindowAndItsClickChangesALabel) {
    ASSERT_EQ(LoadImage(), S_OK);
    ExpectAddRunsItsClickProcedure(*this);
}

TEST_F(ProjectControl, TheFormOfALinkedProjectFileRunsInTheControlWindowAndItsClickChangesALabel) {
    const std::string path = "{" + SampleProject::Get().Path() + "}AddressBook|Main";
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
    SendMessageA(edits[0], WM_KEYDOWN, 'B', 1);
    SendMessageA(edits[0], WM_CHAR, 'B', 1);
    PumpUntil([&] { return second.received.size() >= sink.received.size() && !sink.received.empty(); });
    EXPECT_NE(std::find(sink.received.begin(), sink.received.end(), "NameText KeyPress [0] 2:66"), sink.received.end())
        << ::testing::PrintToString(sink.received);
    EXPECT_EQ(second.received, sink.received) << "both sinks, the same events";
    EXPECT_EQ(connection->Unadvise(secondCookie), S_OK);
    EXPECT_EQ(connection->Unadvise(secondCookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(connection->Unadvise(0), S_OK);
    EXPECT_EQ(second.references, 0);
}

TEST_F(ProjectControl, SavedIntoAStreamTheControlComesBackWithItsProjectSizeAndPicture) {
    BoxAnswerer boxes;
    ASSERT_EQ(LoadImage(), S_OK);
    SIZEL size = {7938, 5292};
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    PixelImage before(300, 200);
    Draw(control, before, 300, 200);
    std::vector<COLORREF> colours;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3)
            if (std::find(colours.begin(), colours.end(), before.At(x, y)) == colours.end()) colours.push_back(before.At(x, y));
    EXPECT_GE(colours.size(), 3u) << "the picture shows the form, not a blank";

    IStream* stream = StreamOf("");
    ASSERT_EQ(SaveTo(control, stream), S_OK);
    const std::string saved = StreamBytes(stream);
    ASSERT_GT(saved.size(), 16u);
    EXPECT_EQ(saved.substr(0, 16), std::string("\x21\x43\x34\x12\x08\x00\x00\x00\x02\x1F\x00\x00\xAC\x14\x00\x00", 16))
        << "signature, extent length and the extent in HIMETRIC units";

    // Loaded while the first control still holds its project.
    IOleObject* again = nullptr;
    ASSERT_EQ(NewObject(kvole::CLSID_Component, IID_IOleObject, reinterpret_cast<void**>(&again)), S_OK);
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
    again->Close(OLECLOSE_NOSAVE);
    again->SetClientSite(nullptr);
    EXPECT_EQ(again->Release(), 0u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
}

// Each damaged stream: the load fails with a box that tells why, the control stays empty,
// and a save of the empty control fails without writing anything.
TEST_F(ProjectControl, DamagedSavedStateGivesAClearErrorAndAnEmptyControl) {
    const std::string image = SampleProject::Get().Image();
    const std::string header("\x21\x43\x34\x12\x08\x00\x00\x00\xE8\x1C\x00\x00\xAC\x14\x00\x00", 16);
    struct Case {
        const char* name;
        std::string bytes;
        const char* link;
    } cases[] = {
        {"empty", "", "Not Linked"},
        {"header only", header, "Not Linked"},
        {"foreign bytes", "This is no control state at all.", "Not Linked"},
        {"truncated project image", header + image.substr(0, image.size() / 2), "Not Linked"},
        {"truncated link record", header + std::string("\x01\x00\x0A\x00" "abc", 7), "Not Linked"},
        {"link longer than a path", header + std::string("\x01\x00\xFF\x7F", 4) + std::string(600, 'x'), "Not Linked"},
        {"link to a missing project", header + std::string("\x01\x00\x15\x00", 4) + "NoSuchProject|Nothing", "NoSuchProject|Nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IOleObject* damaged = nullptr;
        ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&damaged)), S_OK);
        IStream* stream = StreamOf(c.bytes);
        {
            BoxAnswerer boxes;
            EXPECT_EQ(LoadFrom(damaged, stream), E_FAIL);
            Pump(20);
            std::vector<std::string> texts = boxes.Texts();
            EXPECT_EQ(texts.size(), 1u);
            if (!texts.empty()) EXPECT_FALSE(texts[0].empty()) << "the box says what went wrong";
        }
        EXPECT_EQ(Link(damaged), c.link);
        IStream* target = StreamOf("");
        if (std::string(c.link) == "Not Linked") {
            EXPECT_EQ(SaveTo(damaged, target), E_FAIL);
            EXPECT_EQ(StreamBytes(target), "") << "nothing half written";
        } else {
            EXPECT_EQ(SaveTo(damaged, target), S_OK) << "the link is kept, not lost";
        }
        target->Release();
        stream->Release();
        EXPECT_EQ(damaged->Release(), 0u);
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
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    IPersistStreamInit* persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a new link is a change";
    IStream* stream = StreamOf("");
    ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "a save that keeps the changes leaves the control dirty";
    stream->Release();
    stream = StreamOf("");
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(SetLink(control, upper), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "the same link in other letters changes nothing";
    persist->Release();
    const std::string saved = StreamBytes(stream);
    EXPECT_EQ(saved.substr(16), std::string("\x01\x00", 2) + char(path.size()) + '\0' + path);
    stream->Release();

    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage), S_OK);
    IPersistStorage* asStorage = As<IPersistStorage>(IID_IPersistStorage);
    ASSERT_EQ(asStorage->Save(storage, FALSE), S_OK);
    asStorage->SaveCompleted(nullptr);
    asStorage->Release();
    IStream* linkStream = nullptr;
    ASSERT_EQ(storage->OpenStream(L"Elvane Link", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &linkStream), S_OK);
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
    std::string formB(16, '\0');
    formB[0] = 2;
    formB += std::string(1, '\x01') + char(path.size()) + path;
    ULONG written = 0;
    contents->Write(formB.data(), static_cast<ULONG>(formB.size()), &written);
    contents->Release();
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
    FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&picture), S_OK) << "whatever the aspect and medium asked";
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_MFPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
    EXPECT_GT(pict->xExt, 0);
    EXPECT_GT(GetMetaFileBitsEx(pict->hMF, 0, nullptr), 0u) << "the form painted into the metafile";
    GlobalUnlock(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), S_OK);
    FORMATETC only;
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(1, &only, &fetched), S_OK);
    EXPECT_EQ(only.cfFormat, CF_METAFILEPICT);
    EXPECT_EQ(formats->Next(1, &only, &fetched), S_FALSE);
    formats->Release();
    data->Release();
}

}
