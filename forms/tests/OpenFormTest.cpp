// Forms opened from their files into frames of their own, the menu bar added as a control,
// the script language's name, and the engine's exported names as control modules and hosts
// bind them.
#include <fstream>
#include "EngineFixture.h"
#include "PictureFixtures.h"
#include "kvvb.h"

extern "C" {
// The import is declared by hand with C linkage, so the linker looks for the plain exported name;
// the test below takes 0 as success.
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
}

namespace {

// Walks the instance's chain of forms until a zero handle ends it, so an instance without forms
// counts 0. The failure test compares this count before and after each open, which would show a
// form left in the chain.
int FormCount(UINT instance) {
    int count = 0;
    for (UINT f = TRGetFirstForm(instance); f; f = TRGetNextForm(instance, f)) ++count;
    return count;
}

}  // namespace

TEST_F(EngineTest, AnOpenedFormShowsTheObjectsOfItsFileInAFrameOfItsOwn) {
    LoadControls();
    UINT form = ShownForm(300, 200);
    HCTL button = Add(form, "KVTestButton");
    Place(button, 20, 30, 80, 25);
    IOBJSetName(button, "SavedButton");
    const std::string path = TempPath("kv_opened.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 3), 0);
    // The source form goes before its file is opened, so the button found later can only have come
    // from the file.
    TRDeleteForm(instance, form);

    UINT opened = 0;
    HWND frame = nullptr;
    ASSERT_EQ(TROpenForm(instance, path.c_str(), &opened, &frame), 0);
    ASSERT_NE(opened, 0u);
    ASSERT_NE(frame, nullptr);
    char className[32] = "";
    GetClassNameA(frame, className, sizeof className);
    EXPECT_STREQ(className, "TROpenForm");
    // The frame keeps two pointer-sized values in its window's extra bytes: the instance at offset
    // 0 and the form handle right after it, at 4 in a 32-bit build and 8 in a 64-bit one. The
    // offset is written as sizeof(LONG_PTR) so that it holds for both.
    EXPECT_EQ(UINT(GetWindowLongPtrA(frame, 0)), instance);
    EXPECT_EQ(UINT(GetWindowLongPtrA(frame, sizeof(LONG_PTR))), opened);
    TRForm* record = Record(opened);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetParent(record->container), frame);
    // One control was added, yet the count is 2: index 0 is already taken in a form, and added
    // controls start at index 1.
    ASSERT_EQ(record->objectCount, 2);
    EXPECT_STREQ(IOBJGetName(record->objects[1]), "SavedButton");
    RECT placed{};
    IOBJGetPosition(record->objects[1], &placed);
    EXPECT_EQ(placed.left, 20);
    // The file has to bring back the size as well as the place: left 20 and width 80 put the right
    // edge at 100.
    EXPECT_EQ(placed.right - placed.left, 80);
    // Destroying the frame takes the form down with it, so no TRDeleteForm follows; the handle no
    // longer finds a record.
    DestroyWindow(frame);
    EXPECT_EQ(Record(opened), nullptr);
    DeleteFileA(path.c_str());
}

// A file that cannot be read takes its frame and form down again: no form is left, and
// both outputs are cleared.
TEST_F(EngineTest, AFormFileThatCannotBeOpenedLeavesNoFormBehind) {
    const std::string junk = TempPath("kv_junk.frm");
    // The unnamed stream closes at the end of this statement, so the bytes are on file before
    // TROpenForm reads them.
    std::ofstream(junk, std::ios::binary) << "this is not a form file at all";
    const std::string missing = TempPath("kv_missing.frm");
    // A leftover of an earlier run would turn the missing file into one that exists.
    DeleteFileA(missing.c_str());
    int before = FormCount(instance);
    // Three ways to fail: content that is no form, a file that is not there, and an empty name.
    // All three must give the same answer, 1.
    for (const std::string& name : {junk, missing, std::string()}) {
        SCOPED_TRACE(name);
        // Both outputs start with values other than zero, so an output that was cleared can be
        // told from one that was never written.
        UINT opened = 77;
        HWND frame = reinterpret_cast<HWND>(1);
        EXPECT_EQ(TROpenForm(instance, name.c_str(), &opened, &frame), 1);
        EXPECT_EQ(opened, 0u);
        EXPECT_EQ(frame, nullptr);
        EXPECT_EQ(FormCount(instance), before);
    }
    UINT opened = 0;
    HWND frame = nullptr;
    // A handle that is no instance answers 0xFFFF, apart from the 1 of a file that fails. The junk
    // file is deleted only after this call, so that the instance is what is wrong here.
    EXPECT_EQ(TROpenForm(instance + 1000, junk.c_str(), &opened, &frame), 0xFFFF);
    DeleteFileA(junk.c_str());
}

