// The property pages of the hosted component, driven directly through IPropertyPage2 (as
// a property frame drives them) and through the platform's own property frame: the page
// dialogs show the component, edits make a page dirty, and an apply reaches the
// component (read back through IDispatch) or, for a value that does not fit, sets nothing.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>
#include <atomic>
#include <thread>
#include <commctrl.h>
#include <prsht.h>
#include <iterator>
#include <vector>
#include "BoxAnswerer.h"
#include "DispatchHelpers.h"
#include "FuzzRounds.h"
#include "Mutator.h"

namespace {
using namespace kvoletest;

// A page site that records every status change the page reports.
struct RecordingSite final : public IPropertyPageSite {
    std::vector<DWORD> changes;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPageSite)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD flags) override {
        changes.push_back(flags);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* out) override { *out = LOCALE_USER_DEFAULT; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown** out) override { *out = nullptr; return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }
};

std::string TextOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// Selects a line of a page's list box as a user's click does: the page hears LBN_SELCHANGE.
void Choose(HWND page, int listId, const char* line) {
    HWND list = GetDlgItem(page, listId);
    SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

bool IsReadOnly(HWND edit) { return (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0; }

struct PropertyPages : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(object = NewProbeObject(), nullptr);
        host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        for (IPropertyPage2* page : pages) page->Release();
        if (object) object->Release();
        DestroyWindow(host);
    }
    // A page of the class, shown in the host for the probe object.
    IPropertyPage2* Open(REFCLSID clsid, IUnknown* shown = nullptr) {
        IPropertyPage2* page = nullptr;
        if (FAILED(NewObject(clsid, IID_IPropertyPage2, reinterpret_cast<void**>(&page)))) return nullptr;
        pages.push_back(page);
        IUnknown* objects[] = {shown ? shown : object};
        RECT place = {0, 0, 400, 200};
        page->SetPageSite(&site);
        if (FAILED(page->SetObjects(1, objects)) || FAILED(page->Activate(host, &place, FALSE))) return nullptr;
        return page;
    }
    // The page's dialog: the host's child window.
    HWND DialogIn() const { return GetWindow(host, GW_CHILD); }
    void Put(const wchar_t* name, const Variant& value) {
        Call call;
        call.named.push_back({DISPID_PROPERTYPUT, value});
        ASSERT_EQ(call.Run(object, IdOf(object, name), DISPATCH_PROPERTYPUT), S_OK);
    }
    std::string Get(const wchar_t* name) {
        Call call;
        return SUCCEEDED(call.Run(object, IdOf(object, name), DISPATCH_PROPERTYGET)) ? call.result.Text() : "error";
    }

    IDispatch* object = nullptr;
    HWND host = nullptr;
    RecordingSite site;
    std::vector<IPropertyPage2*> pages;
};

TEST_F(PropertyPages, TheBaseKeepsItsDialogObjectsAndDirtyState) {
    IPropertyPage2* page = nullptr;
    ASSERT_HRESULT_SUCCEEDED(NewObject(kvole::CLSID_MethodsPage, IID_IPropertyPage2, reinterpret_cast<void**>(&page)));
    pages.push_back(page);
    RECT place = {10, 20, 110, 220};
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
    EXPECT_EQ(page->Move(&place), E_UNEXPECTED);
    EXPECT_EQ(page->Apply(), E_UNEXPECTED);

    // Two objects held, then let go: each gets its reference back once.
    object->AddRef();
    ULONG before = object->Release();
    IUnknown* two[] = {object, object};
    ASSERT_EQ(page->SetObjects(2, two), S_OK);
    object->AddRef();
    EXPECT_EQ(object->Release(), before + 2);
    ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
    object->AddRef();
    EXPECT_EQ(object->Release(), before);

    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK) << "made before any Activate";
    EXPECT_EQ(info.cb, sizeof info);
    EXPECT_STREQ(info.pszTitle, L"Methods");
    EXPECT_STREQ(info.pszDocString, L"Methods of the Elvane Object");
    EXPECT_STREQ(info.pszHelpFile, L"kv.hlp");
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    ASSERT_EQ(page->Activate(host, &place, FALSE), S_OK);
    HWND dialog = DialogIn();
    ASSERT_NE(dialog, nullptr);
    RECT bounds{};
    GetWindowRect(dialog, &bounds);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right - bounds.left, 100);
    EXPECT_EQ(bounds.bottom - bounds.top, 200);
    EXPECT_NE(GetWindowLongA(dialog, GWL_STYLE) & WS_VISIBLE, 0) << "shown";

    EXPECT_EQ(page->EditProperty(1000), E_NOTIMPL);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    MSG tab = {GetDlgItem(dialog, 1006), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_EQ(page->TranslateAccelerator(&tab), S_OK);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_TRUE(site.changes.empty()) << "a clean page reports nothing on apply";
    ASSERT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(DialogIn(), nullptr);
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
}

