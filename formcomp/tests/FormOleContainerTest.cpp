// The form as OLE container, with the test tree's document server in OLE container
// controls of a running form: the in-place frame the form gives an object activated in
// place (its windows, menu merge, border and status text, as the object's own calls and
// the windows that exist show them), the item container that enumerates the form's
// objects and binds to one by its name, and helpers that outlive their form.
#include <algorithm>
#include <memory>
#include "FormTestSupport.h"
#include "InsertDialogDriver.h"
#include "TestServers.h"

namespace {

enum : UINT { kInPlaceState = 11, kGetObjectUnknown = 0x121B, kHostInterface = 53 };
enum : int { kCreateNew = 2100 };

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The object an OLE container control holds, with one reference.
IUnknown* ObjectOf(HCTL control) {
    IUnknown* object = nullptr;
    TRSendControlMsg(control, kGetObjectUnknown, 0, reinterpret_cast<LPARAM>(&object));
    return object;
}

template <typename T>
T* Query(IUnknown* from, REFIID iid) {
    T* out = nullptr;
    return from && SUCCEEDED(from->QueryInterface(iid, reinterpret_cast<void**>(&out))) ? out : nullptr;
}

struct Releaser {
    void operator()(IUnknown* p) const { p->Release(); }
};
template <typename T>
using Held = std::unique_ptr<T, Releaser>;

class FormOleContainer : public FormEnvironmentTest {
protected:
    FormOleContainer() : FormEnvironmentTest(DesignLibraries()) {}
    static void SetUpTestSuite() { ASSERT_TRUE(StartTestServers()); }
    static void TearDownTestSuite() { StopTestServers(); }
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        Servers() = ServerState();
        Servers().frameProtocol = true;
        KvComponent* made = nullptr;
        ASSERT_EQ(environment.cache->CreateInstance(Member(project, "Main"), &made, nullptr), 0);
        instance = static_cast<Instance*>(made);
        ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
        form = FormOf(instance);
        EngineHandles(form, &engine, &engineForm);
        ASSERT_TRUE(engine && engineForm);
        if (!TRIndexFromClass(engine, "KVOleCT")) ASSERT_EQ(TRRegisterModelFile(engine, "KVOLECT.KVX"), 0);
    }
    void TearDown() override {
        CloseForm();
        FormEnvironmentTest::TearDown();
        EXPECT_EQ(Servers().liveObjects, 0) << "every object the form's controls made is released";
    }
    void CloseForm() {
        if (form) form->Close();
        if (instance) instance->Release();
        instance = nullptr;
        form = nullptr;
    }

    // A new OLE container control holding a new test document, picked in the Insert
    // Object dialog as a user picks it.
    HCTL InsertDocument(const char* name, int left) {
        InsertDialogDriver driver(kCreateNew, kDocumentName);
        HCTL control = nullptr;
        EXPECT_EQ(TRFormAddControl(engine, engineForm, "KVOleCT", nullptr, &control), 0);
        EXPECT_TRUE(driver.sawDialog() && driver.foundClass());
        if (!control) return nullptr;
        IOBJSetName(control, name);
        RECT place = {left, 10, left + 60, 50};
        IOBJSetPosition(control, &place);
        return control;
    }

    HWND FormFrame() {
        HWND frame = nullptr;
        form->GetFrameWindow(&frame);
        return frame;
    }

    Instance* instance = nullptr;
    Form* form = nullptr;
    UINT engine = 0, engineForm = 0;
};

