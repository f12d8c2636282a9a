// The interface a control module sees: a control that saves its value itself through the
// form-file calls, cursor properties, the tool-box bitmap of controls invisible at run
// time, system-coloured bitmaps, and the form fields and services reached by export.
#include <algorithm>
#include "EngineFixture.h"
#include "Cursors.h"
#include "FileLayer.h"
#include "PictureFixtures.h"
#include "PixelImage.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
}

namespace {

enum { kMemo = 1 };

}  // namespace

// The control writes and reads its own bytes while the form file is saved and loaded.
TEST_F(EngineTest, AControlSavesItsValueItselfThroughTheFormFile) {
    LoadControls();
    UINT form = NewForm();
    HCTL memo = Add(form, "KVTestMemo");
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(TRSetControlProperty(memo, kMemo, 0x12345678), 0);
    std::string path = TempPath("kv_memo.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 3), 0);
    Bytes saved = ReadAll(path.c_str());
    const uint8_t value[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_NE(std::search(saved.begin(), saved.end(), value, value + 4), saved.end());

    UINT other = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, other, path.c_str()), 0);
    HCTL loaded = IDSGNFindObjectByName(Record(other), IOBJGetName(memo));
    ASSERT_NE(loaded, nullptr);
    LPARAM read = 0;
    ASSERT_EQ(TRGetControlProperty(loaded, kMemo, &read), 0);
    EXPECT_EQ(int32_t(read), 0x12345678);

    // A file that ends inside the control's bytes fails the load instead of leaving a
    // half-read value behind.
    auto at = std::search(saved.begin(), saved.end(), value, value + 4);
    WriteAll(path, Bytes(saved.begin(), at + 2));
    UINT cut = NewForm();
    EXPECT_NE(TRFormLoadFile(instance, cut, path.c_str()), 0);
    TRDeleteForm(instance, cut);
    TRDeleteForm(instance, other);

    // In a compound form file the control names its object's stream by a fid as well.
    const std::string document = TempPath("kv_memo_docfile.frm");
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), document.c_str()), 0);
    UINT fromDocument = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, fromDocument, document.c_str()), 0);
    loaded = IDSGNFindObjectByName(Record(fromDocument), IOBJGetName(memo));
    ASSERT_NE(loaded, nullptr);
    read = 0;
    ASSERT_EQ(TRGetControlProperty(loaded, kMemo, &read), 0);
    EXPECT_EQ(int32_t(read), 0x12345678);
    TRDeleteForm(instance, fromDocument);
    TRDeleteForm(instance, form);
    DeleteFileA(path.c_str());
    DeleteFileA(document.c_str());
}

TEST_F(EngineTest, FormFileCallsMoveExactCountsOrFail) {
    std::string path = TempPath("kv_fid.bin");
    TRFile* file = TRFileCreate(instance, 0, path.c_str());
    ASSERT_FALSE(TRFileFailed(file));
    UINT fid = TRFileHandleFromPointer(file);
    const char text[] = "abcdef";
    EXPECT_EQ(TRWriteFormFile(fid, text, 6), 0);
    EXPECT_EQ(TRSeekFormFile(fid, 1), 1);
    char buffer[8] = {};
    EXPECT_EQ(TRReadFormFile(fid, buffer, 2), 0);
    EXPECT_STREQ(buffer, "bc");
    EXPECT_EQ(TRRelSeekFormFile(fid, 1), 4);
    EXPECT_EQ(TRReadFormFile(fid, buffer, 4), 1);   // only two bytes are left
    EXPECT_EQ(TRReadFormFile(0, buffer, 1), 1);     // no such file
    EXPECT_EQ(TRWriteFormFile(9999, text, 1), 1);
    EXPECT_EQ(TRSeekFormFile(0, 0), -1);

    // The host's calls report the layer's results in their last argument.
    int moved = 0;
    EXPECT_EQ(TRSeekFormFile(fid, 0), 0);
    EXPECT_EQ(TRRead(file, buffer, 3, &moved), 0);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(TRSeekFormFile(fid, 6), 6);
    int result = 0;
    EXPECT_EQ(TRWriteString(file, "hello", &result), 0);
    EXPECT_EQ(result, 6);
    EXPECT_EQ(TRSeekFormFile(fid, 6), 6);
    char small[4] = {};
    EXPECT_EQ(TRReadString(file, small, sizeof small, &result), 0);
    EXPECT_EQ(result, -1);   // the stored string does not fit the buffer
    EXPECT_EQ(TRSeekFormFile(fid, 6), 6);
    char large[16] = {};
    EXPECT_EQ(TRReadString(file, large, sizeof large, &result), 0);
    EXPECT_STREQ(large, "hello");
    TRFileClose(file);
    DeleteFileA(path.c_str());
}