TEST_F(PropertyPages, TheAttributesPageShowsEditsAndAppliesValues) {
    Put(L"Ratio", Variant(2.5));
    ASSERT_NE(Open(kvole::CLSID_AttributesPage), nullptr);
    HWND dialog = DialogIn();
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1001)), "OleProbe");
    const std::vector<std::string> listed = {"Count", "Title", "Serial", "Ratio", "Small", "Letter", "Real"};
    EXPECT_EQ(ListLines(GetDlgItem(dialog, 1000)), listed);

    struct Shown {
        const char* name;
        std::string type, value;
        bool readOnly;
    } shown[] = {
        {"Ratio", "Double-Precision Real", "2.500000", false},
        {"Serial", "Long Integer", "7", true},
        {"Title", "String", "", false},
        {"Letter", "Byte", "0", false},
    };
    for (const Shown& s : shown) {
        Choose(dialog, 1000, s.name);
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 1004)), s.type) << s.name;
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 1003)), s.value) << s.name;
        EXPECT_EQ(IsReadOnly(GetDlgItem(dialog, 1003)), s.readOnly) << s.name;
    }
    IPropertyPage2* page = pages.back();
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "showing a value is no edit";
    EXPECT_TRUE(site.changes.empty());

    struct Edit {
        const char* name;
        const char* text;
        const wchar_t* attribute;
        std::string read;
    } edits[] = {
        {"Count", "12abc", L"Count", "3:12"},
        {"Real", "2.5", L"Real", "4:2.5"},
        {"Title", "typed", L"Title", "8:typed"},
        {"Letter", "200", L"Letter", "17:200"},
    };
    for (const Edit& e : edits) {
        Choose(dialog, 1000, e.name);
        SetDlgItemTextA(dialog, 1003, e.text);
    }
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    ASSERT_FALSE(site.changes.empty());
    EXPECT_EQ(site.changes.back(), DWORD(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE));
    site.changes.clear();
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(site.changes, std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    for (const Edit& e : edits) EXPECT_EQ(Get(e.attribute), e.read) << e.name;
}

TEST_F(PropertyPages, AValueThatDoesNotFitItsTypeStopsTheWholeApply) {
    ASSERT_NE(Open(kvole::CLSID_AttributesPage), nullptr);
    HWND dialog = DialogIn();
    IPropertyPage2* page = pages.back();
    for (const char* bad : {"70000", "many", ""}) {
        ASSERT_EQ(page->SetObjects(1, reinterpret_cast<IUnknown**>(&object)), S_OK);
        Choose(dialog, 1000, "Count");
        SetDlgItemTextA(dialog, 1003, "5");
        Choose(dialog, 1000, "Small");
        SetDlgItemTextA(dialog, 1003, bad);
        Choose(dialog, 1000, "Count");
        EXPECT_EQ(page->Apply(), CTL_E_INVALIDPROPERTYVALUE) << bad;
        EXPECT_EQ(page->IsPageDirty(), S_OK) << bad;
        IErrorInfo* error = nullptr;
        ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
        BSTR text = nullptr;
        error->GetDescription(&text);
        EXPECT_EQ(std::wstring(text), L"The value \"" + std::wstring(bad, bad + strlen(bad)) +
                                          L"\" is not a valid Short Integer for the attribute Small.");
        SysFreeString(text);
        error->Release();
        EXPECT_EQ(Get(L"Count"), "3:0") << "nothing applied for " << bad;
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 1004)), "Short Integer") << "the refused attribute is shown";
    }
}

