// The Insert Object dialog as a caller of the dialog library uses it: the request record
// is checked as the library checks its records, the caller may give its own template,
// and the creation bits make the chosen object before the dialog returns. A hook plays
// the user: it picks a class and presses OK, or cancels.
#include "OleContainerFixture.h"
#include <oledlg.h>

namespace {

constexpr DWORD kCreateControlSelected = 0x0800;

using InsertObject = UINT(WINAPI*)(OLEUIINSERTOBJECTA*);

InsertObject Dialog() {
    return reinterpret_cast<InsertObject>(GetProcAddress(GetModuleHandleA("KVOLECT.KVX"), "InsertObjectDialog"));
}

// What the hook does once the dialog is set up, and what it saw.
struct HookPlan {
    int source = 0;          // radio button to click first; 0 none
    const char* pick = nullptr;  // class to pick in the list of that source
    int presses = 0;         // OK presses; 0 cancels
    bool opened = false;
    std::string caption;
    bool hasCallerItem = false;  // the caller template's own control 4242
};
HookPlan g_plan;

UINT CALLBACK PlayUser(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    g_plan.opened = true;
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    g_plan.caption = caption;
    g_plan.hasCallerItem = GetDlgItem(dialog, 4242) != nullptr;
    if (g_plan.source) SendMessageA(GetDlgItem(dialog, g_plan.source), BM_CLICK, 0, 0);
    // A class that is not offered cancels, so that the test cannot wait for ever.
    bool picked = !g_plan.pick || PickListItem(dialog, g_plan.source == kCreateControl ? 2105 : 2104, g_plan.pick);
    if (!picked || !g_plan.presses) PressButton(dialog, IDCANCEL);
    for (int i = 0; picked && i < g_plan.presses; ++i) PressButton(dialog, IDOK);
    return 0;
}

// A dialog template in memory as a loaded resource gives it: a caption, a static with
// the id 4242, OK and Cancel.
struct CallerTemplate {
    alignas(4) BYTE bytes[512] = {};
    size_t used = 0;

    void Words(std::initializer_list<WORD> words) {
        for (WORD w : words) memcpy(bytes + used, &w, 2), used += 2;
    }
    void Text(const wchar_t* text) {
        do Words({WORD(*text)}); while (*text++);
    }
    void Align() { used = (used + 3) & ~size_t(3); }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const wchar_t* text) {
        Align();
        DLGITEMTEMPLATE item = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
        memcpy(bytes + used, &item, sizeof item);
        used += sizeof item;
        Words({0xFFFF, atom});
        Text(text);
        Words({0});
    }
    CallerTemplate() {
        DLGTEMPLATE head = {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 3, 0, 0, 200, 80};
        memcpy(bytes, &head, sizeof head);
        used = sizeof head;
        Words({0, 0});  // no menu, the standard class
        Text(L"Caller Template");
        Item(SS_LEFT, 4, 4, 100, 10, 4242, 0x0082, L"Pick");
        Item(BS_DEFPUSHBUTTON, 120, 4, 50, 14, IDOK, 0x0080, L"OK");
        Item(BS_PUSHBUTTON, 120, 24, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    }
};

}  // namespace

class InsertObjectRequest : public OleContainerTest {
protected:
    void SetUp() override {
        OleContainerTest::SetUp();
        g_plan = HookPlan();
        request.cbStruct = sizeof request;
        request.dwFlags = IOF_SELECTCREATENEW;
        request.lpfnHook = PlayUser;
        request.lpszFile = file;
        request.cchFile = sizeof file;
        request.iid = IID_IOleObject;
        request.oleRender = OLERENDER_DRAW;
        request.ppvObj = reinterpret_cast<void**>(&made);
    }
    void TearDown() override {
        if (made) made->Release();
        if (storage) storage->Release();
        OleContainerTest::TearDown();
    }

    // A storage for an object the dialog is asked to make.
    void GiveStorage() {
        ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                                   0, &storage),
                  S_OK);
        request.lpIStorage = storage;
    }

    OLEUIINSERTOBJECTA request = {};
    char file[256] = "";
    IOleObject* made = nullptr;
    IStorage* storage = nullptr;
};

