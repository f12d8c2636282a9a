// The control in a plain Win32 container that follows the OLE container protocol step by
// step: each call the control makes on the site, the frame and the UI window is checked
// in order, with the control window it makes, places and destroys.
#include "ControlFixture.h"
#include "ControlBase.h"

namespace {
using namespace kvoletest;
using Calls = std::vector<std::string>;

// Reads the horizontal pixels per logical inch of the screen. Tests whose figures turn pixels into
// himetric units (2540 to the inch) compare it with 96 and skip themselves on any other value,
// since their expected numbers would not hold there.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Pairs the control of the base fixture with a container that is a plain member. The container
// therefore outlives the control's release, and its reference counts can still be read in
// TearDown. ControlWindow and PlaceInParent let a test look at the real window beside the recorded
// calls.
struct ContainerProtocol : ControlTest {
    void SetUp() override {
        ControlTest::SetUp();
        // The place is 400 wide and 300 high, in client coordinates of the container window. The
        // edges 20, 30, 420 and 330 expected below come from here.
        container.place = {20, 30, 420, 330};
    }
    // The base class goes first because it closes the control, takes its site away and releases
    // it. Only after that must the three counts be zero; read earlier, they would still include
    // what the control rightly holds.
    void TearDown() override {
        ControlTest::TearDown();
        EXPECT_EQ(container.frame.references, 0) << "the control let go of the frame";
        EXPECT_EQ(container.uiWindow.references, 0);
        EXPECT_EQ(container.references, 0) << "and of the site";
    }
    // Asks for the in-place interface afresh and gives its reference back at once, so a call
    // leaves the control's count as it was. Null means that the control has no in-place window;
    // the error code itself is lost here, and a test that needs it must call GetWindow directly.
    HWND ControlWindow() {
        HWND window = nullptr;
        IOleInPlaceObject* inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        if (inPlace && FAILED(inPlace->GetWindow(&window))) window = nullptr;
        if (inPlace) inPlace->Release();
        return window;
    }
    static RECT PlaceInParent(HWND window) {
        RECT place;
        GetWindowRect(window, &place);
        // GetWindowRect answers in screen coordinates, while the container's place is relative to
        // the parent. The count of 2 makes the call convert the rectangle as two points, left-top
        // and right-bottom.
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }
    TestContainer container;
};

TEST_F(ContainerProtocol, InPlaceAndUIActivationAndDeactivationMakeTheCallsOfTheProtocolInOrder) {
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    EXPECT_EQ(container.Take(), Calls{}) << "a site without a control site is only kept";
    EXPECT_EQ(ControlWindow(), nullptr);

    // The container itself is passed as the active site, with its window as parent and its place
    // as position.
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, &container.place), S_OK);
    // The order matters: the site is asked for permission, then told of the activation, and only
    // then asked for its window and the position. Take hands over the calls since the previous
    // Take, so each list holds one step alone.
    EXPECT_EQ(container.Take(), (Calls{"site.CanInPlaceActivate", "site.OnInPlaceActivate", "ambient -712",
                                       "site.GetWindow", "site.GetWindowContext 20"}));
    // The handle is kept so that the end of the test can ask Windows whether this very window is
    // gone.
    HWND window = ControlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), container.window);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT place = PlaceInParent(window);
    EXPECT_EQ(place.left, 20);
    EXPECT_EQ(place.top, 30);
    EXPECT_EQ(place.right, 420);
    EXPECT_EQ(place.bottom, 330);

    // The control is already active in place, so this verb adds only the user interface part: the
    // list below has no second CanInPlaceActivate or OnInPlaceActivate.
    ASSERT_EQ(control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &container, 0, container.window, &container.place), S_OK);
    // The site hears of it first, then frame and UI window each get the active object, and last
    // the border space. A null border space means that the object brings no toolbars of its own.
    EXPECT_EQ(container.Take(), (Calls{"site.OnUIActivate", "frame.SetActiveObject control", "ui.SetActiveObject control",
                                       "frame.SetBorderSpace null", "ui.SetBorderSpace null"}));
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
    EXPECT_EQ(container.Take(), Calls{}) << "already UI active";

    IOleInPlaceObject* inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    // Leaving runs the other way round: the UI window drops the active object before the frame
    // does, and the site is told last. The control stays active in place, so its window lives on
    // until the next step.
    ASSERT_EQ(inPlace->UIDeactivate(), S_OK);
    EXPECT_EQ(container.Take(),
              (Calls{"ui.SetActiveObject null", "frame.SetActiveObject null", "site.OnUIDeactivate 0"}));
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(container.Take(), Calls{"site.OnInPlaceDeactivate"});
    EXPECT_FALSE(IsWindow(window)) << "the control window goes with in-place activity";
    // Deactivating twice is allowed: the second call succeeds and the site hears nothing, so
    // OnInPlaceDeactivate is not sent twice for one activation.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(container.Take(), Calls{}) << "nothing more to undo";
    HWND none = nullptr;
    // GetWindow is called directly because ControlWindow would turn this error into a null handle.
    EXPECT_EQ(inPlace->GetWindow(&none), E_UNEXPECTED);
    // Every interface a test obtains must be released before TearDown, which expects the last
    // Release of the control to return 0.
    inPlace->Release();
}

