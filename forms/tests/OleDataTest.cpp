// The OLE data of OLE container controls in form files. A stand-in OLE container class,
// registered by this test under the engine's OLE container class name, keeps one storage
// per object in memory and answers the storage messages as the real control does.
#include <algorithm>
#include <map>
#include <string>
#include "EngineFixture.h"
#include "MemoryStorage.h"
#include "OleData.h"
#include "PictureFixtures.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
__declspec(dllimport) int IDSGNSetObjectMonikers(void* form, const char* path);
}

namespace {

Bytes StreamContents(IStorage* storage, const wchar_t* name) {
    IStream* stream = nullptr;
    if (!storage || FAILED(storage->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0, &stream))) return {};
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    Bytes bytes(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    stream->Release();
    bytes.resize(read);
    return bytes;
}

// What the stand-in control holds and was told, per object.
struct OleControls {
    std::map<HCTL, IStorage*> storages;
    std::map<HCTL, int> emptyLoads;  // 0x1206 with -1: data still to come
    std::map<HCTL, int> created;     // 0x1000 after the data came
    std::map<HCTL, std::wstring> monikers;   // display names of the file monikers given (0x1213)
    bool withEvents = false;         // the held control fires "Tick" (id 7) and says so once its data came

    static OleControls& Get() {
        static OleControls controls;
        return controls;
    }
    void Set(HCTL object, IStorage* storage) {
        if (storages[object]) storages[object]->Release();
        storages[object] = storage;
    }
    void Clear() {
        for (auto& [object, storage] : storages)
            if (storage) storage->Release();
        *this = OleControls();
    }
};

LRESULT CALLBACK OleProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OleControls& controls = OleControls::Get();
    switch (message) {
    case 0x1208: {
        IStorage* storage = controls.storages[object];
        if (storage) storage->AddRef();
        *reinterpret_cast<IStorage**>(lParam) = storage;
        return 1;
    }
    case 0x1206:
        if (lParam == -1) {
            ++controls.emptyLoads[object];
        } else if (IStorage* copy = NewMemoryStorage()) {
            reinterpret_cast<IStorage*>(lParam)->CopyTo(0, nullptr, nullptr, copy);
            controls.Set(object, copy);
            if (controls.withEvents) IOBJLoadOleEvents(object);
        }
        return 0;
    case 0x1220:   // the type record: its event count (after an event the engine asks with no record)
        if (!controls.withEvents || !lParam) break;
        reinterpret_cast<uint8_t*>(lParam)[36] = 1;
        return 1;
    case 0x1225: {  // the event record: name and member id, no parameters
        if (!controls.withEvents || !lParam) break;
        auto* record = reinterpret_cast<uint8_t*>(lParam);
        memcpy(record + 4, "Tick", 5);
        record[36] = 7;
        return 1;
    }
    case 0x1213: {
        LPOLESTR name = nullptr;
        IBindCtx* context = nullptr;
        if (SUCCEEDED(CreateBindCtx(0, &context)) &&
            SUCCEEDED(reinterpret_cast<IMoniker*>(lParam)->GetDisplayName(context, nullptr, &name))) {
            controls.monikers[object] = name;
            CoTaskMemFree(name);
        }
        if (context) context->Release();
        return 0;
    }
    case 0x1000: ++controls.created[object]; break;
    default: break;
    }
    return TRDefControlProc(object, window, message, wParam, lParam);
}

const TRLISTENTRY kOleProperties[] = {TR_STDENTRY(0), TR_STDENTRY(10), 0};
const TRLISTENTRY kOleEvents[] = {0};
const MODEL kOleModel = {0x300, 0, OleProc, 0, 0, 0, 10, "ole", "KVOleCT", nullptr, kOleProperties, kOleEvents, 0, 0, 0, 1};