TEST_F(FormOleContainer, AnObjectActivatedInPlaceGetsTheInPlaceFrameOverTheForm) {
    HCTL document = InsertDocument("Sheet", 10);
    ASSERT_TRUE(document);
    HWND formFrame = FormFrame();
    ASSERT_TRUE(formFrame);
    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 1), 0);
    ASSERT_TRUE(Servers().uiActive);

    HWND frame = Servers().frameWindow;
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_EQ(ClassOf(frame), "KvInPlaceFrame");
    EXPECT_EQ(GetWindow(frame, GW_OWNER), formFrame);
    EXPECT_EQ(TextOf(frame), "Test Document") << "the active object's name is the frame's title";
    EXPECT_TRUE(IsWindowVisible(frame)) << "shown once the object asked for menus and border space";
    RECT over = {}, under = {};
    GetWindowRect(frame, &over);
    GetWindowRect(formFrame, &under);
    EXPECT_EQ(over.left, under.left);
    EXPECT_EQ(over.top, under.top);
    EXPECT_EQ(over.right - over.left, under.right - under.left);
    EXPECT_EQ(over.bottom - over.top, 100);

    // The container's File group holds one "&File" popup, ahead of the object's menu; the
    // merged menu is the frame's menu.
    EXPECT_EQ(Servers().mergedMenu, (std::vector<std::string>{"&File", "&Edit"}));
    EXPECT_EQ(Servers().groupWidths.width[0], 1);
    EXPECT_EQ(Servers().groupWidths.width[2], 0);
    EXPECT_EQ(Servers().groupWidths.width[4], 0);
    EXPECT_EQ(Servers().setMenuResult, S_OK);
    EXPECT_EQ(MenuTexts(GetMenu(frame)), (std::vector<std::string>{"&File", "&Edit"}));

    // The status bar: 24 pixels along the bottom, showing the object's text.
    HWND status = FindWindowExA(frame, nullptr, "KvInPlaceStatus", nullptr);
    ASSERT_TRUE(status);
    EXPECT_EQ(TextOf(status), "Test document ready");
    RECT client = {}, bar = {};
    GetClientRect(frame, &client);
    GetWindowRect(status, &bar);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.top, client.bottom - 24);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.right - bar.left, client.right);
    LONG reduce = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) + 24;
    EXPECT_EQ(Servers().border.right, client.right);
    EXPECT_EQ(Servers().border.bottom, std::max(client.bottom - reduce, 0L));

    // A new size keeps the bar at the bottom and tells the object its border again; the
    // close box does nothing.
    int resized = Servers().resizeBorderCalls;
    MoveWindow(frame, over.left, over.top, over.right - over.left + 40, 160, TRUE);
    EXPECT_GT(Servers().resizeBorderCalls, resized);
    GetClientRect(frame, &client);
    GetWindowRect(status, &bar);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.top, client.bottom - 24);
    EXPECT_EQ(bar.bottom - bar.top, 24);
    SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));

    // Hidden and shown with the running form.
    ASSERT_EQ(form->SetShowState(0), 0);
    EXPECT_FALSE(IsWindowVisible(frame));
    ASSERT_EQ(form->SetShowState(1), 0);
    EXPECT_TRUE(IsWindowVisible(frame));

    // Deactivation gives the form back: the frame hides without a menu, and the container's
    // popup has left the object's menu.
    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 0), 0);
    EXPECT_FALSE(Servers().uiActive);
    EXPECT_FALSE(IsWindowVisible(frame));
    EXPECT_EQ(GetMenu(frame), nullptr);
    EXPECT_EQ(Servers().menuAfterRemove, std::vector<std::string>{"&Edit"});

    // A second activation merges the same popup again.
    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 1), 0);
    EXPECT_EQ(Servers().mergedMenu, (std::vector<std::string>{"&File", "&Edit"}));
    EXPECT_TRUE(IsWindowVisible(frame));

    // The frame goes with the form.
    CloseForm();
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(FormOleContainer, TheItemContainerEnumeratesTheFormsObjectsAndFindsThemByName) {
    HCTL first = InsertDocument("First", 10);
    HCTL second = InsertDocument("Second", 90);
    ASSERT_TRUE(first && second);
    if (!TRIndexFromClass(engine, "KVLabel")) ASSERT_EQ(TRRegisterModelFile(engine, "KVCNTRL.KVX"), 0);
    HCTL label = nullptr;
    ASSERT_EQ(TRFormAddControl(engine, engineForm, "KVLabel", nullptr, &label), 0);
    IOBJSetName(label, "Plain");
    Held<IUnknown> firstObject(ObjectOf(first)), secondObject(ObjectOf(second));
    ASSERT_TRUE(firstObject && secondObject);

    // The engine's host interface is the container object: both container interfaces
    // are one item container, each query with a reference of its own.
    LPARAM host = 0;
    ASSERT_EQ(TRFormAttrGet(engine, engineForm, kHostInterface, &host), 0);
    auto* containerObject = reinterpret_cast<IUnknown*>(host);
    ASSERT_TRUE(containerObject);
    Held<IOleContainer> plain(Query<IOleContainer>(containerObject, IID_IOleContainer));
    Held<IOleItemContainer> items(Query<IOleItemContainer>(containerObject, IID_IOleItemContainer));
    ASSERT_TRUE(plain && items);
    EXPECT_EQ(static_cast<IUnknown*>(plain.get()), static_cast<IUnknown*>(items.get()));
    EXPECT_EQ(Query<IOleInPlaceActiveObject>(containerObject, IID_IOleInPlaceActiveObject), nullptr);

    // Enumeration in control order; the label holds no object.
    IEnumUnknown* raw = nullptr;
    ASSERT_EQ(items->EnumObjects(OLECONTF_EMBEDDINGS, &raw), S_OK);
    Held<IEnumUnknown> objects(raw);
    IUnknown* got[3] = {};
    ULONG fetched = 9;
    EXPECT_EQ(objects->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0], firstObject.get());
    EXPECT_EQ(got[1], secondObject.get());
    for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
    EXPECT_EQ(objects->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(objects->Reset(), S_OK);
    EXPECT_EQ(objects->Skip(2), S_OK);
    EXPECT_EQ(objects->Next(1, got, nullptr), S_FALSE);
    EXPECT_EQ(objects->Reset(), S_OK);
    EXPECT_EQ(objects->Skip(3), S_FALSE);
    EXPECT_EQ(objects->Reset(), S_OK);
    EXPECT_EQ(objects->Next(2, got, nullptr), E_INVALIDARG);

    // By item name (without regard to case), as a link binds to it.
    IOleObject* found = nullptr;
    EXPECT_EQ(items->GetObject(const_cast<LPOLESTR>(L"second"), BINDSPEED_INDEFINITE, nullptr, IID_IOleObject,
                               reinterpret_cast<void**>(&found)), S_OK);
    Held<IOleObject> byName(found);
    EXPECT_EQ(static_cast<IUnknown*>(found), secondObject.get());
    found = nullptr;
    EXPECT_EQ(items->GetObject(const_cast<LPOLESTR>(L"Nobody"), BINDSPEED_INDEFINITE, nullptr, IID_IOleObject,
                               reinterpret_cast<void**>(&found)), MK_E_NOOBJECT);
    EXPECT_EQ(items->GetObject(const_cast<LPOLESTR>(L"Plain"), BINDSPEED_INDEFINITE, nullptr, IID_IOleObject,
                               reinterpret_cast<void**>(&found)), MK_E_NOOBJECT) << "not an OLE container control";
    EXPECT_EQ(items->IsRunning(const_cast<LPOLESTR>(L"First")), S_OK);
    EXPECT_EQ(items->IsRunning(const_cast<LPOLESTR>(L"Nobody")), MK_E_NOOBJECT);

    // An item moniker binds to the named object through the container to its left.
    IMoniker *left = nullptr, *item = nullptr;
    ASSERT_EQ(CreatePointerMoniker(items.get(), &left), S_OK);
    ASSERT_EQ(CreateItemMoniker(L"!", L"First", &item), S_OK);
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    IUnknown* bound = nullptr;
    EXPECT_EQ(item->BindToObject(context, left, IID_IUnknown, reinterpret_cast<void**>(&bound)), S_OK);
    EXPECT_EQ(bound, firstObject.get());
    if (bound) bound->Release();
    for (IUnknown* done : {static_cast<IUnknown*>(context), static_cast<IUnknown*>(item), static_cast<IUnknown*>(left)})
        done->Release();
}

