// OLE container controls in form files: a form holding an embedded document and an OLE
// control, the container's own saved properties changed from their defaults, saved to a
// flat and a compound form file and loaded back with the objects' data; damaged OLE data
// refused without a crash; the compound file written for python3-olefile.
#include <algorithm>
#include <map>
#include "OleContainerFixture.h"
#include "PictureFixtures.h"

namespace {

enum : UINT { kDisconnectAtRun = 7, kUpdateOptions = 8, kAutoActivate = 9, kBorderStyle = 10 };
const uint8_t kOleRecordHeader[] = {6, 0, 0x00, 0x05, 0x03, 0x01, 0xCC, 0xCC};

// Every stream of a storage and its sub-storages, by path.
void CollectStreams(IStorage* storage, const std::wstring& prefix, std::map<std::wstring, Bytes>* streams) {
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return;
    STATSTG element;
    while (elements->Next(1, &element, nullptr) == S_OK) {
        std::wstring path = prefix + L"/" + element.pwcsName;
        if (element.type == STGTY_STREAM) {
            IStream* stream = nullptr;
            if (SUCCEEDED(storage->OpenStream(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
                Bytes bytes(size_t(element.cbSize.QuadPart));
                ULONG read = 0;
                stream->Read(bytes.data(), ULONG(bytes.size()), &read);
                (*streams)[path] = bytes;
                stream->Release();
            }
        } else if (element.type == STGTY_STORAGE) {
            IStorage* inner = nullptr;
            if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner))) {
                CollectStreams(inner, path, streams);
                inner->Release();
            }
        }
        CoTaskMemFree(element.pwcsName);
    }
    elements->Release();
}

// Where a flat form file's OLE-storage record starts, or the file's size when it has none.
size_t OleRecordAt(const Bytes& file) {
    return size_t(std::search(file.begin(), file.end(), std::begin(kOleRecordHeader), std::end(kOleRecordHeader)) -
                  file.begin());
}

// The streams of the compound file that a flat form file's OLE-storage record carries.
std::map<std::wstring, Bytes> OleRecordContents(const Bytes& file) {
    std::map<std::wstring, Bytes> streams;
    size_t at = OleRecordAt(file) + sizeof kOleRecordHeader;
    Bytes compound;
    while (at + 2 <= file.size()) {
        size_t length = file[at] | file[at + 1] << 8;
        at += 2;
        if (!length || at + length > file.size()) break;
        compound.insert(compound.end(), file.begin() + long(at), file.begin() + long(at + length));
        at += length;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, compound.size());
    if (!memory) return streams;
    memcpy(GlobalLock(memory), compound.data(), compound.size());
    GlobalUnlock(memory);
    ILockBytes* bytes = nullptr;
    IStorage* root = nullptr;
    if (SUCCEEDED(CreateILockBytesOnHGlobal(memory, TRUE, &bytes)) &&
        SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
        CollectStreams(root, L"", &streams);
        root->Release();
    }
    if (bytes) bytes->Release();
    else GlobalFree(memory);
    return streams;
}

class OleFormFile : public OleContainerTest {
protected:
    void SetUp() override {
        OleContainerTest::SetUp();
        document = Insert(kCreateNew, kDocumentName);
        ASSERT_TRUE(document);
        control = Insert(kCreateControl, kControlName);
        ASSERT_TRUE(control);
        Place(control, 100, 10, 60, 40);
        // Values that differ from the defaults (AutoActivate 2, UpdateOptions 0,
        // BorderStyle 2, DisconnectAtRun 0).
        for (HCTL c : {document, control}) {
            ASSERT_EQ(TRSetControlProperty(c, kAutoActivate, 0), 0);
            ASSERT_EQ(TRSetControlProperty(c, kUpdateOptions, 1), 0);
            ASSERT_EQ(TRSetControlProperty(c, kBorderStyle, 1), 0);
            ASSERT_EQ(TRSetControlProperty(c, kDisconnectAtRun, 1), 0);
        }
        Servers().documentColour = RGB(10, 20, 30);
        Servers().caption = L"Saved caption";
        Servers().count = 42;
    }

    // A new form loaded from `path`, after the servers forgot what their objects held.
    UINT LoadBack(const std::string& path) {
        Servers().documentColour = RGB(0, 0, 0);
        Servers().caption.clear();
        Servers().count = 0;
        UINT loaded = NewForm();
        EXPECT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), TRE_OK) << Record(loaded)->reloadFile;
        return loaded;
    }

    // Both containers came back with their properties, and their objects with their data.
    void ExpectContainersBack(UINT loaded) {
        for (HCTL original : {document, control}) {
            HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(original));
            ASSERT_TRUE(copy) << IOBJGetName(original);
            EXPECT_EQ(TRSendControlMsg(copy, kLoadStatus, 0, 0), 0);
            EXPECT_EQ(Text(copy, 13), Text(original, 13)) << "Class";
            for (UINT index : {kDisconnectAtRun, kUpdateOptions, kAutoActivate, kBorderStyle})
                EXPECT_EQ(Get(copy, index), Get(original, index)) << IOBJGetName(original) << " property " << index;
            RECT a, b;
            IOBJGetPosition(original, &a);
            IOBJGetPosition(copy, &b);
            EXPECT_TRUE(EqualRect(&a, &b));
        }
        EXPECT_EQ(Get(IDSGNFindObjectByName(Record(loaded), IOBJGetName(control)), kAutoActivate), 0);
        EXPECT_EQ(Servers().documentColour, RGB(10, 20, 30));
        EXPECT_EQ(Servers().caption, L"Saved caption");
        EXPECT_EQ(Servers().count, 42);
        HCTL controlCopy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(control));
        int caption = PropertyIndex(controlCopy, "Caption");
        EXPECT_GE(caption, 27) << "the OLE control's own properties are listed again";
    }

    HCTL document = nullptr, control = nullptr;
};

