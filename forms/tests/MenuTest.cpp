// Form menus: the entry tree with its ids and default captions, its records in form files
// (current and older layouts, damaged parts refused), the menu object's functions and
// properties, the run-time Windows menu driven by mouse, Alt+key and accelerators, the
// design-time bar and popups driven by keys and mouse, and the menu clipboard.
#include <objbase.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include "EngineFixture.h"
#include "Menu.h"
#include "PictureFixtures.h"
#include "RecordingBridge.h"
#include "kvclipboard.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
}

namespace {

// The menu as text through the exported browse functions: "caption(id)[children]".
std::string Listing(HCTL menu, int parentId = 0) {
    std::string out;
    int count = IMENUGetItemCount(menu, parentId);
    for (int n = 0; n < count; ++n) {
        int id = 0, submenu = 0;
        char caption[256];
        int result = parentId ? TRBrowseMenuItems(menu, parentId, n, &id, &submenu, caption, sizeof caption)
                              : TRBrowseMenuBarPopups(menu, &id, n, caption, sizeof caption);
        if (result != 0) return out + "?";
        out += (n ? "," : "") + std::string(caption) + "(" + std::to_string(id) + ")";
        if (IMENUGetItemCount(menu, id) > 0) out += "[" + Listing(menu, id) + "]";
    }
    return out;
}

LPARAM GetProperty(HCTL menu, UINT property, int id) {
    TRArrayValue block = {0, 1, 2, id};
    TRGetControlProperty(menu, property, reinterpret_cast<LPARAM*>(&block));
    return block.value;
}

std::string GetText(HCTL menu, UINT property, int id) {
    auto hsz = reinterpret_cast<TRHSZ>(GetProperty(menu, property, id));
    std::string text = TRDerefHsz(hsz);
    TRDestroyHsz(hsz);
    return text;
}

int SetProperty(HCTL menu, UINT property, int id, LPARAM value) {
    TRArrayValue block = {value, 1, 2, id};
    return TRSetControlProperty(menu, property, LPARAM(&block));
}

void SetKey(int key, bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

IStream* StreamOf(const Bytes& bytes) {
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    stream->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    LARGE_INTEGER start = {};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}


// One current-layout entry record: size, children, column, position, key, state, kind,
// reserved, help id, id, flags, two rectangles, reserved; then caption and help string.
void PutEntry(Bytes& b, uint16_t children, uint8_t kind, int16_t id, const std::string& caption, uint16_t size = 58) {
    Put16(b, size);
    Put16(b, children);
    for (int i = 0; i < 4; ++i) Put16(b, 0);
    b.push_back(kind);
    b.push_back(0);
    Put32(b, 0);
    Put16(b, uint16_t(id));
    Put16(b, kind == 2 ? 0 : 0x10);
    for (int i = 0; i < 9; ++i) Put32(b, 0);
    if (size != 58) b.resize(b.size() - (58 - size));
    PutString(b, caption);
    PutString(b, " ");
}

// Older-layout records: 'dmp' (44 bytes) and 'dmi' (46 bytes), each with two strings.
void PutOldPopup(Bytes& b, int16_t id, int16_t next, int16_t onBar, int16_t firstItem, const std::string& caption) {
    size_t at = b.size();
    b.resize(at + 44);
    auto put = [&](size_t offset, int16_t v) { b[at + offset] = uint8_t(v), b[at + offset + 1] = uint8_t(uint16_t(v) >> 8); };
    put(0, 44), put(2, id), put(8, 0x10), put(10, next), put(14, onBar), put(18, firstItem);
    PutString(b, caption);
    PutString(b, "help");
}

void PutOldItem(Bytes& b, int16_t id, int16_t next, int16_t popup, int16_t key, const std::string& caption) {
    size_t at = b.size();
    b.resize(at + 46);
    auto put = [&](size_t offset, int16_t v) { b[at + offset] = uint8_t(v), b[at + offset + 1] = uint8_t(uint16_t(v) >> 8); };
    put(0, 46), put(2, id), put(10, next), put(20, popup), put(22, key);
    PutString(b, caption);
    PutString(b, "");
}

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CoInitialize(nullptr);
        form = ShownForm(300, 200);
        menu = Record(form)->menuBar;
    }
    void TearDown() override {
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
        CoUninitialize();
    }
    TRMenuInfo* Info() { return static_cast<TRMenuInfo*>(Record(form)->menu); }

    // File[Open, Recent[One, More[Deep]], -, Exit], Edit[Copy]
    void ThreeLevels(HCTL target) {
        ASSERT_EQ(TRMenuAppend(target, 1, 1, "&File", 1), 0);
        ASSERT_EQ(TRMenuAppend(target, 1, 2, "&Open\\tCtrl+O", 2), 0);
        ASSERT_EQ(TRMenuAppend(target, 1, 3, "Recent", 2), 0);
        ASSERT_EQ(TRMenuAppend(target, 3, 4, "One", 3), 0);
        ASSERT_EQ(TRMenuAppend(target, 3, 5, "More", 2), 0);
        ASSERT_EQ(TRMenuAppend(target, 5, 6, "Deep", 3), 0);
        ASSERT_EQ(TRMenuAppend(target, 1, 7, "-", 2), 0);
        ASSERT_EQ(SetProperty(target, kSeparator, 7, 1), 0);
        ASSERT_EQ(TRMenuAppend(target, 1, 8, "E&xit", 2), 0);
        ASSERT_EQ(TRMenuAppend(target, 1, 20, "&Edit", 1), 0);
        ASSERT_EQ(TRMenuAppend(target, 20, 21, "&Copy", 2), 0);
    }
    static constexpr const char* kThreeLevels =
        "&File(1)[&Open\\tCtrl+O(2),Recent(3)[One(4),More(5)[Deep(6)]],(7),E&xit(8)],&Edit(20)[&Copy(21)]";

    int ReadPart(const Bytes& bytes, int version, std::string* why) {
        IStream* stream = StreamOf(bytes);
        char text[128] = "";
        int result = IMenuReadStream(instance, form, stream, version, text, sizeof text);
        stream->Release();
        *why = text;
        return result;
    }

    UINT form = 0;
    HCTL menu = nullptr;
};