TEST_F(InsertObjectRequest, RefusesRequestsTheDialogLibraryRefuses) {
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()(nullptr), UINT(OLEUI_ERR_STRUCTURENULL));
    FORMATETC format = {};
    CLSID excluded[1] = {};
    struct Row {
        const char* what;
        void (*change)(OLEUIINSERTOBJECTA&);
        UINT code;
    } rows[] = {
        {"cbStruct", [](OLEUIINSERTOBJECTA& r) { r.cbStruct = 112; }, OLEUI_ERR_CBSTRUCTINCORRECT},
        {"owner", [](OLEUIINSERTOBJECTA& r) { r.hWndOwner = HWND(0x7FFF0); }, OLEUI_ERR_HWNDOWNERINVALID},
        {"caption", [](OLEUIINSERTOBJECTA& r) { r.lpszCaption = reinterpret_cast<LPCSTR>(16); }, OLEUI_ERR_LPSZCAPTIONINVALID},
        {"hook", [](OLEUIINSERTOBJECTA& r) { r.lpfnHook = reinterpret_cast<LPFNOLEUIHOOK>(16); }, OLEUI_ERR_LPFNHOOKINVALID},
        {"no template name", [](OLEUIINSERTOBJECTA& r) { r.hInstance = GetModuleHandleA(nullptr); },
         OLEUI_ERR_LPSZTEMPLATEINVALID},
        {"unknown template",
         [](OLEUIINSERTOBJECTA& r) {
             r.hInstance = GetModuleHandleA(nullptr);
             r.lpszTemplate = "NoSuchTemplate";
         },
         OLEUI_ERR_FINDTEMPLATEFAILURE},
        {"no file buffer", [](OLEUIINSERTOBJECTA& r) { r.lpszFile = nullptr; }, OLEUI_IOERR_LPSZFILEINVALID},
        {"file size 0", [](OLEUIINSERTOBJECTA& r) { r.cchFile = 0; }, OLEUI_IOERR_CCHFILEINVALID},
        {"file size 257", [](OLEUIINSERTOBJECTA& r) { r.cchFile = 257; }, OLEUI_IOERR_CCHFILEINVALID},
        // Of several failing checks the last one gives the code.
        {"no buffer of size 0",
         [](OLEUIINSERTOBJECTA& r) {
             r.lpszFile = nullptr;
             r.cchFile = 0;
         },
         OLEUI_IOERR_CCHFILEINVALID},
        {"exclusion list", [](OLEUIINSERTOBJECTA& r) { r.cClsidExclude = 2; }, OLEUI_IOERR_LPCLSIDEXCLUDEINVALID},
        {"format to create with",
         [](OLEUIINSERTOBJECTA& r) {
             r.dwFlags |= IOF_CREATENEWOBJECT;
             r.lpFormatEtc = reinterpret_cast<FORMATETC*>(16);
         },
         OLEUI_IOERR_LPFORMATETCINVALID},
        {"object out",
         [](OLEUIINSERTOBJECTA& r) {
             r.dwFlags |= IOF_CREATEFILEOBJECT;
             r.ppvObj = reinterpret_cast<void**>(16);
         },
         OLEUI_IOERR_PPVOBJINVALID},
        // Without a creation bit the creation arguments are not looked at: the dialog
        // opens (and the hook cancels it).
        {"format unused",
         [](OLEUIINSERTOBJECTA& r) {
             r.lpFormatEtc = reinterpret_cast<FORMATETC*>(16);
             r.ppvObj = reinterpret_cast<void**>(16);
         },
         OLEUI_CANCEL},
        {"exclusion list given", [](OLEUIINSERTOBJECTA& r) { r.cClsidExclude = 1; }, OLEUI_CANCEL},
    };
    for (const Row& row : rows) {
        OLEUIINSERTOBJECTA changed = request;
        changed.lpFormatEtc = &format;
        changed.lpClsidExclude = row.code == OLEUI_CANCEL ? excluded : nullptr;
        row.change(changed);
        g_plan = HookPlan();
        EXPECT_EQ(Dialog()(&changed), row.code) << row.what;
        EXPECT_EQ(g_plan.opened, row.code == OLEUI_CANCEL) << row.what;
    }
}

TEST_F(InsertObjectRequest, RunsFromTheCallersOwnTemplate) {
    CallerTemplate caller;
    request.hResource = reinterpret_cast<HRSRC>(caller.bytes);
    EXPECT_EQ(Dialog()(&request), UINT(OLEUI_CANCEL));
    EXPECT_TRUE(g_plan.opened);
    EXPECT_EQ(g_plan.caption, "Caller Template");
    EXPECT_TRUE(g_plan.hasCallerItem);
    // The caption the request gives still wins.
    g_plan = HookPlan();
    request.lpszCaption = "Given Caption";
    EXPECT_EQ(Dialog()(&request), UINT(OLEUI_CANCEL));
    EXPECT_EQ(g_plan.caption, "Given Caption");
}

TEST_F(InsertObjectRequest, CreationBitsMakeTheChosenObject) {
    GiveStorage();
    // Without the creation bit the choice is only returned.
    g_plan.source = kCreateNew;
    g_plan.pick = kDocumentName;
    g_plan.presses = 1;
    EXPECT_EQ(Dialog()(&request), UINT(OLEUI_OK));
    EXPECT_TRUE(IsEqualCLSID(request.clsid, kDocumentClass));
    EXPECT_EQ(made, nullptr);

    request.dwFlags = IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT;
    EXPECT_EQ(Dialog()(&request), UINT(OLEUI_OK));
    EXPECT_EQ(request.sc, S_OK);
    ASSERT_NE(made, nullptr);
    CLSID madeClass = CLSID_NULL;
    EXPECT_EQ(made->GetUserClassID(&madeClass), S_OK);
    EXPECT_TRUE(IsEqualCLSID(madeClass, kDocumentClass));
    EXPECT_EQ(Servers().liveObjects, 1);
    made->Close(OLECLOSE_NOSAVE);
    made->Release();
    made = nullptr;

    // Create Control makes nothing here, whatever bits are set: its tenant creates.
    request.dwFlags = kCreateControlSelected | IOF_CREATENEWOBJECT;
    g_plan.source = kCreateControl;
    g_plan.pick = kControlName;
    EXPECT_EQ(Dialog()(&request), UINT(OLEUI_OK));
    EXPECT_EQ(made, nullptr);
}

TEST_F(InsertObjectRequest, AFailedCreationAnswersItsStatus) {
    GiveStorage();
    std::string path = Path("plain.txt");
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    lstrcpynA(file, path.c_str(), sizeof file);
    // The file names no OLE class, so no object can be linked to it. Its check passes on
    // the first OK, the second confirms.
    request.dwFlags = IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK | IOF_CREATELINKOBJECT;
    request.clsid = kUnknownClass;
    g_plan.presses = 2;
    UINT answer = Dialog()(&request);
    EXPECT_EQ(answer, UINT(OLEUI_IOERR_SCODEHASERROR));
    EXPECT_NE(request.sc, S_OK);
    EXPECT_EQ(made, nullptr);
}
