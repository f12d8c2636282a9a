// Activation of the container's objects as the objects drive it through their sites and
// as the user asks for it with the verb menu:
// a document activated in place by InPlaceState and deactivated again (a full
// deactivation waits for the object's in-place lock), a document opened in its own
// window by the Open command and by a double click with Ctrl, and an OLE control told
// of its changed ambient properties and reading them.
#include <thread>
#include "OleContainerFixture.h"

namespace {

enum : UINT { kAppIsRunning = 4, kClientState = 6, kAutoActivate = 9, kInPlaceState = 11, kOpenCommand = 16 };
enum : DWORD { kWindowOpen = 0x2 };

bool WindowShown(HCTL control) { return IsWindowVisible(TRGetControlHwnd(control)) != FALSE; }

// The ambient property `member` as the control reads it through its site.
VARIANT Ambient(IOleClientSite* site, DISPID member) {
    VARIANT value;
    VariantInit(&value);
    IDispatch* ambient = nullptr;
    if (site && SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
        DISPPARAMS none = {};
        ambient->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        ambient->Release();
    }
    return value;
}

TEST_F(OleContainerTest, ADocumentIsActivatedInPlaceAndDeactivatedAgain) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document);
    ASSERT_TRUE(WindowShown(document));
    EXPECT_EQ(Get(document, kInPlaceState), 0);

    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 1), 0);
    EXPECT_EQ(Servers().lastVerb, OLEIVERB_PRIMARY);
    ASSERT_TRUE(Servers().inPlaceActive && Servers().uiActive);
    EXPECT_TRUE(Servers().hadFrame) << "the module's own frame when the host offers none";
    RECT placed = {};
    TRGetRectInContainer(document, &placed);
    EXPECT_TRUE(EqualRect(&placed, &Servers().placedAt));
    EXPECT_EQ(Get(document, kInPlaceState), 1);
    EXPECT_EQ(Get(document, kAppIsRunning), 1);
    EXPECT_FALSE(WindowShown(document)) << "the object shows itself in the control's place";

    // Setting InPlaceState to 0 takes the user interface only; the object stays in place.
    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 0), 0);
    EXPECT_FALSE(Servers().uiActive);
    EXPECT_TRUE(Servers().inPlaceActive);
    EXPECT_TRUE(WindowShown(document));
    EXPECT_EQ(Get(document, kInPlaceState), 1);

    // Back to design mode deactivates it fully, but not while the object holds a lock.
    IOleControlSite* controlSite = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&controlSite)), S_OK);
    EXPECT_EQ(controlSite->LockInPlaceActive(TRUE), S_OK);
    SetMode(form, kRunInPlace);
    SetMode(form, kDesign);
    EXPECT_TRUE(Servers().inPlaceActive) << "deferred while locked";
    EXPECT_EQ(controlSite->LockInPlaceActive(FALSE), S_OK);
    controlSite->Release();
    EXPECT_FALSE(Servers().inPlaceActive) << "carried out when the lock goes";
    EXPECT_EQ(Get(document, kInPlaceState), 0);
    EXPECT_TRUE(WindowShown(document)) << "the control window follows Visible again";
}

// An object activated in place without its user interface (as controls are, and objects
// that are active whenever visible) takes the control window's place all the same.
TEST_F(OleContainerTest, TheControlWindowGivesWayToAnObjectActiveInPlace) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document && Servers().site);
    IOleInPlaceSite* site = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)), S_OK);
    EXPECT_EQ(site->CanInPlaceActivate(), S_OK);
    EXPECT_EQ(site->OnInPlaceActivate(), S_OK);
    EXPECT_FALSE(WindowShown(document));
    EXPECT_EQ(Get(document, kInPlaceState), 1);
    EXPECT_EQ(site->OnInPlaceDeactivate(), S_OK);
    EXPECT_TRUE(WindowShown(document));
    EXPECT_EQ(Get(document, kInPlaceState), 0);
    site->Release();
}