TEST_F(EngineTest, AddingTheMenuBarClassStartsTheFormsMenuWithOneEntry) {
    UINT form = ShownForm(300, 200);
    HCTL menu = nullptr;
    // Adding the form has already sent the host messages; clearing them lets the count of message
    // 29 below cover the menu alone.
    host.messages.clear();
    ASSERT_EQ(TRFormAddControl(instance, form, "TRMenuBar", nullptr, &menu), 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, Record(form)->menuBar);
    EXPECT_EQ(IOBJIsSelected(menu), 1);
    // One bar entry, and it is the current one.
    EXPECT_EQ(IMENUGetItemCount(menu, 0), 1);
    // The call writes the id of the bar's first entry to `first`. That id then names the popup
    // whose items are counted, where 0 named the bar itself; the new popup is still empty.
    int first = 0;
    char caption[64] = "";
    ASSERT_EQ(TRBrowseMenuBarPopups(menu, &first, 0, caption, sizeof caption), 0);
    int id = 0;
    EXPECT_EQ(TRMenuGetCurrentItem(menu, &id), 0);
    EXPECT_EQ(id, first);
    EXPECT_EQ(IMENUGetItemCount(menu, first), 0);
    // The host hears that the menu object became the current object (internal event 414).
    ASSERT_EQ(host.Count(29), 1);
    EXPECT_EQ(host.Last(29)->p1, LPARAM(menu));
    // The form has one menu: a second bar is not made, and the output stays empty.
    HCTL again = reinterpret_cast<HCTL>(1);
    // The refusal is not reported as an error: the call answers 0 and clears the output. A caller
    // has to test the handle, not the return value, to know whether a bar was made.
    EXPECT_EQ(TRFormAddControl(instance, form, "TRMenuBar", nullptr, &again), 0);
    EXPECT_EQ(again, nullptr);
    TRDeleteForm(instance, form);
}

extern "C" {
__declspec(dllimport) uint16_t TRGetVariantType(const ZEL_VARIANT* variant);
__declspec(dllimport) UINT TRFormat(uint16_t type, const void* value, const char* format, char* buffer, UINT size);
__declspec(dllimport) int TRGetMacroHandle(UINT instance, void** out);
__declspec(dllimport) int TRMacroSetInitCode(UINT instance, UINT form, const char* text);
__declspec(dllimport) int TRMacroSetInitVar(UINT instance, UINT form, const char* text);
}

TEST_F(EngineTest, ScriptServicesForHostsKeepToTheirMomentsAndTypes) {
    ZEL_VARIANT variant{};
    // Each pair is a stored type and the type reported for it. 0, 1 and 8 come back as they are,
    // while 9 is reported as 0. 0x2008 is 8 with the bit 0x2000 added, and that bit alone turns
    // the answer from 8 into 0.
    for (auto [type, expected] : {std::pair<uint16_t, uint16_t>{0, 0}, {1, 1}, {8, 8}, {9, 0}, {0x2008, 0}}) {
        variant.type = type;
        EXPECT_EQ(TRGetVariantType(&variant), expected) << type;
    }
    EXPECT_EQ(TRGetVariantType(nullptr), 0);
    // Formatting follows Basic's rules only for a running control.
    int16_t number = 12;
    char text[16] = "untouched";
    // No control is running here, so the length is 0 and the buffer keeps its old text; a caller
    // that ignores the 0 would read stale characters.
    EXPECT_EQ(TRFormat(2, &number, "000", text, sizeof text), 0u);
    EXPECT_STREQ(text, "untouched");
    void* support = nullptr;
    EXPECT_EQ(TRGetMacroHandle(instance, &support), 0);
    EXPECT_EQ(support, TRSystemFromHandle(instance)->scriptSupport);
    // Init code and declarations are taken only while the host is asked for them.
    UINT form = NewForm(WS_POPUP);
    // The form is a real one, so these two refusals come from the moment of the call. An unknown
    // form gets the same 0xFFFF below, so the answer does not tell the two causes apart.
    EXPECT_EQ(TRMacroSetInitCode(instance, form, "x = 1"), 0xFFFF);
    EXPECT_EQ(TRMacroSetInitVar(instance, form, "Dim x"), 0xFFFF);
    EXPECT_EQ(TRMacroSetInitCode(instance, form + 50, "x = 1"), 0xFFFF);
    TRDeleteForm(instance, form);
}

TEST(EngineExports, TheLanguageNameIsTheScriptEngines) {
    char name[64] = "";
    EXPECT_EQ(TRLanguage(name, sizeof name), 0);
    EXPECT_STREQ(name, "Elvane Basic");
    // Four bytes hold three characters and the terminator. The call still answers 0, so a caller
    // does not learn from it that the name was cut.
    char shortBuffer[4] = "xyz";
    EXPECT_EQ(TRLanguage(shortBuffer, sizeof shortBuffer), 0);
    EXPECT_STREQ(shortBuffer, "Elv");   // cut and terminated
}