// A short fuzz run of the values typed into the attributes page: mutants of sound values
// (numbers at their types' edges, texts, dates) go to every attribute; each Apply takes
// them all or refuses with the invalid-value error, never a crash.
TEST_F(PropertyPages, FuzzTypedValuesAreAppliedOrRefused) {
    ASSERT_NE(Open(kvole::CLSID_AttributesPage), nullptr);
    HWND dialog = DialogIn();
    IPropertyPage2* page = pages.back();
    const std::vector<std::string> names = {"Count", "Title", "Ratio", "Small", "Letter", "Real"};
    const std::string seeds[] = {"32767", "-2147483648", "2.5E+300", "255", "1.401298E-45", "typed text", "12/31/1999",
                                 "&H7FFF", "1e309", std::string(300, '9')};
    Mutator mutator(0x9A6E);
    int applied = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(200); round < rounds; ++round) {
        const std::string& seed = seeds[mutator.Below(std::size(seeds))];
        std::vector<uint8_t> mutant = mutator.Mutate(std::vector<uint8_t>(seed.begin(), seed.end()));
        std::string text(mutant.begin(), mutant.end());
        text = text.c_str();   // an edit field holds no zero
        Choose(dialog, 1000, names[mutator.Below(names.size())].c_str());
        SetDlgItemTextA(dialog, 1003, text.c_str());
        const HRESULT result = page->Apply();
        ASSERT_TRUE(result == S_OK || result == CTL_E_INVALIDPROPERTYVALUE) << "round " << round << ": " << text;
        if (result == S_OK) {
            ++applied;
            continue;
        }
        ++refused;
        // The refused value is taken back, so the next round applies its own alone.
        ASSERT_EQ(page->SetObjects(1, reinterpret_cast<IUnknown**>(&object)), S_OK);
    }
    EXPECT_GT(applied, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PropertyPages, TheMethodsPageListsResultsAndParameters) {
    ASSERT_NE(Open(kvole::CLSID_MethodsPage), nullptr);
    HWND dialog = DialogIn();
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1005)), "OleProbe");
    const std::vector<std::string> methods = {"Add", "Join", "Echo", "Twice", "Fail", "Busy", "Total", "CountOf"};
    EXPECT_EQ(ListLines(GetDlgItem(dialog, 1006)), methods);
    struct Shown {
        const char* method;
        std::string result;
        std::vector<std::string> parameters;
    } shown[] = {
        {"Add", "Long Integer", {"a As Long Integer", "b As Long Integer"}},
        {"Join", "String", {"first As String", "second As String", "third As String"}},
        {"Echo", "Variant", {"value As Variant"}},
        {"Busy", "None", {"None"}},
        {"Total", "Long Integer", {"values As Local Component"}},
    };
    for (const Shown& s : shown) {
        Choose(dialog, 1006, s.method);
        EXPECT_EQ(TextOf(GetDlgItem(dialog, 1004)), s.result) << s.method;
        EXPECT_EQ(ListLines(GetDlgItem(dialog, 1008)), s.parameters) << s.method;
    }
}