// A cursor property receives its own copy; the caller's record stays the caller's.
TEST_F(EngineTest, CursorPropertiesTakeCopiesOfTheCallersCursor) {
    std::string path = TempPath("kv_accessor.cur");
    WriteAll(path, CursorFile(2));
    UINT form = NewForm();
    HCTL formObject = TRGetFormControl(instance, form);
    enum { kMousePointer = 8 };
    void* mine = TRLoadCursor(formObject, path.c_str());
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(PropertySetCursor(formObject, kMousePointer, mine), 0);
    void* held = PropertyGetCursor(formObject, kMousePointer);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, mine);
    EXPECT_EQ(PropertyGetCursor(formObject, 99), nullptr);
    TRDeleteForm(instance, form);   // the property's copy goes with the form
    void* again = nullptr;
    EXPECT_EQ(TRCopyCursor(&again, mine), 0);   // the caller's record is intact
    ASSERT_NE(again, nullptr);
    IOBJDeleteCursor(again);
    IOBJDeleteCursor(mine);
    DeleteFileA(path.c_str());
}

// A control invisible at run time shows its class's tool-box bitmap at design time only.
TEST_F(EngineTest, InvisibleControlsShowTheirToolboxBitmapAtDesignTime) {
    LoadControls();
    UINT form = ShownForm(200, 150);
    HCTL timer = Add(form, "KVTestTimer");
    ASSERT_NE(timer, nullptr);
    PixelImage image(40, 40);
    EXPECT_EQ(VBXIconPaint(timer, timer->window, WM_PAINT, WPARAM(image.dc), 0), 1);
    EXPECT_EQ(image.At(20, 14), RGB(255, 0, 0));        // the right half, stretched to 28
    EXPECT_EQ(image.At(4, 14), RGB(0xC0, 0xC0, 0xC0));  // the left half
    EXPECT_EQ(image.At(30, 30), RGB(0, 0, 0));          // nothing beyond 28 by 28
    EXPECT_EQ(VBXIconPaint(timer, timer->window, WM_ERASEBKGND, WPARAM(image.dc), 0), 0);
    HCTL button = Add(form, "KVTestButton");
    EXPECT_EQ(VBXIconPaint(button, button->window, WM_PAINT, WPARAM(image.dc), 0), 0);

    // Its window paints the bitmap through the designer's handling of WM_PAINT.
    PixelImage window(40, 40);
    SendMessageA(timer->window, WM_PAINT, WPARAM(window.dc), 0);
    EXPECT_EQ(window.At(20, 14), RGB(255, 0, 0));

    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    PixelImage running(40, 40);
    EXPECT_EQ(VBXIconPaint(timer, timer->window, WM_PAINT, WPARAM(running.dc), 0), 0);
    EXPECT_EQ(running.At(20, 14), RGB(0, 0, 0));
    TRFormAttrSet(instance, form, 3, 2);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, UiBitmapsTakeTheSystemColoursForTheirFixedEntries) {
    LoadControls();
    HMODULE controls = GetModuleHandleA("TESTCTL.KVX");
    HBITMAP bitmap = TRLoadUIBitmap(controls, MAKEINTRESOURCEA(4));
    ASSERT_NE(bitmap, nullptr);
    PixelImage image(16, 16);
    HDC source = CreateCompatibleDC(image.dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(image.dc, 0, 0, 16, 16, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    EXPECT_EQ(image.At(2, 2), GetSysColor(COLOR_BTNFACE));   // entry 7
    EXPECT_EQ(image.At(12, 2), RGB(255, 0, 0));              // entry 9 keeps its colour
    EXPECT_EQ(TRLoadUIBitmap(controls, MAKEINTRESOURCEA(77)), nullptr);
}

TEST_F(EngineTest, TheFormsFieldsAreReachedByExport) {
    UINT form = NewForm();
    HCTL formObject = TRGetFormControl(instance, form);
    IOBJSetFORMFontName(formObject, "Arial");
    IOBJSetFORMFontSize(formObject, 14);
    IOBJSetFORMFontStyle(formObject, TRUE, 0x01);
    TRFONTBLOCK* font = IOBJFontFromIObject(formObject);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->name, "Arial");
    EXPECT_EQ(font->size, 14u);
    EXPECT_EQ(font->style, 0x01);
    EXPECT_EQ(font->font, IOBJGetFontHandle(formObject));
    EXPECT_EQ(IOBJFontFromIObject(nullptr), nullptr);

    struct Field {
        void (*set)(HCTL, UINT);
        int (*get)(HCTL);
    } fields[] = {{IOBJSetFORMMax, IOBJGetFORMMax}, {IOBJSetFORMMin, IOBJGetFORMMin},
                  {IOBJSetFORMHasCaption, IOBJGetFORMHasCaption}, {IOBJSetFORMSysmenu, IOBJGetFORMSysmenu}};
    for (const Field& field : fields) {
        field.set(formObject, 0x10005);
        EXPECT_EQ(field.get(formObject), 5);   // the low 16 bits
    }
    IOBJSetFORMDragMode(formObject, 1);
    EXPECT_EQ(IOBJGetFORMDragMode(formObject), 1);
    EXPECT_EQ(IOBJGetFORMIcon(formObject), 0);
    TRList* list = FORMCreateList(Record(form));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LISTCount(list), 0u);
    LISTDestroy(list, nullptr);
    EXPECT_EQ(IOBJGetClientControlProc(formObject), 0);
    EXPECT_EQ(IOBJNumExtProps(instance), 0);
    void* code = nullptr;
    EXPECT_EQ(TRGetObjectCode(formObject, &code), 0);
    EXPECT_EQ(code, Record(form)->scriptModule);
    EXPECT_EQ(TRInfoReset(instance, form, nullptr), -1);   // no property window
    EXPECT_EQ(TRInfoReset(instance, form + 40, nullptr), 0);
    TRDeleteForm(instance, form);
}