TEST_F(MenuTest, AppendInsertAndDeleteAnswerAsDocumented) {
    EXPECT_EQ(IMENUGetItemCount(menu, 0), -1);
    EXPECT_EQ(TRMenuAppend(menu, 1, 2, "x", 2), -1);  // no menu yet
    EXPECT_EQ(TRMenuAppend(menu, 0, 1, "File", 1), -103);
    ThreeLevels(menu);
    EXPECT_EQ(Listing(menu), kThreeLevels);
    struct Case {
        int result;
        int (*call)(HCTL);
    } cases[] = {
        {-103, [](HCTL m) { return TRMenuAppend(m, 1, 2, "taken", 2); }},
        {-103, [](HCTL m) { return TRMenuAppend(m, 7, 30, "under a separator", 3); }},
        {-103, [](HCTL m) { return TRMenuAppend(m, 3, 30, "submenu already", 3); }},
        {-103, [](HCTL m) { return TRMenuAppend(m, 1, 30, "bar entry as parent", 3); }},
        {-103, [](HCTL m) { return TRMenuAppend(m, 99, 30, "no parent", 2); }},
        {-103, [](HCTL m) { return TRMenuInsert(m, 2, 30, "bar before a command", 1); }},
        {-103, [](HCTL m) { return TRMenuInsert(m, 1, 30, "kind 3", 3); }},
        {-103, [](HCTL m) { return TRMenuDelete(m, 0); }},
        {0, [](HCTL m) { return TRMenuDelete(m, 99); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(menu), c.result);
    EXPECT_EQ(Listing(menu), kThreeLevels);
    EXPECT_EQ(TRMenuInsert(menu, 20, 10, "&View", 1), 0);
    EXPECT_EQ(TRMenuInsert(menu, 8, 11, "Save", 2), 0);
    EXPECT_EQ(IMENUGetItemCount(menu, 0), 3);
    EXPECT_EQ(IMENUGetItemCount(menu, 2), -1);  // a command entry
    EXPECT_EQ(TRMenuDelete(menu, 6), 0);          // More loses its only entry and is a command again
    int id = 0, submenu = 1;
    char caption[256];
    ASSERT_EQ(TRBrowseMenuItems(menu, 3, 1, &id, &submenu, caption, sizeof caption), 0);
    EXPECT_EQ(submenu, 0);
    EXPECT_EQ(Listing(menu),
              "&File(1)[&Open\\tCtrl+O(2),Recent(3)[One(4),More(5)],(7),Save(11),E&xit(8)],&View(10),&Edit(20)[&Copy(21)]");
    EXPECT_EQ(host.Last(28)->p2, 6);
    int count = -1;
    EXPECT_EQ(TRMenuEnumerate(instance, form, 5, 1, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(TRMenuEnumerate(instance, form, 9, 1, &count), -103);
    EXPECT_EQ(TRMenuEnumerate(instance, form + 99, 4, 0, &count), -104);
    // A caption longer than the caller's buffer is cut to it.
    char small[4];
    ASSERT_EQ(TRBrowseMenuBarPopups(menu, &id, 0, small, sizeof small), 0);
    EXPECT_STREQ(small, "&Fi");
    EXPECT_EQ(TRMenuClear(menu), 0);
    EXPECT_EQ(IMENUGetItemCount(menu, 0), -1);
    EXPECT_EQ(Record(form)->menu, nullptr);
}

TEST_F(MenuTest, PropertiesReadBackAndChecksRefuse) {
    ThreeLevels(menu);
    EXPECT_EQ(SetProperty(menu, kAccelChar, 2, LPARAM("f5")), 0);
    EXPECT_EQ(GetText(menu, kAccelChar, 2), "F5");
    EXPECT_EQ(SetProperty(menu, kAccelChar, 2, LPARAM("q")), 0);
    EXPECT_EQ(GetText(menu, kAccelChar, 2), "Q");
    // A full stop would be the code of Delete: it is refused and the key stays Q.
    EXPECT_EQ(SetProperty(menu, kAccelChar, 2, LPARAM(".")), 0);
    EXPECT_EQ(GetText(menu, kAccelChar, 2), "Q");
    EXPECT_EQ(SetProperty(menu, kAccelChar, 1, LPARAM("F2")), 0);  // not for bar entries
    EXPECT_EQ(GetText(menu, kAccelChar, 1), "");
    EXPECT_EQ(SetProperty(menu, kMenuBreak, 2, 3), 5114);
    EXPECT_EQ(SetProperty(menu, kMenuBreak, 2, -1), 5115);
    EXPECT_EQ(SetProperty(menu, kAccelState, 2, 8), 5114);
    EXPECT_EQ(SetProperty(menu, kId, 2, 3), 5119);
    EXPECT_EQ(SetProperty(menu, kMenuBreak, 3, 2), 0);
    EXPECT_EQ(GetProperty(menu, kMenuBreak, 3), 0);  // submenu entries have none
    EXPECT_EQ(SetProperty(menu, kMenuBreak, 2, 2), 0);
    EXPECT_EQ(GetProperty(menu, kMenuBreak, 2), 2);
    EXPECT_EQ(SetProperty(menu, kChecked, 2, 1), 0);
    EXPECT_EQ(SetProperty(menu, kGreyed, 8, 1), 0);
    EXPECT_EQ(GetProperty(menu, kChecked, 2), 1);
    EXPECT_EQ(GetProperty(menu, kGreyed, 8), 1);
    EXPECT_EQ(SetProperty(menu, kId, 2, 9), 0);
    EXPECT_EQ(GetText(menu, kCaption, 9), "&Open\\tCtrl+O");
    EXPECT_EQ(GetText(menu, kCaption, 2), "");
    std::string longCaption(400, 'c');
    EXPECT_EQ(SetProperty(menu, kCaption, 9, LPARAM(longCaption.c_str())), 0);
    EXPECT_EQ(GetText(menu, kCaption, 9), longCaption.substr(0, 255));
}

TEST_F(MenuTest, ThreeLevelMenuRoundTripsByteIdenticalThroughFormFiles) {
    ThreeLevels(menu);
    ASSERT_EQ(SetProperty(menu, kAccelChar, 2, LPARAM("O")), 0);
    ASSERT_EQ(SetProperty(menu, kAccelState, 2, 2), 0);
    ASSERT_EQ(SetProperty(menu, kChecked, 4, 1), 0);
    ASSERT_EQ(SetProperty(menu, kHelpString, 4, LPARAM("the first")), 0);
    std::string first = TempPath("kv_menu1.frm"), second = TempPath("kv_menu2.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 3), 0);
    UINT other = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, other, first.c_str()), 0);
    HCTL loaded = Record(other)->menuBar;
    EXPECT_EQ(Listing(loaded), kThreeLevels);
    EXPECT_EQ(GetText(loaded, kAccelChar, 2), "O");
    EXPECT_EQ(GetProperty(loaded, kAccelState, 2), 2);
    EXPECT_EQ(GetProperty(loaded, kChecked, 4), 1);
    EXPECT_EQ(GetProperty(loaded, kSeparator, 7), 1);
    EXPECT_EQ(GetText(loaded, kHelpString, 4), "the first");
    ASSERT_EQ(IDSGNSaveToFile(Record(other), second.c_str(), 3), 0);
    Bytes a = ReadAll(first.c_str()), b = ReadAll(second.c_str());
    EXPECT_EQ(a, b);
    // The same file with the Deep entry's record size damaged is refused as a whole.
    const char deep[] = "Deep";
    auto at = std::search(a.begin(), a.end(), deep, deep + 5);
    ASSERT_NE(at, a.end());
    size_t record = size_t(at - a.begin()) - 2 - 58;
    ASSERT_EQ(a[record], 58);
    a[record] = 57;
    WriteAll(first, a);
    EXPECT_EQ(TRFormLoadFile(instance, other, first.c_str()), TRE_LOADFAILED);
    EXPECT_EQ(IMENUGetItemCount(Record(other)->menuBar, 0), -1);
    TRDeleteForm(instance, other);
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

TEST_F(MenuTest, DamagedMenuPartsAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        int version;
        Bytes bytes;
        const char* reason;
    };
    auto current = [](std::initializer_list<std::function<void(Bytes&)>> parts) {
        Bytes b = {'U'};
        for (auto& p : parts) p(b);
        return b;
    };
    std::vector<Case> cases = {
        {"record size 57", 48, current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 0, 1, 1, "File", 57); }}),
         "'dmp' file size wrong"},
        {"count past the end", 48, current({[](Bytes& b) { Put16(b, 2); PutEntry(b, 0, 1, 1, "File"); }}),
         "ends early"},
        {"child count past the end", 48, current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 3, 1, 1, "File"); }}),
         "ends early"},
        {"oversize caption", 48, current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 0, 1, 1, std::string(300, 'x')); }}),
         "too long"},
        {"id 0", 48, current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 0, 1, 0, "File"); }}), "below 1"},
        {"ids repeat", 48,
         current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 1, 1, 1, "File"); PutEntry(b, 0, 2, 1, "Open"); }}),
         "used twice"},
        {"command on the bar", 48, current({[](Bytes& b) { Put16(b, 1); PutEntry(b, 0, 2, 1, "File"); }}),
         "does not fit"},
        {"nested too deep", 48, current({[](Bytes& b) {
             Put16(b, 1);
             PutEntry(b, 1, 1, 1, "top");
             for (int depth = 0; depth < 40; ++depth) PutEntry(b, 1, 3, int16_t(depth + 2), "deeper");
         }}),
         "too deep"},
        {"older items in a circle", 40, [] {
             Bytes b = {1};
             Put16(b, 14), Put16(b, 1), Put16(b, 2), Put16(b, 0), Put16(b, 0), Put16(b, 0), Put16(b, 0);
             PutOldPopup(b, 1, -1, -1, 0, "File");
             PutOldItem(b, 2, 1, -1, 0, "Open");
             PutOldItem(b, 3, 0, -1, 0, "Close");  // next leads back to the first item
             return b;
         }(),
         "circle"},
        {"older submenu naming its own popup", 40, [] {
             Bytes b = {1};
             Put16(b, 14), Put16(b, 2), Put16(b, 1), Put16(b, 0), Put16(b, 0), Put16(b, 0), Put16(b, 0);
             PutOldPopup(b, 1, -1, -1, 0, "File");
             PutOldPopup(b, 2, -1, 0, 0, "Sub");
             PutOldItem(b, 3, -1, 1, 0, "Sub");  // its popup lists this item again
             return b;
         }(),
         "circle"},
        {"older record size", 40, [] {
             Bytes b = {1};
             Put16(b, 12);
             return b;
         }(),
         "'dmh' file size wrong"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(ReadPart(c.bytes, c.version, &why), -1) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(IMENUGetItemCount(menu, 0), -1) << c.name;
    }
}