TEST_F(OleContainerTest, TheOpenVerbOpensTheDocumentInItsOwnWindow) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document && Servers().site);
    EXPECT_EQ(Get(document, kAppIsRunning), 0);

    EXPECT_EQ(TRSendControlMsg(document, WM_COMMAND, kOpenCommand, 0), 0);
    EXPECT_EQ(Servers().lastVerb, OLEIVERB_OPEN);
    EXPECT_TRUE(Servers().windowOpen);
    EXPECT_EQ(Get(document, kClientState) & kWindowOpen, LPARAM(kWindowOpen));
    EXPECT_EQ(Get(document, kAppIsRunning), 1);
    EXPECT_FALSE(Servers().inPlaceActive);

    // The form going to run mode hides the open window; the site hears of it.
    SetMode(form, kRunInPlace);
    EXPECT_EQ(Servers().lastVerb, OLEIVERB_HIDE);
    EXPECT_FALSE(Servers().windowOpen);
    EXPECT_EQ(Get(document, kClientState) & kWindowOpen, 0);
    SetMode(form, kDesign);
}

// A double click runs the primary verb, with Ctrl held the open verb, and with
// AutoActivate 0 (manual) nothing.
TEST_F(OleContainerTest, ADoubleClickActivatesByAutoActivateAndCtrl) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document);
    const struct {
        LPARAM autoActivate;
        WPARAM keys;
        LONG verb;
    } cases[] = {{2, MK_CONTROL, OLEIVERB_OPEN}, {2, 0, OLEIVERB_PRIMARY}, {0, MK_CONTROL, 0x7FFF}, {0, 0, 0x7FFF}};
    for (const auto& c : cases) {
        ASSERT_EQ(TRSetControlProperty(document, kAutoActivate, c.autoActivate), 0);
        Servers().lastVerb = 0x7FFF;
        TRSendControlMsg(document, WM_LBUTTONDBLCLK, MK_LBUTTON | c.keys, MAKELPARAM(5, 5));
        TRSendControlMsg(document, WM_LBUTTONUP, c.keys, MAKELPARAM(5, 5));
        EXPECT_EQ(Servers().lastVerb, c.verb) << "AutoActivate " << c.autoActivate << ", keys " << c.keys;
    }
}

// A right click shows the verb menu, read by a watcher thread, which then types a mnemonic
// (or Escape, for 0); the items as "id text" ("-" a separator), and whether a menu showed.
std::vector<std::string> VerbMenu(HCTL control, WPARAM keys, char mnemonic, bool* shown) {
    std::vector<std::string> items;
    std::thread user([&items, shown, mnemonic] {
        *shown = false;
        for (DWORD started = GetTickCount(); GetTickCount() - started < 60000;) {   // a safety stop only
            HWND menu = FindWindowA("#32768", nullptr);
            if (!menu || !IsWindowVisible(menu)) {
                Sleep(10);
                continue;
            }
            *shown = true;
            auto handle = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0));
            for (int at = 0, count = GetMenuItemCount(handle); at < count; ++at) {
                char text[81] = {};
                GetMenuStringA(handle, UINT(at), text, sizeof text, MF_BYPOSITION);
                bool separator = GetMenuState(handle, UINT(at), MF_BYPOSITION) & MF_SEPARATOR;
                items.push_back(separator ? "-" : std::to_string(GetMenuItemID(handle, at)) + " " + text);
            }
            if (mnemonic) PostMessageA(menu, WM_CHAR, WPARAM(mnemonic), 0);
            else PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
    });
    TRSendControlMsg(control, WM_RBUTTONDOWN, MK_RBUTTON | keys, MAKELPARAM(5, 5));
    user.join();
    // The chosen command was posted to the control's window.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return items;
}

