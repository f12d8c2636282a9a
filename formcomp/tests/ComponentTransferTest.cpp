// The project window's commands on whole components, through the FormManager: a form
// copied or cut on the machine's clipboard and pasted into another project, damaged
// clipboard data refused, and a form dragged (DoDragDrop) onto another project's window.
// Every case here empties the clipboard when it ends, so all hold its lock (CMakeLists.txt).
#include <ole2.h>
#include <shlobj.h>
#include "FormTestSupport.h"
#include "LastErrorText.h"

namespace {

struct ProjectTransfer : FormEnvironmentTest {
    ProjectTransfer() : FormEnvironmentTest(WithDataObject()) {}
    static std::vector<std::string> WithDataObject() {
        std::vector<std::string> libraries = kFormLibraries;
        libraries.insert(libraries.end(), {"KVCNTRL.KVX", "kvdataob.dll"});
        return libraries;
    }
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        oleStarted = SUCCEEDED(OleInitialize(nullptr));
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        manager = Hold(static_cast<FormManager*>(object));
        main = Member(project, "Main");
        ASSERT_NE(main, nullptr);
        BuildForm(main, {{{"KVPushButton", "OkButton", "Proceed"}}, {}, {}});
        depot = Hold(NewProject("Depot", {"Main"}));
        ASSERT_NE(depot, nullptr);
    }
    void TearDown() override {
        OleSetClipboard(nullptr);
        if (depot) environment.cache->RemoveProject(depot);
        FormEnvironmentTest::TearDown();
        if (oleStarted) OleUninitialize();
    }

    // The forms of a project by name, in their order.
    std::vector<std::string> Forms(Project* in) {
        std::vector<std::string> names;
        CompDesc* member = nullptr;
        for (int16_t i = 0; in->GetMemberDesc(0, i, &member, 0) == 0 && member; ++i) {
            const char* name = nullptr;
            member->GetName(&name, 0);
            names.push_back(name ? name : "");
            member->Release();
            member = nullptr;
        }
        return names;
    }
    // The text of the pasted form's button, read from the form opened from its description.
    std::string ButtonText(CompDesc* description) {
        UINT engine = 0, handle = 0;
        if (!OpenForm(description, &engine, &handle)) return "<not opened>";
        HCTL formObject = TRGetFormControl(engine, handle);
        for (HCTL object = TRGetControl(formObject, 4098); object; object = TRGetControl(object, 4099))
            if (std::string(IOBJGetName(object)) == "OkButton") return IOBJGetText(object) ? IOBJGetText(object) : "";
        return "<no button>";
    }
    // The last error's text; the list is emptied for the next refusal.
    std::string LastError() {
        std::string text = LastErrorText(environment.cache, false);
        ClearErrors(environment.cache);
        return text;
    }

    bool oleStarted = false;
    FormManager* manager = nullptr;
    CompDesc* main = nullptr;
    Project* depot = nullptr;
};

// Data another program left on the clipboard under the component's format: a storage
// that holds no component.
class DamagedEntry : public IDataObject {
public:
    DamagedEntry() {
        StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                         &storage_);
        IStream* stream = nullptr;
        if (storage_ && SUCCEEDED(storage_->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                                                         0, 0, &stream))) {
            stream->Write(std::string(200, '\xEE').data(), 200, nullptr);
            stream->Release();
        }
    }
    ~DamagedEntry() {
        if (storage_) storage_->Release();
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
        if (*out) AddRef();
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(InterlockedDecrement(&references_)); }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK || !storage_) return DV_E_FORMATETC;
        storage_->AddRef();
        *medium = STGMEDIUM{TYMED_ISTORAGE, {}, nullptr};
        medium->pstg = storage_;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        return format->cfFormat == Format().cfFormat && (format->tymed & TYMED_ISTORAGE) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        FORMATETC formats[] = {Format()};
        return direction == DATADIR_GET ? SHCreateStdEnumFmtEtc(1, formats, out) : E_NOTIMPL;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    LONG References() const { return references_; }

private:
    static FORMATETC Format() {
        return {CLIPFORMAT(RegisterClipboardFormatA("KvClipBoardComponentText")), nullptr, DVASPECT_CONTENT, -1,
                TYMED_ISTORAGE};
    }
    LONG references_ = 1;
    IStorage* storage_ = nullptr;
};

}  // namespace