TEST_F(MenuTest, OlderLayoutIsReadIntoTheSameTree) {
    Bytes b = {1};
    Put16(b, 14), Put16(b, 3), Put16(b, 3), Put16(b, 0), Put16(b, 0), Put16(b, 0), Put16(b, 0);
    PutOldPopup(b, 1, 1, -1, 0, "&File");
    PutOldPopup(b, 10, 5, -1, 2, "&Edit");  // next index out of range ends the bar
    PutOldPopup(b, 3, -1, 0, 1, "More");
    PutOldItem(b, 2, 1, -1, 0x74, "Open");
    PutOldItem(b, 3, -1, 2, 0, "ignored");  // takes caption and items from popup record 2
    PutOldItem(b, 11, -1, -1, 0, "Copy");
    // Item 1 is both File's second item and More's first: More lists it too late to loop.
    std::string why;
    ASSERT_EQ(ReadPart(b, 40, &why), -1);
    EXPECT_NE(why.find("circle"), std::string::npos);
    b = {1};
    Put16(b, 14), Put16(b, 3), Put16(b, 4), Put16(b, 0), Put16(b, 0), Put16(b, 0), Put16(b, 0);
    PutOldPopup(b, 1, 1, -1, 0, "&File");
    PutOldPopup(b, 10, 5, -1, 2, "&Edit");
    PutOldPopup(b, 3, -1, 0, 3, "More");
    PutOldItem(b, 2, 1, -1, 0x74, "Open");
    PutOldItem(b, 3, -1, 2, 0, "ignored");
    PutOldItem(b, 11, -1, -1, 0, "Copy");
    PutOldItem(b, 4, -1, -1, 0, "Deep");
    ASSERT_EQ(ReadPart(b, 40, &why), 0) << why;
    EXPECT_EQ(Listing(menu), "&File(1)[Open(2),More(3)[Deep(4)]],&Edit(10)[Copy(11)]");
    EXPECT_EQ(GetText(menu, kAccelChar, 2), "F5");
}