// A storage holding a "Contents" stream of `size` patterned bytes and a sub-storage.
IStorage* ControlData(size_t size, uint8_t seed) {
    IStorage* storage = NewMemoryStorage();
    IStream* stream = nullptr;
    storage->CreateStream(L"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stream);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 13);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(size), &written);
    stream->Release();
    IStorage* inner = nullptr;
    storage->CreateStorage(L"Inner", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &inner);
    inner->Release();
    return storage;
}

class OleDataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        OleControls::Get().Clear();
        ASSERT_NE(TRRegisterModel32(instance, &kOleModel), 0);
        form = NewForm();
        // Three OLE container controls: a small storage, none, and one large enough for
        // several chunks.
        for (int i = 0; i < 3; ++i) controls[i] = Add(form, "KVOleCT");
        OleControls::Get().Set(controls[0], ControlData(300, 1));
        OleControls::Get().Set(controls[2], ControlData(40000, 7));
    }
    void TearDown() override {
        OleControls::Get().Clear();
        for (const std::string& path : paths) DeleteFileA(path.c_str());
        EngineTest::TearDown();
    }
    std::string Path(const char* name) {
        paths.push_back(TempPath(name));
        return paths.back();
    }
    int Load(UINT target, const std::string& path) { return TRFormLoadFile(instance, target, path.c_str()); }

    // The loaded control of the same name as a control of the saved form.
    HCTL Twin(UINT target, HCTL original) { return IDSGNFindObjectByName(Record(target), IOBJGetName(original)); }

    // Each loaded control holds what the saved one held; the one without a storage none.
    void ExpectDataArrived(UINT target, bool compound) {
        OleControls& ole = OleControls::Get();
        for (int i : {0, 2}) {
            HCTL twin = Twin(target, controls[i]);
            ASSERT_TRUE(twin);
            ASSERT_TRUE(ole.storages[twin]) << i;
            EXPECT_EQ(StreamContents(ole.storages[twin], L"Contents"), StreamContents(ole.storages[controls[i]], L"Contents"));
            EXPECT_EQ(StreamContents(ole.storages[twin], L"Contents").size(), i == 0 ? 300u : 40000u);
        }
        // In a compound document every control gets the elements of its object storage,
        // without the engine's own streams: empty for a control that gave none.
        IStorage* plain = ole.storages[Twin(target, controls[1])];
        if (compound) {
            EXPECT_TRUE(plain && StreamContents(plain, L"Contents").empty());
            for (int i : {0, 1, 2})
                if (IStorage* storage = ole.storages[Twin(target, controls[i])])
                    EXPECT_TRUE(StreamContents(storage, L"Gross Info").empty()) << i;
        } else {
            EXPECT_FALSE(plain);
        }
    }

    UINT form = 0;
    HCTL controls[3] = {};
    std::vector<std::string> paths;
};

TEST_F(OleDataTest, FlatFileCarriesEachControlsStorageAndLoadsItBack) {
    std::string first = Path("kv_ole1.frm"), second = Path("kv_ole2.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), first.c_str(), 1), 0);
    UINT other = NewForm();
    ASSERT_EQ(Load(other, first), TRE_OK) << Record(other)->reloadFile;
    ExpectDataArrived(other, false);
    OleControls& ole = OleControls::Get();
    // Each control is told at reading that its data comes later; a control that gets data
    // hears "created" once more after it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ole.emptyLoads[Twin(other, controls[i])], 1) << i;
    int plain = ole.created[Twin(other, controls[1])];
    EXPECT_EQ(ole.created[Twin(other, controls[0])], plain + 1);
    EXPECT_EQ(ole.created[Twin(other, controls[2])], plain + 1);
    // The loaded form saves to the same bytes up to its OLE data; the compound file there
    // holds the same storages (checked above), though the system may place and count its
    // sectors differently.
    ASSERT_EQ(IDSGNSaveToFile(Record(other), second.c_str(), 1), 0);
    Bytes a = ReadAll(first.c_str()), b = ReadAll(second.c_str());
    const uint8_t oleHeader[] = {6, 0, 0x00, 0x05, 0x03, 0x01, 0xCC, 0xCC};
    auto record = std::search(a.begin(), a.end(), std::begin(oleHeader), std::end(oleHeader));
    ASSERT_NE(record, a.end());
    size_t objects = size_t(record - a.begin());
    ASSERT_GE(b.size(), objects);
    EXPECT_TRUE(std::equal(a.begin(), record, b.begin()));

    // The OLE-storage record follows the five zero words: chunks of 16384 bytes while more
    // than 17408 remain, then the rest, a zero length and the end record.
    const Bytes& bytes = a;
    ASSERT_GE(objects, 10u);
    EXPECT_EQ(Bytes(record - 10, record), Bytes(10, 0));
    size_t position = objects + sizeof oleHeader;
    std::vector<size_t> chunks;
    for (;;) {
        ASSERT_LE(position + 2, bytes.size());
        size_t length = bytes[position] | bytes[position + 1] << 8;
        position += 2 + length;
        if (!length) break;
        chunks.push_back(length);
    }
    size_t total = 0;
    for (size_t c : chunks) total += c;
    ASSERT_GE(chunks.size(), 2u);
    for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], 16384u);
    EXPECT_LE(chunks.back(), 17408u);  // the split itself: OleDataChunks below
    EXPECT_EQ(total % 512, 0u);  // a whole compound file
    EXPECT_EQ(Bytes(bytes.begin() + long(position), bytes.end()), Bytes({6, 0, 0x00, 0x02, 0x03, 0x01, 0xCC, 0xCC}));
}