// Setting a tab index through its export swaps places with the object that held it.
TEST_F(EngineTest, SettingATabIndexSwapsItWithItsHolder) {
    LoadControls();
    UINT form = NewForm();
    HCTL first = Add(form, "KVTestButton"), second = Add(form, "KVTestButton");
    ASSERT_EQ(IOBJGetTabIndex(first), 0);
    IOBJSetTabIndex(second, 0);
    EXPECT_EQ(IOBJGetTabIndex(second), 0);
    EXPECT_EQ(IOBJGetTabIndex(first), 1);
    IOBJSetTabIndex(first, 2);   // beyond the tab order: nothing changes
    EXPECT_EQ(IOBJGetTabIndex(first), 1);
    TRDeleteForm(instance, form);
}

// The owner answers for its owner-drawn children's measure, delete and compare requests.
TEST_F(EngineTest, ItemRequestsAreReflectedToTheItemsControl) {
    LoadControls();
    UINT form = NewForm();
    HCTL frame = Add(form, "KVTestFrame");
    HCTL probe = Add(form, "KVProbe", frame);
    ASSERT_NE(probe, nullptr);
    HMODULE module = GetModuleHandleA("TESTCTL.KVX");
    auto clear = reinterpret_cast<void (*)()>(GetProcAddress(module, "TestControlsClearMessages"));
    auto messages = reinterpret_cast<int (*)(UINT*, int)>(GetProcAddress(module, "TestControlsMessages"));
    clear();
    UINT id = UINT(GetDlgCtrlID(probe->window));
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_LISTBOX, measure.CtlID = id;
    COMPAREITEMSTRUCT compare = {};
    compare.CtlType = ODT_LISTBOX, compare.CtlID = id, compare.hwndItem = probe->window;
    DELETEITEMSTRUCT removed = {};
    removed.CtlType = ODT_LISTBOX, removed.CtlID = id, removed.hwndItem = probe->window;
    SendMessageA(frame->window, WM_MEASUREITEM, measure.CtlID, LPARAM(&measure));
    SendMessageA(frame->window, WM_COMPAREITEM, compare.CtlID, LPARAM(&compare));
    SendMessageA(frame->window, WM_DELETEITEM, removed.CtlID, LPARAM(&removed));
    UINT seen[64] = {};
    int count = messages(seen, 64);
    std::vector<UINT> reflected;
    for (int i = 0; i < count && i < 64; ++i)
        if (seen[i] >= 0x2000) reflected.push_back(seen[i]);
    EXPECT_EQ(reflected, (std::vector<UINT>{0x2000 + WM_MEASUREITEM, 0x2000 + WM_COMPAREITEM, 0x2000 + WM_DELETEITEM}));
    TRDeleteForm(instance, form);
}

// A control's dialog has no owner; the engine's windows wait while it runs.
TEST_F(EngineTest, AControlsDialogRunsWithTheTaskWindowsDisabled) {
    LoadControls();
    UINT form = ShownForm(100, 80);
    static HWND frame;
    static bool disabledDuring;
    frame = Record(form)->container;
    disabledDuring = false;
    DLGPROC procedure = [](HWND dialog, UINT message, WPARAM, LPARAM parameter) -> INT_PTR {
        if (message != WM_INITDIALOG) return FALSE;
        disabledDuring = !IsWindowEnabled(frame);
        EndDialog(dialog, parameter);
        return TRUE;
    };
    EXPECT_EQ(TRDialogBoxParam(GetModuleHandleA("TESTCTL.KVX"), MAKEINTRESOURCEA(100), procedure, 42), 42);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(TRDialogBoxParam(GetModuleHandleA("TESTCTL.KVX"), MAKEINTRESOURCEA(101), procedure, 42), -1);
    EXPECT_TRUE(IsWindowEnabled(frame));
    TRDeleteForm(instance, form);
}