// Control modules and hosts bind these by name at run time.
TEST(EngineExports, EveryHostAndControlModuleNameResolves) {
    // GetModuleHandleA finds a module that is already loaded and takes no reference, so there is
    // nothing to free at the end.
    HMODULE engine = GetModuleHandleA("KV.dll");
    ASSERT_NE(engine, nullptr);
    const char* const names[] = {
        "TROpenForm", "TRFormLoadAndRun", "TRLanguage", "TRFormat", "TRGetVariantType", "TRCoerceVariant",
        "TRGetVariantValue", "TRSetVariantValue", "TRArrayElement", "TRArrayBounds", "TRArrayElemSize",
        "TRArrayFirstElem", "TRArrayIndexCount", "TRRuntimeError", "TRCbSaveFPState", "TRRestoreFPState",
        "TRReadBasicFile", "TRWriteBasicFile", "TRSeekBasicFile", "TRRelSeekBasicFile", "TRLinkPostAdvise",
        "TRPasteLinkOk", "TRLinkMakeItemName", "TRGetMacroHandle", "TRFormSetCompileFlags", "TRFormSetObjectFile",
        "TRMacroSetInitCode", "TRMacroSetInitVar", "TRMacroSetUserInstanceData", "TRMacroGetUserInstanceData",
        "TRMACROSetCoopRegFunction", "PropertyGetCursor", "PropertyGetCursorArray", "PropertySetCursor",
        "PropertySetCursorArray", "TRReadFormFile", "TRWriteFormFile", "TRSeekFormFile", "TRRelSeekFormFile",
        "TRDialogBoxParam", "VBXIconPaint", "IOBJFireStdEvent", "IOBJFireStdEvent1", "IOBJFireStdEvent2",
        "IOBJFireStdEventV", "IOBJChangeFORMFont", "IOBJSetFORMFontName", "IOBJSetFORMFontSize",
        "IOBJSetFORMFontStyle", "IOBJSetFORMDragMode", "IOBJGetFORMDragMode", "IOBJSetFORMIcon", "IOBJGetFORMIcon",
        "IOBJSetFORMMax", "IOBJGetFORMMax", "IOBJSetFORMMin", "IOBJGetFORMMin", "IOBJSetFORMHasCaption",
        "IOBJGetFORMHasCaption", "IOBJSetFORMSysmenu", "IOBJGetFORMSysmenu", "FORMEvent", "FORMRun",
        "FORMCreateList", "IOBJGetClientControlProc", "IOBJGetExtPropList", "IOBJNumExtProps",
        "IOBJFontFromIObject", "IOBJSetTabIndex", "IDSGNFinishNewOleObject", "IOBJPaintParentControl", "TRWriteMeta",
        "TRReadMeta", "TRGetObjectCode", "TRRead", "TRWrite", "TRReadString", "TRWriteString", "TRInfoReset",
        "TRLoadUIBitmap", "TRGetBaseMethods", "BASEMethodAdditem", "BASEMethodClear", "BASEMethodDrag",
        "BASEMethodLinkSend", "BASEMethodMove", "BASEMethodRefresh", "BASEMethodRemoveItem", "BASEMethodSetFocus",
        "BASEMethodZorder"};
    // EXPECT rather than ASSERT lets one run list all the names that fail to resolve.
    // GetProcAddress compares names by case, so the spelling above has to match the exports
    // exactly.
    for (const char* name : names) EXPECT_NE(GetProcAddress(engine, name), nullptr) << name;
    // The array services are the Basic engine's own, under both names.
    EXPECT_EQ(GetProcAddress(engine, "TRArrayBounds"), GetProcAddress(engine, "VBX_ArrayBounds"));
    // The base method table binds the standard methods by ordinal of the engine library.
    const char* const exports[] = {"BASEMethodAdditem", "BASEMethodClear", "BASEMethodDrag",
                                   "BASEMethodLinkSend", "BASEMethodMove", "BASEMethodRefresh",
                                   "BASEMethodRemoveItem", "BASEMethodSetFocus", "BASEMethodZorder"};
    size_t row = 0;
    // The table ends at an entry without a name. Its rows are compared with `exports` by position,
    // so the two must stay in the same order.
    for (const METHODINFO* m = TRGetBaseMethods(); m->name; ++m, ++row) {
        // Stops the test before a table of more than nine rows would index past the end of
        // `exports`.
        ASSERT_LT(row, 9u);
        EXPECT_STREQ(m->fileName, "kv.dll");
        // Skips the ten characters of "BASEMethod": "BASEMethodAdditem" leaves "Additem", compared
        // without case with the name in the table.
        EXPECT_EQ(_stricmp(m->name, exports[row] + 10), 0) << m->name;
        // The lookup goes by ordinal, as the table stores it. Renumbering the exports would leave
        // every name resolving but bind a row to the wrong function, which the next comparison
        // catches.
        FARPROC bound = GetProcAddress(GetModuleHandleA(m->fileName), MAKEINTRESOURCEA(m->ordinal));
        EXPECT_EQ(bound, GetProcAddress(engine, exports[row])) << m->name;
    }
    // A table that ends early passes the loop; only this count shows the missing rows.
    EXPECT_EQ(row, 9u);
}