TEST_F(OleDataTest, CompoundDocumentKeepsEachControlsElementsInItsObjectStorage) {
    std::string doc = Path("kv_ole_doc.frm");
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), doc.c_str()), 0);
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, doc.c_str(), -1, wide, MAX_PATH);
    IStorage *root = nullptr, *formStorage = nullptr, *object = nullptr;
    ASSERT_EQ(StgOpenStorage(wide, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->OpenStorage(L"KV Form", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &formStorage), S_OK);
    ASSERT_EQ(formStorage->OpenStorage(L"Object0001", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &object), S_OK);
    EXPECT_EQ(StreamContents(object, L"Contents").size(), 300u);
    EXPECT_FALSE(StreamContents(object, L"Gross Info").empty());
    STATSTG stat = {};
    object->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.clsid.Data1, 0x65E0A1F3u);  // the object class, not the control's
    object->Release();
    formStorage->Release();
    root->Release();

    UINT other = NewForm();
    ASSERT_EQ(Load(other, doc), TRE_OK) << Record(other)->reloadFile;
    ExpectDataArrived(other, true);
}

// The procedures of an OLE container control wait in the file until the control has told
// its events; both readers hand them over, so a compound save and load loses none.
TEST_F(OleDataTest, ProceduresOfOleControlsSurviveACompoundLoadRunAndFlatResave) {
    OleControls& ole = OleControls::Get();
    ole.withEvents = true;
    UINT original = NewForm();
    HCTL holder = Add(original, "KVOleCT");
    ole.Set(holder, ControlData(300, 3));
    ASSERT_EQ(IOBJLoadOleEvents(holder), 0);
    ASSERT_EQ(IOBJInitOleScripts(holder), 0);
    ASSERT_EQ(IOBJSetScript(holder, "Tick", "Print \"tick\"", FALSE), 0);
    std::string doc = Path("kv_ole_proc.frm"), direct = Path("kv_ole_direct.frm"), again = Path("kv_ole_again.frm");
    ASSERT_EQ(IDSGNSaveDocfile(Record(original), doc.c_str()), 0);
    // The direct save comes after a run too, which gives each procedure its module lines.
    ASSERT_EQ(TRFormAttrSet(instance, original, 3, 43), 0);
    ASSERT_EQ(Record(original)->mode, UINT(kModeRun));
    ASSERT_EQ(TRFormAttrSet(instance, original, 3, 2), 0);
    ASSERT_EQ(IDSGNSaveToFile(Record(original), direct.c_str(), 1), 0);

    UINT loaded = ShownForm(200, 100);
    ASSERT_EQ(Load(loaded, doc), TRE_OK) << Record(loaded)->reloadFile;
    HCTL twin = Twin(loaded, holder);
    ASSERT_TRUE(twin);
    EXPECT_STREQ(IOBJGetScript(twin, "Tick"), "Print \"tick\"");
    std::vector<std::string> shown;
    host.answer = [&](const HostMessage& m) -> LPARAM {
        if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
        return 0;
    };
    ASSERT_EQ(TRFormAttrSet(instance, loaded, 3, 43), 0);
    ASSERT_EQ(Record(loaded)->mode, UINT(kModeRun));
    EXPECT_EQ(IOBJFireByEventId(twin, 7, nullptr), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"tick"});
    TRFormAttrSet(instance, loaded, 3, 2);

    // Re-saved flat, the objects and their procedures are the bytes of a direct flat save.
    ASSERT_EQ(IDSGNSaveToFile(Record(loaded), again.c_str(), 1), 0);
    Bytes a = ReadAll(direct.c_str()), b = ReadAll(again.c_str());
    const uint8_t end[] = {6, 0, 0x00, 0x02, 0x03, 0x01, 0xCC, 0xCC};
    auto objectsEnd = std::search(a.begin(), a.end(), std::begin(end), std::end(end));
    ASSERT_NE(objectsEnd, a.end());
    ASSERT_GE(b.size(), size_t(objectsEnd - a.begin()));
    auto differs = std::mismatch(a.begin(), objectsEnd, b.begin());
    EXPECT_EQ(differs.first, objectsEnd) << "first difference at " << (differs.first - a.begin()) << ": "
                                         << ::testing::PrintToString(Bytes(differs.first, std::min(differs.first + 8, objectsEnd)))
                                         << " direct, " << ::testing::PrintToString(Bytes(differs.second, differs.second + 8))
                                         << " again";
    const std::string procedure = "Print \"tick\"";
    EXPECT_NE(std::search(b.begin(), b.end(), procedure.begin(), procedure.end()), b.end());
    TRDeleteForm(instance, loaded);
    TRDeleteForm(instance, original);
}