// A running form: the Windows menu mirrors the tree, and mouse, Alt+key, accelerators and
// the host's attributes fire the menu events.
extern "C" __declspec(dllimport) int IDSGNSaveFormAsText(void* form, const char* path, UINT options);

// The text listing names every entry by its id inside the menu object's block, with the
// properties a new entry would not have, and lists the menu object's scripts.
TEST_F(MenuTest, TextExportListsTheEntriesInsideTheMenuObjectAndItsScripts) {
    ThreeLevels(menu);
    ASSERT_EQ(SetProperty(menu, kChecked, 2, 1), 0);
    ASSERT_EQ(SetProperty(menu, kAccelChar, 2, LPARAM("O")), 0);
    ASSERT_EQ(SetProperty(menu, kAccelState, 2, 2), 0);
    ASSERT_EQ(SetProperty(menu, kGreyed, 4, 1), 0);
    ASSERT_EQ(SetProperty(menu, kHelpID, 6, 77), 0);
    ASSERT_EQ(SetProperty(menu, kHelpString, 8, LPARAM("Ends the program")), 0);
    ASSERT_EQ(SetProperty(menu, kMenuBreak, 20, 1), 0);
    ASSERT_EQ(IOBJSetScript(menu, "MenuSelect", "\r\n  x = MenuId\r\n", FALSE), 0);
    std::string path = TempPath("kv_menu.txt");
    auto text = [&path] {
        Bytes bytes = ReadAll(path.c_str());
        return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_EQ(IDSGNSaveFormAsText(Record(form), path.c_str(), 0x07), 0);
    const std::string block =
        "  Begin Menu  menubar\r\n"
        "    Begin MenuItem  1\r\n"
        "\tCaption                  =  \"&File\"\r\n"
        "      Begin MenuItem  2\r\n"
        "\tChecked                  =  1\r\n"
        "\tCaption                  =  \"&Open\\tCtrl+O\"\r\n"
        "\tAccelState               =  2\t\t'2 - CONTROL\r\n"
        "\tAccelChar                =  \"O\"\r\n"
        "      End\r\n"
        "      Begin MenuItem  3\r\n"
        "\tCaption                  =  \"Recent\"\r\n"
        "        Begin MenuItem  4\r\n"
        "\tGreyed                   =  1\r\n"
        "\tCaption                  =  \"One\"\r\n"
        "        End\r\n"
        "        Begin MenuItem  5\r\n"
        "\tCaption                  =  \"More\"\r\n"
        "          Begin MenuItem  6\r\n"
        "\tHelpID                   =  77\r\n"
        "\tCaption                  =  \"Deep\"\r\n"
        "          End\r\n"
        "        End\r\n"
        "      End\r\n"
        "      Begin MenuItem  7\r\n"
        "\tCaption                  =  \"-\"\r\n"
        "\tSeparator                =  1\r\n"
        "      End\r\n"
        "      Begin MenuItem  8\r\n"
        "\tHelpString               =  \"Ends the program\"\r\n"
        "\tCaption                  =  \"E&xit\"\r\n"
        "      End\r\n"
        "    End\r\n"
        "    Begin MenuItem  20\r\n"
        "\tCaption                  =  \"&Edit\"\r\n"
        "\tMenuBreak                =  1\t\t'1 - Bar\r\n"
        "      Begin MenuItem  21\r\n"
        "\tCaption                  =  \"&Copy\"\r\n"
        "      End\r\n"
        "    End\r\n"
        "  End\r\n";
    std::string listing = text();
    EXPECT_NE(listing.find(block), std::string::npos) << listing;
    EXPECT_NE(listing.find("\r\nSub menubar_MenuSelect(MenuId As Integer)\r\nx = MenuId \r\n\r\nEnd Sub\r\n"),
              std::string::npos)
        << listing;
    // Without properties the menu object is one line, as every object is.
    ASSERT_EQ(IDSGNSaveFormAsText(Record(form), path.c_str(), 0x01), 0);
    listing = text();
    EXPECT_NE(listing.find("  Object Menu  menubar\r\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("MenuItem"), std::string::npos) << listing;
    DeleteFileA(path.c_str());
}

class RunMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        RecordingBridge::Events().clear();
        TRScriptBridge bridge = {&RecordingBridge::Fire, nullptr, nullptr, nullptr, nullptr};
        TRSetScriptBridge(&bridge);
    }
    void TearDown() override {
        TRSetScriptBridge(nullptr);
        MenuTest::TearDown();
    }
    void Run() { ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0); }
    HWND Frame() { return Record(form)->container; }
    std::vector<std::string> Fired() {
        std::vector<std::string> out;
        for (const FiredEvent& e : RecordingBridge::Events())
            if (e.object == "menubar") out.push_back(e.event + " " + std::to_string(short(e.arguments.at(0))));
        RecordingBridge::Events().clear();
        return out;
    }
    // Keys queued before the menu's own loop starts are read by it; a watcher ends the
    // loop should they not be.
    static void Queue(HWND window, std::initializer_list<WPARAM> keys) {
        for (WPARAM key : keys) PostMessageA(window, WM_KEYDOWN, key, 1);
    }
};

