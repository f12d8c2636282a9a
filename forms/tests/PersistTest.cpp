// Form files: the file layer, the flat form file's layout, save-load-save identity, and
// readers that refuse damaged files cleanly.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include "EngineFixture.h"
#include "FileLayer.h"
#include "FormFileFixture.h"
#include "ObjectCode.h"
#include "PictureFixtures.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
__declspec(dllimport) const char* APIGetLanguageName(void);
}

namespace {




// The offset where two byte strings first differ, or -1 when they are equal.
long FirstDifference(const Bytes& a, const Bytes& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(a.size() < b.size() ? a.size() : b.size());
}


TEST(FileLayer, CountedStringsAndHeaderAreLaidOutAsStored) {
    std::string path = TempPath("kv_filelayer.bin");
    TRFile* file = TRFileCreate(0, 0, path.c_str());
    ASSERT_FALSE(TRFileFailed(file));
    EXPECT_GE(TRFileWriteString(file, ""), 0);
    EXPECT_EQ(TRFileWriteFileHeader(file), 0);
    EXPECT_EQ(TRFileClose(file), 0);
    Bytes bytes = ReadAll(path.c_str());
    Bytes expected = {1, 0, 0, 22, 0};
    for (char c : std::string("Trellimore Data File\x1A")) expected.push_back(uint8_t(c));
    expected.insert(expected.end(), {0, 0x0C, 'Q', 'K', 1, 2, 2, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(bytes, expected);

    // Reading: a short read is a failure, not a short count; too long a string is refused.
    file = TRFileOpen(0, 0, path.c_str());
    ASSERT_FALSE(TRFileFailed(file));
    char small[8];
    EXPECT_EQ(TRFileReadString(file, small, sizeof small), 1);
    EXPECT_EQ(TRFileReadString(file, small, sizeof small), -1);
    EXPECT_EQ(TRFileSeek(file, 0, 2), int(bytes.size()));
    EXPECT_EQ(TRFileRead(file, small, 1), -1);
    EXPECT_EQ(TRFileClose(file), 0);
    DeleteFileA(path.c_str());
}

TEST(FileLayer, HeaderTitleCountsUpTo254AreAccepted) {
    std::string path = TempPath("kv_header.bin");
    for (int count : {254, 255}) {
        Bytes bytes = {uint8_t(count), 0};
        bytes.resize(2 + count, 'x');
        bytes.insert(bytes.end(), {12, 'Q', 'K', 1, 2, 2, 0, 1, 0, 0, 0, 0});
        WriteAll(path.c_str(), bytes);
        TRFile* file = TRFileOpen(0, 0, path.c_str());
        ASSERT_FALSE(TRFileFailed(file));
        EXPECT_EQ(TRFileReadAndCheckFileHeader(file), count == 254 ? 0 : -1) << count;
        TRFileClose(file);
    }
    DeleteFileA(path.c_str());
}

using FormFileTest = FormFileFixture;

TEST_F(FormFileTest, SaveLoadSaveIsByteIdentical) {
    UINT form = RichForm();
    std::string first = TempPath("kv_form1.frm"), second = TempPath("kv_form2.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 3), 0);
    UINT other = NewForm();
    ASSERT_EQ(Load(other, first), 0) << Record(other)->reloadFile;
    TRForm* loaded = Record(other);
    EXPECT_EQ(loaded->objectCount, Record(form)->objectCount);
    EXPECT_EQ(loaded->compileNeeded, 0u);
    EXPECT_EQ(IDSGNObjectCodeFromFile(loaded), 1);
    HCTL button = IDSGNFindObjectByName(loaded, IOBJGetName(Record(form)->objects[1]));
    ASSERT_TRUE(button);
    EXPECT_STREQ(IOBJGetText(button), "Press");
    EXPECT_STREQ(IOBJGetTag(button), "a tag");
    EXPECT_STREQ(IOBJGetScript(button, IOBJGetEventName(button, 0)), "\r\n  Label1.Caption = \"x\"\r\n");
    HCTL menu = loaded->menuBar;
    EXPECT_EQ(IMENUGetItemCount(menu, 0), 1);
    EXPECT_EQ(IMENUGetItemCount(menu, 1), 2);
    int id = 0, submenu = 0;
    char caption[256];
    ASSERT_EQ(TRBrowseMenuItems(menu, 1, 0, &id, &submenu, caption, sizeof caption), 0);
    EXPECT_STREQ(caption, "&Open\\tCtrl+O");
    ASSERT_EQ(IDSGNSaveToFile(loaded, second.c_str(), 3), 0);
    EXPECT_EQ(FirstDifference(ReadAll(first.c_str()), ReadAll(second.c_str())), -1);
    if (HasFailure()) return;
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

// The engine's own save goes to a file the host keeps. A string the host does not take
// whole (refused, or fewer bytes than asked) fails the save instead of passing for done.
TEST_F(FormFileTest, AHostFileThatRefusesAStringFailsTheSave) {
    UINT form = RichForm();
    ASSERT_EQ(TRAttrSet(instance, 111, 1), TRE_OK);
    struct Case {
        const char* name;
        int answer;   // what the host answers for the write of "Press" and its terminator
    };
    for (const Case& c : {Case{"refused", -1}, Case{"short", 3}, Case{"whole", 6}}) {
        Bytes written;
        int closes = 0;
        host.answer = [&](const HostMessage& m) -> LPARAM {
            if (m.id == 21) return 0x10000;   // the host's handle of the new file
            if (m.p1 != 0x10000) return 0;
            if (m.id == 14) return ++closes, 0;
            if (m.id != 16) return 0;
            const auto* bytes = reinterpret_cast<const uint8_t*>(m.p2);
            if (m.p3 == 6 && memcmp(bytes, "Press", 6) == 0) return c.answer;
            written.insert(written.end(), bytes, bytes + m.p3);
            return m.p3;
        };
        int result = TRFormSave(instance, form, 1);
        EXPECT_EQ(closes, 1) << c.name << ": the host file is closed either way";
        if (c.answer == 6) {
            EXPECT_EQ(result, 0) << c.name;
        } else {
            EXPECT_EQ(result, 0xFFFF) << c.name;
        }
    }
    host.answer = nullptr;
    TRAttrSet(instance, 111, 0);
}

// The one file a host keeps for a form (host messages 13 open, 21 create, 15 read,
// 16 write, 20 seek); other messages answer 0.
struct HostFile {
    Bytes stored;
    size_t position = 0;
    LPARAM Answer(const HostMessage& m) {
        if (m.id == 21) return stored.clear(), position = 0, 0x10000;
        if (m.id == 13) return position = 0, 0x10000;
        if (m.p1 != 0x10000) return 0;
        auto* buffer = reinterpret_cast<uint8_t*>(m.p2);
        switch (m.id) {
        case 16: stored.insert(stored.end(), buffer, buffer + m.p3); return m.p3;
        case 15: {
            size_t count = std::min(size_t(m.p3), stored.size() - position);
            memcpy(buffer, stored.data() + position, count);
            position += count;
            return LPARAM(count);
        }
        case 20: return position = size_t(m.p2), LPARAM(position);
        default: return 0;
        }
    }
};

// A load from the host's file tells the host the form's place and its frame (host
// message 4), then applies the form's size again (FormWidth and FormHeight ask the host
// first, 63 and 64).
TEST_F(FormFileTest, ALoadFromTheHostsFilePlacesTheHostsFrame) {
    // Frames without borders of their own, as hosts make them: the size a form reads is
    // the size its frame takes.
    UINT form = NewForm(WS_POPUP);
    HCTL formObject = TRGetFormControl(instance, form);
    ASSERT_EQ(TRSetControlProperty(formObject, 31, 240), 0);
    ASSERT_EQ(TRSetControlProperty(formObject, 32, 160), 0);
    ASSERT_EQ(TRAttrSet(instance, 111, 1), TRE_OK);
    HostFile file;
    RECT place = {}, frame = {};
    std::vector<UINT> order;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 4) place = *reinterpret_cast<RECT*>(m.p1), frame = *reinterpret_cast<RECT*>(m.p2);
        if (m.id == 4 || m.id == 63 || m.id == 64) order.push_back(m.id);
        return file.Answer(m);
    };
    ASSERT_EQ(TRFormSave(instance, form, 1), 0);
    UINT other = NewForm(WS_POPUP);
    order.clear();
    ASSERT_EQ(TRFormLoad(instance, other, 0), TRE_OK);
    // The file's own values reach the host while it is read; after it, the place and the
    // size once more.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(order.end() - 3, order.end()), (std::vector<UINT>{4, 63, 64}));
    EXPECT_EQ(std::count(order.begin(), order.end(), 4u), 1);
    RECT loaded;
    IOBJGetPosition(TRGetFormControl(instance, other), &loaded);
    EXPECT_TRUE(EqualRect(&place, &loaded));
    EXPECT_GT(frame.bottom - frame.top, place.bottom - place.top);   // the caption at least
    LPARAM width = 0, height = 0;
    TRGetControlProperty(TRGetFormControl(instance, other), 31, &width);
    TRGetControlProperty(TRGetFormControl(instance, other), 32, &height);
    EXPECT_EQ(host.Last(63)->p1, width);
    EXPECT_EQ(host.Last(64)->p1, height);
    EXPECT_EQ(width, 240);   // the saved size came back

    // A failed load places nothing.
    file.stored.resize(20);
    order.clear();
    EXPECT_EQ(TRFormLoad(instance, other, 0), TRE_LOADFAILED);
    EXPECT_EQ(order, std::vector<UINT>{});
    host.answer = nullptr;
    TRAttrSet(instance, 111, 0);
}

// With SaveAsDocfile set, the engine's own save hands the host a compound document as
// the bytes of its file, and the engine's own load takes it back from there.
TEST_F(FormFileTest, SaveAsDocfileGivesTheHostFileACompoundDocumentThatLoadsBack) {
    UINT form = RichForm();
    std::string settings = TempPath("kv_docfile.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("Trellimore", "SaveAsDocfile", "1", settings.c_str()));
    TRInstance* record = Record(form)->instanceRecord;
    std::string kept = record->iniFile;
    MEMCopyStringN(record->iniFile, settings.c_str(), sizeof record->iniFile);
    ASSERT_EQ(TRAttrSet(instance, 111, 1), TRE_OK);
    HostFile file;
    Bytes& stored = file.stored;
    host.answer = [&](const HostMessage& m) { return file.Answer(m); };
    EXPECT_EQ(TRFormSave(instance, form, 1), 0);
    const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    ASSERT_GE(stored.size(), 512u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), signature);

    UINT other = NewForm();
    ASSERT_EQ(TRFormLoad(instance, other, 0), TRE_OK) << Record(other)->reloadFile;
    EXPECT_EQ(Record(other)->objectCount, Record(form)->objectCount);
    HCTL button = IDSGNFindObjectByName(Record(other), IOBJGetName(Record(form)->objects[1]));
    ASSERT_TRUE(button);
    EXPECT_STREQ(IOBJGetText(button), "Press");
    EXPECT_STREQ(IOBJGetScript(button, IOBJGetEventName(button, 0)), "\r\n  Label1.Caption = \"x\"\r\n");

    // Without the setting the host file holds the flat file again, which loads as well.
    MEMCopyStringN(record->iniFile, kept.c_str(), sizeof record->iniFile);
    EXPECT_EQ(TRFormSave(instance, form, 1), 0);
    ASSERT_GE(stored.size(), 8u);
    EXPECT_NE(Bytes(stored.begin(), stored.begin() + 8), signature);
    EXPECT_EQ(TRFormLoad(instance, other, 0), TRE_OK) << Record(other)->reloadFile;
    EXPECT_EQ(Record(other)->objectCount, Record(form)->objectCount);
    host.answer = nullptr;
    TRAttrSet(instance, 111, 0);
    DeleteFileA(settings.c_str());
}

TEST_F(FormFileTest, FileStartsWithHeaderClassInfoAndFormRecord) {
    UINT form = RichForm();
    std::string path = TempPath("kv_form_layout.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 3), 0);
    Bytes bytes = ReadAll(path.c_str());
    ASSERT_GT(bytes.size(), 60u);
    // header (24 + 12), then the class-information record header and its class count
    Bytes classInfo = {6, 0, 0x00, 0x04, 0x03, 0x01, 0xCC, 0xCC, 5, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.begin() + 46), classInfo);
    // the first class is the form's own class, a built-in class with no module file
    EXPECT_EQ(bytes[46], 7);
    EXPECT_EQ(std::string(bytes.begin() + 48, bytes.begin() + 54), "KVForm");
    // the file ends with five zero words and the end record
    Bytes tail = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0x00, 0x02, 0x03, 0x01, 0xCC, 0xCC};
    EXPECT_EQ(Bytes(bytes.end() - 18, bytes.end()), tail);
    DeleteFileA(path.c_str());
}

TEST_F(FormFileTest, ObjectCodeIsWrittenInChunksAndOnlyWhenCurrent) {
    UINT form = RichForm();
    TRForm* record = Record(form);
    std::string path = TempPath("kv_form_code.frm");
    for (UINT length : {2048u, 1000u}) {
        Bytes image(length, 0x5A);
        ASSERT_EQ(IDSGNSetObjectCode(record, image.data(), length), 0);
        ASSERT_EQ(IDSGNSaveToFile(record, path.c_str(), 3), 0);
        Bytes bytes = ReadAll(path.c_str());
        Bytes tail = length == 2048 ? Bytes{0, 0, 0, 0} : Bytes{0x5A, 0x5A, 0, 0};
        // ... image bytes, (empty chunk,) closing 0, five zero words, end record
        EXPECT_EQ(Bytes(bytes.end() - 22, bytes.end() - 18), tail) << length;
    }
    // Without code in the save the module is marked for compiling: a reload compiles.
    ASSERT_EQ(IDSGNSaveToFile(record, path.c_str(), 0), 0);
    UINT other = NewForm();
    ASSERT_EQ(Load(other, path), 0);
    EXPECT_EQ(Record(other)->compileNeeded, 1u);
    EXPECT_GE(host.Count(53), 1);
    DeleteFileA(path.c_str());
}

TEST_F(FormFileTest, DamagedFilesAreRefusedAndLeaveAnEmptyForm) {
    UINT form = RichForm();
    std::string good = TempPath("kv_form_good.frm"), bad = TempPath("kv_form_bad.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), good.c_str(), 3), 0);
    Bytes bytes = ReadAll(good.c_str());
    UINT target = NewForm();
    // Every truncation of the file is refused.
    for (size_t length = 0; length < bytes.size(); length += 11) {
        WriteAll(bad.c_str(), Bytes(bytes.begin(), bytes.begin() + length));
        ASSERT_EQ(Load(target, bad), TRE_LOADFAILED) << length;
        ASSERT_EQ(Record(target)->objectCount, 1) << length;
        ASSERT_EQ(strncmp(Record(target)->reloadFile, "BADFILE", 7), 0) << length;
    }
    // Mutated files either load or are refused; the engine stays whole.
    std::mt19937 random(20261214);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes mutant = bytes;
        int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) mutant[random() % mutant.size()] = uint8_t(random());
        WriteAll(bad.c_str(), mutant);
        int result = Load(target, bad);
        ASSERT_TRUE(result == TRE_OK || result == TRE_LOADFAILED) << round;
        refused += result == TRE_LOADFAILED;
        ASSERT_GE(Record(target)->objectCount, 1);
    }
    EXPECT_GT(refused, 0);
    DeleteFileA(good.c_str());
    DeleteFileA(bad.c_str());
}

TEST_F(FormFileTest, ClassInfoNamingAModuleOutsideTheEngineFolderIsRefused) {
    UINT form = NewForm();
    std::string path = TempPath("kv_form_module.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    Bytes bytes = ReadAll(path.c_str());
    // Replace the class list with one unknown class from a module given by a path.
    Bytes rebuilt(bytes.begin(), bytes.begin() + 44);
    std::string name = "KVEvil", module = "..\\evil.kvx";
    rebuilt.insert(rebuilt.end(), {1, 0, uint8_t(name.size() + 1), 0});
    rebuilt.insert(rebuilt.end(), name.begin(), name.end());
    rebuilt.insert(rebuilt.end(), {0, uint8_t(module.size() + 1), 0});
    rebuilt.insert(rebuilt.end(), module.begin(), module.end());
    rebuilt.push_back(0);
    size_t afterClasses = 46 + 9 + 3;  // count, "KVForm" string, empty module string
    rebuilt.insert(rebuilt.end(), bytes.begin() + afterClasses, bytes.end());
    WriteAll(path.c_str(), rebuilt);
    EXPECT_EQ(Load(form, path), TRE_LOADFAILED);
    EXPECT_STREQ(Record(form)->reloadFile, "BADFILE1");
    DeleteFileA(path.c_str());
}

}  // namespace

extern "C" {
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
__declspec(dllimport) int IDSGNIsDocfile(const char* path);
}

namespace {

TEST_F(FormFileTest, CompoundDocumentHoldsTheSameFormAsTheFlatFile) {
    UINT form = RichForm();
    std::string flat = TempPath("kv_doc_flat1.frm"), doc = TempPath("kv_doc.frm"), again = TempPath("kv_doc_flat2.frm");
    // Without current object code both flat files end alike (a document always recompiles).
    ASSERT_EQ(IDSGNSetObjectCode(Record(form), nullptr, 0), 0);
    ASSERT_EQ(IDSGNSaveToFile(Record(form), flat.c_str(), 1), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), doc.c_str()), 0);
    EXPECT_EQ(IDSGNIsDocfile(doc.c_str()), 0);
    EXPECT_EQ(IDSGNIsDocfile(flat.c_str()), 2);
    UINT other = NewForm();
    ASSERT_EQ(Load(other, doc), 0) << Record(other)->reloadFile;
    // A compound document's scripts are always compiled again.
    EXPECT_EQ(Record(other)->compileNeeded, 1u);
    ASSERT_EQ(IDSGNSaveToFile(Record(other), again.c_str(), 1), 0);
    EXPECT_EQ(FirstDifference(ReadAll(flat.c_str()), ReadAll(again.c_str())), -1);
    if (HasFailure()) return;
    // A damaged document is refused as unreadable.
    Bytes bytes = ReadAll(doc.c_str());
    for (size_t at = 512; at < bytes.size(); at += 512) bytes[at] ^= 0xFF;
    WriteAll(doc.c_str(), bytes);
    EXPECT_EQ(Load(other, doc), TRE_LOADFAILED);
    for (const std::string& path : {flat, doc, again}) DeleteFileA(path.c_str());
}