// The verb goes straight from inactive to UI active and passes no rectangle, so the position is
// the one the site gives. The hatch widens it by 4 on each side: 20 - 4 = 16 and 420 + 4 = 424.
// UIDeactivate must take this margin away again without ending in-place activity.
TEST_F(ContainerProtocol, AShownHatchGivesTheWindowARoomOfFourPixelsWhileUIActive) {
    container.showHatching = true;
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
    RECT place = PlaceInParent(ControlWindow());
    EXPECT_EQ(place.left, 16);
    EXPECT_EQ(place.right, 424);
    IOleInPlaceObject* inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    inPlace->UIDeactivate();
    place = PlaceInParent(ControlWindow());
    EXPECT_EQ(place.left, 20) << "back to the position rectangle";
    EXPECT_EQ(place.right, 420);
    inPlace->Release();
}

// A refusal ends the activation before OnInPlaceActivate, so no window exists and the site has
// nothing to be told about later. S_FALSE reaches the caller unchanged, while a failure of the
// site is answered with the control's own E_FAIL, here in place of E_UNEXPECTED.
TEST_F(ContainerProtocol, ActivationStopsAtTheFirstSiteThatRefuses) {
    container.canActivate = S_FALSE;
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), S_FALSE);
    EXPECT_EQ(container.Take(), Calls{"site.CanInPlaceActivate"});
    EXPECT_EQ(ControlWindow(), nullptr);
    container.canActivate = E_UNEXPECTED;
    EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), E_FAIL);
}

// The site must hear of the new size while the window still has the old one. The recorded call
// shows both: 300x200 is asked for while the window measures 400x300. At 96 dots per inch, 7938 *
// 96 / 2540 is about 300 and 5292 * 96 / 2540 about 200.
TEST_F(ContainerProtocol, SetExtentWhileActiveTellsTheSiteBeforeTheWindowIsResized) {
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
    // Drops the calls of the activation, so that the next Take shows those of SetExtent alone.
    container.Take();
    if (ScreenDpi() != 96) GTEST_SKIP() << "the figures are those of a 96-dots-per-inch screen";
    SIZEL himetric = {7938, 5292};
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &himetric), S_OK);
    EXPECT_EQ(container.Take(), Calls{"site.OnPosRectChange 300x200 window 400x300"});
    RECT client;
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    GetClientRect(ControlWindow(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    SIZEL read = {};
    // The extent reads back in himetric units exactly as it was set. Converting the pixels back
    // would give the same figures: 300 * 2540 / 96 = 7937.5, rounded to 7938.
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &read), S_OK);
    EXPECT_EQ(read.cx, 7938);
    EXPECT_EQ(read.cy, 5292);
    // The icon aspect is refused in both directions, with the same code for reading and for
    // setting.
    EXPECT_EQ(control->GetExtent(DVASPECT_ICON, &read), DV_E_DVASPECT);
    EXPECT_EQ(control->SetExtent(DVASPECT_ICON, &himetric), DV_E_DVASPECT);
}