TEST_F(ProjectTransfer, ComponentClipboardCopiesCutsAndPastesFormsBetweenProjects) {
    // Copied: the clipboard holds the component; a paste into a project that has a form of
    // that name gives the next free name, and the pasted form is the whole form.
    ASSERT_EQ(manager->CopyComponent(main, 0), 0) << LastError();
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("KvClipBoardComponentText")));
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("Embed Source"))) << "containers can embed it";
    CompDesc* pasted = nullptr;
    ASSERT_EQ(manager->PasteComponent(depot, "Forms", &pasted), 0) << LastError();
    Hold(pasted);
    EXPECT_EQ(Forms(depot), (std::vector<std::string>{"Main", "Main2"}));
    EXPECT_EQ(Forms(project), (std::vector<std::string>{"Main", "Second"})) << "a copy leaves the original";
    EXPECT_EQ(ButtonText(pasted), "Proceed");
    CompDesc* again = nullptr;
    ASSERT_EQ(manager->PasteComponent(depot, "Forms", &again), 0) << "the clipboard keeps its copy";
    again->Release();
    EXPECT_EQ(Forms(depot), (std::vector<std::string>{"Main", "Main2", "Main3"}));

    // Cut: the form leaves its project once the clipboard holds it, and is pasted whole.
    ASSERT_EQ(manager->CopyComponent(Member(project, "Second"), 1), 0) << LastError();
    EXPECT_EQ(Forms(project), (std::vector<std::string>{"Main"}));
    ASSERT_EQ(manager->PasteComponent(depot, "Forms", nullptr), 0) << LastError();
    EXPECT_EQ(Forms(depot), (std::vector<std::string>{"Main", "Main2", "Main3", "Second"}));

    // Refused with the reason, and nothing added: a group the project lacks, and damaged
    // data under the component's format.
    EXPECT_EQ(manager->PasteComponent(depot, "Reports", nullptr), -1);
    EXPECT_EQ(LastError(), "The project has no group named Reports.");
    DamagedEntry damaged;
    ASSERT_EQ(OleSetClipboard(&damaged), S_OK);
    pasted = reinterpret_cast<CompDesc*>(1);
    EXPECT_EQ(manager->PasteComponent(depot, "Forms", &pasted), -1);
    EXPECT_EQ(pasted, nullptr);
    EXPECT_EQ(LastError(), "The data holds no component that can be pasted: the storage holds no readable component.");
    EXPECT_EQ(Forms(depot), (std::vector<std::string>{"Main", "Main2", "Main3", "Second"}));
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_EQ(damaged.References(), 1) << "the clipboard let the data go";
}

// The drag ends at once where the cursor stands (no button is held): over the window
// that took the other project's drop target.
TEST_F(ProjectTransfer, ADraggedFormLandsInTheProjectWhoseWindowItIsDroppedOn) {
    // A static window answers the hit test only with SS_NOTIFY; without it the drag looks through it.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "Depot", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 100, 100, 200,
                                  150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    IDropTarget* target = nullptr;
    ASSERT_EQ(manager->GetProjectDropTarget(depot, "Forms", &target), 0);
    ASSERT_EQ(RegisterDragDrop(window, target), S_OK);
    IDropTarget* own = nullptr;
    ASSERT_EQ(manager->GetProjectDropTarget(project, "Forms", &own), 0);
    struct Case {
        const char* what;
        uint32_t allowed, effect;
        std::vector<std::string> shop, depot;
    } cases[] = {
        {"a copy", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY, {"Main", "Second"}, {"Main", "Main2"}},
        {"a move the source alone allows", DROPEFFECT_MOVE, DROPEFFECT_MOVE, {"Second"},
         {"Main", "Main2", "Main3"}},
    };
    SetCursorPos(200, 170);
    ASSERT_EQ(WindowFromPoint(POINT{200, 170}), window);
    for (const Case& c : cases) {
        uint32_t effect = 99;
        ASSERT_EQ(manager->DragComponent(Member(project, "Main"), c.allowed, &effect), 0) << c.what;
        EXPECT_EQ(effect, c.effect) << c.what;
        EXPECT_EQ(Forms(project), c.shop) << c.what;
        EXPECT_EQ(Forms(depot), c.depot) << c.what;
    }
    CompDesc* moved = nullptr;
    depot->GetMemberDesc(0, 2, &moved, 1);
    ASSERT_NE(moved, nullptr);
    Hold(moved);
    EXPECT_EQ(ButtonText(moved), "Proceed");

    // A project's own window takes no move of its own component.
    RevokeDragDrop(window);
    ASSERT_EQ(RegisterDragDrop(window, own), S_OK);
    uint32_t effect = 99;
    ASSERT_EQ(manager->DragComponent(Member(project, "Second"), DROPEFFECT_MOVE, &effect), 0);
    EXPECT_EQ(effect, uint32_t(DROPEFFECT_NONE));
    EXPECT_EQ(Forms(project), (std::vector<std::string>{"Second"}));
    RevokeDragDrop(window);
    own->Release();
    target->Release();
    DestroyWindow(window);
}