TEST_F(RunMenuTest, RunTimeMenuMirrorsTheTreeAndItsChanges) {
    ThreeLevels(menu);
    Run();
    HMENU bar = GetMenu(Frame());
    ASSERT_TRUE(bar);
    LPARAM reported = 0;
    EXPECT_EQ(TRFormAttrGet(instance, form, 29, &reported), 0);
    EXPECT_EQ(HMENU(reported), bar);
    EXPECT_EQ(host.Last(17)->p1, 38);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    char text[64];
    GetMenuStringA(file, 2, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open\tCtrl+O");
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetSubMenu(GetSubMenu(file, 1), 1), GetSubMenu(GetSubMenu(file, 1), 1));
    EXPECT_TRUE(GetSubMenu(GetSubMenu(file, 1), 1));
    // Property changes and methods at run time reach the Windows menu.
    EXPECT_EQ(SetProperty(menu, kCaption, 8, LPARAM("&Quit")), 0);
    GetMenuStringA(file, 8, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Quit");
    EXPECT_EQ(SetProperty(menu, kChecked, 2, 1), 0);
    EXPECT_TRUE(GetMenuState(file, 2, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(SetProperty(menu, kId, 2, 9), 0);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYCOMMAND), UINT(-1));
    EXPECT_TRUE(GetMenuState(file, 9, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(TRMenuInsert(menu, 20, 30, "&View", 1), 0);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&View");
    EXPECT_EQ(TRMenuAppend(menu, 30, 31, "&Zoom", 2), 0);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 1)), 1);
    EXPECT_EQ(TRMenuDelete(menu, 8), 0);
    EXPECT_EQ(GetMenuState(file, 8, MF_BYCOMMAND), UINT(-1));
    // The host's attributes: a popup about to open and a chosen command.
    EXPECT_EQ(TRFormAttrSet(instance, form, 30, LPARAM(file)), 0);
    EXPECT_EQ(TRFormAttrSet(instance, form, 31, 9), 0);
    EXPECT_EQ(TRFormAttrSet(instance, form, 31, 99), 1);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"MenuInit 1", "MenuSelect 9"}));
    // MenuVisible off takes the menu off the frame; on brings it back.
    IOBJSetFORMMenuVisible(Record(form)->objects[0], FALSE);
    EXPECT_EQ(GetMenu(Frame()), nullptr);
    IOBJSetFORMMenuVisible(Record(form)->objects[0], TRUE);
    EXPECT_EQ(GetMenu(Frame()), bar);
    // Back in design the bar shows the tree again and the run-time menu is gone.
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(GetMenu(Frame()), nullptr);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_TRUE(GetWindowLongA(Info()->barWindow, GWL_STYLE) & WS_VISIBLE);
}

// A form framed by its host (its window a child) leaves the run-time menu to the host:
// it is told when the menu is built (38), changed (37) and gone (39), and reads it as
// attribute 29.
TEST_F(RunMenuTest, AHostedFormTellsItsHostWhenTheRunTimeMenuChanges) {
    HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    UINT hosted = 0;
    ASSERT_EQ(TRCreateForm(instance, &hosted, "Hosted", WS_CHILD, frame, 0), 0);
    ASSERT_TRUE(GetWindowLongA(Record(hosted)->container, GWL_STYLE) & WS_CHILD);
    HCTL hostedMenu = Record(hosted)->menuBar;
    ThreeLevels(hostedMenu);
    ASSERT_EQ(TRFormAttrSet(instance, hosted, 3, 43), 0);
    ASSERT_TRUE(host.Last(17));
    EXPECT_EQ(host.Last(17)->p1, 38);
    LPARAM reported = 0;
    EXPECT_EQ(TRFormAttrGet(instance, hosted, 29, &reported), 0);
    EXPECT_TRUE(IsMenu(HMENU(reported)));
    EXPECT_EQ(GetMenu(frame), nullptr);
    for (const auto& change : std::vector<std::function<int()>>{
             [&] { return SetProperty(hostedMenu, kCaption, 8, LPARAM("&Quit")); },
             [&] { return TRMenuInsert(hostedMenu, 20, 30, "&View", 1); },
             [&] { return TRMenuDelete(hostedMenu, 30); },
         }) {
        host.messages.clear();
        ASSERT_EQ(change(), 0);
        ASSERT_TRUE(host.Last(17));
        EXPECT_EQ(host.Last(17)->p1, 37);
    }
    host.messages.clear();
    ASSERT_EQ(TRFormAttrSet(instance, hosted, 3, 2), 0);
    ASSERT_TRUE(host.Last(17));
    EXPECT_EQ(host.Last(17)->p1, 39);
    EXPECT_FALSE(IsMenu(HMENU(reported)));
    TRDeleteForm(instance, hosted);
    DestroyWindow(frame);
}

TEST_F(RunMenuTest, ARunCopyLeavesTheDesignMenuAsItWas) {
    ThreeLevels(menu);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);
    EXPECT_FALSE(GetWindowLongA(Info()->barWindow, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(TRMenuDelete(menu, 3), 0);
    EXPECT_EQ(SetProperty(menu, kCaption, 1, LPARAM("Changed")), 0);
    EXPECT_EQ(TRMenuClear(menu), 0);
    EXPECT_EQ(GetMenu(Frame()), nullptr);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(Listing(menu), kThreeLevels);
}

TEST_F(RunMenuTest, MouseAltKeyAndAcceleratorsFireTheCommands) {
    ThreeLevels(menu);
    ASSERT_EQ(SetProperty(menu, kAccelChar, 21, LPARAM("C")), 0);
    ASSERT_EQ(SetProperty(menu, kAccelState, 21, 2), 0);
    ASSERT_EQ(SetProperty(menu, kAccelChar, 8, LPARAM("F5")), 0);
    Run();
    HWND frame = Frame();
    SetForegroundWindow(frame);
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        for (int i = 0; i < 1200 && !done; ++i) Sleep(50);
        if (!done) PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 1), PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 1);
    });
    // The mouse on File, then Down and Enter in the open popup: Open.
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), 0, &item));
    Queue(frame, {VK_DOWN, VK_RETURN});
    SendMessageA(frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    Pump();
    // Alt+E opens Edit with its first entry selected; Enter chooses Copy.
    PostMessageA(Record(form)->surface, WM_SYSKEYDOWN, 'E', 1 | (1 << 29));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE));
    TranslateMessage(&message);  // queues the Alt character that opens the menu
    DispatchMessageA(&message);
    Queue(frame, {VK_RETURN});
    Pump();
    done = true;
    watcher.join();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"MenuInit 1", "MenuSelect 2", "MenuInit 20", "MenuSelect 21"}));
    // Accelerators: Ctrl+C, and F5 with no state also with Shift held; plain C is no command.
    HWND surface = Record(form)->surface;
    SendMessageA(surface, WM_KEYDOWN, 'C', 0);
    SetKey(VK_CONTROL, true);
    SendMessageA(surface, WM_KEYDOWN, 'C', 0);
    SendMessageA(surface, WM_KEYUP, 'C', 0);
    SetKey(VK_CONTROL, false);
    SetKey(VK_SHIFT, true);
    SendMessageA(surface, WM_KEYDOWN, VK_F5, 0);
    SetKey(VK_SHIFT, false);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"MenuSelect 21", "MenuSelect 8"}));
}