TEST_F(OleFormFile, AFlatFileCarriesTheObjectsAndSavesAlike) {
    std::string first = Path("kv_olect1.frm"), second = Path("kv_olect2.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 1), 0);
    UINT loaded = LoadBack(first);
    ExpectContainersBack(loaded);
    ASSERT_EQ(IDSGNSaveToFile(Record(loaded), second.c_str(), 1), 0);
    // Byte for byte up to the OLE-storage record; the compound file inside by its contents.
    Bytes a = ReadAll(first.c_str()), b = ReadAll(second.c_str());
    size_t record = OleRecordAt(a);
    ASSERT_LT(record, a.size());
    EXPECT_EQ(Bytes(a.begin(), a.begin() + long(record)), Bytes(b.begin(), b.begin() + long(std::min(record, b.size()))));
    std::map<std::wstring, Bytes> contents = OleRecordContents(a);
    EXPECT_TRUE(contents.count(L"/\x03TRStorObject0001/TestData"));
    EXPECT_TRUE(contents.count(L"/\x03TRStorObject0002/TestData"));
    EXPECT_EQ(OleRecordContents(b), contents);
    TRDeleteForm(instance, loaded);
}

// Saved flat again, the form loaded from the compound file is the form that was saved.
TEST_F(OleFormFile, ACompoundFileCarriesTheObjectsInTheirObjectStorages) {
    std::string doc = Path("kv_olect_doc.frm"), flat = Path("kv_olect_flat.frm"), again = Path("kv_olect_again.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), flat.c_str(), 1), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), doc.c_str()), 0);
    UINT loaded = LoadBack(doc);
    ExpectContainersBack(loaded);
    ASSERT_EQ(IDSGNSaveToFile(Record(loaded), again.c_str(), 1), 0);
    Bytes a = ReadAll(flat.c_str()), b = ReadAll(again.c_str());
    size_t record = OleRecordAt(a);
    ASSERT_LT(record, a.size());
    EXPECT_EQ(Bytes(a.begin(), a.begin() + long(record)), Bytes(b.begin(), b.begin() + long(std::min(record, b.size()))));
    EXPECT_EQ(OleRecordContents(b), OleRecordContents(a));
    TRDeleteForm(instance, loaded);
}

#ifdef KV_OLECT_SAMPLE_PATH
// The compound form file with OLE containers that python3-olefile reads in the olefile check.
TEST_F(OleFormFile, WritesTheCompoundSampleForOutsideReaders) {
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), KV_OLECT_SAMPLE_PATH), 0);
}
#endif

// Damage in the OLE-storage record fails the load with the engine's load error and leaves
// an empty form; it never crashes.
TEST_F(OleFormFile, DamagedOleDataIsRefusedAndLeavesAnEmptyForm) {
    std::string path = Path("kv_olect_bad.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    const Bytes good = ReadAll(path.c_str());
    size_t record = OleRecordAt(good);
    ASSERT_LT(record, good.size());
    size_t data = record + sizeof kOleRecordHeader + 2;  // the first chunk's bytes
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (size_t length : {record + 4, data, data + 700, good.size() - 9})
        damaged.push_back({"cut at " + std::to_string(length), Bytes(good.begin(), good.begin() + long(length))});
    Bytes header = good;
    for (size_t i = data; i < data + 8; ++i) header[i] ^= 0x5A;
    damaged.push_back({"compound file signature", header});
    Bytes lying = good;
    lying[data - 2] = 0xFF, lying[data - 1] = 0xFF;
    damaged.push_back({"chunk longer than the file", lying});
    Bytes renamed = good;
    std::string name = IOBJGetName(control);
    auto at = std::search(renamed.begin() + long(data), renamed.end(), name.begin(), name.end());
    ASSERT_NE(at, renamed.end());
    *at = '#';
    damaged.push_back({"dictionary names no control", renamed});
    UINT loaded = NewForm();
    for (const auto& [what, bytes] : damaged) {
        WriteAll(path, bytes);
        EXPECT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), TRE_LOADFAILED) << what;
        EXPECT_EQ(Record(loaded)->objectCount, 1) << what;
        EXPECT_STREQ(Record(loaded)->reloadFile, "BADFILE") << what;
    }
    TRDeleteForm(instance, loaded);
}

// Objects whose server cannot read what it saved: the form loads, the container stays
// empty with its load status set, and the host hears that the object could not be loaded.
TEST_F(OleFormFile, AnObjectItsServerCannotLoadLeavesItsContainerEmptyAndTellsTheHost) {
    for (int broken : {int(ServerState::kNoStream), int(ServerState::kUnknownClass)}) {
        std::string path = Path("kv_olect_unreadable.frm");
        Servers().breakNextSave = broken;
        ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0) << broken;
        host.messages.clear();
        UINT loaded = LoadBack(path);
        HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(document));
        ASSERT_TRUE(copy) << broken;
        EXPECT_EQ(TRSendControlMsg(copy, kLoadStatus, 0, 0), 1) << broken;
        EXPECT_EQ(host.Count(kHostLoadFailed), 1) << broken;
        HCTL other = IDSGNFindObjectByName(Record(loaded), IOBJGetName(control));
        ASSERT_TRUE(other);
        EXPECT_EQ(TRSendControlMsg(other, kLoadStatus, 0, 0), 0) << "the other object loads";
        TRDeleteForm(instance, loaded);
    }
}

}  // namespace
