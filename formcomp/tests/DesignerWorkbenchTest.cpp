// A form designed as a person designs one in the development host: controls placed from
// the palette with the mouse, a rubber band, alignment, arrow keys, the clipboard, undo,
// the grid dialog and an OLE object dropped from another program; then saved, reloaded and
// run. The case uses the real clipboard (its lock, CMakeLists.txt).
#include <ole2.h>
#include <algorithm>
#include <map>
#include <memory>
#include "DialogWatcher.h"
#include "FormTestSupport.h"
#include "TestServers.h"
#include "Workbench.h"
#include "kv/FormEditor.h"

namespace {

// The development host's workbench object: its window owns the dialogs; its buttons'
// states are recorded.
class TestWorkbench : public formcomp::Workbench {
public:
    TestWorkbench() {
        window = CreateWindowExA(0, "STATIC", "Workbench", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~TestWorkbench() override { DestroyWindow(window); }
    KvStatus GetWindow(HWND* out) override { return *out = window, 0; }
    KvStatus SetButton(int32_t button, int32_t state) override { return buttons[button] = state, 0; }
    KvStatus Reserved29() override { return 0; }
    KvStatus Reserved30() override { return 0; }
    KvStatus Reserved31() override { return 0; }
    KvStatus Reserved32() override { return 0; }
    KvStatus Reserved33() override { return 0; }
    KvStatus Reserved34() override { return 0; }
    KvStatus Reserved35() override { return 0; }
    KvStatus GetDragObject(KvObject** out, int16_t) override { return *out = nullptr, -1; }
    HWND window = nullptr;
    std::map<int32_t, int32_t> buttons;
};

// Data another program hands over by drag and drop as an embedded object's storage
// ("Embed Source"): a document of the test server's class in `colour`, or, without a
// class, a storage that holds no object.
class DraggedStorage : public IDataObject, public IEnumFORMATETC {
public:
    explicit DraggedStorage(const CLSID* documentClass = nullptr, COLORREF colour = 0) {
        CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes_);
        StgCreateDocfileOnILockBytes(bytes_, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage_);
        IStream* stream = nullptr;
        if (!documentClass || FAILED(WriteClassStg(storage_, *documentClass)) ||
            FAILED(storage_->CreateStream(L"TestData", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)))
            return;
        ULONG written = 0;
        stream->Write(&colour, sizeof colour, &written);
        stream->Release();
        storage_->Commit(STGC_DEFAULT);
    }
    ~DraggedStorage() {
        if (storage_) storage_->Release();
        if (bytes_) bytes_->Release();
    }
    int references = 1;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) *out = static_cast<IDataObject*>(this);
        else if (iid == IID_IEnumFORMATETC) *out = static_cast<IEnumFORMATETC*>(this);
        else return *out = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references); }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!Offers(format)) return DV_E_FORMATETC;
        IStorage* copy = nullptr;
        ILockBytes* bytes = nullptr;
        CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
        StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &copy);
        bytes->Release();
        storage_->CopyTo(0, nullptr, nullptr, copy);
        medium->tymed = TYMED_ISTORAGE;
        medium->pstg = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        if (!Offers(format) || medium->tymed != TYMED_ISTORAGE || !medium->pstg) return DV_E_FORMATETC;
        return storage_->CopyTo(0, nullptr, nullptr, medium->pstg);
    }
    STDMETHODIMP QueryGetData(FORMATETC* format) override { return Offers(format) ? S_OK : DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return *out = nullptr, E_NOTIMPL;
        next_ = 0;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    // The enumerator of the one format.
    STDMETHODIMP Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
        ULONG given = 0;
        if (count > 0 && next_ == 0) {
            formats[0] = Format();
            next_ = 1;
            given = 1;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override { return (next_ += count) <= 1 ? S_OK : S_FALSE; }
    STDMETHODIMP Reset() override { return next_ = 0, S_OK; }
    STDMETHODIMP Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

private:
    static FORMATETC Format() {
        return {CLIPFORMAT(RegisterClipboardFormatA("Embed Source")), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    }
    static bool Offers(const FORMATETC* format) {
        return format && format->cfFormat == Format().cfFormat && (format->tymed & TYMED_ISTORAGE);
    }
    ILockBytes* bytes_ = nullptr;
    IStorage* storage_ = nullptr;
    ULONG next_ = 0;
};

struct DesignerWorkbench : FormEnvironmentTest {
    DesignerWorkbench() : FormEnvironmentTest(DesignLibraries()) {}
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        oleStarted = SUCCEEDED(OleInitialize(nullptr));
        ASSERT_TRUE(RegisterTestServers());
        Servers() = ServerState();
        workbench = new TestWorkbench;
        workbench->AddRef();
        environment.cache->SetSharedObject(ServiceHostWindow, workbench);
    }
    void TearDown() override {
        FormEnvironmentTest::TearDown();
        environment.cache->SetSharedObject(ServiceHostWindow, nullptr);
        workbench->Release();
        RevokeTestServers();
        if (oleStarted) OleUninitialize();
    }

    FormEditor* OpenEditor() {
        KvObject* object = nullptr;
        if (environment.cache->CreateComponent("FormEditor", &object) != 0) return nullptr;
        auto* editor = Hold(static_cast<FormEditor*>(object));
        if (editor->OpenDescription(Member(project, "Main"), project) != 0 || editor->Open(nullptr, HostWorkbench) != 0)
            return nullptr;
        Form* form = nullptr;
        editor->GetForm(&form);
        form->Release();
        EngineHandles(form, &engine, &engineForm);
        LPARAM surfaceValue = 0;
        TRFormAttrGet(engine, engineForm, 45, &surfaceValue);
        surface = reinterpret_cast<HWND>(surfaceValue);
        editor->SetShowState(1);
        editor->SetFormActive(1);
        return editor;
    }

    // The palette button that arms `className`, found as a person finds it: by trying.
    HWND PaletteButton(HWND palette, const char* className) {
        const char* wanted = TRGetModel(engine, className)->scriptClassName;
        for (HWND button = GetWindow(palette, GW_CHILD); button; button = GetWindow(button, GW_HWNDNEXT)) {
            Press(button);
            LPARAM armed = 0;
            TRFormAttrGet(engine, engineForm, 42, &armed);
            if (armed && wanted && strcmp(reinterpret_cast<const char*>(armed), wanted) == 0) return button;
        }
        return nullptr;
    }
    static void Press(HWND button) {
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    void Drag(POINT from, POINT to, UINT keys = 0) {
        SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(from.x, from.y));
        SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessageA(surface, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(to.x, to.y));
        SendMessageA(surface, WM_LBUTTONUP, keys, MAKELPARAM(to.x, to.y));
    }
    void Click(POINT at) { Drag(at, at); }

    // The form's objects by name, in the engine's table order.
    std::vector<HCTL> Objects() {
        std::vector<HCTL> objects;
        HCTL formObject = TRGetFormControl(engine, engineForm);
        for (HCTL object = TRGetControl(formObject, 4098); object; object = TRGetControl(object, 4099))
            objects.push_back(object);
        return objects;
    }
    HCTL Named(const std::string& name) {
        for (HCTL object : Objects())
            if (name == IOBJGetName(object)) return object;
        return nullptr;
    }
    static ::testing::AssertionResult Same(RECT a, RECT b) {
        if (EqualRect(&a, &b)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                             << ") is not (" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
    }
    static RECT Rect(HCTL object) {
        RECT r = {};
        if (object) IOBJGetPosition(object, &r);
        return r;
    }
    LPARAM FormValue(UINT id) {
        LPARAM value = 0;
        TRFormAttrGet(engine, engineForm, id, &value);
        return value;
    }
    // The form as it shows, rendered into a bitmap of its surface's size.
    std::vector<COLORREF> Rendered(Form* form) {
        RECT client;
        GetClientRect(surface, &client);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        form->Render(dc, &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; y += 2)
            for (int x = 0; x < client.right; x += 2) pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    }

    TestWorkbench* workbench = nullptr;
    bool oleStarted = false;
    UINT engine = 0, engineForm = 0;
    HWND surface = nullptr;
};

}  // namespace

TEST_F(DesignerWorkbench, AFormDesignedWithTheMouseTheClipboardAndTheGridSavesReloadsAndRuns) {
    FormEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(editor->SetGridSize(10, 10), 0);
    ASSERT_EQ(editor->SetSnapToGrid(1), 0);

    // The palette, shown by the editor's command, places a button with a click (its class's
    // own size) and a text box drawn as a rectangle, both snapped to the grid.
    ASSERT_EQ(editor->ExecuteCommand(EditorShowPalette), 0);
    KvObject* shared = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &shared), 0);
    auto* manager = Hold(static_cast<FormManager*>(shared));
    HWND palette = nullptr;
    ASSERT_EQ(manager->GetPaletteWindow(&palette), 0);
    EXPECT_TRUE(IsWindowVisible(palette));
    EXPECT_EQ(workbench->buttons[5], 1) << "the host's palette button is told";
    HWND buttonTool = PaletteButton(palette, "KVPushButton");
    ASSERT_NE(buttonTool, nullptr);
    Click({42, 33});
    HWND editTool = PaletteButton(palette, "KVEdit");
    ASSERT_NE(editTool, nullptr);
    Drag({101, 118}, {219, 141});
    std::vector<HCTL> placed = Objects();
    ASSERT_EQ(placed.size(), 2u);
    HCTL button = placed[0], text = placed[1];
    EXPECT_STREQ(IOBJGetClassName(button), "KVPushButton");
    EXPECT_STREQ(IOBJGetClassName(text), "KVEdit");
    EXPECT_EQ(Rect(button).left, 40);
    EXPECT_EQ(Rect(button).top, 30);
    EXPECT_GT(Rect(button).right - Rect(button).left, 0) << "a click gives the class's own size";
    EXPECT_EQ(Rect(text).left, 100);
    EXPECT_EQ(Rect(text).top, 120);
    EXPECT_EQ(Rect(text).right, 220);
    EXPECT_EQ(Rect(text).bottom, 140);
    const std::string buttonName = IOBJGetName(button), textName = IOBJGetName(text);

    // A rubber band from an empty corner takes both; they align on the left and move right
    // with the arrow key.
    Drag({5, 5}, {300, 200});
    ASSERT_EQ(FormValue(21), 2);
    ASSERT_EQ(editor->ExecuteCommand(EditorAlignLefts), 0);
    EXPECT_EQ(Rect(button).left, Rect(text).left);
    const RECT buttonAligned = Rect(button), textAligned = Rect(text);
    ASSERT_EQ(editor->SetSnapToGrid(0), 0);   // a pixel at a time
    SendMessageA(surface, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(surface, WM_KEYUP, VK_RIGHT, 0);
    for (auto [object, aligned] : {std::pair{button, buttonAligned}, std::pair{text, textAligned}}) {
        RECT moved = aligned;
        OffsetRect(&moved, 1, 0);
        EXPECT_TRUE(Same(Rect(object), moved)) << IOBJGetName(object) << " moves with the selection";
    }
    const RECT buttonPlace = Rect(button), textPlace = Rect(text);

    // Copied and pasted: two new objects with new names; cut and undone: back in place.
    ASSERT_EQ(editor->ExecuteCommand(EditorCopy), 0);
    ASSERT_EQ(editor->ExecuteCommand(EditorPaste), 0);
    std::vector<HCTL> all = Objects();
    ASSERT_EQ(all.size(), 4u);
    std::vector<std::string> names;
    for (HCTL object : all) names.push_back(IOBJGetName(object));
    std::vector<std::string> unique = names;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "pasted objects get names of their own";
    ASSERT_EQ(editor->ExecuteCommand(EditorDelete), 0);   // the pasted copies go again
    ASSERT_EQ(Objects().size(), 2u);
    Click({textPlace.left + 5, textPlace.top + 5});   // the text box alone
    ASSERT_EQ(FormValue(21), 1);
    ASSERT_EQ(editor->Cut(), 0);
    EXPECT_EQ(Named(textName), nullptr) << "cut";
    ASSERT_EQ(editor->Undo(), 0);
    HCTL restored = Named(textName);
    ASSERT_NE(restored, nullptr) << "the cut is undone";
    EXPECT_TRUE(Same(textPlace, Rect(restored))) << "back in place at its own size";
    EXPECT_TRUE(Same(buttonPlace, Rect(button)));

    // The grid changes through the dialog the editor's command opens, owned by the workbench.
    {
        DialogWatcher watcher({[](HWND dialog, const SeenDialog&) {
            TypeInto(GetDlgItem(dialog, 103), "8");
            TypeInto(GetDlgItem(dialog, 104), "6");
            Press(GetDlgItem(dialog, IDOK));
        }});
        ASSERT_EQ(editor->ExecuteCommand(EditorGridSettings), 0);
        ASSERT_EQ(watcher.Seen().size(), 1u);
    }
    EXPECT_EQ(FormValue(5), 8);
    EXPECT_EQ(FormValue(6), 6);

    // A group box drawn from the palette (snapping is off: the rectangle as drawn). The text
    // box goes into it by a Control-drag and comes out onto the form the same way; a
    // Control-drag onto the surface it already sits on is refused.
    ASSERT_NE(PaletteButton(palette, "KVGroupBox"), nullptr);
    Drag({240, 150}, {380, 250});
    HCTL group = Objects().back();
    ASSERT_STREQ(IOBJGetClassName(group), "KVGroupBox");
    ASSERT_TRUE(Same(Rect(group), RECT{240, 150, 380, 250}));
    const POINT grip = {textPlace.left + 5, textPlace.top + 5}, inGroup = {260, 175};
    Drag(grip, inGroup, MK_CONTROL);
    EXPECT_EQ(TRGetControl(restored, 4096), group) << "into the group box";
    RECT inBox = textPlace;
    OffsetRect(&inBox, inGroup.x - grip.x - 240, inGroup.y - grip.y - 150);
    EXPECT_TRUE(Same(Rect(restored), inBox)) << "dropped where the rectangle was let go, in the box's terms";
    Drag(inGroup, grip, MK_CONTROL);
    EXPECT_EQ(TRGetControl(restored, 4096), nullptr) << "out onto the form";
    EXPECT_TRUE(Same(Rect(restored), textPlace));
    Drag(grip, {grip.x, grip.y + 40}, MK_CONTROL);
    EXPECT_EQ(TRGetControl(restored, 4096), nullptr);
    EXPECT_TRUE(Same(Rect(restored), textPlace)) << "a move onto its own container is refused";

    // Another program's object storage dragged over the surface is offered as a copy; with
    // Control and Shift (a link) it is refused, and that drop changes nothing.
    auto* target = static_cast<IDropTarget*>(GetPropA(surface, "OleDropTargetInterface"));
    ASSERT_NE(target, nullptr) << "the design surface takes drops";
    DraggedStorage dragged;
    POINT at = {60, 200};
    ClientToScreen(surface, &at);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(&dragged, 0, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(target->DragLeave(), S_OK);
    const DWORD linkKeys = MK_CONTROL | MK_SHIFT;
    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    ASSERT_EQ(target->DragEnter(&dragged, linkKeys, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    ASSERT_EQ(target->Drop(&dragged, linkKeys, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Objects().size(), 3u) << "the form is unchanged";
    EXPECT_EQ(dragged.references, 1) << "the form keeps no reference to the dragged data";

    // A document of the test server dropped as a copy onto the group box becomes an OLE
    // container control inside the box, holding the document, at the drop point.
    const COLORREF dropped = RGB(200, 0, 0);
    DraggedStorage document(&kDocumentClass, dropped);
    at = {270, 200};
    ClientToScreen(surface, &at);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(&document, 0, POINTL{at.x, at.y}, &effect), S_OK);
    ASSERT_EQ(effect, DWORD(DROPEFFECT_COPY));
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->Drop(&document, 0, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    ASSERT_EQ(Objects().size(), 4u);
    HCTL oleObject = Objects().back();
    EXPECT_STREQ(IOBJGetClassName(oleObject), "KVOleCT");
    EXPECT_EQ(TRGetControl(oleObject, 4096), group);
    EXPECT_EQ(Rect(oleObject).left, 270 - 240);
    EXPECT_EQ(Rect(oleObject).top, 200 - 150);
    EXPECT_EQ(Servers().documentColour, dropped) << "the object was loaded from the dropped storage";
    EXPECT_EQ(Servers().liveObjects, 1);
    const std::string oleName = IOBJGetName(oleObject);

    // Saved, closed and opened again: the same objects at the same places, names and tab
    // order, and the same picture.
    Click({380, 20});   // nothing selected: no handles in the picture
    ASSERT_EQ(FormValue(21), 0);
    ASSERT_EQ(editor->SetShowGrid(0), 0);
    Form* form = nullptr;
    editor->GetForm(&form);
    Hold(form);
    const std::vector<COLORREF> before = Rendered(form);
    // The place, tab index and container of each object by name (the file keeps the
    // objects in z order, which moving into containers changed).
    struct Placed {
        RECT rect;
        int tab;
        std::string container;
    };
    auto layoutOf = [this] {
        std::map<std::string, Placed> layout;
        for (HCTL object : Objects()) {
            HCTL container = TRGetControl(object, 4096);
            layout[IOBJGetName(object)] = {Rect(object), IOBJGetTabIndex(object), container ? IOBJGetName(container) : ""};
        }
        return layout;
    };
    const std::map<std::string, Placed> layout = layoutOf();
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_EQ(layout.at(oleName).container, IOBJGetName(group));
    ASSERT_EQ(editor->Save(FormSaveSource), 0);
    held.erase(std::find(held.begin(), held.end(), static_cast<KvObject*>(form)));
    form->Release();
    held.erase(std::find(held.begin(), held.end(), static_cast<KvObject*>(editor)));
    editor->Release();
    Servers().documentColour = RGB(0, 0, 0);

    FormEditor* reopened = OpenEditor();
    ASSERT_NE(reopened, nullptr);
    const std::map<std::string, Placed> loaded = layoutOf();
    ASSERT_EQ(loaded.size(), layout.size());
    for (const auto& [name, placed] : layout) {
        SCOPED_TRACE(name);
        ASSERT_EQ(loaded.count(name), 1u);
        EXPECT_TRUE(Same(loaded.at(name).rect, placed.rect));
        EXPECT_EQ(loaded.at(name).tab, placed.tab);
        EXPECT_EQ(loaded.at(name).container, placed.container);
    }
    for (const std::string& name : {buttonName, textName, oleName}) EXPECT_EQ(loaded.count(name), 1u) << name;
    EXPECT_EQ(Servers().documentColour, dropped) << "the dropped document is loaded with the form";
    Form* again = nullptr;
    reopened->GetForm(&again);
    Hold(again);
    EXPECT_TRUE(Rendered(again) == before) << "the reloaded form looks as it was designed";

    // And it runs.
    ASSERT_EQ(reopened->ExecuteCommand(EditorRunForm), 0);
    EXPECT_EQ(FormValue(3), 3) << "running";
    EXPECT_NE(Named(buttonName), nullptr);
    manager->EndRun();
}