// A form opened from its file runs in a frame the host gives its run menu: the frame's
// keys, chosen commands and opening popups reach the form's menu events.
TEST_F(RunMenuTest, AnOpenedFormsFrameHandsKeysAndMenuCommandsToTheForm) {
    ThreeLevels(menu);
    ASSERT_EQ(SetProperty(menu, kAccelChar, 8, LPARAM("F5")), 0);
    const std::string path = TempPath("kv_opened_menu.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 3), 0);
    UINT opened = 0;
    HWND frame = nullptr;
    ASSERT_EQ(TROpenForm(instance, path.c_str(), &opened, &frame), 0);
    ASSERT_EQ(TRFormAttrSet(instance, opened, 3, 43), 0);
    LPARAM bar = 0;
    ASSERT_EQ(TRFormAttrGet(instance, opened, 29, &bar), 0);
    ASSERT_TRUE(IsMenu(HMENU(bar)));
    Fired();
    SendMessageA(frame, WM_KEYDOWN, VK_F5, 1);
    SendMessageA(frame, WM_COMMAND, 2, 0);
    SendMessageA(frame, WM_INITMENUPOPUP, WPARAM(GetSubMenu(HMENU(bar), 0)), 0);
    // A notice from a control (its code in the high word) is no menu command.
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(2, 1), 0);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"MenuSelect 8", "MenuSelect 2", "MenuInit 1"}));
    DestroyWindow(frame);
    DeleteFileA(path.c_str());
}

// The design-time bar and popups, driven by keys and the mouse as the designer is.
class MenuDesignTest : public MenuTest {
protected:
    void KeyUp(WPARAM key, bool shift = false) {
        if (shift) SetKey(VK_SHIFT, true);
        SendMessageA(Info()->barWindow, WM_KEYUP, key, 0);
        if (shift) SetKey(VK_SHIFT, false);
    }
    TRMenuEntry* Current() { return Info()->current; }
    // Bar entries are as wide as their caption in the menu font plus the check-mark width.
    static int TextWidth(const char* text) {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE size;
        GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }
    static bool Shown(HWND window) { return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }
};

TEST_F(MenuDesignTest, KeysBuildAndEditAThreeLevelMenu) {
    ASSERT_EQ(TRMenuAppend(menu, 1, 1, "", 1), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 2, "", 1), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 4, "", 2), 0);
    EXPECT_EQ(Listing(menu), "Menu1(1)[MenuItem1(4)],Menu2(2)");
    ASSERT_TRUE(Shown(Info()->barWindow));
    RECT bar, surface;
    GetWindowRect(Info()->barWindow, &bar);
    GetWindowRect(Record(form)->surface, &surface);
    EXPECT_EQ(surface.top, bar.bottom);  // the surface starts below the bar
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 2), 0);
    KeyUp(VK_INSERT, true);  // a new bar entry after Menu2 takes the smallest free id
    EXPECT_EQ(Current()->id, 3);
    EXPECT_STREQ(Current()->caption, "Menu3");
    KeyUp(VK_F2);
    ASSERT_TRUE(Info()->captionEditor);
    SetWindowTextA(Info()->captionEditor, "&Tools");
    SendMessageA(Info()->captionEditor, WM_KEYUP, VK_RETURN, 0);
    EXPECT_FALSE(Info()->captionEditor);
    KeyUp(VK_LEFT);
    KeyUp(VK_LEFT);
    EXPECT_EQ(Current()->id, 1);
    KeyUp(VK_DOWN);
    EXPECT_EQ(Current()->id, 4);
    ASSERT_TRUE(Shown(Info()->entries[0]->popupWindow));
    KeyUp(VK_INSERT);  // below MenuItem1
    KeyUp(VK_INSERT, true);  // makes it a submenu with a first entry
    KeyUp(VK_INSERT, true);  // and that one a submenu too: three levels
    EXPECT_EQ(Listing(menu), "Menu1(1)[MenuItem1(4),MenuItem2(5)[MenuItem3(6)[MenuItem4(7)]]],Menu2(2),&Tools(3)");
    for (TRMenuEntry* e = Current(); e; e = e->parent)
        if (e->childCount) EXPECT_TRUE(Shown(e->popupWindow));
    WPARAM typed = 'Q';
    SendMessageA(Info()->barWindow, WM_CHAR, typed, 0);  // typing starts a new caption
    ASSERT_TRUE(Info()->captionEditor);
    SendMessageA(Info()->captionEditor, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_STREQ(Current()->caption, "Q");
    KeyUp(VK_LEFT);
    EXPECT_EQ(Current()->id, 6);
    KeyUp(VK_DELETE);  // MenuItem3 goes with its entries; MenuItem2 is a command again
    EXPECT_EQ(host.Last(28)->p2, 6);
    EXPECT_EQ(Listing(menu), "Menu1(1)[MenuItem1(4),MenuItem2(5)],Menu2(2),&Tools(3)");
    EXPECT_EQ(Info()->entries[0]->children[1]->kind, kEntryCommand);
    EXPECT_EQ(Current()->id, 5);
    // The mouse on a bar entry makes it current and opens nothing when it has no entries.
    LPARAM second = MAKELPARAM(TextWidth("Menu1") + Info()->checkWidth + 2, 5);  // just inside Menu2
    SendMessageA(Info()->barWindow, WM_LBUTTONDOWN, MK_LBUTTON, second);
    SendMessageA(Info()->barWindow, WM_LBUTTONUP, 0, second);
    EXPECT_EQ(Current()->id, 2);
    EXPECT_FALSE(Shown(Info()->entries[0]->popupWindow));
    int id = 0;
    EXPECT_EQ(TRMenuGetCurrentItem(menu, &id), 0);
    EXPECT_EQ(id, 2);
    // With a new menu bar armed by the designer, a press on Menu2 places one after it.
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("TRMenuBar")), 0);
    SendMessageA(Info()->barWindow, WM_LBUTTONDOWN, MK_LBUTTON, second);
    SendMessageA(Info()->barWindow, WM_LBUTTONUP, 0, second);
    EXPECT_EQ(Listing(menu), "Menu1(1)[MenuItem1(4),MenuItem2(5)],Menu2(2),Menu3(6),&Tools(3)");
    EXPECT_EQ(Record(form)->pointerMode, 2u);
}