// Helpers an object keeps past its form (the frame and the container) still answer, as
// for a form without objects, and go when their last reference goes.
TEST_F(FormOleContainer, HelpersThatOutliveTheirFormCallNoFreedMemory) {
    HCTL document = InsertDocument("Sheet", 10);
    ASSERT_TRUE(document);
    ASSERT_EQ(TRSetControlProperty(document, kInPlaceState, 1), 0);
    ASSERT_TRUE(Servers().site);
    Held<IOleInPlaceSite> site(Query<IOleInPlaceSite>(Servers().site, IID_IOleInPlaceSite));
    ASSERT_TRUE(site);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* window = nullptr;
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {sizeof info};
    ASSERT_EQ(site->GetWindowContext(&frame, &window, &position, &clip, &info), S_OK);
    ASSERT_TRUE(frame);
    EXPECT_EQ(info.hwndFrame, Servers().frameWindow);
    if (window) window->Release();
    IOleContainer* container = nullptr;
    ASSERT_EQ(Servers().site->GetContainer(&container), S_OK);
    site.reset();
    HWND frameWindow = Servers().frameWindow;

    CloseForm();
    EXPECT_EQ(Servers().liveObjects, 0);
    EXPECT_FALSE(IsWindow(frameWindow));

    HWND answer = HWND(1);
    EXPECT_EQ(frame->GetWindow(&answer), S_OK);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(frame->SetStatusText(L"after the form"), S_OK);
    RECT border = {};
    EXPECT_EQ(frame->GetBorder(&border), S_OK);
    EXPECT_EQ(frame->SetActiveObject(nullptr, nullptr), S_OK);
    IEnumUnknown* objects = nullptr;
    ASSERT_EQ(container->EnumObjects(OLECONTF_EMBEDDINGS, &objects), S_OK);
    IUnknown* got = nullptr;
    ULONG fetched = 9;
    EXPECT_EQ(objects->Next(1, &got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    objects->Release();
    EXPECT_EQ(frame->Release(), 0u);
    EXPECT_EQ(container->Release(), 0u);
}

}  // namespace