#ifdef KV_FORM_SAMPLE_PATH
// The sample compound form file that python3-olefile reads in the olefile check.
TEST_F(FormFileTest, WritesTheCompoundSampleForOutsideReaders) {
    UINT form = RichForm();
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), KV_FORM_SAMPLE_PATH), 0);
}
#endif

}  // namespace

extern "C" __declspec(dllimport) int IDSGNSaveFormAsText(void* form, const char* path, UINT options);

namespace {

// The type an object is listed under: its type name without a leading "I".
std::string ListedType(HCTL object) {
    std::string type = IOBJGetType(object);
    return !type.empty() && type[0] == 'I' ? type.substr(1) : type;
}

std::string ReadText(const std::string& path) {
    Bytes bytes = ReadAll(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(FormFileTest, TextExportListsObjectsAndScriptsInItsLayout) {
    LoadControls();
    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    IOBJSetName(button, "Button1");
    ASSERT_EQ(IOBJSetScript(button, "Click", "\r\n  x = 1\r\n", FALSE), 0);
    std::string path = TempPath("kv_form.txt");
    std::string head = std::string("' Trellimore Generated Text File\t\t(FileVersion 1.60)\r\n"
                                   "' Trellimore Version 2.5\r\n"
                                   "' Using '") +
                       APIGetLanguageName() + "'\r\n\r\nBegin Form " + IOBJGetName(Record(form)->objects[0]) + "\r\n";

    ASSERT_EQ(IDSGNSaveFormAsText(Record(form), path.c_str(), 0), 0);
    EXPECT_EQ(ReadText(path), head + "\r\n\r\nEnd  ' Form\r\n");

    // Form attribute 25 hands the export an option byte with the file name behind it.
    DeleteFileA(path.c_str());
    std::string block = std::string(1, '\x01') + path;
    ASSERT_EQ(TRFormAttrSet(instance, form, 25, LPARAM(block.c_str())), 0);
    std::string objects = "  '----- Program Objects -----\r\n  Object " + ListedType(Record(form)->objects[0]) + "  " +
                          IOBJGetName(Record(form)->objects[0]) + "\r\n  Object " + ListedType(button) + "  Button1\r\n" +
                          "  Object Menu  menubar\r\n";
    EXPECT_EQ(ReadText(path), head + objects + "\r\n\r\nEnd  ' Form\r\n");
    std::string unwritable = std::string(1, '\x01') + "Z:\\no\\such\\folder\\x.txt";
    EXPECT_EQ(TRFormAttrSet(instance, form, 25, LPARAM(unwritable.c_str())), 1);
    EXPECT_EQ(TRFormAttrSet(instance, form, 25, 0), TRE_BADVALUE);

    ASSERT_EQ(IDSGNSaveFormAsText(Record(form), path.c_str(), 0x05), 0);
    EXPECT_EQ(ReadText(path), head + objects +
                                  "\r\n\r\n  '----- begin scripts -----\r\n\r\nSub Button1_Click()\r\n"
                                  "x = 1 \r\n\r\nEnd Sub\r\n\r\n  '----- end scripts -----\r\n\r\nEnd  ' Form\r\n");
    EXPECT_EQ(IDSGNSaveFormAsText(Record(form), "Z:\\no\\such\\folder\\x.txt", 0), 1);
    DeleteFileA(path.c_str());
}

}  // namespace

#include "Pictures.h"

namespace {

uint16_t LoadFixture(const char* name, const Bytes& bytes) {
    std::string path = TempPath(name);
    WriteAll(path.c_str(), bytes);
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    DeleteFileA(path.c_str());
    return handle;
}

// The form's Picture and Icon hold pictures of every kind; they travel through the file
// unchanged. The test releases the pictures it gave the forms.
TEST_F(FormFileTest, PicturesOfEveryKindTravelInFormFiles) {
    const struct {
        const char* picture;
        Bytes (*make)();
    } kinds[] = {{"kv_fixture.bmp", [] { return EightBitBmp(6); }}, {"kv_fixture.wmf", RedWmfFile}};
    for (const auto& kind : kinds) {
        UINT form = NewForm();
        IObject* formObject = Record(form)->objects[0];
        formObject->picture = LoadFixture(kind.picture, kind.make());
        formObject->icon = LoadFixture("kv_fixture.ico", IconFile());
        ASSERT_NE(formObject->picture, 0);
        ASSERT_NE(formObject->icon, 0);
        std::string first = TempPath("kv_pic1.frm"), second = TempPath("kv_pic2.frm");
        ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 1), 0);
        UINT other = NewForm();
        ASSERT_EQ(Load(other, first), 0);
        IObject* loaded = Record(other)->objects[0];
        TRPicture* picture = TRPictureFromHandle(loaded->picture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->kind, TRPictureFromHandle(formObject->picture)->kind) << kind.picture;
        EXPECT_EQ(TRPictureFromHandle(loaded->icon)->kind, 4u);
        ASSERT_EQ(IDSGNSaveToFile(Record(other), second.c_str(), 1), 0);
        EXPECT_EQ(FirstDifference(ReadAll(first.c_str()), ReadAll(second.c_str())), -1) << kind.picture;
        for (IObject* object : {formObject, loaded}) {
            TRPictureRelease(object->picture);
            TRPictureRelease(object->icon);
            object->picture = object->icon = 0;
        }
        DeleteFileA(first.c_str());
        DeleteFileA(second.c_str());
    }
}

}  // namespace