TEST_F(MenuDesignTest, BarScrollsWithArrowsAndLongPopupsAreCutWithAScrollStrip) {
    for (int i = 1; i <= 12; ++i) ASSERT_EQ(TRMenuAppend(menu, 1, i, ("Entry number " + std::to_string(i)).c_str(), 1), 0);
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 1), 0);
    EXPECT_FALSE(Info()->leftArrow);
    EXPECT_TRUE(Info()->rightArrow);
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 12), 0);
    EXPECT_TRUE(Info()->leftArrow);
    EXPECT_FALSE(Info()->rightArrow);
    RECT client;
    GetClientRect(Info()->barWindow, &client);
    // A press and release on the left arrow scrolls one entry back.
    int scroll = Info()->barScroll;
    SendMessageA(Info()->barWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
    SendMessageA(Info()->barWindow, WM_LBUTTONUP, 0, MAKELPARAM(2, 5));
    EXPECT_GT(Info()->barScroll, scroll);
    EXPECT_TRUE(Info()->rightArrow);
    // A popup longer than the screen ends at its bottom with the scroll strip.
    int items = GetSystemMetrics(SM_CYSCREEN) / kItemHeight + 5;
    for (int i = 0; i < items; ++i) ASSERT_EQ(TRMenuAppend(menu, 1, 100 + i, i == 1 ? "Open\\tCtrl+O" : "Item", 2), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 99, "-", 2), 0);
    ASSERT_EQ(SetProperty(menu, kSeparator, 99, 1), 0);
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 100), 0);
    TRMenuEntry* owner = Info()->entries[0];
    HWND popup = owner->popupWindow;
    ASSERT_TRUE(Shown(popup));
    RECT placed;
    GetWindowRect(popup, &placed);
    EXPECT_LE(placed.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(owner->scrollUp, kArrowUpOff);
    EXPECT_EQ(owner->scrollDown, kArrowDownOn);
    GetClientRect(popup, &client);
    LPARAM down = MAKELPARAM(client.right / 2 + 10, client.bottom - 5);
    SendMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, down);
    EXPECT_EQ(owner->scrollDown, kArrowDownPressed);
    SendMessageA(popup, WM_LBUTTONUP, 0, down);
    EXPECT_EQ(owner->topIndex, 1);
    EXPECT_EQ(owner->scrollUp, kArrowUpOn);
    // The shortcut column lies right of the widest label; a separator is half an item high.
    EXPECT_GT(owner->shortcutColumn, Info()->checkWidth);
    EXPECT_GT(owner->popupRect.right - owner->popupRect.left, owner->shortcutColumn);
    TRMenuEntry* separator = owner->children[owner->childCount - 1];
    EXPECT_EQ(separator->itemRect.bottom - separator->itemRect.top, kSeparatorHeight);
    EXPECT_EQ(owner->children[0]->itemRect.bottom - owner->children[0]->itemRect.top, kItemHeight);
}

TEST_F(MenuDesignTest, ClipboardCopiesCutsAndPastesInOrderWithFreshIds) {
    ThreeLevels(menu);
    // Recent with its subtree, pasted after Copy: its ids are taken, so it gets fresh ones.
    ASSERT_EQ(ICLIPCopyMenu(menu, 3, 0), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("Trellimore Menu(s)")));
    ASSERT_EQ(ICLIPPasteMenu(menu, 21, 2), 0);
    EXPECT_EQ(Listing(menu),
              "&File(1)[&Open\\tCtrl+O(2),Recent(3)[One(4),More(5)[Deep(6)]],(7),E&xit(8)],"
              "&Edit(20)[&Copy(21),Recent(9)[One(10),More(11)[Deep(12)]]]");
    // As a child of a command entry, which becomes a submenu entry.
    ASSERT_EQ(ICLIPCopyMenu(menu, 8, 1), 0);  // cut Exit
    ASSERT_EQ(ICLIPPasteMenu(menu, 21, 1), 0);
    EXPECT_EQ(Listing(menu),
              "&File(1)[&Open\\tCtrl+O(2),Recent(3)[One(4),More(5)[Deep(6)]],(7)],"
              "&Edit(20)[&Copy(21)[E&xit(8)],Recent(9)[One(10),More(11)[Deep(12)]]]");
    // The whole menu cut and pasted back with replace comes back in order.
    std::string before = Listing(menu);
    ASSERT_EQ(ICLIPCopyMenu(menu, 0, 2 | 1), 0);
    EXPECT_EQ(Record(form)->menu, nullptr);
    ASSERT_EQ(ICLIPPasteMenu(menu, 0, 4), 0);
    EXPECT_EQ(Listing(menu), before);
    // Into another form through the clipboard: the same menu.
    UINT other = NewForm();
    ASSERT_EQ(ICLIPPasteMenu(Record(other)->menuBar, 0, 4), 0);
    EXPECT_EQ(Listing(Record(other)->menuBar), before);
    TRDeleteForm(instance, other);
    EXPECT_EQ(ICLIPCopyMenu(menu, 99, 0), 0xFFFF);
    // A block of the format that is not a menu is refused and changes nothing.
    const char damaged[] = "\x00\x00\x01\x00\x3A\x00\x05\x00";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof damaged);
    memcpy(GlobalLock(block), damaged, sizeof damaged);
    GlobalUnlock(block);
    ASSERT_TRUE(KvOpenClipboard(Record(form)->container));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("Trellimore Menu(s)"), block);
    CloseClipboard();
    EXPECT_EQ(ICLIPPasteMenu(menu, 1, 1), 0xFFFF);
    EXPECT_EQ(Listing(menu), before);
}