// Walks the verb enumerator first, then runs verbs without a site and with one. The enumerated
// order is part of the check, and only two of the seven verbs carry a name.
TEST_F(ContainerProtocol, TheVerbsOfTheControl) {
    IEnumOLEVERB* verbs = nullptr;
    ASSERT_EQ(control->EnumVerbs(&verbs), S_OK);
    std::vector<std::string> seen;
    OLEVERB verb;
    // OLE allows a null count only when a single item is asked for, as here.
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        seen.push_back(std::to_string(verb.lVerb) + (verb.lpszVerbName ? " " + Narrow(verb.lpszVerbName) : ""));
        // The name belongs to the caller. Verbs without a name give null, which CoTaskMemFree
        // accepts.
        CoTaskMemFree(verb.lpszVerbName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"-1", "-2", "-3", "-5", "0 Run", "-4", "1 Properties..."}));
    // The enumerator's walk: past the end, and a clone that starts afresh and outlives it.
    EXPECT_EQ(verbs->Reset(), S_OK);
    // Six of the seven verbs are passed over, so one is left. Skip(2) further down then runs out
    // and answers S_FALSE, and the enumerator stands at its end.
    EXPECT_EQ(verbs->Skip(6), S_OK);
    IEnumOLEVERB* clone = nullptr;
    ASSERT_EQ(verbs->Clone(&clone), S_OK);
    EXPECT_EQ(verbs->Skip(2), S_FALSE);
    // Starts at 9 so that the 0 checked below must have been written by Next.
    ULONG fetched = 9;
    EXPECT_EQ(verbs->Next(1, &verb, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    verbs->Release();
    // The first two verbs have no name, so there is no string to free here.
    OLEVERB two[2];
    ASSERT_EQ(clone->Next(2, two, &fetched), S_OK);
    EXPECT_EQ(two[0].lVerb, OLEIVERB_SHOW);
    EXPECT_EQ(two[1].lVerb, OLEIVERB_OPEN);
    clone->Release();

    // Unknown verbs are treated by sign. A negative one such as -8 fails with E_NOTIMPL, while the
    // positive 2 below activates the control and reports OLEOBJ_S_INVALIDVERB, which is a success
    // code.
    EXPECT_EQ(control->DoVerb(-8, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    // This verb needs an active control. The same call succeeds further down, once the unknown
    // verb has activated it.
    EXPECT_EQ(control->DoVerb(OLEIVERB_DISCARDUNDOSTATE, nullptr, nullptr, 0, nullptr, nullptr), OLE_E_NOT_INPLACEACTIVE);
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    EXPECT_EQ(control->DoVerb(2, nullptr, &container, 0, container.window, nullptr), OLEOBJ_S_INVALIDVERB)
        << "an unknown verb activates the control";
    EXPECT_NE(ControlWindow(), nullptr);
    EXPECT_EQ(control->DoVerb(OLEIVERB_DISCARDUNDOSTATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    container.Take();
    EXPECT_EQ(control->DoVerb(OLEIVERB_HIDE, nullptr, &container, 0, container.window, nullptr), S_OK);
    EXPECT_FALSE(IsWindowVisible(ControlWindow())) << "hidden in place";
}

TEST_F(ContainerProtocol, ThePrimaryVerbInAContainerWithAControlSiteShowsTheSitesPropertyFrame) {
    // Set before the site is handed over, so the control meets a control site from SetClientSite
    // on.
    container.withControlSite = true;
    ASSERT_EQ(control->SetClientSite(&container), S_OK);
    // The property frame of the site replaces the activation: its call is the only one recorded,
    // with no CanInPlaceActivate before it.
    EXPECT_EQ(control->DoVerb(OLEIVERB_PRIMARY, nullptr, &container, 0, container.window, nullptr), S_OK);
    EXPECT_EQ(container.Take(), Calls{"site.ShowPropertyFrame"});
    EXPECT_EQ(ControlWindow(), nullptr) << "not activated";
    // Keys the control does not keep are offered to the control site.
    IOleInPlaceActiveObject* active = As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    MSG key = {nullptr, WM_KEYDOWN, 'A', 0};
    // S_FALSE tells the caller that the key was not used. The control has no window at this point,
    // so offering keys to the site does not depend on activation.
    EXPECT_EQ(active->TranslateAccelerator(&key), S_FALSE);
    EXPECT_EQ(container.Take(), Calls{"site.TranslateAccelerator 0"});
    active->Release();
}

// Covers what a container can ask without giving the control a site: interface pointers, names,
// class, status, type information and property pages.
TEST_F(ContainerProtocol, TheControlsIdentityAndDescription) {
    struct {
        const IID* asked;
        // In the first three pairs the asked interface is a base of the answered one. IOleWindow
        // is also a base of IOleInPlaceObject, so the pair fixes which of the two answers for it.
        // The last pair checks that asking twice gives the same pointer.
        const IID* answered;
    } interfaces[] = {{&IID_IOleWindow, &IID_IOleInPlaceActiveObject}, {&IID_IPersist, &IID_IPersistStorage},
                      {&IID_IViewObject, &IID_IViewObject2}, {&IID_IOleControl, &IID_IOleControl}};
    for (const auto& entry : interfaces) {
        IUnknown* asked = nullptr;
        IUnknown* answered = nullptr;
        ASSERT_EQ(control->QueryInterface(*entry.asked, reinterpret_cast<void**>(&asked)), S_OK);
        ASSERT_EQ(control->QueryInterface(*entry.answered, reinterpret_cast<void**>(&answered)), S_OK);
        EXPECT_EQ(asked, answered);
        asked->Release();
        answered->Release();
    }
    void* object = nullptr;
    // The answer is the object's own address and not an interface pointer, so nothing may be
    // called through it.
    ASSERT_EQ(control->QueryInterface(kvole::IID_ControlIdentity, &object), S_OK);
    EXPECT_NE(object, nullptr) << "the control object itself, with a reference";
    // Returns the reference taken by the query above. It goes through the control because the
    // untyped pointer cannot be released itself.
    control->Release();

    LPOLESTR type = nullptr;
    ASSERT_EQ(control->GetUserType(USERCLASSTYPE_SHORT, &type), S_OK);
    EXPECT_EQ(Narrow(type), "KV Component");
    CoTaskMemFree(type);
    ASSERT_EQ(control->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(Narrow(type), "Elvane Component");
    CoTaskMemFree(type);
    EXPECT_EQ(control->GetUserType(7, &type), E_INVALIDARG);
    CLSID clsid;
    ASSERT_EQ(control->GetUserClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kvole::CLSID_KvOle));
    DWORD status = 0;
    ASSERT_EQ(control->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    EXPECT_EQ(control->Unadvise(1), E_FAIL) << "no advise holder yet";

    IProvideClassInfo* info = As<IProvideClassInfo>(IID_IProvideClassInfo);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(info->GetClassInfo(&coclass), S_OK);
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself and not of one of its members.
    coclass->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(Narrow(name), "KvOle");
    SysFreeString(name);
    coclass->Release();
    info->Release();

    ISpecifyPropertyPages* pages = As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    CAUUID list = {};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    // The count is asserted first because the three elements are read below. The array was
    // allocated for the caller, who must free it.
    ASSERT_EQ(list.cElems, 3u);
    EXPECT_TRUE(IsEqualCLSID(list.pElems[0], kvole::CLSID_GeneralPage));
    EXPECT_TRUE(IsEqualCLSID(list.pElems[1], kvole::CLSID_AttributesPage));
    EXPECT_TRUE(IsEqualCLSID(list.pElems[2], kvole::CLSID_MethodsPage));
    CoTaskMemFree(list.pElems);
    pages->Release();
}

// Needs neither a site nor a window: the size is there from the start. At 96 dots per inch, 320 *
// 2540 / 96 = 8466.7 and 200 * 2540 / 96 = 5291.7, both rounded up.
TEST_F(ContainerProtocol, ANewControlMeasures320By200PixelsInHimetricUnits) {
    if (ScreenDpi() != 96) GTEST_SKIP() << "the figures are those of a 96-dots-per-inch screen";
    SIZEL size = {};
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_EQ(size.cx, 8467);
    EXPECT_EQ(size.cy, 5292);
}

}

// A container that does not know the control's event interface beforehand finds the
// outgoing interfaces by enumerating the connection points (events first, then property
// changes), connects its sinks, and lists each point's connections with their cookies.
// Every reference the enumerators hand out comes back.
TEST_F(ContainerProtocol, AContainerFindsThePointsAndListsItsConnectionsByEnumeration) {
    // This local pointer hides the fixture's member of the same name; it is an interface of the
    // control, not the test container.
    IConnectionPointContainer* container = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_NE(container, nullptr);
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    container->Release();
    IConnectionPoint* found[3] = {};
    ULONG fetched = 0;
    // Three are asked for and two exist, so the enumerator answers S_FALSE but still delivers
    // both. The count, not the result code, says how many entries are valid.
    EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID first = IID_NULL, second = IID_NULL;
    EXPECT_EQ(found[0]->GetConnectionInterface(&first), S_OK);
    EXPECT_EQ(found[1]->GetConnectionInterface(&second), S_OK);
    EXPECT_TRUE(IsEqualIID(first, kvole::DIID_DKvOleEvents));
    EXPECT_TRUE(IsEqualIID(second, IID_IPropertyNotifySink));
    // Past the end nothing more comes; a clone starts at the first point again.
    EXPECT_EQ(points->Skip(1), S_FALSE);
    IConnectionPoint* more = nullptr;
    EXPECT_EQ(points->Next(1, &more, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    IEnumConnectionPoints* copy = nullptr;
    ASSERT_EQ(points->Clone(&copy), S_OK);
    points->Release();
    ASSERT_EQ(copy->Next(1, &more, nullptr), S_OK);
    // The clone hands out the same connection point object, with a reference of its own to
    // release.
    EXPECT_EQ(more, found[0]);
    more->Release();
    copy->Release();

    EventSink sink, other;
    // Both sinks take the event interface as theirs before they are connected to the events point.
    sink.events = other.events = kvole::DIID_DKvOleEvents;
    DWORD cookie = 0, otherCookie = 0;
    ASSERT_EQ(found[0]->Advise(&sink, &cookie), S_OK);
    ASSERT_EQ(found[0]->Advise(&other, &otherCookie), S_OK);
    IEnumConnections* connections = nullptr;
    ASSERT_EQ(found[0]->EnumConnections(&connections), S_OK);
    CONNECTDATA records[3] = {};
    EXPECT_EQ(connections->Next(3, records, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(records[0].pUnk, static_cast<IUnknown*>(&sink));
    EXPECT_EQ(records[0].dwCookie, cookie);
    EXPECT_EQ(records[1].pUnk, static_cast<IUnknown*>(&other));
    EXPECT_EQ(records[1].dwCookie, otherCookie);
    // Each record carries a reference for the caller. Without these releases the count of 1
    // expected below would be higher.
    for (ULONG i = 0; i < fetched; ++i) records[i].pUnk->Release();
    connections->Release();
    EXPECT_EQ(sink.references, 1) << "the point's own reference only";

    // Once the container has let go, the points list no connection.
    EXPECT_EQ(found[0]->Unadvise(cookie), S_OK);
    EXPECT_EQ(found[0]->Unadvise(otherCookie), S_OK);
    // The second point never had a sink and the first has lost both, yet each still gives an
    // enumerator, which is simply empty. The loop also releases the points handed out by Next.
    for (IConnectionPoint* point : {found[0], found[1]}) {
        ASSERT_EQ(point->EnumConnections(&connections), S_OK);
        EXPECT_EQ(connections->Next(1, records, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 0u);
        connections->Release();
        point->Release();
    }
    EXPECT_EQ(sink.references, 0);
    EXPECT_EQ(other.references, 0);
}