// In design mode the menu offers Move To Front and Move To Back before the verbs; at run
// time only the verbs, also with Shift held. Only verbs numbered 0 and above that ask to
// be on the container's menu are offered, as commands 100 + verb; choosing one runs it.
TEST_F(OleContainerTest, TheVerbMenuOffersTheObjectsVerbsAndRunsTheChosenOne) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document);
    bool shown = false;
    std::vector<std::string> design = VerbMenu(document, 0, 0, &shown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(design, (std::vector<std::string>{"17 Move To Front", "18 Move To Back", "-", "100 &Edit", "101 &Play"}));

    SetMode(form, kRunInPlace);
    Servers().lastVerb = 0x7FFF;
    std::vector<std::string> run = VerbMenu(document, MK_SHIFT, 'p', &shown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(run, (std::vector<std::string>{"100 &Edit", "101 &Play"}));
    EXPECT_EQ(Servers().lastVerb, 1) << "the chosen verb ran";
    SetMode(form, kDesign);
}

// The control hears when user mode, grab handles and hatching change with the form's
// mode, and when its display name changes; it reads the new values through its site.
TEST_F(OleContainerTest, AnOleControlIsToldOfItsChangedAmbientProperties) {
    HCTL control = Insert(kCreateControl, kControlName);
    ASSERT_TRUE(control && Servers().site);
    IOleClientSite* site = Servers().site;
    VARIANT mode = Ambient(site, DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(V_VT(&mode), VT_BOOL);
    EXPECT_EQ(V_BOOL(&mode), VARIANT_FALSE) << "design";

    Servers().ambientChanges.clear();
    SetMode(form, kRunInPlace);
    const std::vector<DISPID> modeChanges = {DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_SHOWGRABHANDLES,
                                             DISPID_AMBIENT_SHOWHATCHING};
    EXPECT_EQ(Servers().ambientChanges, modeChanges);
    mode = Ambient(site, DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(V_BOOL(&mode), VARIANT_TRUE) << "run";

    Servers().ambientChanges.clear();
    SetMode(form, kDesign);
    EXPECT_EQ(Servers().ambientChanges, modeChanges);
    mode = Ambient(site, DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(V_BOOL(&mode), VARIANT_FALSE);

    Servers().ambientChanges.clear();
    ASSERT_EQ(TRSetControlProperty(control, 0, LPARAM("Gauge")), 0);
    EXPECT_EQ(Servers().hostObjectName, L"Gauge");
    EXPECT_EQ(Servers().ambientChanges, std::vector<DISPID>{DISPID_AMBIENT_DISPLAYNAME});
    VARIANT name = Ambient(site, DISPID_AMBIENT_DISPLAYNAME);
    ASSERT_EQ(V_VT(&name), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&name), L"Gauge");
    VariantClear(&name);
}

// What an OLE control reads of its container through its site: the form's back colour (a
// system colour as its colour now), its own name, the font of its window in points, and a
// refusal of what is no property read.
TEST_F(OleContainerTest, AnOleControlReadsTheFormsColourItsNameAndItsWindowsFont) {
    HCTL control = Insert(kCreateControl, kControlName);
    ASSERT_TRUE(control && Servers().site);
    IOleClientSite* site = Servers().site;
    HCTL formObject = TRGetFormControl(instance, form);
    const std::pair<LPARAM, DWORD> colours[] = {{0x00102030, 0x00102030},
                                                {LPARAM(0x80000000 | COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHT)}};
    for (const auto& [stored, read] : colours) {
        ASSERT_EQ(TRSetControlProperty(formObject, 0, stored), 0);
        VARIANT colour = Ambient(site, DISPID_AMBIENT_BACKCOLOR);
        ASSERT_EQ(V_VT(&colour), VT_I4);
        EXPECT_EQ(DWORD(V_I4(&colour)), read) << std::hex << stored;
    }

    ASSERT_EQ(TRSetControlProperty(control, 0, LPARAM("Meter")), 0);
    VARIANT name = Ambient(site, DISPID_AMBIENT_DISPLAYNAME);
    ASSERT_EQ(V_VT(&name), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&name), L"Meter");
    VariantClear(&name);

    // The font is the one a device context of the control's window holds (the window
    // keeps no font of its own), its height in pixels made points in units of 1/10000:
    // the same font object the platform makes of that font, which names and sizes it as
    // it realises it.
    HWND window = TRGetControlHwnd(control);
    ASSERT_EQ(SendMessageA(window, WM_GETFONT, 0, 0), 0);
    HDC dc = GetDC(window);
    LOGFONTW held = {};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof held, &held);
    const int perInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    FONTDESC description = {sizeof(FONTDESC), held.lfFaceName, {}, SHORT(held.lfWeight), SHORT(held.lfCharSet),
                            held.lfItalic != 0, held.lfUnderline != 0, held.lfStrikeOut != 0};
    description.cySize.int64 = LONGLONG(MulDiv(abs(held.lfHeight), 72, perInch)) * 10000;
    IFont* expected = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&expected)), S_OK);
    VARIANT font = Ambient(site, DISPID_AMBIENT_FONT);
    ASSERT_EQ(V_VT(&font), VT_DISPATCH);
    ASSERT_TRUE(V_DISPATCH(&font));
    IFont* object = nullptr;
    ASSERT_EQ(V_DISPATCH(&font)->QueryInterface(IID_IFont, reinterpret_cast<void**>(&object)), S_OK);
    BSTR face = nullptr, expectedFace = nullptr;
    CY size = {}, expectedSize = {};
    ASSERT_EQ(object->get_Name(&face), S_OK);
    ASSERT_EQ(object->get_Size(&size), S_OK);
    ASSERT_EQ(expected->get_Name(&expectedFace), S_OK);
    ASSERT_EQ(expected->get_Size(&expectedSize), S_OK);
    EXPECT_STREQ(face, expectedFace);
    EXPECT_EQ(size.int64, expectedSize.int64);
    SysFreeString(expectedFace);
    expected->Release();
    SysFreeString(face);
    object->Release();
    VariantClear(&font);

    IDispatch* ambient = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)), S_OK);
    DISPPARAMS none = {};
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IDispatch, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                              nullptr),
              E_INVALIDARG);
    EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_METHOD, &none, &value, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr,
                              nullptr),
              E_INVALIDARG);
    EXPECT_EQ(ambient->Invoke(-799, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(V_VT(&value), VT_EMPTY);
    ambient->Release();
}

// The count of references an object holds now.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// The site's identity: every interface of its table answers with one reference more on
// the tenant, which its release takes back; what the tenant does not hold (a host's
// containers, the frame and the UI window before the object asked for its window
// context) and any other interface answer E_NOINTERFACE with null.
TEST_F(OleContainerTest, TheSiteAnswersTheInterfacesOfItsTableAndCountsTheirReferences) {
    HCTL control = Insert(kCreateControl, kControlName);
    ASSERT_TRUE(control && Servers().site);
    IUnknown* tenant = nullptr;
    ASSERT_EQ(Servers().site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&tenant)), S_OK);
    const ULONG held = References(tenant);
    struct Entry {
        const IID& iid;
        const char* name;
        bool answered;
    };
    const Entry table[] = {
        {IID_IUnknown, "IUnknown", true},
        {IID_IOleClientSite, "IOleClientSite", true},
        {IID_ISimpleFrameSite, "ISimpleFrameSite", true},
        {IID_IAdviseSink, "IAdviseSink", true},
        {IID_IAdviseSink2, "IAdviseSink2", true},
        {IID_IOleInPlaceSite, "IOleInPlaceSite", true},
        {IID_IOleControlSite, "IOleControlSite", true},
        {IID_IPropertyNotifySink, "IPropertyNotifySink", true},
        {IID_IDispatch, "IDispatch", true},
        {IID_IOleContainer, "IOleContainer", false},
        {IID_IOleItemContainer, "IOleItemContainer", false},
        {IID_IOleInPlaceFrame, "IOleInPlaceFrame", false},
        {IID_IOleInPlaceUIWindow, "IOleInPlaceUIWindow", false},
        {IID_IOleWindow, "IOleWindow", false},
        {IID_IOleObject, "IOleObject", false},
        {IID_IPersistStorage, "IPersistStorage", false},
        {IID_IStream, "IStream", false},
    };
    for (const Entry& entry : table) {
        SCOPED_TRACE(entry.name);
        IUnknown* answer = reinterpret_cast<IUnknown*>(1);
        HRESULT result = tenant->QueryInterface(entry.iid, reinterpret_cast<void**>(&answer));
        if (!entry.answered) {
            EXPECT_EQ(result, E_NOINTERFACE);
            EXPECT_EQ(answer, nullptr);
            continue;
        }
        ASSERT_EQ(result, S_OK);
        ASSERT_TRUE(answer);
        EXPECT_EQ(References(tenant), held + 1);
        IUnknown* identity = nullptr;
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, tenant) << "one identity";
        identity->Release();
        answer->Release();
        EXPECT_EQ(References(tenant), held);
    }

    // Once the object asked for its window context, the frame handed out answers too.
    IOleInPlaceSite* site = nullptr;
    ASSERT_EQ(tenant->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)), S_OK);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {sizeof info};
    ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
    ASSERT_TRUE(frame);
    IOleInPlaceFrame* asked = nullptr;
    EXPECT_EQ(tenant->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&asked)), S_OK);
    EXPECT_EQ(asked, frame);
    if (asked) asked->Release();
    frame->Release();
    if (document) document->Release();
    site->Release();
    tenant->Release();
}