TEST_F(PropertyPages, TheGeneralPageShowsAndChangesTheLink) {
    IDispatch* unlinked = nullptr;
    ASSERT_HRESULT_SUCCEEDED(NewObject(kvole::CLSID_Autoobject, IID_IDispatch, reinterpret_cast<void**>(&unlinked)));
    ASSERT_NE(Open(kvole::CLSID_GeneralPage, unlinked), nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(DialogIn(), 1000)), "Not Linked");
    EXPECT_TRUE(IsReadOnly(GetDlgItem(DialogIn(), 1000)));
    pages.back()->Deactivate();
    unlinked->Release();

    IPropertyPage2* page = Open(kvole::CLSID_GeneralPage);
    ASSERT_NE(page, nullptr);
    HWND dialog = DialogIn();
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1000)), "OleProbe");
    EXPECT_FALSE(IsReadOnly(GetDlgItem(dialog, 1000)));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1001)), "OleProbe");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1009)), "No Comment");
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    SetDlgItemTextA(dialog, 1000, "NoSuchProject\\Nothing");
    EXPECT_EQ(page->Apply(), E_FAIL) << "a link that names nothing is refused";
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    SetDlgItemTextA(dialog, 1000, "OleDiiProbe");
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, 1001)), "OleDiiProbe");
    Call link;
    ASSERT_EQ(link.Run(object, 1, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(link.result.Text(), "8:OleDiiProbe");
}

// The platform's property frame, made for the object with the three pages of the
// registered library, is driven by a second thread as a user would drive it: it finds
// the frame of the test's thread, turns to the Attributes page, reads it, types a value
// and presses OK or Cancel at once. (Waits are for windows the frame shows, never for a
// time.)
struct PropertyFrame : PropertyPages {
    void SetUp() override {
        ProcessResult registered = Regsvr32();
        ASSERT_EQ(registered.exitCode, 0u) << registered.output;
        // The frame creates the pages through COM on this thread.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        PropertyPages::SetUp();
    }
    void TearDown() override {
        PropertyPages::TearDown();
        OleUninitialize();
        Regsvr32(true);
    }
};

struct FrameSearch {
    DWORD thread;
    HWND found = nullptr;
};

// The top-level dialog the frame shows on `thread`.
HWND FrameOf(DWORD thread) {
    FrameSearch search{thread};
    EnumThreadWindows(thread, [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<FrameSearch*>(data);
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        if (IsWindowVisible(window) && std::string(name) == "#32770") {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible child dialog of the frame that has a control `id` of class `className`.
HWND PageWith(HWND frame, int id, const char* className) {
    struct Search {
        int id;
        const char* className;
        HWND found;
    } search{id, className, nullptr};
    EnumChildWindows(frame, [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        HWND control = GetDlgItem(window, search->id);
        char name[64] = "";
        if (control) GetClassNameA(control, name, sizeof name);
        if (control && IsWindowVisible(window) && _stricmp(name, search->className) == 0) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <class Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        Sleep(25);
    }
    return false;
}

// A value typed into the Attributes page and the frame closed at once with `button`.
TEST_F(PropertyFrame, TheFrameShowsThePagesForTheObjectOKAppliesTheTypedValueAndCancelNothing) {
    const struct {
        int button;
        const char* count;
    } cases[] = {{PSBTN_OK, "3:77"}, {PSBTN_CANCEL, "3:0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button == PSBTN_OK ? "OK" : "Cancel");
        BoxAnswerer boxes(L"Probe");
        Put(L"Count", Variant(0));
        const DWORD uiThread = GetCurrentThreadId();
        std::atomic<bool> edited{false};
        std::string problem, component;
        std::vector<std::string> names;
        std::thread watcher([&] {
            HWND frame = nullptr;
            if (!WaitFor([&] { return (frame = FrameOf(uiThread)) != nullptr; })) {
                problem = "no frame";
                return;
            }
            HWND page = nullptr;
            SendMessageA(frame, PSM_SETCURSEL, 1, 0);
            if (!WaitFor([&] { return (page = PageWith(frame, 1003, "Edit")) != nullptr; })) {
                problem = "no Attributes page";
                SendMessageA(frame, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            names = ListLines(GetDlgItem(page, 1000));
            component = TextOf(GetDlgItem(page, 1001));
            Choose(page, 1000, "Count");
            SetDlgItemTextA(page, 1003, "77");
            edited = true;
            SendMessageA(frame, PSM_PRESSBUTTON, c.button, 0);
        });
        IUnknown* objects[] = {object};
        CLSID pageClasses[] = {kvole::CLSID_GeneralPage, kvole::CLSID_AttributesPage, kvole::CLSID_MethodsPage};
        HRESULT shown = OleCreatePropertyFrame(host, 0, 0, L"Probe", 1, objects, 3, pageClasses, LOCALE_USER_DEFAULT,
                                               0, nullptr);
        watcher.join();
        ASSERT_EQ(problem, "");
        EXPECT_EQ(shown, S_OK);
        EXPECT_TRUE(edited);
        EXPECT_EQ(component, "OleProbe");
        const std::vector<std::string> listed = {"Count", "Title", "Serial", "Ratio", "Small", "Letter", "Real"};
        EXPECT_EQ(names, listed);
        EXPECT_EQ(Get(L"Count"), c.count);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    }
}

}