// Links inside OLE container controls resolve against the form's file: each control is
// given a file moniker of its path; unusable paths give none.
TEST_F(OleDataTest, EveryOleControlIsGivenAFileMonikerOfTheFormsPath) {
    const std::string path = Path("kv_moniker.frm");
    ASSERT_EQ(IDSGNSetObjectMonikers(Record(form), path.c_str()), 0);
    std::wstring wide(path.begin(), path.end());
    for (HCTL control : controls) EXPECT_EQ(OleControls::Get().monikers[control], wide);
    OleControls::Get().monikers.clear();
    EXPECT_EQ(IDSGNSetObjectMonikers(Record(form), ""), -1);
    EXPECT_EQ(IDSGNSetObjectMonikers(nullptr, path.c_str()), -1);
    EXPECT_TRUE(OleControls::Get().monikers.empty());
}

TEST_F(OleDataTest, UnfitNamesAndDamagedDataAreRefused) {
    std::string path = Path("kv_ole_bad.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    Bytes good = ReadAll(path.c_str());
    // A name that does not fit the dictionary's 32-byte field fails the save and leaves
    // the file as it was.
    IOBJSetName(controls[0], std::string(32, 'N').c_str());
    EXPECT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0xFFFF);
    EXPECT_EQ(ReadAll(path.c_str()), good);

    // Damage in the OLE data (cut short, or a dictionary entry naming no object) fails the
    // load and leaves an empty form.
    UINT other = NewForm();
    const uint8_t header[] = {6, 0, 0x00, 0x05, 0x03, 0x01, 0xCC, 0xCC};
    size_t record = size_t(std::search(good.begin(), good.end(), std::begin(header), std::end(header)) - good.begin());
    ASSERT_LT(record, good.size());
    for (size_t length = record; length < good.size(); length += 997) {
        WriteAll(path, Bytes(good.begin(), good.begin() + long(length)));
        ASSERT_EQ(Load(other, path), TRE_LOADFAILED) << length;
        ASSERT_EQ(Record(other)->objectCount, 1);
    }
    std::string name = IOBJGetName(controls[2]);
    Bytes renamed = good;
    auto at = std::search(renamed.begin() + long(record), renamed.end(), name.begin(), name.end());
    ASSERT_NE(at, renamed.end());
    *at = '#';
    WriteAll(path, renamed);
    EXPECT_EQ(Load(other, path), TRE_LOADFAILED);
    EXPECT_EQ(Record(other)->objectCount, 1);
}

#ifdef KV_OLE_SAMPLE_PATH
// The flat form file whose OLE-storage record python3-olefile reads in the olefile check.
TEST_F(OleDataTest, WritesTheFlatSampleForOutsideReaders) {
    ASSERT_EQ(IDSGNSaveToFile(Record(form), KV_OLE_SAMPLE_PATH, 1), 0);
}
#endif

}  // namespace

// The OLE data travels in chunks of 16384 bytes while more than 17408 remain, then the
// rest: 17408 bytes are one chunk and one byte more splits them. Read back, the chunks
// give the same bytes.
TEST(OleDataChunks, SplitOnlyWhileMoreThanTheLastChunkLimitRemains) {
    struct Case {
        ULONG length;
        std::vector<size_t> chunks;
    } cases[] = {{1, {1}},
                 {17408, {17408}},
                 {17409, {16384, 1025}},
                 {33792, {16384, 17408}},
                 {33793, {16384, 16384, 1025}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        IStream* file = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &file), S_OK);
        Bytes data(c.length);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 256);
        TROleBuffer buffer;
        TROleBufferInit(&buffer, file);
        ASSERT_EQ(TROleBufferOpen(&buffer, 1), S_OK);
        ULONG written = 0;
        ASSERT_EQ(TROleBufferLockBytes(&buffer)->WriteAt(ULARGE_INTEGER{}, data.data(), c.length, &written), S_OK);
        ASSERT_EQ(TROleBufferFlush(&buffer), S_OK);
        TROleBufferDelete(&buffer);

        HGLOBAL memory = nullptr;
        ASSERT_EQ(GetHGlobalFromStream(file, &memory), S_OK);
        STATSTG stat = {};
        file->Stat(&stat, STATFLAG_NONAME);
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
        std::vector<size_t> chunks;
        for (size_t at = 0; at + 2 <= stat.cbSize.QuadPart;) {
            size_t length = bytes[at] | bytes[at + 1] << 8;
            at += 2 + length;
            if (length) chunks.push_back(length);
        }
        GlobalUnlock(memory);
        EXPECT_EQ(chunks, c.chunks);

        LARGE_INTEGER start = {};
        file->Seek(start, STREAM_SEEK_SET, nullptr);
        TROleBufferInit(&buffer, file);
        ASSERT_EQ(TROleBufferOpen(&buffer, 0), S_OK);
        Bytes back(c.length);
        ULONG read = 0;
        EXPECT_EQ(TROleBufferLockBytes(&buffer)->ReadAt(ULARGE_INTEGER{}, back.data(), c.length, &read), S_OK);
        EXPECT_EQ(read, c.length);
        EXPECT_TRUE(back == data);
        TROleBufferDelete(&buffer);
        file->Release();
    }
}