// An object with nothing to show in its content answers OLE_E_BLANK: the container draws
// its icon instead, at once and in every later paint.
TEST_F(OleContainerTest, AnObjectWithABlankContentIsDrawnAsItsIconFromThenOn) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document);
    Servers().drawnAspects.clear();
    Servers().contentDrawAnswer = OLE_E_BLANK;
    DrawnColour(document);
    EXPECT_EQ(Servers().drawnAspects, (std::vector<DWORD>{DVASPECT_CONTENT, DVASPECT_ICON}));
    Servers().contentDrawAnswer = S_OK;
    Servers().drawnAspects.clear();
    DrawnColour(document);
    EXPECT_EQ(Servers().drawnAspects, std::vector<DWORD>{DVASPECT_ICON});
}

// An object that takes no size while it is not running answers OLE_E_NOTRUNNING: the
// container gives the size again just before the next verb. A size refused for any other
// reason is dropped.
TEST_F(OleContainerTest, ASizeRefusedAsNotRunningIsGivenAgainBeforeTheNextVerb) {
    HCTL document = Insert(kCreateNew, kDocumentName);
    ASSERT_TRUE(document);
    HDC screen = GetDC(nullptr);
    const int across = GetDeviceCaps(screen, LOGPIXELSX), down = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    struct Case {
        HRESULT refusal;
        size_t givenAgain;
    } cases[] = {{OLE_E_NOTRUNNING, 1}, {E_FAIL, 0}};
    int width = 80;
    for (const Case& c : cases) {
        Servers().extentAnswer = c.refusal;
        Servers().extentsTaken.clear();
        Place(document, 10, 10, width, 50);
        EXPECT_TRUE(Servers().extentsTaken.empty());
        Servers().extentAnswer = S_OK;
        EXPECT_EQ(TRSendControlMsg(document, WM_COMMAND, kOpenCommand, 0), 0);
        EXPECT_EQ(Servers().lastVerb, OLEIVERB_OPEN);
        ASSERT_EQ(Servers().extentsTaken.size(), c.givenAgain) << std::hex << c.refusal;
        if (c.givenAgain) {
            EXPECT_EQ(Servers().extentsTaken[0].cx, MulDiv(2540, width, across));
            EXPECT_EQ(Servers().extentsTaken[0].cy, MulDiv(2540, 50, down));
        }
        width += 20;
    }
}

}  // namespace