// A new menu entry armed by the designer (the TRMenuItem class through form attribute 42)
// goes where the bar or a popup is pressed; the placing ends with it.
TEST_F(MenuDesignTest, AnArmedMenuEntryIsPlacedWhereTheMenuIsPressed) {
    ThreeLevels(menu);
    HWND bar = Info()->barWindow;
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("TRMenuItem")), 0);
    EXPECT_EQ(Info()->designerState, UINT(kArmedMenuEntry));
    LPARAM mode = 0;
    TRFormAttrGet(instance, form, 3, &mode);
    EXPECT_EQ(mode, 2);  // design, with a new object armed
    SendMessageA(bar, WM_SETCURSOR, WPARAM(bar), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(GetModuleHandleA("KV.dll"), MAKEINTRESOURCEA(144))) << "the menu placing cursor";
    // Pressed on Edit in the bar: the new entry heads Edit's popup.
    LPARAM onEdit = MAKELPARAM(TextWidth("&File") + Info()->checkWidth + 2, 5);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, onEdit);
    SendMessageA(bar, WM_LBUTTONUP, 0, onEdit);
    EXPECT_EQ(Listing(menu), "&File(1)[&Open\\tCtrl+O(2),Recent(3)[One(4),More(5)[Deep(6)]],(7),E&xit(8)],"
                             "&Edit(20)[MenuItem1(9),&Copy(21)]");
    EXPECT_EQ(Current()->id, 9);
    EXPECT_EQ(Info()->designerState, UINT(kDesignerIdle));
    EXPECT_EQ(Record(form)->pointerMode, 2u);
    SendMessageA(bar, WM_SETCURSOR, WPARAM(bar), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    // Pressed on Copy in the open popup: the new entry goes below it.
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("TRMenuItem")), 0);
    TRMenuEntry* edit = Info()->entries[1];
    ASSERT_TRUE(Shown(edit->popupWindow));
    const RECT& copy = edit->children[1]->itemRect;
    LPARAM onCopy = MAKELPARAM((copy.left + copy.right) / 2, (copy.top + copy.bottom) / 2);
    SendMessageA(edit->popupWindow, WM_LBUTTONDOWN, MK_LBUTTON, onCopy);
    SendMessageA(edit->popupWindow, WM_LBUTTONUP, 0, onCopy);
    EXPECT_EQ(Listing(menu, 20), "MenuItem1(9),&Copy(21),MenuItem2(10)");
    EXPECT_EQ(Current()->id, 10);
    // Pressed where the bar has no entry: nothing is placed and the entry stays armed
    // until the designer disarms it.
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("TRMenuItem")), 0);
    RECT client;
    GetClientRect(bar, &client);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 2, 5));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 2, 5));
    EXPECT_EQ(Listing(menu, 20), "MenuItem1(9),&Copy(21),MenuItem2(10)");
    EXPECT_EQ(Info()->designerState, UINT(kArmedMenuEntry));
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("")), 0);
    EXPECT_EQ(Info()->designerState, UINT(kDesignerIdle));
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, LPARAM("TRMenuBar")), 0);
    EXPECT_EQ(Info()->designerState, UINT(kArmedMenuBar));
    ASSERT_EQ(TRFormAttrSet(instance, form, 42, 0), 0);
}

// Bar and popups alike: the focus makes the menu windows the active kind, the caption
// editor shows in the selection's colours, and the focus going to the form closes the
// current popup.
TEST_F(MenuDesignTest, MenuWindowsAnswerFocusAndTheCaptionEditorsColours) {
    ThreeLevels(menu);
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 21), 0);
    HWND popup = Info()->entries[1]->popupWindow;
    ASSERT_TRUE(Shown(popup));
    TRSetActiveSystem(instance, 1, 0);
    SendMessageA(popup, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(TRGetActiveSystem(instance), 4);
    KeyUp(VK_F2);
    HWND editor = Info()->captionEditor;
    ASSERT_TRUE(editor);
    EXPECT_EQ(GetParent(editor), popup);
    HDC dc = GetDC(editor);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(popup, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(editor)));
    EXPECT_EQ(brush, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_HIGHLIGHTTEXT));
    ReleaseDC(editor, dc);
    SendMessageA(editor, WM_KEYUP, VK_RETURN, 0);
    EXPECT_FALSE(Info()->captionEditor);
    // Another window taking the focus leaves the popup open; the form taking it closes it.
    SendMessageA(Info()->barWindow, WM_KILLFOCUS, WPARAM(popup), 0);
    EXPECT_TRUE(Shown(popup));
    SendMessageA(Info()->barWindow, WM_KILLFOCUS, WPARAM(Record(form)->surface), 0);
    EXPECT_FALSE(Shown(popup));
    EXPECT_EQ(Current()->id, 21);
}

TEST_F(MenuDesignTest, DraggingMovesEntriesWithTheirSubtreesButNeverIntoThemselves) {
    ThreeLevels(menu);
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 2), 0);  // File's popup is open
    HWND bar = Info()->barWindow;
    TRMenuEntry* file = Info()->entries[0];
    auto barPointOf = [&](HWND window, const RECT& item, bool lower) {
        POINT p = {(item.left + item.right) / 2, lower ? item.bottom - 3 : item.top + 3};
        ClientToScreen(window, &p);
        ScreenToClient(bar, &p);
        return MAKELPARAM(p.x, p.y);
    };
    LPARAM onEdit = MAKELPARAM(TextWidth("&File") + Info()->checkWidth + 2, 5);
    // File onto Recent, inside its own popup: no place to drop, nothing moves.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(2, 5));
    EXPECT_EQ(Info()->designerState, 2u);
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, barPointOf(file->popupWindow, file->children[1]->itemRect, true));
    EXPECT_EQ(Info()->dropPosition, 0);
    SendMessageA(bar, WM_LBUTTONUP, 0, barPointOf(file->popupWindow, file->children[1]->itemRect, true));
    EXPECT_EQ(Info()->designerState, 1u);
    EXPECT_EQ(Listing(menu), kThreeLevels);
    // Edit below Open: a bar entry dropped into a popup becomes a submenu entry there.
    ASSERT_EQ(TRMenuSetCurrentItem(menu, 2), 0);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, onEdit);
    LPARAM belowOpen = barPointOf(file->popupWindow, file->children[0]->itemRect, true);
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, belowOpen);
    EXPECT_EQ(Info()->dropPosition, 4);
    SendMessageA(bar, WM_LBUTTONUP, 0, belowOpen);
    EXPECT_EQ(Listing(menu),
              "&File(1)[&Open\\tCtrl+O(2),&Edit(20)[&Copy(21)],Recent(3)[One(4),More(5)[Deep(6)]],(7),E&xit(8)]");
    EXPECT_EQ(Info()->current->id, 20);
    EXPECT_EQ(Info()->current->kind, kEntrySubmenu);
}

}  // namespace
